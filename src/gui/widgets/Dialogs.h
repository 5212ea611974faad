// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

/// Every message box and file dialog of ScaleDesk goes through here, so that tests can
/// answer them in advance and read what was shown, without a real modal dialog.
class Dialogs
{
public:
    /// A message box as it was shown.
    struct Shown
    {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
    };

    /// Shows a message box and returns the button pressed.
    static QMessageBox::StandardButton
    message(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    /// An open-file dialog; an empty result means cancelled.
    static QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter);
    /// A save-file dialog; an empty result means cancelled.
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter);

    /// Test support: the next message box returns button without being shown.
    static void answerNextMessage(QMessageBox::StandardButton button);
    /// Test support: the next file dialog returns path (empty: cancelled) without being shown.
    static void answerNextFile(const QString& path);
    /// Test support: message boxes shown (or answered) since the last clear.
    static QList<Shown> shownMessages();
    static void clearShownMessages();
    /// Test support: answer every message box not answered otherwise with its default
    /// button, so that nothing modal ever blocks a test.
    static void setAutoAnswer(bool enabled);
};

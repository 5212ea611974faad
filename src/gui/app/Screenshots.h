// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class MainWindow;

/// The screenshot command (scaledesk --screenshots DIR): renders the main window with sample
/// PLUs, the connection window, the scale list, the flags dialog, the progress window, the
/// six settings-table windows (settings-<table>) and the clerk's password and rights dialogs to
/// PNG files in dir, once in English and once in Chinese (<window>-en.png, <window>-zh.png).
/// The language in use and the PLU list of the home are left as they were; the window's
/// exit steps write nothing afterwards.
class Screenshots
{
public:
    explicit Screenshots(MainWindow& window);

    /// Writes the files; returns false with errorString() when dir cannot be made or a file
    /// cannot be written.
    bool take(const QString& dir);

    QStringList written() const { return m_written; }
    QString errorString() const { return m_error; }

private:
    bool save(class QWidget* widget, const QString& dir, const QString& name, const QString& suffix);
    bool takeLanguage(const QString& dir, const QString& suffix);
    bool takeSettingsWindows(const QString& dir, const QString& suffix);

    MainWindow& m_window;
    QStringList m_written;
    QString m_error;
};

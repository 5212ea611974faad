// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/Dialogs.h"

#include <QFileDialog>
#include <QQueue>

namespace {

// The state every dialog call shares: queued answers are taken first, in order, then the
// auto-answer switch, and only then is a real modal dialog shown.
struct Answers
{
    QQueue<QMessageBox::StandardButton> messages;
    QQueue<QString> files;
    QList<Dialogs::Shown> shown;
    bool autoAnswer = false;
};

Answers& answers()
{
    static Answers instance;
    return instance;
}

// The button an auto-answered box returns: the given default when there is one, else the
// lowest-valued flag set in buttons (Ok | Cancel gives Ok), else Ok.
QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton preferred)
{
    if (preferred != QMessageBox::NoButton)
        return preferred;
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    }
    return QMessageBox::Ok;
}

} // namespace

QMessageBox::StandardButton Dialogs::message(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                             const QString& text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    Answers& a = answers();
    // Recorded before any answer is taken, so a queued or automatic answer still appears in
    // shownMessages().
    a.shown.append({icon, caption, text});
    if (!a.messages.isEmpty())
        return a.messages.dequeue();
    if (a.autoAnswer)
        return firstButton(buttons, defaultButton);
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec() returns the pressed standard button as an int.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString Dialogs::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter)
{
    // Open and save dialogs share one queue, so a path from answerNextFile() goes to whichever
    // file dialog comes next; the auto answer is an empty path, read as cancelled.
    if (!answers().files.isEmpty())
        return answers().files.dequeue();
    if (answers().autoAnswer)
        return {};
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter)
{
    if (!answers().files.isEmpty())
        return answers().files.dequeue();
    if (answers().autoAnswer)
        return {};
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void Dialogs::answerNextMessage(QMessageBox::StandardButton button)
{
    answers().messages.enqueue(button);
}

void Dialogs::answerNextFile(const QString& path)
{
    answers().files.enqueue(path);
}

QList<Dialogs::Shown> Dialogs::shownMessages()
{
    return answers().shown;
}

void Dialogs::clearShownMessages()
{
    answers().shown.clear();
}

void Dialogs::setAutoAnswer(bool enabled)
{
    answers().autoAnswer = enabled;
}

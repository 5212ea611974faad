// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>

namespace commtest {

/// Runs action on the modal dialog called name as soon as it is the active modal window,
/// from inside its own event loop. Gives up after about ten seconds; then every modal
/// window is closed, so that a test fails instead of hanging. Returns nothing: the test
/// checks what the action did.
inline void whenModal(const QString& name, std::function<void(QDialog*)> action, int triesLeft = 1000)
{
    QTimer::singleShot(10, qApp, [name, action = std::move(action), triesLeft]() mutable {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == name && dialog->isVisible()) {
            action(dialog);
            // A check that failed inside the action left the window open: close it.
            if (QTest::currentTestFailed()) {
                while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    modal->reject();
            }
            return;
        }
        if (triesLeft > 0) {
            whenModal(name, std::move(action), triesLeft - 1);
            return;
        }
        qWarning("The window %s never became modal", qPrintable(name));
        while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
}

} // namespace commtest

// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/WindowPlacement.h"

#include <QWidget>

void roundfrmRect(QWidget* window, const QWidget* mainWindow)
{
    if (!window || !mainWindow)
        return;
    // Frame geometry on both sides, so that title bars are counted as the user sees them.
    const QRect main = mainWindow->frameGeometry();
    const QRect own = window->frameGeometry();
    window->move(main.left() + (main.width() - own.width()) / 2,
                 main.top() + (main.height() - own.height()) / 2);
}

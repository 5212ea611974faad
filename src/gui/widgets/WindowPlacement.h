// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

/// roundfrmRect: centres window over mainWindow (left = main left + (main width - window
/// width) / 2, top likewise, both halves truncated toward zero). Every dialog opened from
/// the main window is placed this way before it is shown. Nothing happens without a main window.
void roundfrmRect(QWidget* window, const QWidget* mainWindow);

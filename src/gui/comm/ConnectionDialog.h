// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/CommSettings.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace app {
class Workspace;
}

class ScaleListDialog;

/// The connection window (caption "通讯设置"): network or one of the serial ports, the
/// scale's address, the serial speed and the reply time-out, and the choice of the current
/// scale from the scale list. It lives for the whole run.
///
/// It edits and shows the workspace's connection settings, which have no other owner:
/// - a change of a control is stored in the settings at once, so the next job uses it even
///   before the window is accepted (as the worker read the old window's controls);
/// - OK stores what the window shows (the selected entry's index and port, the speed, the
///   address, the port and the time-out) and closes;
/// - Cancel and Escape put back the settings the window was shown with, and its controls;
/// - picking a scale stores its number, address and port at once, together with IsCurrent in
///   the scale list; Cancel keeps the picked scale.
/// Config is written when the program ends (Workspace::storeSettings()).
class ConnectionDialog : public QDialog
{
    Q_OBJECT

public:
    /// Lists workspace.serialPorts() after "TCP/IP (LAN)", with a saved port that is not
    /// plugged in at the end, and shows the settings. parent is the main window.
    ConnectionDialog(app::Workspace& workspace, QWidget* parent);
    ~ConnectionDialog() override;

    /// showConnectionDialog: shows the settings, enables the controls of the selected connection
    /// type, centres the window over the main window and shows it modally; returns the
    /// dialog result.
    int showModal();

    /// currentPort: the serial port the next job uses (empty for the network).
    QString currentPort() const;
    /// maxBaudRate: the serial speed the next job uses, in bit/s.
    int maxBaudRate() const;

    /// The scale list used for picking; created on first use unless one is set here (the
    /// main window shares its own).
    void setScaleListWindow(ScaleListDialog* window);
    ScaleListDialog* scaleListWindow();

public slots:
    /// OK: stores what the window shows into the settings; closes.
    void storeAndClose();
    /// Cancel: puts back the settings the window was shown with; closes.
    void restoreAndClose();
    /// Picks the current scale from the scale list (the list in picking mode).
    void pickCurrentScale();

signals:
    /// A scale was picked as the current scale.
    void currentScaleChanged(int scaleNo);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void build();
    /// The settings into the controls (their change signals store nothing meanwhile).
    void showSettings();
    /// The controls into the settings.
    void storeShownValues();
    void enableForConnection();
    void comBxConTypeEnable(bool network);

    app::Workspace& m_workspace;
    /// The settings as the window was shown (or created): what Cancel puts back.
    app::CommSettings m_shownWith;
    bool m_showingSettings = false;
    QComboBox* m_comBxConType = nullptr;
    QLineEdit* m_edIP = nullptr;
    QLineEdit* m_edPort = nullptr;
    QLineEdit* m_etID = nullptr;
    QComboBox* m_radRate = nullptr;
    QSpinBox* m_timeoutSpin = nullptr;
    QPushButton* m_selectScaleButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    ScaleListDialog* m_scaleList = nullptr;
};

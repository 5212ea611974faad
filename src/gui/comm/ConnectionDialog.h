// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/LinkSettings.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace app {
struct CommSettings;
class HomeDatabases;
} // namespace app

class ScaleListDialog;

/// The connection window (caption "通讯设置"): network or one of the serial ports, the
/// scale's address, the serial speed and the reply time-out, and the choice of the current
/// scale from the scale list. It lives for the whole run and keeps its control values
/// between showings; the worker's settings for the next job come from the live controls
/// (linkSettings()), so a change counts even before the window is accepted. OK stores the
/// choices into the main window's CommSettings; Cancel restores the controls from them.
class ConnectionDialog : public QDialog
{
    Q_OBJECT

public:
    /// Lists the serial ports of this machine by path (the by-id name when there is one,
    /// else the device such as /dev/ttyUSB0) after "TCP/IP (LAN)", with a saved port that is
    /// not plugged in at the end, and selects the stored choices. parent is the main window.
    ConnectionDialog(app::CommSettings& settings, app::HomeDatabases& dm, QWidget* parent);
    /// As above with the given serial port paths in place of the system's list.
    ConnectionDialog(app::CommSettings& settings, app::HomeDatabases& dm, const QStringList& serialDevices,
                     QWidget* parent);
    ~ConnectionDialog() override;

    /// What the worker uses for the next job: the live controls (connection entry, edIP,
    /// edPort, speed, time-out), the current scale number and the pauses of iap.ini.
    comm::LinkSettings linkSettings() const;

    /// The text shown when a job over the link failed: errorText, followed by an
    /// explanation when the window's reply time-out is 0 ms (no reply is waited for then).
    QString explainFailure(const QString& errorText) const;

    /// CommSetActExecute: fills the address, port and scale number from the settings,
    /// enables the controls of the selected connection type, centres the window over the
    /// main window and shows it modally; returns the dialog result.
    int showModal();

    /// CurrentPort: the text of the selected connection entry (a serial device such as
    /// /dev/ttyUSB0 when a serial entry is selected; empty when nothing is selected).
    QString CurrentPort() const { return m_currentPort; }
    /// MaxBaudRate: the selected speed in bit/s.
    int MaxBaudRate() const { return m_maxBaudRate; }

    /// The scale list used for picking; created on first use unless one is set here (the
    /// main window shares its own).
    void setScaleListWindow(ScaleListDialog* window);
    ScaleListDialog* scaleListWindow();

public slots:
    /// OK: stores the selections, address, port and time-out into the settings; closes.
    void BtnOKClick();
    /// Cancel: restores the selections and the address from the settings; closes.
    void BtnCancelClick();
    /// Picks the current scale from the scale list (the list in picking mode).
    void btnSelectScaleClick();

signals:
    /// A scale was picked as the current scale.
    void currentScaleChanged(int scaleNo);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void build(const QStringList& serialDevices);
    void FormCreate();
    void ComBxConTypeChange(int index);
    void radRateChange(int index);
    void enableForConnection();
    void ComBxConTypeEnable(bool network);
    void updateLiveValues();
    /// Selects the saved connection: the network, or the saved serial port by its path.
    void selectSavedConnection();

    app::CommSettings& m_settings;
    app::HomeDatabases& m_dm;
    QComboBox* m_comBxConType = nullptr;
    QLineEdit* m_edIP = nullptr;
    QLineEdit* m_edPort = nullptr;
    QLineEdit* m_etID = nullptr;
    QComboBox* m_radRate = nullptr;
    QSpinBox* m_rzSpinEdit1 = nullptr;
    QPushButton* m_btnSelectScale = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    ScaleListDialog* m_scaleList = nullptr;
    QString m_currentPort;
    int m_maxBaudRate = 9600;
};

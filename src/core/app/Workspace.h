// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/CommSettings.h"
#include "core/app/HomeDatabases.h"
#include "core/app/JobState.h"
#include "core/codec/Result.h"
#include "core/comm/LinkSettings.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace comm {
class CommThread;
struct ScaleRow;
} // namespace comm
namespace plu {
class PluTable;
}
namespace tables {
struct SettingsTables;
}

namespace app {

/// Link options given for one run (the command line): each one given replaces the stored
/// connection setting in every job of that run.
struct LinkOverrides
{
    std::optional<int> scaleNo;
    std::optional<QString> udpHost;
    std::optional<quint16> udpPort;
    std::optional<QString> serialDevice;
    std::optional<int> baudRate;
    std::optional<int> timeoutMs;

    /// Whether the way to the scale itself (a network address or a serial device) is given.
    bool givesLink() const { return udpHost.has_value() || serialDevice.has_value(); }
};

/// The application's state for one run, shared by the windows and the command line: the
/// home's databases, the PLU list, the one worker thread, the state of its running job and
/// the connection settings.
/// It knows nothing of widgets; a front-end edits it and shows it.
///
/// The connection settings have this one owner. settings() are the values in force: open()
/// reads them from Config, the connection window edits them as the user changes a control,
/// and every job takes its link from resolve(). Config is written by storeSettings() only
/// (the main window calls it at exit, while iap.ini is there).
class Workspace
{
public:
    /// connectionPrefix names the database connections (see HomeDatabases).
    explicit Workspace(AppHome home, QString connectionPrefix = QStringLiteral("scaledesk"));
    /// Ends the worker thread (a running job is cancelled) before the list and the databases.
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    /// Opens the home's databases and, while iap.ini is there, reads the connection settings
    /// from Config. Returns false with errorString() when a database cannot be opened.
    bool open();
    QString errorString() const { return m_databases.errorString(); }

    HomeDatabases& databases() { return m_databases; }
    const AppHome& home() const { return m_databases.home(); }

    /// The PLU list of the current scale, for the whole run.
    plu::PluTable& pluTable() { return *m_table; }

    /// The six settings tables (clerks, departments, divisions, promoters, the default
    /// lists) of the run: loaded and saved per table for the current scale (TableSession),
    /// filled by uploads whether or not a window shows them.
    tables::SettingsTables& settingsTables() { return *m_settingsTables; }
    const tables::SettingsTables& settingsTables() const { return *m_settingsTables; }

    /// The current scale's number: --scale when given, else the connection settings' scale.
    int scaleNo() const { return m_overrides.scaleNo.value_or(m_settings.scale_NO); }

    /// The one communication worker. Created on first use, on the calling (main) thread; its
    /// thread starts at once, waits for jobs and ends with the workspace.
    comm::CommThread& worker();

    /// The state of the running (or last) job of the PLU actions: the front-end that starts
    /// a job keeps it, every front-end reads it.
    JobState& jobState() { return m_jobState; }
    const JobState& jobState() const { return m_jobState; }

    /// The connection settings in force; edit them in place.
    CommSettings& settings() { return m_settings; }
    const CommSettings& settings() const { return m_settings; }

    /// Options that replace stored settings for this run (the command line's).
    void setOverrides(const LinkOverrides& overrides) { m_overrides = overrides; }
    const LinkOverrides& overrides() const { return m_overrides; }

    /// The serial ports of this machine by path, listed once on first use, in the order the
    /// connection window shows them. setSerialPorts() puts a given list in their place.
    QStringList serialPorts() const;
    void setSerialPorts(const QStringList& ports) { m_serialPorts = ports; }

    /// The link settings of the next job: the connection settings (connection type 0 the
    /// network, else the serial port; an empty address gives 192.168.2.100, a port that is
    /// not a number 5100), the pauses and tries of iap.ini, then the overrides.
    comm::LinkSettings resolve() const;

    /// Makes the scale of row (of the scale list) the current scale: its number, address and
    /// port become the settings at once, and IsCurrent marks its row alone. Fails when the
    /// scale list cannot be changed (the settings are changed all the same).
    codec::Result<void> chooseScale(const comm::ScaleRow& row);

    /// A serial home saved before SERIALPORT: stores the port its old index names today
    /// (CommSettings::adoptOldIndex) while iap.ini is there. True when it stored one.
    bool adoptOldSerialIndex();

    /// Writes the settings back to Config (CommSettings::save).
    codec::Result<void> storeSettings();

    /// LastSavedTable: the table a window saved last in this run, which the download window
    /// ticks: 0 at start and after a PLU download, 1 clerks, 2 promoters, 3 divisions,
    /// 4 departments and the default lists, 5 machine parameters and keypad, 6 period discount.
    int lastSavedTable() const { return m_lastSavedTable; }
    void setLastSavedTable(int table) { m_lastSavedTable = table; }

private:
    HomeDatabases m_databases;
    CommSettings m_settings;
    LinkOverrides m_overrides;
    mutable std::optional<QStringList> m_serialPorts;
    std::unique_ptr<plu::PluTable> m_table;
    std::unique_ptr<tables::SettingsTables> m_settingsTables;
    std::unique_ptr<comm::CommThread> m_worker;
    int m_lastSavedTable = 0;
    JobState m_jobState;
};

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Workspace.h"

#include "core/comm/CommThread.h"
#include "core/comm/ScaleList.h"
#include "core/comm/SerialPorts.h"
#include "core/plu/PluRecord.h"
#include "core/storage/Config.h"
#include "core/storage/IniFile.h"
#include "core/tables/TableRecords.h"

namespace app {

Workspace::Workspace(AppHome home, QString connectionPrefix)
    : m_databases(std::move(home), std::move(connectionPrefix))
    , m_table(std::make_unique<plu::PluTable>())
    , m_settingsTables(std::make_unique<tables::SettingsTables>())
{}

// Resetting here ends the worker before any member is destroyed, including m_jobState, which is
// declared after m_worker and would otherwise go first.
Workspace::~Workspace()
{
    // The worker may still call back into decoders that use the list.
    m_worker.reset();
}

bool Workspace::open()
{
    // On failure nothing else happens: the connection settings keep the values they had.
    if (!m_databases.open())
        return false;
    // Without iap.ini the settings keep the values CommSettings starts with.
    if (home().hasConfigFile())
        m_settings = CommSettings::load(m_databases.config(), home().path());
    return true;
}

comm::CommThread& Workspace::worker()
{
    // Later calls return the same worker; nothing else creates one.
    if (!m_worker)
        m_worker = std::make_unique<comm::CommThread>(home().path());
    return *m_worker;
}

QStringList Workspace::serialPorts() const
{
    // The cache is mutable so this const method can fill it once; setSerialPorts() replaces it,
    // and later calls never list the ports again.
    if (!m_serialPorts)
        m_serialPorts = comm::serialPortPaths(comm::listSerialPorts());
    return *m_serialPorts;
}

comm::LinkSettings Workspace::resolve() const
{
    // In every other case ports stays empty, so fromConfig() never triggers a listing of the
    // machine's ports.
    QStringList ports;
    // Only a home with the old index alone needs the port list (it counts in list order).
    if (m_settings.comm_COM > 0 && m_settings.serialPort.isEmpty() && !m_overrides.givesLink())
        ports = serialPorts();
    comm::LinkSettings link = comm::LinkSettings::fromConfig(m_settings, ports);
    IniFile ini(home().iniPath());
    ini.load(); // a missing or unreadable iap.ini leaves the default pauses and tries
    link.readTiming(ini);

    // The serial device is applied after the network host, so when both are given the link ends up
    // serial (useUdp false) even though udpHost was set.
    if (m_overrides.udpHost) {
        link.useUdp = true;
        link.udpHost = *m_overrides.udpHost;
        // A udpPort given without udpHost is ignored; a host given without a port gets
        // DefaultUdpPort.
        link.udpPort = m_overrides.udpPort.value_or(comm::LinkSettings::DefaultUdpPort);
    }
    if (m_overrides.serialDevice) {
        link.useUdp = false;
        link.serialPort = *m_overrides.serialDevice;
    }
    if (m_overrides.baudRate)
        link.maxBaudRate = *m_overrides.baudRate;
    if (m_overrides.timeoutMs)
        link.timeoutMs = *m_overrides.timeoutMs;
    if (m_overrides.scaleNo)
        link.scaleNo = *m_overrides.scaleNo;
    return link;
}

codec::Result<void> Workspace::chooseScale(const comm::ScaleRow& row)
{
    m_settings.scale_NO = row.scaleNo;
    m_settings.comm_IP = row.ipAddress;
    m_settings.comm_port = row.ipPort;
    comm::ScaleList list(m_databases.mainConnection());
    // The settings above are already changed, so a failure here leaves settings and scale list out
    // of step.
    if (!list.setCurrent(row.index))
        return codec::Result<void>::failure(list.errorString());
    return codec::Result<void>::success();
}

bool Workspace::adoptOldSerialIndex()
{
    // The same condition as in resolve(), plus the presence of iap.ini, so nothing is stored in a
    // home without it.
    if (!home().hasConfigFile() || m_settings.comm_COM <= 0 || !m_settings.serialPort.isEmpty())
        return false;
    Config config = m_databases.config();
    return m_settings.adoptOldIndex(config, serialPorts());
}

codec::Result<void> Workspace::storeSettings()
{
    Config config = m_databases.config();
    // The error text comes from the Config that failed to save.
    if (!m_settings.save(config))
        return codec::Result<void>::failure(config.errorString());
    return codec::Result<void>::success();
}

} // namespace app

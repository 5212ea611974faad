// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/CommSettings.h"

#include "core/storage/Config.h"
#include "core/storage/Database.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace app {

namespace {
constexpr auto Communication = u"COMMUNICATION";
constexpr auto PluAttribute = u"PLUATTRIBUTE";
} // namespace

// Each key falls back to the member's default when missing. SERIALPORT alone falls back to an
// empty string, which marks a home saved before that key existed.
CommSettings CommSettings::load(const Config& config, const QString& homeDir)
{
    CommSettings s;
    s.comm_COM = config.readConfigInt(Communication, u"COM", s.comm_COM);
    s.serialPort = config.readConfigString(Communication, u"SERIALPORT", {});
    s.comm_BaudRate = config.readConfigInt(Communication, u"BAUDRATE", s.comm_BaudRate);
    s.comm_USEUDP = config.readConfigBool(Communication, u"USEUDP", s.comm_USEUDP);
    s.comm_IP = config.readConfigString(Communication, u"IP", s.comm_IP);
    s.comm_port = config.readConfigString(Communication, u"PORT", s.comm_port);
    s.comm_TimeOut = config.readConfigInt(Communication, u"TIMEOUT", s.comm_TimeOut);
    s.scale_NO = config.readConfigInt(Communication, u"SCALENO", s.scale_NO);
    // The PLUFILE value is joined to the home folder. QDir::filePath leaves an absolute value as
    // it is.
    s.plu_FileName = QDir(homeDir).filePath(config.readConfigString(u"SYSTEM", u"PLUFILE", u"pludata.dat"_s));
    s.PluNum = config.readConfigInt(PluAttribute, u"PluNum", s.PluNum);
    return s;
}

QString CommSettings::serialPortOfOldIndex(const QStringList& portNames) const
{
    // COM counts the connection list, where entry 0 is the network. So COM 2 names portNames[1],
    // and value() gives an empty string past the end.
    return comm_COM > 0 ? portNames.value(comm_COM - 1) : QString();
}

QStringList CommSettings::serialEntries(const QStringList& portNames) const
{
    QStringList entries = portNames;
    // The saved port is appended only for a serial choice and only when it is not plugged in
    // today. This keeps it selectable instead of silently replaced.
    if (comm_COM > 0 && !serialPort.isEmpty() && !entries.contains(serialPort))
        entries << serialPort;
    return entries;
}

int CommSettings::connectionIndex(const QStringList& serialEntries) const
{
    if (comm_COM == 0)
        return 0;
    // A negative COM is kept and maps to no selection.
    if (comm_COM < 0) // accepted with no entry chosen
        return -1;
    // When set, the port path wins over the old index. For entries ["/dev/ttyUSB0",
    // "/dev/ttyUSB1"] and SERIALPORT "/dev/ttyUSB1", the result is 1 + 1 = 2, the +1 skipping the
    // network entry.
    if (!serialPort.isEmpty()) {
        const qsizetype at = serialEntries.indexOf(serialPort);
        return at < 0 ? -1 : int(at) + 1;
    }
    return comm_COM <= serialEntries.size() ? comm_COM : -1;
}

bool CommSettings::adoptOldIndex(Config& config, const QStringList& portNames)
{
    // A home that already has SERIALPORT is never rewritten from the old index.
    if (!serialPort.isEmpty())
        return false;
    const QString port = serialPortOfOldIndex(portNames);
    // A port that is not plugged in today is looked for again at the next start.
    if (port.isEmpty() || !config.writeConfigString(Communication, u"SERIALPORT", port))
        return false;
    // The member changes only after the row was written, so memory and Config stay alike.
    serialPort = port;
    return true;
}

bool CommSettings::save(Config& config) const
{
    // All writes share one transaction. The && chain stops at the first failed write, and commit()
    // is then never reached. PLUFILE is not among the rows written.
    Transaction transaction(Database::connection(config.connectionName()));
    const bool written = config.writeConfigInt(Communication, u"COM", comm_COM) &&
                         config.writeConfigString(Communication, u"SERIALPORT", serialPort) &&
                         config.writeConfigInt(Communication, u"BAUDRATE", comm_BaudRate) &&
                         config.writeConfigBool(Communication, u"USEUDP", comm_USEUDP) &&
                         config.writeConfigString(Communication, u"IP", comm_IP) &&
                         config.writeConfigString(Communication, u"PORT", comm_port) &&
                         config.writeConfigInt(Communication, u"TIMEOUT", comm_TimeOut) &&
                         config.writeConfigInt(Communication, u"SCALENO", scale_NO) &&
                         config.writeConfigInt(PluAttribute, u"PluNum", PluNum);
    return written && transaction.commit();
}

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/SerialPorts.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <algorithm>

using namespace Qt::StringLiterals;

namespace comm {

namespace {

// On Unix, access() checks the process's real user for read and write rights together; elsewhere
// the two QFileInfo flags are checked separately.
bool mayReadAndWrite(const QString& device)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
#else
    const QFileInfo info(device);
    return info.isReadable() && info.isWritable();
#endif
}

/// Every link in the by-id and by-path folders, by the device it leads to.
QMultiHash<QString, QString> stableNamesByDevice()
{
    QMultiHash<QString, QString> names;
    // The by-id and by-path links are gathered into one hash, so a device reached through both
    // folders carries names from each.
    for (const QString& folder : {u"/dev/serial/by-id"_s, u"/dev/serial/by-path"_s}) {
        const QDir dir(folder);
        // System is listed because each entry leads to a device node rather than a regular file.
        const QStringList entries =
            dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& entry : entries) {
            const QString link = dir.filePath(entry);
            const QString target = QFileInfo(link).canonicalFilePath();
            // An empty canonical path means the link does not resolve to an existing file; such a
            // link is skipped rather than stored under an empty key.
            if (!target.isEmpty())
                names.insert(target, link);
        }
    }
    return names;
}

} // namespace

QList<SerialPortEntry> listSerialPorts()
{
    const QMultiHash<QString, QString> stable = stableNamesByDevice();
    QList<SerialPortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        SerialPortEntry entry;
        entry.device = info.systemLocation();
        const QString canonical = QFileInfo(entry.device).canonicalFilePath();
        // The device is looked up by its canonical path, so a device reported through a link still
        // matches; when it cannot be resolved, its path is used as reported.
        entry.stableNames = stable.values(canonical.isEmpty() ? entry.device : canonical);
        std::sort(entry.stableNames.begin(), entry.stableNames.end(), [](const QString& a, const QString& b) {
            // by-id names first: they survive re-plugging into another socket.
            const bool aId = a.contains(u"/by-id/"_s);
            const bool bId = b.contains(u"/by-id/"_s);
            // For example, /dev/serial/by-path/x and /dev/serial/by-id/y sort with the by-id name
            // first; two by-id names sort alphabetically.
            return aId != bId ? aId : a < b;
        });
        entry.description = info.description();
        entry.manufacturer = info.manufacturer();
        entry.serialNumber = info.serialNumber();
        entry.group = QFileInfo(entry.device).group();
        entry.accessible = mayReadAndWrite(entry.device);
        ports << entry;
    }
    // A plain string comparison, so /dev/ttyUSB10 sorts before /dev/ttyUSB2.
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.device < b.device; });
    return ports;
}

QString serialPortPath(const SerialPortEntry& port)
{
    // This takes the first by-id name in stableNames order, which listSerialPorts made
    // alphabetical among the by-id names.
    for (const QString& name : port.stableNames)
        if (name.contains(u"/by-id/"_s))
            return name;
    return port.device;
}

QStringList serialPortPaths(const QList<SerialPortEntry>& ports)
{
    QStringList paths;
    for (const SerialPortEntry& port : ports)
        paths << serialPortPath(port);
    return paths;
}

QString resolveSerialDevice(const QString& name)
{
    const QFileInfo info(name);
    // Only a symbolic link is resolved, through its whole chain; a link that leads nowhere yields
    // an empty target and the name is returned unchanged.
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return name;
}

QString serialOpenErrorText(const QString& name, int qtError, const QString& systemText)
{
    const QString device = resolveSerialDevice(name);
    const QFileInfo info(device);
    // The checks run in this order: a missing device first, then missing rights, then a port in
    // use.
    if (qtError == QSerialPort::DeviceNotFoundError || !info.exists())
        return u"%1: no such serial port (%2)"_s.arg(name, systemText);
    if (!mayReadAndWrite(device)) {
        // When the owning group cannot be read, dialout is named instead.
        const QString group = info.group().isEmpty() ? u"dialout"_s : info.group();
        return u"%1: permission denied. The port belongs to the group \"%2\"; add your user to it "
               "(sudo usermod -aG %2 $USER), then log out and in again."_s.arg(name, group);
    }
    // These errors reach this point only when the user has both rights, so they are read as
    // another program holding the port.
    if (qtError == QSerialPort::PermissionError || qtError == QSerialPort::OpenError)
        return u"%1: the port is in use by another program."_s.arg(name);
    return u"%1: %2"_s.arg(name, systemText);
}

} // namespace comm

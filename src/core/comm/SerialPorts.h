// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace comm {

/// A serial port of this machine, with the stable names the system gives it.
struct SerialPortEntry
{
    QString device;          ///< The plain device, such as /dev/ttyUSB0.
    QStringList stableNames; ///< Links under /dev/serial/by-id and /dev/serial/by-path that lead to it.
    QString description;
    QString manufacturer;
    QString serialNumber;
    QString group;           ///< The group that owns the device node.
    bool accessible = false; ///< Whether this user may read and write it.
};

/// The serial ports, sorted by device. The old connection type index of the COMMUNICATION
/// settings (COM) counts in this order (1 is the first port).
QList<SerialPortEntry> listSerialPorts();

/// The path a port is shown and saved by: its by-id name when it has one (it names the
/// adapter, wherever it is plugged in), else its device.
QString serialPortPath(const SerialPortEntry& port);
/// serialPortPath of each port, in the order given.
QStringList serialPortPaths(const QList<SerialPortEntry>& ports);

/// The device a port name leads to: a stable name (or any link) resolved to its device.
QString resolveSerialDevice(const QString& name);

/// Why a serial port could not be opened, in words that name the fix: missing rights
/// (with the group that owns the device, usually dialout), a port in use by another
/// program, or a device that does not exist.
QString serialOpenErrorText(const QString& name, int qtError, const QString& systemText);

} // namespace comm

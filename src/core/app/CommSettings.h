// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace app {

class Config;

/// The link settings and PLU row count that the main window holds while the program
/// runs: read from Config at start, edited in the connection window, and written back
/// to Config at exit (only while iap.ini is there).
struct CommSettings
{
    int comm_COM = 0; ///< Index in the connection-type list: 0 is the network, then the serial ports.
    /// SERIALPORT: the chosen serial port by its path (its by-id name when it has one).
    /// The index COM alone points at another port once a second adapter is plugged in.
    QString serialPort;
    int comm_BaudRate = 0; ///< Index in the speed list.
    bool comm_USEUDP = false;
    QString comm_IP;
    QString comm_port;
    int comm_TimeOut = 0; ///< Reply time-out in milliseconds.
    int scale_NO = 1;     ///< Number of the current scale.
    QString plu_FileName; ///< Home folder + the SYSTEM/PLUFILE value.
    int PluNum = 20;      ///< PLU row count of the grid.

    /// A home saved before SERIALPORT: the port that the old index COM names in portNames
    /// (today's ports in device order, by path). Empty for the network or past the end.
    QString serialPortOfOldIndex(const QStringList& portNames) const;
    /// The serial entries of the connection-type list (after "TCP/IP (LAN)"): portNames, then
    /// the saved port when it is not plugged in, so that it stays chosen instead of replaced.
    QStringList serialEntries(const QStringList& portNames) const;
    /// The index in the connection-type list (0 the network) that these settings choose,
    /// given its serial entries; -1 when the old index points past their end.
    int connectionIndex(const QStringList& serialEntries) const;
    /// Reads the old index once: for a serial home without SERIALPORT, stores the port that
    /// COM names in portNames under SERIALPORT. True when it stored one.
    bool adoptOldIndex(Config& config, const QStringList& portNames);

    /// Reads the rows of group COMMUNICATION, SYSTEM/PLUFILE and PLUATTRIBUTE/PluNum.
    static CommSettings load(const Config& config, const QString& homeDir);
    /// Writes back the rows marked for write-back (all but PLUFILE).
    bool save(Config& config) const;
};

} // namespace app

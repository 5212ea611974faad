#pragma once

#include <QString>

namespace app {

class Config;

/// The link settings and PLU row count that the main window holds while the program
/// runs: read from Config at start, edited in the connection window, and written back
/// to Config at exit (only while iap.ini is there).
struct CommSettings
{
    int comm_COM = 0;        ///< Index in the connection-type list: 0 is the network, then the serial ports.
    int comm_BaudRate = 0;   ///< Index in the speed list.
    bool comm_USEUDP = false;
    QString comm_IP;
    QString comm_port;
    int comm_TimeOut = 0;    ///< Reply time-out in milliseconds.
    int scale_NO = 1;        ///< Number of the current scale.
    QString plu_FileName;    ///< Home folder + the SYSTEM/PLUFILE value.
    int PluNum = 20;         ///< PLU row count of the grid.

    /// Reads the rows of group COMMUNICATION, SYSTEM/PLUFILE and PLUATTRIBUTE/PluNum.
    static CommSettings load(const Config& config, const QString& homeDir);
    /// Writes back the rows marked for write-back (all but PLUFILE).
    bool save(Config& config) const;
};

} // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace app {
struct CommSettings;
class IniFile;
} // namespace app

namespace comm {

/// How a job reaches the scale, filled by the front-end for each job from the
/// COMMUNICATION settings (or from command-line options).
struct LinkSettings
{
    static constexpr QStringView DefaultUdpHost = u"192.168.2.100";
    static constexpr quint16 DefaultUdpPort = 5100;

    bool useUdp = true;                          ///< bUseUDP: UDP, else the serial port.
    QString udpHost = DefaultUdpHost.toString(); ///< UDP_IP.
    quint16 udpPort = DefaultUdpPort;            ///< UDP_Port.
    QString serialPort;                          ///< CommName: a device or stable name.
    int maxBaudRate = 9600;                      ///< maxBaudRate: serial speed after the link test.
    int timeoutMs = 0;                           ///< CommTimeOut: reply wait per try.
    int scaleNo = 1;                             ///< scale_NO: names the USB files.
    int settleMs = 30;                           ///< Pause after opening the port and after a speed change.
    int uploadPauseMs = 100;                     ///< Pause after each uploaded command.
    /// Tries of a download block, of the erase and PLU-count frames and of the speed change:
    /// the scale stores a block by its number, so sending one again is harmless.
    int downloadTries = 3;

    /// The address field as the worker reads it: empty gives 192.168.2.100.
    static QString hostFromField(const QString& text);
    /// The port field read as a decimal number (16 bits used); 5100 when it does not convert.
    static quint16 portFromField(const QString& text);
    /// The speed of an index of the speed list (9600, 19200, 38400, 57600, 115200);
    /// any other index is 9600.
    static int speedFromIndex(int index);

    /// The settings the COMMUNICATION rows select. Connection type 0 is the network; any
    /// other is the saved serial port (SERIALPORT), or for a home that has only the old
    /// index n, the n-th of serialPorts (past the end leaves the port name empty, so
    /// opening it fails).
    static LinkSettings fromConfig(const app::CommSettings& config, const QStringList& serialPorts);

    /// The pauses and tries from section SYSTEM of iap.ini: COMM_SETTLE_MS (default 30) and
    /// UPLOAD_PAUSE_MS (default 100), negative values counting as 0; DOWNLOAD_TRIES
    /// (default 3), values below 1 counting as 1.
    void readTiming(const app::IniFile& iapIni);

    /// Why a job over this link may fail whatever the scale does: with a reply time-out of
    /// 0 ms no reply is waited for (STR_TIMEOUT_ZERO). Empty for any other time-out.
    QString failureHint() const;

    /// A short description for messages: "192.168.2.100:5100" or the serial port and speed.
    QString describe() const;
};

} // namespace comm

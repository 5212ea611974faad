// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/LinkSettings.h"

#include "core/app/CommSettings.h"
#include "core/lang/UiText.h"
#include "core/storage/IniFile.h"

using namespace Qt::StringLiterals;

namespace comm {

// Turns the text fields of the COMMUNICATION settings into a LinkSettings. Each reader falls back
// to a default instead of failing, and fromConfig combines the readers into one value. readTiming
// then adds the pauses and try counts from iap.ini. failureHint and describe build message texts
// from the filled values.
QString LinkSettings::hostFromField(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? DefaultUdpHost.toString() : trimmed;
}

quint16 LinkSettings::portFromField(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // A value that converts but does not fit keeps only its low 16 bits: 70000 gives 70000 &
    // 0xFFFF = 4464, and -1 gives 65535.
    return ok ? quint16(value & 0xFFFF) : DefaultUdpPort;
}

int LinkSettings::speedFromIndex(int index)
{
    static constexpr int speeds[] = {9600, 19200, 38400, 57600, 115200};
    return index >= 0 && index < 5 ? speeds[index] : 9600;
}

LinkSettings LinkSettings::fromConfig(const app::CommSettings& config, const QStringList& serialPorts)
{
    LinkSettings s;
    // comm_COM 0 selects UDP and any other value selects serial, but the port name is only filled
    // above 0, so a negative value leaves serial with an empty name.
    s.useUdp = config.comm_COM == 0;
    s.udpHost = hostFromField(config.comm_IP);
    s.udpPort = portFromField(config.comm_port);
    if (config.comm_COM > 0)
        s.serialPort =
            config.serialPort.isEmpty() ? config.serialPortOfOldIndex(serialPorts) : config.serialPort;
    s.maxBaudRate = speedFromIndex(config.comm_BaudRate);
    // A negative time-out is clamped to 0, which failureHint then reports.
    s.timeoutMs = qMax(0, config.comm_TimeOut);
    s.scaleNo = config.scale_NO;
    return s;
}

void LinkSettings::readTiming(const app::IniFile& iapIni)
{
    settleMs = qMax(0, iapIni.intValue(u"SYSTEM", u"COMM_SETTLE_MS", 30));
    uploadPauseMs = qMax(0, iapIni.intValue(u"SYSTEM", u"UPLOAD_PAUSE_MS", 100));
    downloadTries = qMax(1, iapIni.intValue(u"SYSTEM", u"DOWNLOAD_TRIES", 3));
}

QString LinkSettings::failureHint() const
{
    return timeoutMs == 0 ? lang::UiText::text(u"STR_TIMEOUT_ZERO") : QString();
}

QString LinkSettings::describe() const
{
    if (useUdp)
        return udpHost + u':' + QString::number(udpPort);
    return serialPort + u" @ "_s + QString::number(maxBaudRate);
}

} // namespace comm

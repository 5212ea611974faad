// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/PortsCommand.h"

#include "cli/CliContext.h"
#include "core/comm/SerialPorts.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

QString PortsCommand::summary() const
{
    return u"list the serial ports"_s;
}

QString PortsCommand::usage() const
{
    return u"ports\n"
           "  Lists the serial ports in the order the connection type counts them (1 is the\n"
           "  first): the device, its stable names (/dev/serial/by-id/..., which stay the same\n"
           "  when the adapter is plugged in again), what it is, and the group that owns it when\n"
           "  this user may not open it."_s;
}

// Any argument is a usage error with exit code 2; otherwise the command lists whatever
// comm::listSerialPorts returns and exits 0, even when that list is empty.
int PortsCommand::run(CliContext& context, const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        context.fail(u"ports takes no arguments"_s);
        return 2;
    }
    const QList<comm::SerialPortEntry> ports = comm::listSerialPorts();
    // In JSON mode each port carries every field, including an empty group and accessible as a
    // boolean, while the text form below shows only the non-empty parts.
    if (context.json) {
        QJsonArray list;
        for (const comm::SerialPortEntry& port : ports)
            list.append(QJsonObject{{u"device"_s, port.device},
                                    {u"stableNames"_s, QJsonArray::fromStringList(port.stableNames)},
                                    {u"description"_s, port.description},
                                    {u"manufacturer"_s, port.manufacturer},
                                    {u"serialNumber"_s, port.serialNumber},
                                    {u"group"_s, port.group},
                                    {u"accessible"_s, port.accessible}});
        context.printJson(QJsonObject{{u"command"_s, name()}, {u"ok"_s, true}, {u"ports"_s, list}});
        return 0;
    }
    if (ports.isEmpty())
        context.out() << u"no serial ports"_s << Qt::endl;
    // The printed number starts at 1 and follows the order of listSerialPorts, which is the
    // numbering the usage text promises.
    int index = 1;
    for (const comm::SerialPortEntry& port : ports) {
        QString line = u"%1  %2"_s.arg(index++).arg(port.device);
        QStringList what{port.description, port.manufacturer};
        // Empty parts are dropped, so a port with description "USB Serial" and no manufacturer
        // prints "  (USB Serial)", and one with neither gets no parenthesis.
        what.removeAll(QString());
        if (!what.isEmpty())
            line += u"  ("_s + what.join(u", "_s) + u')';
        if (!port.accessible)
            line += u"  [no access: join group %1]"_s.arg(port.group.isEmpty() ? u"dialout"_s : port.group);
        context.out() << line << Qt::endl;
        // Each stable name goes on its own line under the device, indented past the index column.
        for (const QString& stable : port.stableNames)
            context.out() << u"     "_s << stable << Qt::endl;
    }
    return 0;
}

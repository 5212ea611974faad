// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/FaultPlan.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace sim {

/// The command line of scaledesk-sim.
struct SimOptions
{
    enum class Outcome
    {
        Run,      ///< Serve the endpoints.
        WriteUsb, ///< Write the USB command files and end.
        Help,
        Version,
        Error, ///< Wrong usage; see error.
    };

    Outcome outcome = Outcome::Error;
    QString error;

    QString stateDir;
    bool useUdp = false;
    QHostAddress udpAddress;
    quint16 udpPort = 0;
    QString ptyLinkFile; ///< Empty: no pty.
    quint32 scaleNumber = 1;
    quint32 pluHashSize = 1000;
    quint32 batchHashSize = 1000;
    quint8 pluCommand = 0x0C;
    QString usbFolder;
    bool quiet = false;
    FaultPlan faults;

    /// Parses the arguments (without the program name).
    static SimOptions parse(const QStringList& arguments);
    /// The text of --help: usage, the state folder, the rules the scale follows.
    static QString helpText();
};

} // namespace sim

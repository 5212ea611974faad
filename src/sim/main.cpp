// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/JournalStore.h"
#include "sim/PtyEndpoint.h"
#include "sim/Responder.h"
#include "sim/ScaleState.h"
#include "sim/SignalWatcher.h"
#include "sim/SimOptions.h"
#include "sim/SimScale.h"
#include "sim/UdpEndpoint.h"
#include "sim/UsbExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int usageError(const QString& text)
{
    QTextStream(stderr) << "scaledesk-sim: " << text << "\n(scaledesk-sim --help explains the options)"
                        << Qt::endl;
    // Status 2 marks a bad command line; failure() returns 1 for a problem while running.
    return 2;
}

int failure(const QString& text)
{
    QTextStream(stderr) << "scaledesk-sim: " << text << Qt::endl;
    return 1;
}

bool writeLinkFile(const QString& path, const QString& device)
{
    // Through QSaveFile, a reader sees either the whole device path or no file at all.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(device.toLocal8Bit());
    return file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(u"scaledesk-sim"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(SCALEDESK_VERSION));

    // The program name is dropped, so parse sees only the options.
    sim::SimOptions options = sim::SimOptions::parse(QCoreApplication::arguments().mid(1));
    QTextStream out(stdout);
    switch (options.outcome) {
    case sim::SimOptions::Outcome::Help:
        out << sim::SimOptions::helpText() << Qt::flush;
        return 0;
    case sim::SimOptions::Outcome::Version:
        out << "scaledesk-sim " << QCoreApplication::applicationVersion() << Qt::endl;
        return 0;
    case sim::SimOptions::Outcome::Error:
        return usageError(options.error);
    case sim::SimOptions::Outcome::Run:
    // Both of these outcomes need the state folder and the responder built below; the other
    // outcomes return before touching the state folder.
    case sim::SimOptions::Outcome::WriteUsb:
        break;
    }

    const sim::ScaleState state(QDir(options.stateDir).absolutePath(), options.pluCommand);
    // prepare must succeed before the journal and the responder read from the state folder.
    if (const codec::Result<void> prepared = state.prepare(); !prepared)
        return failure(prepared.error());
    const sim::JournalStore journal(state.filePath(u"journal"_s));
    const sim::Responder responder(state, journal, options.pluHashSize, options.batchHashSize);

    if (options.outcome == sim::SimOptions::Outcome::WriteUsb) {
        // The write-usb mode answers from the same responder the link would use. It writes the
        // files and exits without opening any endpoint.
        const sim::UsbExport usb(responder, options.scaleNumber);
        const codec::Result<QStringList> written = usb.write(options.usbFolder, state.overrideCommands());
        if (!written)
            return failure(written.error());
        for (const QString& path : written.value())
            out << "usb " << path << '\n';
        out << Qt::flush;
        return 0;
    }

    sim::SimScale scale(responder, options.faults, options.quiet);
    sim::SignalWatcher signalWatcher;
    // The watcher is installed before any endpoint opens. A termination signal then ends the event
    // loop through quit(), and the code after exec still runs and removes the link file.
    if (!signalWatcher.install())
        return failure(u"cannot watch for termination signals"_s);
    QObject::connect(&signalWatcher, &sim::SignalWatcher::terminationRequested, &application,
                     &QCoreApplication::quit);

    // Both endpoints are always constructed; only the ones the options ask for are opened.
    sim::UdpEndpoint udp(scale);
    sim::PtyEndpoint pty(scale);
    if (options.useUdp) {
        if (const codec::Result<void> listening = udp.listen(options.udpAddress, options.udpPort); !listening)
            return failure(listening.error());
    }
    const bool usePty = !options.ptyLinkFile.isEmpty();
    if (usePty) {
        if (const codec::Result<void> opened = pty.open(); !opened)
            return failure(opened.error());
        // The pseudo-terminal's name is chosen by the system, so it is written to the link file
        // for scripts to find.
        if (!writeLinkFile(options.ptyLinkFile, pty.devicePath()))
            return failure(u"cannot write "_s + options.ptyLinkFile);
    }

    // The lines tests and scripts wait for: where to reach the scale.
    if (options.useUdp)
        out << "udp " << udp.address().toString() << ':' << udp.port() << '\n';
    if (usePty)
        out << "pty " << pty.devicePath() << '\n';
    // The flush is needed now because the reader waits for these lines while the process stays in
    // exec.
    out << Qt::flush;

    const int status = QCoreApplication::exec();
    // After the loop ends, the link file is removed so that it does not name a closed
    // pseudo-terminal.
    if (usePty)
        QFile::remove(options.ptyLinkFile);
    return status;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimOptions.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace sim {

namespace {

bool parseUdp(const QString& text, QHostAddress* address, quint16* port)
{
    const qsizetype colon = text.lastIndexOf(u':');
    // No colon at all, or a colon in the first position (an empty host), is refused.
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        host = u"127.0.0.1"_s;
    // setAddress takes only IP literals, so any host name other than localhost fails here.
    if (!address->setAddress(host))
        return false;
    bool ok = false;
    // An empty or non-numeric port, or one above 65535, fails. Port 0 passes and stands for a free
    // port.
    const uint value = text.mid(colon + 1).toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

// Wants exactly two comma-separated decimal numbers, with spaces allowed around each: " 500, 2000"
// gives 500 and 2000, while "500" or "1,2,3" fail. The outputs may be written even on failure, but
// the caller then ends with an error.
bool parseSizes(const QString& text, quint32* first, quint32* second)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return false;
    bool ok1 = false;
    bool ok2 = false;
    *first = parts[0].trimmed().toUInt(&ok1);
    *second = parts[1].trimmed().toUInt(&ok2);
    return ok1 && ok2;
}

} // namespace

// The checks run in a fixed order and the first failure returns. Apart from the parser's own
// errors, help and version are answered first, so they need no --state.
SimOptions SimOptions::parse(const QStringList& arguments)
{
    // Outcome starts as Error. The other fields keep the header's defaults (scale 1, hash sizes
    // 1000 and 1000, PLU command 0x0C) unless an option sets them.
    SimOptions options;
    // Returns the options by value, so return fail(...) ends parse with Outcome::Error and the
    // message.
    const auto fail = [&](const QString& text) {
        options.outcome = Outcome::Error;
        options.error = text;
        return options;
    };

    QCommandLineParser parser;
    // A single dash takes a whole word, so -state DIR reads like --state DIR rather than as single
    // letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(u"help"_s);
    const QCommandLineOption version(u"version"_s);
    // Options given a value name take an argument; help, version and quiet are plain flags.
    const QCommandLineOption state(u"state"_s, {}, u"DIR"_s);
    const QCommandLineOption udp(u"udp"_s, {}, u"HOST:PORT"_s);
    const QCommandLineOption pty(u"pty"_s, {}, u"LINKFILE"_s);
    const QCommandLineOption scale(u"scale"_s, {}, u"N"_s);
    const QCommandLineOption hashSizes(u"hash-sizes"_s, {}, u"PLU,BATCH"_s);
    const QCommandLineOption pluCommand(u"plu-command"_s, {}, u"CMD"_s);
    const QCommandLineOption failOption(u"fail"_s, {}, u"CMD=ERRNO"_s);
    const QCommandLineOption drop(u"drop"_s, {}, u"CMD=COUNT[@SKIP]"_s);
    const QCommandLineOption dropReply(u"drop-reply"_s, {}, u"CMD=COUNT[@SKIP]"_s);
    const QCommandLineOption loss(u"loss"_s, {}, u"PERCENT"_s);
    const QCommandLineOption seed(u"seed"_s, {}, u"N"_s);
    const QCommandLineOption badXor(u"bad-xor"_s, {}, u"CMD=COUNT"_s);
    const QCommandLineOption delay(u"delay"_s, {}, u"MS"_s);
    const QCommandLineOption quiet(u"quiet"_s);
    const QCommandLineOption writeUsb(u"write-usb"_s, {}, u"FOLDER"_s);
    // An option missing from this list is reported by the parser as unknown.
    parser.addOptions({help, version, state, udp, pty, scale, hashSizes, pluCommand, failOption, drop,
                       dropReply, badXor, loss, seed, delay, quiet, writeUsb});

    // QCommandLineParser treats the first item as the program name, so one is put in front of the
    // arguments.
    if (!parser.parse(QStringList{u"scaledesk-sim"_s} + arguments))
        return fail(parser.errorText());
    // When both --help and --version are given, help wins.
    if (parser.isSet(help)) {
        options.outcome = Outcome::Help;
        return options;
    }
    if (parser.isSet(version)) {
        options.outcome = Outcome::Version;
        return options;
    }
    // Any word that belongs to no option is an error; only the first such word is named.
    if (!parser.positionalArguments().isEmpty())
        return fail(u"unexpected argument: "_s + parser.positionalArguments().constFirst());

    // Whether --state is absent or given empty, the value is empty and parsing fails.
    options.stateDir = parser.value(state);
    if (options.stateDir.isEmpty())
        return fail(u"--state DIR is required"_s);

    // Without --udp, useUdp stays false and the address and port keep their defaults.
    if (parser.isSet(udp)) {
        options.useUdp = true;
        // The address and port are written straight into the options; a failure makes the whole
        // parse an error, so half-written values are never used.
        if (!parseUdp(parser.value(udp), &options.udpAddress, &options.udpPort))
            return fail(u"--udp wants HOST:PORT with an IP address or localhost, e.g. 127.0.0.1:0: "_s +
                        parser.value(udp));
    }
    if (parser.isSet(pty)) {
        options.ptyLinkFile = parser.value(pty);
        // Only an explicitly empty value gets here. An empty ptyLinkFile also means no pty, so it
        // has to be refused.
        if (options.ptyLinkFile.isEmpty())
            return fail(u"--pty wants the file to write the device path into"_s);
    }
    if (parser.isSet(scale)) {
        bool ok = false;
        // toUInt reads decimal here, so "26" gives scale 26 while "1A" fails.
        options.scaleNumber = parser.value(scale).toUInt(&ok);
        if (!ok)
            return fail(u"--scale wants a decimal number: "_s + parser.value(scale));
    }
    // Without --hash-sizes, both sizes stay 1000.
    if (parser.isSet(hashSizes) &&
        !parseSizes(parser.value(hashSizes), &options.pluHashSize, &options.batchHashSize))
        return fail(u"--hash-sizes wants two decimal numbers, PLU,BATCH: "_s + parser.value(hashSizes));
    if (parser.isSet(pluCommand)) {
        const std::optional<int> command = FaultPlan::parseCommand(parser.value(pluCommand));
        // Only values 0 to 0x7F pass, the commands below $80 that the help text calls downloads,
        // so the cast to quint8 cannot cut bits.
        if (!command || *command < 0 || *command >= 0x80)
            return fail(u"--plu-command wants a download command, e.g. 0C: "_s + parser.value(pluCommand));
        options.pluCommand = quint8(*command);
    }
    // Each repeated --fail adds one rule, and the first rule FaultPlan refuses ends parsing.
    for (const QString& rule : parser.values(failOption)) {
        if (!options.faults.addFail(rule))
            return fail(u"--fail wants CMD=ERRNO, both hexadecimal, e.g. 0E=0A: "_s + rule);
    }
    // --drop and --drop-reply rules add up the same way. The help text allows ALL as CMD and an
    // optional @SKIP that lets the first SKIP matching requests through.
    for (const QString& rule : parser.values(drop)) {
        if (!options.faults.addDrop(rule))
            return fail(u"--drop wants CMD=COUNT[@SKIP] (CMD hexadecimal or ALL), e.g. 30=1 or 0C=1@40: "_s +
                        rule);
    }
    for (const QString& rule : parser.values(dropReply)) {
        if (!options.faults.addDropReply(rule))
            return fail(u"--drop-reply wants CMD=COUNT[@SKIP] (CMD hexadecimal or ALL), e.g. 0C=1@40: "_s +
                        rule);
    }
    if (parser.isSet(loss)) {
        bool ok = false;
        const double percent = parser.value(loss).toDouble(&ok);
        if (!ok || percent < 0 || percent > 100)
            return fail(u"--loss wants a percentage from 0 to 100, e.g. 1 or 0.5: "_s + parser.value(loss));
        options.faults.setLossPercent(percent);
    }
    if (parser.isSet(seed)) {
        bool ok = false;
        // Any unsigned decimal is taken; without --seed, FaultPlan's seed is left as it is.
        const uint value = parser.value(seed).toUInt(&ok);
        if (!ok)
            return fail(u"--seed wants a decimal number: "_s + parser.value(seed));
        options.faults.setSeed(value);
    }
    for (const QString& rule : parser.values(badXor)) {
        if (!options.faults.addBadXor(rule))
            return fail(u"--bad-xor wants CMD=COUNT (CMD hexadecimal or ALL), e.g. 30=1: "_s + rule);
    }
    if (parser.isSet(delay)) {
        bool ok = false;
        const int ms = parser.value(delay).toInt(&ok);
        // Negative values fail, and the delay is capped at 600000 ms, ten minutes.
        if (!ok || ms < 0 || ms > 600000)
            return fail(u"--delay wants milliseconds from 0 to 600000: "_s + parser.value(delay));
        options.faults.setDelayMs(ms);
    }
    // --quiet takes no value; its presence alone sets it.
    options.quiet = parser.isSet(quiet);

    // --write-usb is handled last, so the scale and fault options have already been checked. It
    // returns before the endpoint rule below, so it needs neither --udp nor --pty and refuses
    // both.
    if (parser.isSet(writeUsb)) {
        options.usbFolder = parser.value(writeUsb);
        if (options.usbFolder.isEmpty())
            return fail(u"--write-usb wants a folder"_s);
        if (options.useUdp || !options.ptyLinkFile.isEmpty())
            return fail(u"--write-usb writes files and ends; it takes no --udp or --pty"_s);
        options.outcome = Outcome::WriteUsb;
        return options;
    }
    // A run needs at least one endpoint; UDP and pty together are allowed.
    if (!options.useUdp && options.ptyLinkFile.isEmpty())
        return fail(u"give --udp HOST:PORT, --pty LINKFILE or both (or --write-usb FOLDER)"_s);
    // Reached only with at least one endpoint and no --write-usb.
    options.outcome = Outcome::Run;
    return options;
}

QString SimOptions::helpText()
{
    // A raw string literal keeps every character between the parentheses, line breaks and
    // indentation included, so the text's own alignment is what gets printed.
    return uR"(Usage:
  scaledesk-sim --state DIR [--udp HOST:PORT] [--pty LINKFILE] [--scale N]
                [--hash-sizes PLU,BATCH] [--plu-command CMD]
                [--fail CMD=ERRNO]... [--drop CMD=COUNT[@SKIP]]...
                [--drop-reply CMD=COUNT[@SKIP]]... [--bad-xor CMD=COUNT[@SKIP]]...
                [--loss PERCENT] [--seed N] [--delay MS] [--quiet]
  scaledesk-sim --state DIR --write-usb FOLDER [--scale N] [--plu-command CMD]

A simulated cash-register scale: a real peer of ScaleDesk's link over UDP and over a
pseudo-terminal (serial line), for tests, demonstrations and work without a scale.

Options:
  --state DIR          the folder that holds everything the scale stores (created if missing)
  --udp HOST:PORT      answer UDP datagrams there (an IP address or localhost); port 0
                       takes a free port
  --pty LINKFILE       open a pseudo-terminal and write its device path (e.g. /dev/pts/7)
                       into LINKFILE; the file is removed when the simulator ends
  --scale N            the scale number (decimal, default 1); it names the USB files
  --hash-sizes P,B     the PLU and batch-number hash-table sizes reported (default 1000,1000)
  --plu-command CMD    the download command of the PLU table, stock and hash tables
                       (hexadecimal, default 0C)
  --fail CMD=ERRNO     answer every request with command CMD by an error reply with ERRNO
  --drop CMD=COUNT[@SKIP]
                       ignore COUNT requests with command CMD (after the first SKIP of
                       them, default 0)
  --drop-reply CMD=COUNT[@SKIP]
                       carry out COUNT requests with command CMD (after the first SKIP)
                       but lose their replies
  --bad-xor CMD=COUNT[@SKIP]
                       send COUNT replies to CMD with a wrong header XOR
  --loss PERCENT       lose each request, and each reply, with this chance (0 to 100)
  --seed N             seed of the random losses (decimal, default 1)
  --delay MS           wait MS milliseconds before every reply
  --quiet              no log of requests and replies on stderr
  --write-usb FOLDER   write the USB command files of the scale's data into FOLDER and end
  --help, --version
  CMD and ERRNO are hexadecimal ("0E", "$0E" or "0x0E"); CMD may be ALL. Options can be
  repeated; a request is checked for --drop and --loss first (no effect at all), then
  --fail (an error reply, no effect); --bad-xor spoils the reply that is sent, and
  --drop-reply or --loss loses it.

Once listening, one line per endpoint goes to stdout: "udp ADDRESS:PORT", then
"pty DEVICE". It runs until SIGTERM or SIGINT and then ends with status 0.
Exit status: 0 done, 1 failed (an endpoint or a file), 2 wrong usage.

The state folder:
  dl-CC-PP.bin   bytes downloaded with command CC and P1 part PP (P1 bits 24-31), both
                 two uppercase hexadecimal digits; block n (P1 bits 0-15) lands at offset
                 (n-1)*256. Block 1 (or 0) starts the file afresh; gaps read as FF.
  up-CC.bin      data served for upload command CC instead of the stored table; reports
                 ($84-$8F, $94) come only from here (none: an empty reply)
  plu-count.txt  the PLU count of the last $0B P1 $05000000, decimal
  baud.txt       the speed code of the last $31, decimal
  erase.log      one line per erase $0A
  clear.log      one line per clearing report request ($85, $89; block 1)
  journal/       the journal: one file per entry, named after its index as 8 hexadecimal
                 digits (00000005.bin): the 64-byte entry header, then 32-byte items

How the scale answers (reply byte 2 echoes the command, bytes 4-5 the block number,
byte 7 the P1 part; byte 3 is FF, byte 6 FF, bytes 8-11 zero; on the pty a check byte
follows a non-empty payload):
  $30 link test        the request payload echoed
  $31 speed change     acknowledged (L=0), the code stored in baud.txt; no line speed changes
  $0A erase            removes parts 01-04 of the PLU command (table, stock, hash tables),
                       adds a line to erase.log, acknowledged
  $0B part 06          hash sizes: 12 bytes, Flag 0, PLU size, batch size (little-endian)
  $0B part 05          PLU count: up to 4 payload bytes, most significant first
  other below $80      a download block, stored and acknowledged with L=0
  $80 and above        an upload: block n carries bytes (n-1)*256..n*256-1 of the data
                       (block 0 as block 1); L=0 past the end
  uploads read         up-CC.bin when present, else $81 -> dl-00-PP, $82 -> dl-<PLU cmd>-PP,
                       $83 -> dl-0F-FF, $91 -> dl-0D-FF, $93 -> dl-13-FF, $95 -> dl-0E-FF,
                       $96 -> dl-10-FF, $97 -> dl-17-FF, $B0 -> dl-40-FF, $B1 -> dl-41-FF
  $98 journal index    8 bytes: lowest entry index, highest + 1 (0, 0 when empty), each
                       most significant first (up-98.bin overrides)
  $99 journal entry    the entry whose index is the first 4 payload bytes (most
                       significant first): frame 1 is the 64-byte header and the next
                       192 bytes, every later frame the header again and the next 192
                       bytes; header bytes 8-11 always carry the index; a missing entry
                       or a frame past the end is an empty reply
  a state file that cannot be written gives error reply $EE.
Requests: UDP datagrams of at least 16 + L bytes with 03 FF and a correct header XOR;
on the pty a header is followed by L payload bytes and, when L > 0, their XOR; a request
with a wrong check byte is ignored; noise is skipped; a partial request is dropped after
500 ms of silence. Replies no client reads stay on the pty line for the next client.

USB files (--write-usb): FOLDER/<scale as 8 uppercase hexadecimal digits>.M<CC>, e.g.
0000001A.M98 for scale 26: the reply frames (header and payload, no check byte, each
starting at an even offset, an odd frame followed by one 00 byte) that the link would
give for the command's first request ($01000001; $99: every entry of the index range at
$FF000001), including the empty frame after a last frame of exactly 256 bytes. Written:
.M98 and .M99 always, and every other upload command that has data.
)"_s;
}

} // namespace sim

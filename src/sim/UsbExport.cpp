// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/UsbExport.h"

#include <QDir>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sim {

namespace {

// The journal commands are kept out of uploadCommands: write() builds their two files itself and
// drops them from the extra commands, so each gets exactly one file.
constexpr quint8 JournalIndex = 0x98;
constexpr quint8 JournalEntry = 0x99;

/// The upload commands the manager knows, in the order the files are written.
constexpr quint8 uploadCommands[] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B,
                                     0x8D, 0x8E, 0x8F, 0x91, 0x93, 0x94, 0x95, 0x96, 0x97, 0xB0, 0xB1};

} // namespace

UsbExport::UsbExport(const Responder& responder, quint32 scaleNumber)
    : m_responder(responder)
    , m_scaleNumber(scaleNumber)
{}

QString UsbExport::fileName(quint32 scaleNumber, quint8 command)
{
    // Both parts are uppercase hexadecimal, zero-padded: scale 3 gives "00000003" and command 0x95
    // gives "95", so the name is "00000003.M95".
    return QString::number(scaleNumber, 16).toUpper().rightJustified(8, u'0') + u".M"_s +
           QString::number(command, 16).toUpper().rightJustified(2, u'0');
}

void UsbExport::appendBlocks(QByteArray& out, SimRequest request) const
{
    // The manager asks for the next block while a reply is full; 65535 blocks at most.
    for (quint32 block = request.block; block <= 0xFFFF; ++block) {
        // The request is a copy, so the caller's block number is untouched; each turn asks for the
        // next block, and the loop stops at 65535 because the block field is 16 bits wide.
        request.block = quint16(block);
        const SimReply reply = m_responder.uploadReply(request);
        out += SimFrame::encode(reply, SimFrame::Transport::File);
        // A frame of odd length gets one zero byte, so the next frame starts at an even offset.
        if (out.size() % 2 != 0)
            out += '\0';
        // Only a reply shorter than a full block ends the loop. A payload that is a whole number
        // of blocks long is therefore followed by one more request.
        if (reply.payload.size() < SimFrame::BlockSize)
            return;
    }
}

QByteArray UsbExport::commandFile(quint8 command) const
{
    SimRequest request;
    request.command = command;
    // The first block of a command is numbered 1.
    request.block = 1;
    request.part = 0x01;
    QByteArray out;
    appendBlocks(out, request);
    return out;
}

codec::Result<QByteArray> UsbExport::journalFile() const
{
    // The index reply starts with two big-endian 32-bit numbers: the first entry and the end of
    // the range, which the loop below excludes. A reply shorter than 8 bytes means there is no
    // journal, and the entry file is written empty.
    const QByteArray index = m_responder.uploadData(JournalIndex, 0x01);
    QByteArray out;
    if (index.size() < 8)
        return codec::Result<QByteArray>::success(out);
    const quint32 first = qFromBigEndian<quint32>(index.constData());
    const quint32 end = qFromBigEndian<quint32>(index.constData() + 4);
    // The end > first test guards the unsigned subtraction. With first 5 and end 3 the difference
    // would wrap, but the range is empty and the loop runs zero times. With first 10 and end
    // 100011 the range holds 100001 entries, which is refused.
    if (end > first && end - first > MaxJournalEntries)
        return codec::Result<QByteArray>::failure(u"the journal index covers more than "_s +
                                                  QString::number(MaxJournalEntries) + u" entries"_s);
    for (quint32 entry = first; entry < end; ++entry) {
        SimRequest request;
        request.command = JournalEntry;
        request.block = 1;
        request.part = 0xFF;
        // Each entry is asked for by its number as a 4-byte big-endian payload, so entry 258 is 00
        // 00 01 02; the blocks of every entry go into one buffer.
        request.payload.resize(4);
        qToBigEndian(entry, request.payload.data());
        appendBlocks(out, request);
    }
    return codec::Result<QByteArray>::success(out);
}

codec::Result<QStringList> UsbExport::write(const QString& folder, const QList<quint8>& extraCommands) const
{
    const auto fail = [](const QString& text) {
        return codec::Result<QStringList>::failure(text);
    };
    if (!QDir().mkpath(folder))
        return fail(u"cannot create "_s + folder);

    QList<quint8> commands(std::begin(uploadCommands), std::end(uploadCommands));
    for (quint8 command : extraCommands) {
        // An extra command is added once, and never as a journal command. Sorting then places the
        // extras among the built-in commands in numeric order.
        if (command != JournalIndex && command != JournalEntry && !commands.contains(command))
            commands.append(command);
    }
    std::sort(commands.begin(), commands.end());

    struct File
    {
        quint8 command;
        QByteArray bytes;
    };
    QList<File> files;
    for (quint8 command : commands) {
        // Extra commands outside the set that Responder::isUpload accepts are skipped here.
        if (!Responder::isUpload(command))
            continue;
        // A command without data has no file; the journal files are always written.
        if (!m_responder.uploadData(command, 0x01).isEmpty())
            files.append({command, commandFile(command)});
    }
    files.append({JournalIndex, commandFile(JournalIndex)});
    // Every file is built in memory before any is written, so a journal range that is too large
    // fails before the folder gets a file.
    const codec::Result<QByteArray> entries = journalFile();
    if (!entries)
        return fail(entries.error());
    files.append({JournalEntry, entries.value()});

    QStringList written;
    for (const File& file : files) {
        const QString path = QDir(folder).filePath(fileName(m_scaleNumber, file.command));
        // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
        // of that name intact. Files already written by this call stay.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return fail(u"cannot write "_s + path);
        out.write(file.bytes);
        if (!out.commit())
            return fail(u"cannot write "_s + path);
        written.append(path);
    }
    return codec::Result<QStringList>::success(written);
}

} // namespace sim

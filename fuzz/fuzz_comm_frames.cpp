// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the serial reply assembler, in chunks whose sizes come from
// the input, and searches them as a USB command file, checking the properties every
// caller relies on: a held reply is consistent and as long as it says, nothing is read
// outside the input, and a found frame lies inside the file.
#include "core/comm/FileFrameReader.h"
#include "core/comm/Frame.h"
#include "core/comm/SerialAssembler.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

void assemble(QByteArrayView input, quint8 chunking)
{
    comm::SerialAssembler assembler;
    qsizetype at = 0;
    int step = 0;
    while (at < input.size()) {
        // Chunk sizes from 1 to 64 bytes, varied by the first input byte.
        const qsizetype size = qMin<qsizetype>(input.size() - at, 1 + ((chunking + 7 * step++) & 0x3F));
        assembler.feed(input.sliced(at, size));
        at += size;
        check(assembler.count() <= comm::SerialAssembler::Capacity, "count within the buffer");
        if (assembler.hasReply()) {
            const QByteArray reply = assembler.reply();
            check(reply.size() == comm::HeaderSize + assembler.payloadLength(), "reply size");
            check(assembler.payloadLength() <= comm::SerialAssembler::MaxPayload, "payload fits");
            const comm::FrameHeader header(reply);
            check(header.isConsistent(), "header XOR");
            check(header.length() == assembler.payloadLength(), "announced length");
            assembler.reset();
        }
    }
}

void search(QByteArrayView input, quint8 cmd, quint32 p1, QByteArrayView record)
{
    comm::FileFrameReader reader(input);
    // Every block of a table, as a USB upload asks for them, and a journal pass.
    for (int round = 0; round < 8; ++round) {
        const qsizetype before = reader.position();
        const comm::FileFrameReader::Result result = reader.read(cmd, p1 + quint32(round), record);
        if (result.status == comm::FileFrameReader::Status::Found) {
            check(result.size() >= 1 && result.size() <= input.size(), "found frame inside the file");
            check(reader.position() > before && reader.position() <= input.size(), "position moves forward");
            check(quint8(result.frame[0]) == comm::FrameStart, "frame starts with 03");
        } else if (result.status == comm::FileFrameReader::Status::EmptyBlock) {
            check(result.size() == comm::HeaderSize, "empty block is a header");
            check(reader.position() == before, "empty block keeps the position");
        } else {
            check(result.size() == 0, "nothing copied on failure");
            check(((p1 + quint32(round)) & 0xFFFF) <= 1, "only blocks 0 and 1 fail");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint8 control = input.isEmpty() ? 0 : quint8(input[0]);
    assemble(input, control);
    if (input.size() >= 6) {
        const quint8 cmd = quint8(input[1]);
        const quint32 p1 = quint32(quint8(input[2])) | (quint32(quint8(input[3])) << 24);
        search(input.sliced(6), cmd, p1 & 0xFF0000FF, input.sliced(2, 4));
    }
    return 0;
}

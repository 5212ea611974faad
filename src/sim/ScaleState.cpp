// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ScaleState.h"

#include "sim/SimFrame.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace sim {

namespace {

QString hexByte(quint8 value)
{
    return QString::number(value, 16).toUpper().rightJustified(2, u'0');
}

/// Where an upload command finds its data among the stored downloads: the download
/// command, and the part (or -1: the request's own part).
struct TableSource
{
    quint8 upload;
    int download; // -1: the PLU command
    int part;     // -1: the request's part
};

constexpr TableSource tableSources[] = {
    {0x81, 0x00, -1},   {0x82, -1, -1},     {0x83, 0x0F, 0xFF}, {0x91, 0x0D, 0xFF}, {0x93, 0x13, 0xFF},
    {0x95, 0x0E, 0xFF}, {0x96, 0x10, 0xFF}, {0x97, 0x17, 0xFF}, {0xB0, 0x40, 0xFF}, {0xB1, 0x41, 0xFF},
};

} // namespace

ScaleState::ScaleState(QString dir, quint8 pluCommand)
    : m_dir(std::move(dir))
    , m_pluCommand(pluCommand)
{}

codec::Result<void> ScaleState::prepare() const
{
    if (QDir().mkpath(m_dir))
        return codec::Result<void>::success();
    return codec::Result<void>::failure(u"cannot create the state folder "_s + m_dir);
}

QString ScaleState::filePath(const QString& name) const
{
    return QDir(m_dir).filePath(name);
}

QString ScaleState::downloadFileName(quint8 command, quint8 part)
{
    return u"dl-"_s + hexByte(command) + u'-' + hexByte(part) + u".bin"_s;
}

QString ScaleState::overrideFileName(quint8 command)
{
    return u"up-"_s + hexByte(command) + u".bin"_s;
}

bool ScaleState::storeDownloadBlock(quint8 command, quint8 part, quint16 block, QByteArrayView payload) const
{
    // Block 1 starts the file afresh; later blocks of the same file reuse the open file
    // (and its name: nothing is formatted per block).
    const int key = (command << 8) | part;
    if (block <= 1 || !m_writing || m_writingKey != key) {
        closeWriting();
        const QString name = downloadFileName(command, part);
        auto file = std::make_unique<QFile>(filePath(name));
        const QIODevice::OpenMode mode =
            block <= 1 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite;
        if (!file->open(mode | QIODevice::Unbuffered))
            return false;
        m_writing = std::move(file);
        m_writingName = name;
        m_writingKey = key;
        m_writingSize = -1;
    }
    // A copy of the file read before is stale once a block changes it.
    if (!m_cache.isEmpty())
        m_cache.remove(m_writingName);
    QFile& file = *m_writing;
    const qint64 offset = qint64(block <= 1 ? 0 : block - 1) * SimFrame::BlockSize;
    // The file's size is asked once per open file and then followed, and the position is
    // moved only when the block does not follow the last one: blocks in order cost one
    // write each.
    if (m_writingSize < 0)
        m_writingSize = file.size();
    bool written = true;
    if (m_writingSize < offset) {
        const QByteArray filler(offset - m_writingSize, char(0xFF));
        written = file.seek(m_writingSize) && file.write(filler) == filler.size();
    }
    written = written && (file.pos() == offset || file.seek(offset)) &&
              file.write(payload.data(), payload.size()) == payload.size();
    if (!written) {
        closeWriting();
        return false;
    }
    m_writingSize = std::max(m_writingSize, offset + payload.size());
    return true;
}

void ScaleState::closeWriting() const
{
    m_writing.reset();
    m_writingName.clear();
    m_writingKey = -1;
    m_writingSize = -1;
}

bool ScaleState::erasePlu() const
{
    closeWriting();
    bool ok = true;
    for (quint8 part = 1; part <= 4; ++part) {
        m_cache.remove(downloadFileName(m_pluCommand, part));
        const QString path = filePath(downloadFileName(m_pluCommand, part));
        if (QFile::exists(path) && !QFile::remove(path))
            ok = false;
    }
    const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    return appendLine(u"erase.log"_s, stamp + " erase") && ok;
}

bool ScaleState::storePluCount(quint32 count) const
{
    return writeText(u"plu-count.txt"_s, QByteArray::number(count));
}

bool ScaleState::storeSpeedCode(quint32 code) const
{
    return writeText(u"baud.txt"_s, QByteArray::number(code));
}

bool ScaleState::logClear(quint8 command) const
{
    const QByteArray stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    return appendLine(u"clear.log"_s, stamp + ' ' + hexByte(command).toLatin1());
}

std::optional<QByteArray> ScaleState::overrideData(quint8 command) const
{
    const QString name = overrideFileName(command);
    if (!QFile::exists(filePath(name)))
        return std::nullopt;
    return readFile(name);
}

QByteArray ScaleState::storedTable(quint8 command, quint8 part) const
{
    for (const TableSource& source : tableSources) {
        if (source.upload != command)
            continue;
        const quint8 download = source.download < 0 ? m_pluCommand : quint8(source.download);
        const quint8 downloadPart = source.part < 0 ? part : quint8(source.part);
        return readFile(downloadFileName(download, downloadPart));
    }
    return {};
}

QList<quint8> ScaleState::overrideCommands() const
{
    QList<quint8> commands;
    const QStringList names =
        QDir(m_dir).entryList({u"up-??.bin"_s}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QString& name : names) {
        bool ok = false;
        const uint command = name.mid(3, 2).toUInt(&ok, 16);
        // Only the exact spelling is served (two uppercase hexadecimal digits).
        if (ok && name == overrideFileName(quint8(command)))
            commands.append(quint8(command));
    }
    std::sort(commands.begin(), commands.end());
    return commands;
}

bool ScaleState::writeText(const QString& name, const QByteArray& text) const
{
    QSaveFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    return file.commit();
}

bool ScaleState::appendLine(const QString& name, const QByteArray& line) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(line + '\n') == line.size() + 1;
}

QByteArray ScaleState::readFile(const QString& name) const
{
    // Files a test changes from outside are read again when their size or time changes;
    // the simulator's own writes drop the cached copy.
    const QFileInfo info(filePath(name));
    if (!info.isFile()) {
        m_cache.remove(name);
        return {};
    }
    CachedFile& cached = m_cache[name];
    if (cached.size == info.size() && cached.modified == info.lastModified())
        return cached.data;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        m_cache.remove(name);
        return {};
    }
    cached = {info.size(), info.lastModified(), file.readAll()};
    return cached.data;
}

} // namespace sim

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/FrameSource.h"

#include "core/comm/CommError.h"
#include "core/comm/Frame.h"
#include "core/comm/LinkSession.h"
#include "core/lang/UiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace comm {

namespace {
// How many times one block request is tried on the link before it fails.
constexpr int RequestTries = 3;
} // namespace

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CommError(CommError::Kind::File, path + u": "_s + file.errorString());
    return file.readAll();
}

QByteArray LinkFrameSource::block(quint8 cmd, quint32 p1, QByteArrayView recordNumber)
{
    // P2 is always 0. The record number is passed through, so the session can match journal
    // replies the way the USB search does.
    return m_session.requestFrame(cmd, p1, 0, recordNumber, RequestTries);
}

qsizetype LinkFrameSource::countedSize(const QByteArray& frame) const
{
    // Only the payload counts. A full block (16 + 256 bytes) counts 256, which moreBlocks()
    // compares with BlockSize.
    return frame.size() - HeaderSize;
}

UsbFrameSource::UsbFrameSource(std::function<QString(quint8 cmd)> fileOf, QString folder,
                               const std::atomic<bool>& cancel)
    : m_fileOf(std::move(fileOf))
    , m_folder(std::move(folder))
    , m_cancel(cancel)
{}

bool UsbFrameSource::load(quint8 cmd)
{
    const QString path = m_fileOf(cmd);
    // A missing file is not an error here: the data stays empty and block() then returns empty
    // frames.
    m_exists = QFileInfo::exists(path);
    m_data = m_exists ? readWholeFile(path) : QByteArray();
    m_reader.setData(m_data);
    return m_exists;
}

bool UsbFrameSource::beginTable(quint8 cmd)
{
    // The folder is made even when no file is found in it.
    QDir().mkpath(m_folder);
    // Clearing the journal flag makes block() restart each search at offset 0.
    m_journal = false;
    return load(cmd);
}

void UsbFrameSource::beginJournal(quint8 cmd)
{
    m_journal = true;
    // The result is ignored. With no journal file, block() returns an empty frame that counts 0,
    // so each record's loop stops after one block.
    load(cmd);
}

QByteArray UsbFrameSource::block(quint8 cmd, quint32 p1, QByteArrayView recordNumber)
{
    if (!m_exists)
        return {};
    // A table's every block is searched from the start of the file.
    if (!m_journal)
        m_reader.setPosition(0);
    const FileFrameReader::Result found = m_reader.read(cmd, p1, recordNumber, &m_cancel);
    // A cancel becomes UserCancel. NotFound (no frame for block 0 or 1) becomes a communication
    // failure. EmptyBlock counts as ok() and is returned as a 16-byte frame.
    if (found.status == FileFrameReader::Status::Cancelled)
        throw CommError(CommError::Kind::UserCancel, lang::UiText::text(lang::key::STR_USER_CANCEL));
    if (!found.ok())
        throw CommError(CommError::Kind::Communication, lang::UiText::text(lang::key::STR_COMMUNICATE_FAIL));
    return found.frame;
}

} // namespace comm

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/FileFrameReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>

namespace comm {

class LinkSession;

/// Where an upload takes its blocks from: the link (one request per block) or the scale's
/// USB command files. The upload and the journal pass run one loop over either; what
/// differs between the two lies here. Failures are thrown as CommError.
class FrameSource
{
public:
    virtual ~FrameSource() = default;

    /// Whether the blocks come from the USB files (what is counted and stored differs).
    virtual bool fromUsb() const = 0;
    /// Starts a table of command cmd; false when there is nothing to read (USB: no file),
    /// and then the table has no block at all.
    virtual bool beginTable(quint8 cmd) = 0;
    /// Starts the journal pass, whose records are read from the file of cmd.
    virtual void beginJournal(quint8 cmd) = 0;
    /// The frame (16 header bytes and the payload) of block p1; recordNumber: the journal
    /// record asked for (4 bytes) or empty.
    virtual QByteArray block(quint8 cmd, quint32 p1, QByteArrayView recordNumber) = 0;
    /// The size a block counts for (progress and the end of the table): the link counts the
    /// payload, a USB file the whole frame.
    virtual qsizetype countedSize(const QByteArray& frame) const = 0;
    /// What an upload stores: the replies as they came (link) or the file as loaded (USB).
    virtual QByteArray storedBytes(const QByteArray& replies) const = 0;
};

/// The link: each block is a requestFrame with 3 tries.
class LinkFrameSource : public FrameSource
{
public:
    explicit LinkFrameSource(LinkSession& session)
        : m_session(session)
    {}

    bool fromUsb() const override { return false; }
    bool beginTable(quint8 /*cmd*/) override { return true; }
    void beginJournal(quint8 /*cmd*/) override {}
    QByteArray block(quint8 cmd, quint32 p1, QByteArrayView recordNumber) override;
    qsizetype countedSize(const QByteArray& frame) const override;
    QByteArray storedBytes(const QByteArray& replies) const override { return replies; }

private:
    LinkSession& m_session;
};

/// The USB command files: a table's blocks are each searched from the start of its file;
/// the journal's records are searched on from where the previous one was found. A missing
/// journal file gives empty blocks.
class UsbFrameSource : public FrameSource
{
public:
    /// fileOf: the USB file of a command; cancel is checked at every step of a search.
    UsbFrameSource(std::function<QString(quint8 cmd)> fileOf, QString folder,
                   const std::atomic<bool>& cancel);

    bool fromUsb() const override { return true; }
    bool beginTable(quint8 cmd) override;
    void beginJournal(quint8 cmd) override;
    QByteArray block(quint8 cmd, quint32 p1, QByteArrayView recordNumber) override;
    qsizetype countedSize(const QByteArray& frame) const override { return frame.size(); }
    QByteArray storedBytes(const QByteArray& /*replies*/) const override { return m_data; }

private:
    /// Loads the file of cmd; false when it does not exist.
    bool load(quint8 cmd);

    std::function<QString(quint8)> m_fileOf;
    QString m_folder;
    const std::atomic<bool>& m_cancel;
    QByteArray m_data;
    bool m_exists = false;
    bool m_journal = false;
    FileFrameReader m_reader;
};

/// The whole file at path; a CommError (Kind::File) when it cannot be read.
QByteArray readWholeFile(const QString& path);

} // namespace comm

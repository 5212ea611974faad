// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluUpload.h"

#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"
#include "core/plu/PluDecoder.h"

using namespace Qt::StringLiterals;

namespace plu {

// Every $82 reply block is passed to decodePluReply. The handler keeps references to worker and
// table beyond this call, so both must outlive the registration; ~PluUpload removes it. codePage
// and onDecodeError are held as copies.
void registerPluDecoders(comm::CommThread& worker, PluTable& table, const QString& codePage,
                         const std::function<void(const QString& error)>& onDecodeError)
{
    worker.dispatcher().registerDecoder(
        0x82, [&worker, &table, codePage, onDecodeError](const QByteArray& reply, int payloadLength) {
            const DecodeResult result = decodePluReply(table, reply, payloadLength, codePage);
            if (result.noData)
                worker.setNoDataFlag(true);
            // An error goes to the callback only when one was given; without one, decoding errors
            // are dropped and the block's noData result still sets the worker's flag.
            if (onDecodeError && !result.error.isEmpty())
                onDecodeError(result.error);
        });
}

PluUpload::PluUpload(comm::CommThread& worker, PluTable& table, QString codePage, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_table(table)
    , m_codePage(std::move(codePage))
{
    // Finished signals from jobs that are not uploads, or that arrive while no upload of ours
    // runs, are ignored. A finished transfer with any decoding error is still reported as a
    // failure with that error.
    connect(&worker, &comm::CommThread::jobFinished, this, [this](comm::JobKind kind) {
        if (!m_running || kind != comm::JobKind::Upload)
            return;
        m_running = false;
        if (!m_decodeError.isEmpty())
            emit finished(false, false, m_decodeError);
        else
            emit finished(true, m_worker.noDataFlag(), m_worker.resultText());
    });
    // Failures of other job kinds are ignored; a failed upload reports the worker's text and never
    // noData.
    connect(&worker, &comm::CommThread::jobFailed, this,
            [this](comm::JobKind kind, int, const QString& text) {
                if (!m_running || kind != comm::JobKind::Upload)
                    return;
                m_running = false;
                emit finished(false, false, text);
            });
}

PluUpload::~PluUpload()
{
    // Replacing the decoder with an empty function stops the dispatcher from calling the handler,
    // whose callback refers to this object.
    m_worker.dispatcher().registerDecoder(0x82, {});
}

bool PluUpload::start(const comm::LinkSettings& link)
{
    if (m_running || m_worker.isBusy())
        return false;
    // The error from an earlier run is cleared, and the decoder is registered again with a
    // callback bound to this object, before the job starts.
    m_decodeError.clear();
    // The first decoding error is the one reported.
    registerPluDecoders(m_worker, m_table, m_codePage, [this](const QString& error) {
        if (m_decodeError.isEmpty())
            m_decodeError = error;
    });
    // When the worker refuses the job, m_running stays false, so no finished() signal follows.
    m_running = m_worker.start(
        comm::TransferJob::upload(
            {comm::TableTransfer::upload(0x82, 0x1000001, lang::UiText::text(lang::key::STR_PLU_DATA)),
             comm::TableTransfer::upload(0x82, 0x2000001,
                                         lang::UiText::text(lang::key::STR_PLU_STOCK_DATA))}),
        link);
    return m_running;
}

} // namespace plu

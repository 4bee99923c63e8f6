/*
 * Copies a reply's body to the writer; pump() is called as data arrives, and again by the watcher
 * when a full writer has caught up.
 */
#include "data/http/reply_file_pump.h"

#include "data/http/reply_file_writer.h"

#include <QNetworkReply>

ReplyFilePump::ReplyFilePump(QNetworkReply* reply, ReplyFileWriter& sink)
    : m_reply(reply)
    , m_sink(sink)
{
    m_reply->setReadBufferSize(kMaxUnwrittenBytes);
    QObject::connect(&m_caughtUp, &QFutureWatcherBase::finished, &m_caughtUp, [this] {
        m_waiting = false;
        pump();
    });
}

void ReplyFilePump::pump()
{
    while (!m_stopped && !m_waiting && m_reply->bytesAvailable() > 0) {
        if (m_sink.failed()) {
            m_stopped = true;
            if (writeFailed)
                writeFailed();
            return;
        }
        // Checked before reading, so unwritten data can pass the limit by less than one piece:
        // under 4 MiB plus 256 KiB in all.
        if (m_sink.pendingBytes() >= kMaxUnwrittenBytes) {
            m_waiting = true;
            m_caughtUp.setFuture(m_sink.written());
            return;
        }
        QByteArray chunk = m_reply->read(kChunkBytes);
        if (admit && !admit(chunk.size())) {
            m_stopped = true;
            return;
        }
        m_taken += chunk.size();
        m_sink.write(std::move(chunk));
    }
}

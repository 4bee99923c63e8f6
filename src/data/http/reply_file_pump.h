#pragma once

#include <QFutureWatcher>
#include <QtGlobal>

#include <functional>

class QNetworkReply;
class ReplyFileWriter;

// Moves a reply's body into a ReplyFileWriter as it arrives, in pieces of kChunkBytes,
// while the writer keeps up: once kMaxUnwrittenBytes wait for the disk the rest stays in
// the reply (whose read buffer is bounded to the same amount, so the network thread stops
// reading the socket too) until the writer has caught up.
//
//   ReplyFilePump pump(reply, sink);
//   connect(reply, &QNetworkReply::readyRead, context, [&] { pump.pump(); });
//   ... pump.stop() once the reply finished or is being aborted.
class ReplyFilePump {
public:
    static constexpr qint64 kChunkBytes = 256 * 1024;
    static constexpr qint64 kMaxUnwrittenBytes = 4 * 1024 * 1024;

    /// Bounds the reply's read buffer. The reply and the writer outlive the pump, or the
    /// pump is stopped first.
    ReplyFilePump(QNetworkReply* reply, ReplyFileWriter& sink);

    /// Asked with each piece's size before it is written; false stops the pump (the caller
    /// aborts the reply).
    std::function<bool(qint64 bytes)> admit;
    /// The writer failed: the pump has stopped and the caller aborts the reply.
    std::function<void()> writeFailed;

    /// Takes what the reply holds, as far as the writer allows.
    void pump();
    /// Reads nothing more (the reply finished, or is being aborted).
    void stop() { m_stopped = true; }
    /// Bytes handed to the writer.
    qint64 taken() const { return m_taken; }

private:
    QNetworkReply* m_reply;
    ReplyFileWriter& m_sink;
    QFutureWatcher<void> m_caughtUp;
    bool m_waiting = false;
    bool m_stopped = false;
    qint64 m_taken = 0;
};

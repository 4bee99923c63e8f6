#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class QThreadPool;

// Writes a download's body into its file on a worker thread, chunk after chunk in the order
// they were given, so that the thread receiving the reply never waits on the disk.
//
//   ReplyFileWriter sink(path);
//   if (!co_await sink.open()) ...           // creates or truncates the file
//   sink.write(reply->read(n));               // queued; returns at once
//   const bool whole = co_await sink.close(); // every chunk written, the file closed
//   co_await sink.discard();                  // or: written, closed and removed
//
// The first failed write stops the rest: `failed()` answers true from then on and `close`
// answers false. The caller bounds the memory held in queued chunks with `pendingBytes`
// and `written`. Chunks still queued when the writer goes are written and the file is
// closed on the worker all the same.
class ReplyFileWriter {
public:
    explicit ReplyFileWriter(QString path, QThreadPool* pool = nullptr); // null: the global pool
    ~ReplyFileWriter();
    ReplyFileWriter(const ReplyFileWriter&) = delete;
    ReplyFileWriter& operator=(const ReplyFileWriter&) = delete;

    /// Opens the file for writing (created, or emptied when it exists), unbuffered so that
    /// every write is checked where it happens. False when it cannot be opened.
    QCoro::Task<bool> open();
    /// Queues a chunk behind the ones before it. Nothing happens after a failure.
    void write(QByteArray chunk);
    /// Bytes given to `write` and not written yet.
    qint64 pendingBytes() const;
    /// A write failed (or the file could not be opened).
    bool failed() const;
    /// Finishes once the chunks queued so far are written (watch it with a QFutureWatcher).
    QFuture<void> written();
    /// Waits for every queued chunk, then closes the file. True when the file holds them all.
    QCoro::Task<bool> close();
    /// For a download that failed: once the queued chunks are done, closes the file and
    /// removes it, on the worker like every other step. Only a regular file is removed (never
    /// a device or a link); a failure to remove is ignored.
    QCoro::Task<> discard();

private:
    struct State;

    std::shared_ptr<State> m_state;
};

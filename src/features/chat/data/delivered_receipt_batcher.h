#pragma once

#include "core/time/clock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

/// Collects the ids of other users' messages that reached this device and reports them
/// as delivered in one request per 500 ms window: the first id starts the window, every
/// id arriving within it joins the same request, in arrival order and each once. An id
/// acknowledged successfully is never reported again while the batcher lives; the ids of
/// a failed request are dropped and reported again when their message is stored again.
class DeliveredReceiptBatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWindow{500};

    /// Sends one batch; a failure is logged and the batch dropped.
    using Sender = std::function<QCoro::Task<>(QList<qint64>)>;

    DeliveredReceiptBatcher(std::shared_ptr<Clock> clock, Sender send, QObject* parent = nullptr);
    ~DeliveredReceiptBatcher() override;

    /// Queues one id; ids of 0 or less and ids already acknowledged are ignored.
    void enqueue(qint64 id);
    /// Sends the waiting batch now (what the window's end does).
    void flush();
    /// Stops the window and drops the waiting batch unsent; forgets every acknowledged id.
    void dispose();

    bool isAcknowledged(qint64 id) const { return m_acked.contains(id); }
    const QList<qint64>& waiting() const { return m_pending; }

private:
    static QCoro::Task<> sendBatch(QPointer<DeliveredReceiptBatcher> self, Sender send, QList<qint64> ids);

    std::shared_ptr<Clock> m_clock;
    Sender m_send;
    QList<qint64> m_pending;
    QSet<qint64> m_pendingSet;
    QSet<qint64> m_acked;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_disposed = false;
};

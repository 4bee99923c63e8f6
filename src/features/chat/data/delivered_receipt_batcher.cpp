/*
 * Gathers message ids into one request per window. enqueue fills the list and opens a window if
 * none is open, flush closes it and hands the list to sendBatch, and only a send that succeeds
 * puts its ids into the acknowledged set. The list keeps the order and the set beside it finds
 * duplicates, so both change together; a non-null timer means a window is open.
 */
#include "features/chat/data/delivered_receipt_batcher.h"

#include "core/async/detached.h"

#include <QPointer>

DeliveredReceiptBatcher::DeliveredReceiptBatcher(std::shared_ptr<Clock> clock, Sender send, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_send(std::move(send))
{
}

DeliveredReceiptBatcher::~DeliveredReceiptBatcher() = default;

void DeliveredReceiptBatcher::enqueue(qint64 id)
{
    if (m_disposed || id <= 0 || m_acked.contains(id) || m_pendingSet.contains(id))
        return;
    m_pending.append(id);
    m_pendingSet.insert(id);
    // An open window is not restarted: ids at 0 and 400 ms both leave at 500 ms.
    if (m_timer)
        return;
    m_timer = m_clock->createTimer();
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &ClockTimer::timeout, this, &DeliveredReceiptBatcher::flush);
    m_timer->start(kWindow);
}

void DeliveredReceiptBatcher::flush()
{
    if (m_timer) {
        m_timer->stop();
        m_timer.release()->deleteLater(); // may be the timer whose signal runs this
    }
    if (m_pending.isEmpty())
        return;
    QList<qint64> ids = std::move(m_pending);
    m_pending.clear();
    m_pendingSet.clear();
    // Runs on; guarded by the QPointer. A failed batch is dropped (see the class).
    detached(sendBatch(this, m_send, std::move(ids)), QStringLiteral("[chat] markDelivered falhou"));
}

void DeliveredReceiptBatcher::dispose()
{
    m_disposed = true;
    if (m_timer) {
        m_timer->stop();
        m_timer.release()->deleteLater();
    }
    m_pending.clear();
    m_pendingSet.clear();
    m_acked.clear();
}

QCoro::Task<> DeliveredReceiptBatcher::sendBatch(QPointer<DeliveredReceiptBatcher> self, Sender send, QList<qint64> ids)
{
    QCoro::Task<> sending = send(ids);
    co_await sending;
    // A reply that lands after dispose must not refill the cleared set.
    if (self && !self->m_disposed)
        for (qint64 id : ids)
            self->m_acked.insert(id);
}

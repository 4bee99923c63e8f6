/*
 * Raises cached statuses from delivery receipts and parks a receipt whose row is not in the cache
 * yet. `m_pending` finds a parked receipt by message id and `m_order` finds the oldest one; the
 * two must change together, so single removals go through `forget`. Once a row is written,
 * `applyPending` lands its receipt; a caller that writes the status with the row uses
 * `takePending`, then `putBack` if that write fails.
 */
#include "features/chat/data/receipt_status_writer.h"

#include "core/logger/app_logger.h"
#include "core/time/clock.h"
#include "data/local/app_database.h"
#include "features/chat/data/message_rules.h"

ReceiptStatusWriter::ReceiptStatusWriter(std::shared_ptr<AppDatabase> db, SignedInUser user, std::shared_ptr<Clock> clock)
    : m_db(std::move(db))
    , m_user(std::move(user))
    , m_clock(std::move(clock))
{
}

void ReceiptStatusWriter::dispose()
{
    m_disposed = true;
    m_pending.clear();
    m_order.clear();
}

QCoro::Task<> ReceiptStatusWriter::apply(qint64 messageId, QString status, bool played)
{
    // The local reference keeps the database alive across the awaits. This object must itself
    // outlive the row read, as its members are used right after.
    const std::shared_ptr<AppDatabase> db = m_db;
    auto reading = db->messageById(messageId);
    const std::optional<MessageCacheRow> row = co_await reading;
    if (m_disposed)
        co_return; // the session ended while the row was read: the receipt is not for this cache
    if (!row) {
        keep(messageId, status);
        co_return;
    }
    if (!m_user.isMe(row->sender))
        co_return;
    auto raising = db->bumpMessageStatus(messageId, status);
    co_await raising;
    if (played) {
        auto markingPlayed = db->markAudioPlayedLocal(messageId);
        co_await markingPlayed;
    }
}

void ReceiptStatusWriter::keep(qint64 messageId, const QString& status)
{
    // Pruning first means an expired receipt for this id is gone, so the new one starts its own
    // wait instead of inheriting the old start.
    prune();
    const auto it = m_pending.find(messageId);
    if (it != m_pending.end()) {
        // A stronger receipt replaces the weaker one; the wait counts from the first.
        if (MessageRules::receiptStrength(status) > MessageRules::receiptStrength(it->status))
            it->status = status;
        return;
    }
    // A counter, not the time, is the key: two receipts within the same millisecond would collide
    // in `m_order`.
    const quint64 order = m_nextOrder++;
    m_pending.insert(messageId, Pending{status, m_clock->elapsedMs(), order});
    m_order.emplace(order, messageId);
    // With 1000 already waiting, the insert makes 1001 and this pass drops the lowest order.
    prune();
}

void ReceiptStatusWriter::prune()
{
    const qint64 oldestKept = m_clock->elapsedMs() - kMaxWait.count();
    while (!m_order.empty()) {
        const auto it = m_pending.find(m_order.begin()->second);
        // Order follows arrival, so once the oldest may stay, so may the rest. A wait of exactly
        // 600000 ms already counts as expired.
        if (m_pending.size() <= kMaxPending && it->sinceMs > oldestKept)
            return;
        forget(it);
    }
}

void ReceiptStatusWriter::forget(QHash<qint64, Pending>::iterator it)
{
    // Must come first: erasing from `m_pending` invalidates `it`.
    m_order.erase(it->order);
    m_pending.erase(it);
}

bool ReceiptStatusWriter::hasPending(qint64 messageId)
{
    prune();
    return m_pending.contains(messageId);
}

std::optional<QString> ReceiptStatusWriter::takePending(qint64 messageId)
{
    prune();
    const auto it = m_pending.find(messageId);
    if (it == m_pending.end())
        return std::nullopt;
    const QString status = it->status;
    forget(it);
    return status;
}

void ReceiptStatusWriter::putBack(qint64 messageId, const QString& status)
{
    // The earlier start time went with `takePending`, so the wait begins anew, unless another
    // receipt arrived meanwhile; then the stronger status stays under that one's start.
    if (!m_disposed)
        keep(messageId, status);
}

QCoro::Task<> ReceiptStatusWriter::applyPending(qint64 messageId)
{
    const std::optional<QString> taken = takePending(messageId);
    if (!taken)
        co_return;
    const QString status = *taken;
    const std::shared_ptr<AppDatabase> db = m_db;
    try {
        auto raising = db->bumpMessageStatus(messageId, status);
        co_await raising;
    } catch (...) {
        appLog().d(QStringLiteral("[chat] recibo pendente de %1 falhou").arg(messageId), std::current_exception());
    }
}

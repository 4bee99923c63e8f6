#include "features/chat/data/receipt_status_writer.h"

#include "core/logger/app_logger.h"
#include "data/local/app_database.h"
#include "features/chat/data/message_rules.h"

ReceiptStatusWriter::ReceiptStatusWriter(std::shared_ptr<AppDatabase> db, SignedInUser user)
    : m_db(std::move(db))
    , m_user(std::move(user))
{
}

void ReceiptStatusWriter::dispose()
{
    m_disposed = true;
    m_pending.clear();
}

QCoro::Task<> ReceiptStatusWriter::apply(qint64 messageId, QString status, bool played)
{
    const std::shared_ptr<AppDatabase> db = m_db;
    auto reading = db->messageById(messageId);
    const std::optional<MessageCacheRow> row = co_await reading;
    if (!row) {
        if (m_disposed)
            co_return;
        const auto it = m_pending.constFind(messageId);
        if (it != m_pending.cend() && MessageRules::receiptStrength(*it) >= MessageRules::receiptStrength(status))
            co_return;
        m_pending.insert(messageId, status);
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

QCoro::Task<> ReceiptStatusWriter::applyPending(qint64 messageId)
{
    const auto it = m_pending.constFind(messageId);
    if (it == m_pending.cend())
        co_return;
    const QString status = *it;
    m_pending.erase(it);
    const std::shared_ptr<AppDatabase> db = m_db;
    try {
        auto raising = db->bumpMessageStatus(messageId, status);
        co_await raising;
    } catch (...) {
        appLog().d(QStringLiteral("[chat] recibo pendente de %1 falhou").arg(messageId), std::current_exception());
    }
}

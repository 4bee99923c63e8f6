#include "features/chat/data/message_event_writer.h"

#include "data/local/app_database.h"
#include "data/local/cache_turn_batch.h"
#include "features/chat/data/receipt_status_writer.h"

#include <QPointer>

#include <stdexcept>

MessageEventWriter::MessageEventWriter(std::shared_ptr<AppDatabase> db, RowForNonce rowForNonce,
                                       ReceiptStatusWriter* receipts, QObject* parent)
    : QObject(parent)
    , m_db(std::move(db))
    , m_rowForNonce(std::move(rowForNonce))
    , m_receipts(receipts)
{
}

MessageEventWriter::~MessageEventWriter() = default;

MessageEventWriter::Writing MessageEventWriter::write(MessageWrite record, Columns carried, QString nonce)
{
    // An event never sets a status itself.
    record.status = Value<QString>::absent();
    const std::optional<CacheTurnBatch::MessageGroup> group = CacheTurnBatch::messageGroup(record.conversationId, record.id);
    auto entry = std::make_shared<Entry>(
        Entry{QPointer<MessageEventWriter>(this), std::move(record), carried, std::move(nonce), std::nullopt, std::nullopt});
    // Decided when the turn's transaction leaves, in order with the other work of this
    // thread: the database sees this write and a send's swap of its temporary row in the
    // order the decisions were made.
    auto prepare = [entry]() -> CacheTurnBatch::Job {
        MessageEventWriter* self = entry->writer;
        if (!self)
            throw std::runtime_error("the event writer was closed");
        if (!entry->nonce.isEmpty())
            if (const std::optional<qint64> row = self->m_rowForNonce(entry->nonce))
                entry->record.id = *row;
        entry->id = entry->record.id;
        if (entry->id && self->m_receipts)
            entry->receipt = self->m_receipts->takePending(*entry->id);
        // The record moves into the job (the entry keeps what the caller learns after).
        return [record = std::move(entry->record), carried = entry->carried, id = entry->id,
                receipt = entry->receipt](CacheOperations& ops) mutable {
            if (id)
                if (const std::optional<MessageCacheRow> stored = ops.messages().byId(*id))
                    keepWhatTheEventLacks(carried, *stored, record);
            ops.messages().insert(record);
            if (id) {
                ops.messages().bumpStatus(*id, QStringLiteral("sent"));
                if (receipt)
                    ops.messages().bumpStatus(*id, *receipt);
            }
        };
    };
    return Writing(m_db->turnBatch().join(group, std::move(prepare)), std::move(entry));
}

MessageEventWriter::Writing::Writing(CacheTurnBatch::Joined joined, std::shared_ptr<Entry> entry)
    : m_joined(std::move(joined))
    , m_entry(std::move(entry))
{
}

std::optional<qint64> MessageEventWriter::Writing::await_resume() const
{
    try {
        m_joined.await_resume();
    } catch (...) {
        // Not stored: the receipt waits for the row again.
        MessageEventWriter* writer = m_entry->writer;
        if (writer && writer->m_receipts && m_entry->id && m_entry->receipt)
            writer->m_receipts->putBack(*m_entry->id, *m_entry->receipt);
        throw;
    }
    return m_entry->id;
}

void MessageEventWriter::keepWhatTheEventLacks(Columns carried, const MessageCacheRow& stored, MessageWrite& record)
{
    const auto lacks = [carried](Column column) { return !carried.testFlag(column); };
    // Columns the cache keeps when the record leaves them out. The type and the time are
    // the stored ones outright: the cache would read the row again for them.
    if (lacks(Column::MsgType))
        record.msgType = stored.msgType;
    if (lacks(Column::Timestamp))
        record.timestamp = stored.timestamp;
    if (lacks(Column::Body))
        record.body = Value<QString>::absent();
    if (lacks(Column::FileName))
        record.fileName = Value<QString>::absent();
    if (lacks(Column::FileMime))
        record.fileMime = Value<QString>::absent();
    if (lacks(Column::FileSize))
        record.fileSize = Value<qint64>::absent();
    if (lacks(Column::AudioDuration))
        record.audioDuration = Value<qint64>::absent();
    // Columns the cache rewrites on every write: a replayed event that does not carry them
    // must not wipe them (the user's own reaction above all), so the stored value goes back.
    if (lacks(Column::Sender))
        record.sender = stored.sender;
    if (lacks(Column::IsRead))
        record.isRead = stored.isRead;
    if (lacks(Column::ClientNonce) && record.clientNonce.value_or(QString()).isEmpty())
        record.clientNonce = stored.clientNonce;
    if (lacks(Column::IntegrationPayload))
        record.integrationPayload = stored.integrationPayload;
    if (lacks(Column::EditedFromId))
        record.editedFromId = stored.editedFromId;
    if (lacks(Column::MyReaction))
        record.myReaction = stored.myReaction;
    if (lacks(Column::Reactions))
        record.reactionsJson = stored.reactionsJson;
}

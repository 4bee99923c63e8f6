#include "features/chat/data/message_event_writer.h"

#include "core/async/detached.h"
#include "data/local/app_database.h"

#include <QCoro/QCoroFuture>

#include <stdexcept>

MessageEventWriter::MessageEventWriter(std::shared_ptr<AppDatabase> db, RowForNonce rowForNonce, QObject* parent)
    : QObject(parent)
    , m_db(std::move(db))
    , m_rowForNonce(std::move(rowForNonce))
{
}

MessageEventWriter::~MessageEventWriter()
{
    if (!m_open)
        return;
    // Never written: every waiting caller learns so instead of waiting for ever.
    const auto gone = std::make_exception_ptr(std::runtime_error("the event writer was closed"));
    m_open->done.addResult(QList<std::exception_ptr>(m_open->entries.size(), gone));
    m_open->done.finish();
}

QCoro::Task<std::optional<qint64>> MessageEventWriter::write(MessageWrite record, Columns carried, QString nonce)
{
    // An event never sets a status itself.
    record.status = Value<QString>::absent();
    if (!m_open) {
        m_open = std::make_shared<Batch>();
        m_open->done.start();
        // The batch leaves at the next turn of the event loop, with every event that
        // arrived meanwhile.
        QMetaObject::invokeMethod(this, &MessageEventWriter::flush, Qt::QueuedConnection);
    }
    const qsizetype index = m_open->entries.size();
    m_open->entries.append(Entry{std::move(record), carried, std::move(nonce), std::nullopt});
    return awaitEntry(m_open, index);
}

QCoro::Task<std::optional<qint64>> MessageEventWriter::awaitEntry(std::shared_ptr<Batch> batch, qsizetype index)
{
    QFuture<QList<std::exception_ptr>> done = batch->done.future();
    const QList<std::exception_ptr> errors = co_await done;
    if (index < errors.size() && errors[index])
        std::rethrow_exception(errors[index]);
    co_return batch->entries[index].id;
}

void MessageEventWriter::flush()
{
    std::shared_ptr<Batch> batch = std::move(m_open);
    m_open.reset();
    if (!batch)
        return;
    // Decided now, in the same turn as the submission: the database sees this batch and a
    // send's swap of its temporary row in the order the decisions were made.
    for (Entry& entry : batch->entries) {
        if (!entry.nonce.isEmpty())
            if (const std::optional<qint64> row = m_rowForNonce(entry.nonce))
                entry.record.id = *row;
        entry.id = entry.record.id;
    }
    // Runs on; every failure reaches the waiting writes through the batch.
    detached(store(m_db, std::move(batch)), QStringLiteral("[chat] gravação de eventos"));
}

QCoro::Task<> MessageEventWriter::store(std::shared_ptr<AppDatabase> db, std::shared_ptr<Batch> batch)
{
    auto job = [entries = batch->entries](CacheOperations& ops) {
        QList<std::exception_ptr> errors(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            try {
                ops.inTransaction([&entry = entries[i]](CacheOperations& o) {
                    MessageWrite record = entry.record;
                    if (entry.id)
                        if (const std::optional<MessageCacheRow> stored = o.messages().byId(*entry.id))
                            keepWhatTheEventLacks(entry.carried, *stored, record);
                    o.messages().insert(record);
                    if (entry.id)
                        o.messages().bumpStatus(*entry.id, QStringLiteral("sent"));
                });
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
        return errors;
    };
    QList<std::exception_ptr> errors;
    try {
        auto writing = db->transaction(job);
        errors = co_await writing;
    } catch (...) {
        errors = QList<std::exception_ptr>(batch->entries.size(), std::current_exception());
    }
    batch->done.addResult(errors);
    batch->done.finish();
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

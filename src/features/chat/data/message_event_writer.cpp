#include "features/chat/data/message_event_writer.h"

#include "core/async/detached.h"
#include "data/local/app_database.h"
#include "data/local/stores/cache_write_maps.h"

#include <QCoro/QCoroFuture>

#include <stdexcept>

namespace {

bool hasAny(const QJsonObject& payload, std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        if (payload.contains(QLatin1StringView(k)))
            return true;
    return false;
}

QVariant orNull(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant orNull(const std::optional<qint64>& value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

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

QCoro::Task<std::optional<qint64>> MessageEventWriter::write(QJsonObject payload, QVariantMap cacheMap, QString nonce)
{
    if (!m_open) {
        m_open = std::make_shared<Batch>();
        m_open->done.start();
        // The batch leaves at the next turn of the event loop, with every event that
        // arrived meanwhile.
        QMetaObject::invokeMethod(this, &MessageEventWriter::flush, Qt::QueuedConnection);
    }
    const qsizetype index = m_open->entries.size();
    m_open->entries.append(Entry{std::move(payload), std::move(cacheMap), std::move(nonce), std::nullopt});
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
                entry.cacheMap.insert(QStringLiteral("id"), *row);
        const QVariant id = entry.cacheMap.value(QStringLiteral("id"));
        if (id.isValid() && !id.isNull())
            entry.id = id.toLongLong();
        // An event never sets a status itself.
        entry.cacheMap.remove(QStringLiteral("status"));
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
                    QVariantMap map = entry.cacheMap;
                    if (entry.id)
                        keepWhatTheEventLacks(entry.payload, o, map);
                    o.messages().insert(CacheWriteMaps::message(map));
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

void MessageEventWriter::keepWhatTheEventLacks(const QJsonObject& payload, CacheOperations& ops, QVariantMap& map)
{
    const std::optional<MessageCacheRow> stored = ops.messages().byId(map.value(QStringLiteral("id")).toLongLong());
    if (!stored)
        return;
    // Columns the cache keeps when the map leaves them out.
    if (!hasAny(payload, {"msg_type", "msgType"}))
        map.remove(QStringLiteral("msg_type"));
    if (!hasAny(payload, {"message", "text"}))
        map.remove(QStringLiteral("message"));
    if (!hasAny(payload, {"file_name", "fileName"}))
        map.remove(QStringLiteral("file_name"));
    if (!hasAny(payload, {"file_mime", "fileMime"}))
        map.remove(QStringLiteral("file_mime"));
    if (!hasAny(payload, {"file_size", "fileSize"}))
        map.remove(QStringLiteral("file_size"));
    if (!hasAny(payload, {"audio_duration", "audioDuration"}))
        map.remove(QStringLiteral("audio_duration"));
    if (!hasAny(payload, {"ts", "ts_unix", "timestamp"}))
        map.remove(QStringLiteral("timestamp"));
    // Columns the cache rewrites on every write: a replayed event that does not carry them
    // must not wipe them (the user's own reaction above all), so the stored value goes back.
    if (!hasAny(payload, {"sender"}))
        map.insert(QStringLiteral("sender"), stored->sender);
    if (!hasAny(payload, {"is_read", "isRead"}))
        map.insert(QStringLiteral("is_read"), stored->isRead);
    if (!hasAny(payload, {"client_nonce", "clientNonce"}) && map.value(QStringLiteral("client_nonce")).toString().isEmpty())
        map.insert(QStringLiteral("client_nonce"), orNull(stored->clientNonce));
    if (!hasAny(payload, {"integration_payload", "integrationPayload"}))
        map.insert(QStringLiteral("integration_payload"), orNull(stored->integrationPayload));
    if (!hasAny(payload, {"edited_from_id", "editedFromId"}))
        map.insert(QStringLiteral("edited_from_id"), orNull(stored->editedFromId));
    if (!hasAny(payload, {"my_reaction", "myReaction"}))
        map.insert(QStringLiteral("my_reaction"), orNull(stored->myReaction));
    if (!hasAny(payload, {"reactions"}))
        map.insert(QStringLiteral("reactions"), orNull(stored->reactionsJson));
}

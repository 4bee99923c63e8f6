/*
 * Builds the picture list in two walks over the timeline, with a cache read between them when
 * needed. The first walk collects the keys of rows that have no parsed message, the read fetches
 * those messages, and the second walk gathers addresses and captions and finds the tapped picture.
 * The result leaves through a single signal.
 */
#include "screens/chat/screen/chat_picture_gallery.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "data/http/server_base_url.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "features/chat/domain/message_media.h"
#include "screens/chat/bubble_keys.h"
#include "screens/chat/timeline_model.h"

ChatPictureGallery::ChatPictureGallery(const TimelineModel& timeline, QObject* parent)
    : QObject(parent)
    , m_timeline(timeline)
{
}

void ChatPictureGallery::open(const QString& messageKey, const QString& url, const QString& caption)
{
    if (m_container)
        detached(run(messageKey, url, caption), QStringLiteral("[chat] galeria"));
}

QCoro::Task<> ChatPictureGallery::run(QString messageKey, QString url, QString caption)
{
    QPointer<ChatPictureGallery> self(this);
    // Rows whose message the timeline no longer keeps parsed are read again.
    QList<qint64> missing;
    for (int row = 0; row < m_timeline.rowCount(); ++row)
        if (!m_timeline.itemAt(row))
            if (const std::optional<qint64> key = m_timeline.keyAt(row))
                missing.append(*key);
    QHash<qint64, Message> reread;
    if (!missing.isEmpty() && m_container) {
        try {
            const TimelineSource source = m_timeline.source();
            const std::shared_ptr<AppDatabase> db = m_container->read(appDatabaseProvider);
            // Source and keys are copied into the lambda, so the read does not depend on the
            // timeline staying as it is.
            auto reading = db->read([source, missing](CacheOperations& ops) { return source.byKeys(ops, missing); });
            QList<TimelineItem> items = co_await reading;
            for (TimelineItem& item : items)
                reread.insert(item.id, std::move(item.message));
        } catch (const std::exception& error) {
            // A failed read leaves out only the pictures it would have supplied; the parsed rows
            // still make a gallery.
            appLog().w(QStringLiteral("[chat] galeria incompleta"), error);
        }
        // m_timeline is reached through this object, which may be gone after the wait.
        if (!self)
            co_return;
    }
    QStringList urls;
    QStringList captions;
    int index = -1;
    for (int row = m_timeline.rowCount() - 1; row >= 0; --row) { // oldest first
        const TimelineItem* item = m_timeline.itemAt(row);
        const Message* message = item ? &item->message : nullptr;
        if (!message) {
            const std::optional<qint64> key = m_timeline.keyAt(row);
            const auto found = key ? reread.constFind(*key) : reread.constEnd();
            message = found == reread.constEnd() ? nullptr : &*found;
        }
        if (!message || message->type != MessageType::image)
            continue;
        const std::optional<QString> address = MessageMedia::imageUrlForMessage(*message, serverBaseUrl());
        if (!address)
            continue;
        // The index is the size before appending: with pictures at rows 2 and 0 and row 0 tapped,
        // row 2 takes place 0 and the tapped one gets index 1.
        if (BubbleKeys::messageKey(*message) == messageKey)
            index = int(urls.size());
        // Both lists grow together, an absent caption becoming an empty string, so one index
        // serves both.
        urls.append(*address);
        captions.append(MessageMedia::imageCaptionForMessage(*message).value_or(QString()));
    }
    if (index < 0) { // an image file, or a picture the history no longer holds
        urls = QStringList{url};
        captions = QStringList{caption};
        index = 0;
    }
    emit imagesRequested(urls, index, captions);
}

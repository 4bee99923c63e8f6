/*
 * Answers a quote at once with what is at hand and fills in the rest later. quoteFor looks in the
 * timeline, then in m_cached, and otherwise asks for a read and returns a placeholder. When the
 * read ends, its result is stored, the revision grows and quotesChanged tells listeners to ask
 * again. The reply bar shares the same reads and titles through followReplyTarget and replyOrigin.
 */
#include "screens/chat/screen/chat_reply_quotes.h"

#include "core/async/detached.h"
#include "core/providers/provider_container.h"
#include "core/text/sanitize.h"
#include "data/http/server_base_url.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/domain/mentions.h"
#include "features/chat/domain/message_media.h"
#include "features/chat/domain/previa_da_citacao.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/screen/chat_people_names.h"
#include "screens/chat/timeline_model.h"

ChatReplyQuotes::ChatReplyQuotes(const TimelineModel& timeline, const ChatPeopleNames& names, QObject* parent)
    : QObject(parent)
    , m_timeline(timeline)
    , m_names(names)
{
    // Every name a bubble follows (a nickname, a contact, a group's members arriving or
    // renamed) shows on the quotes too: as their titles and inside their texts' mentions.
    connect(&names, &ChatPeopleNames::namesChanged, this, &ChatReplyQuotes::namesChanged);
}

void ChatReplyQuotes::setConversation(qint64 conversationId, std::shared_ptr<ChatController> controller)
{
    // The id and the controller are set before followReplyTarget, because it reads the controller
    // and its signal invites a call to replyOrigin, which compares the id. Messages and titles
    // already read are kept, as they are stored by message id.
    m_conversationId = conversationId;
    m_controller = std::move(controller);
    followReplyTarget();
}

void ChatReplyQuotes::namesChanged()
{
    ++m_quotesRevision; // quotes name their senders
    emit quotesChanged();
}

QVariantMap ChatReplyQuotes::quoteFor(double replyToIdNumber, bool replyMissing, double sourceNumber, int)
{
    const qint64 replyToId = qint64(replyToIdNumber);
    const qint64 source = qint64(sourceNumber);
    // Placeholders carry the same four keys as a real quote, so the reader finds each field in
    // either case.
    const auto placeholder = [](const QString& text) {
        return QVariantMap{{QStringLiteral("title"), QStringLiteral("Mensagem")},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("origin"), QString()},
                           {QStringLiteral("imageUrl"), QString()}};
    };
    if (replyMissing)
        return placeholder(QStringLiteral("Mensagem original indisponível"));
    const Message* quoted = nullptr;
    const int row = m_timeline.rowOf(replyToId);
    if (const TimelineItem* item = row >= 0 ? m_timeline.itemAt(row) : nullptr)
        quoted = &item->message;
    if (!quoted) {
        // An id has three states here: no entry means not read yet, an empty optional means the
        // read found nothing or failed, and a value is the message itself.
        const auto cached = m_cached.constFind(replyToId);
        if (cached == m_cached.constEnd()) {
            load(replyToId, source);
            return placeholder(QStringLiteral("carregando…"));
        }
        if (!cached->has_value())
            return placeholder(QStringLiteral("mensagem original"));
        // The pointer reaches into m_cached, so nothing may be inserted there before the quote is
        // built.
        quoted = &**cached;
    }
    QString origin;
    // An origin is named only for another conversation: with 7 open, source 12 gives the stored
    // title, while source 7 or 0 gives none. It stays empty until a read has stored that title.
    if (source > 0 && source != m_conversationId)
        origin = m_cachedTitles.value(replyToId);
    MentionsMap mentions;
    const QVariantMap members = m_names.memberNames();
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        mentions.insert(it.key(), it.value().toString());
    const QString imageUrl = quoted->type == MessageType::image
        ? MessageMedia::imageUrlForMessage(*quoted, serverBaseUrl()).value_or(QString())
        : QString();
    return {{QStringLiteral("title"), m_names.senderName(quoted->sender)},
            {QStringLiteral("text"), sanitizeForText(resolveMentionDisplay(previaDaCitacao(*quoted), mentions))},
            {QStringLiteral("origin"), sanitizeForText(origin)},
            {QStringLiteral("imageUrl"), imageUrl}};
}

void ChatReplyQuotes::load(qint64 id, qint64 sourceConversationId)
{
    // The id stays in m_loads after the read, so several bubbles quoting one message share a
    // single read, and the source given by the first caller decides which title is looked up.
    if (m_loads.contains(id) || !m_container)
        return;
    m_loads.insert(id);
    detached(runLoad(id, sourceConversationId), QStringLiteral("[chat] quote"));
}

QCoro::Task<> ChatReplyQuotes::runLoad(qint64 id, qint64 sourceConversationId)
{
    QPointer<ChatReplyQuotes> self(this);
    QPointer<ProviderContainer> container = m_container;
    std::optional<Message> message;
    QString title;
    bool failed = false;
    try {
        const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
        auto reading = db->messageById(id);
        const std::optional<MessageCacheRow> row = co_await reading;
        if (row)
            message = MessageCacheMap::_rowToDomain(*row);
        if (sourceConversationId > 0) {
            auto readingConversation = db->conversationById(sourceConversationId);
            const std::optional<ConversationCacheRow> conversation = co_await readingConversation;
            if (conversation)
                title = conversation->title.trimmed();
        }
    } catch (const std::exception&) {
        failed = true;
    }
    // This object may be destroyed during either read, so its members are written only after this
    // check.
    if (!self)
        co_return;
    // A throw in either read stores an empty optional, even if the message had been found by then;
    // a missing row stores the same.
    self->m_cached.insert(id, failed ? std::nullopt : message);
    if (!failed && !title.isEmpty())
        self->m_cachedTitles.insert(id, title);
    // The results are stored before the signals go out, since a listener may call quoteFor or
    // replyOrigin straight away.
    ++self->m_quotesRevision;
    emit self->quotesChanged();
    emit self->replyOriginChanged();
}

// The reply bar names the conversation of a reply target that belongs to another one (a
// private reply prepared from a group), once that conversation's title is read.
QString ChatReplyQuotes::replyOrigin() const
{
    if (!m_controller || !m_controller->state().replyTo)
        return {};
    const Message& target = *m_controller->state().replyTo;
    if (target.conversationId <= 0 || target.conversationId == m_conversationId)
        return {};
    return sanitizeForText(m_cachedTitles.value(target.id.value_or(0)));
}

void ChatReplyQuotes::followReplyTarget()
{
    if (m_controller && m_controller->state().replyTo) {
        const Message& target = *m_controller->state().replyTo;
        // A target without an id becomes 0 and is not read. replyOriginChanged still goes out
        // below, as the target may have been replaced or cleared.
        const qint64 id = target.id.value_or(0);
        if (id > 0)
            load(id, target.conversationId); // once per id for the screen's life
    }
    emit replyOriginChanged();
}

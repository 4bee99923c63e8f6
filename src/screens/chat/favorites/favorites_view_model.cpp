/*
 * Loads a conversation's favourite messages through the messages repository and exposes them to
 * QML as a list of maps with a state beside it. Each load starts in reload(), which resets the
 * visible state, takes a new generation number and runs load() detached. When the answer arrives,
 * load() publishes it only if the view-model still exists and no later reload() has begun.
 * Changing the inputs does not load by itself.
 */
#include "screens/chat/favorites/favorites_view_model.h"

#include "core/async/detached.h"
#include "core/errors/app_exception.h"
#include "core/errors/http_error.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/providers/qml_services.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "services/session/session_providers.h"

namespace {

// An absent value becomes an invalid QVariant, which QML sees as undefined rather than as an empty
// string or 0.
QVariant favoritesOptional(const auto& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

QVariantMap favoritesBubbleFields(const Message& m, const QString& me)
{
    return {
        {QStringLiteral("messageId"), favoritesOptional(m.id)},
        {QStringLiteral("conversationId"), m.conversationId},
        {QStringLiteral("sender"), m.sender},
        {QStringLiteral("body"), m.body},
        {QStringLiteral("msgType"), messageTypeName(m.type)},
        {QStringLiteral("timestamp"), m.timestamp},
        {QStringLiteral("status"), messageStatusName(m.status)},
        {QStringLiteral("isRead"), m.isRead},
        {QStringLiteral("fileName"), favoritesOptional(m.fileName)},
        {QStringLiteral("fileMime"), favoritesOptional(m.fileMime)},
        {QStringLiteral("fileSize"), favoritesOptional(m.fileSize)},
        {QStringLiteral("audioDuration"), favoritesOptional(m.audioDuration)},
        {QStringLiteral("audioPlayed"), m.audioPlayed},
        {QStringLiteral("caption"), favoritesOptional(m.caption)},
        {QStringLiteral("forwardedFrom"), m.forwardedFrom.value_or(QString())},
        {QStringLiteral("forwardedFromDisplayName"), m.forwardedFromDisplayName.value_or(QString())},
        {QStringLiteral("clientNonce"), m.clientNonce},
        {QStringLiteral("isFavorite"), m.isFavorite},
        {QStringLiteral("editedFromId"), favoritesOptional(m.editedFromId)},
        {QStringLiteral("localPath"), favoritesOptional(m.localPath)},
        {QStringLiteral("linkPreview"),
         m.linkPreview ? QVariant(m.linkPreview->toVariantMap()) : QVariant()},
        {QStringLiteral("integrationPayload"),
         m.integrationPayload ? QVariant(m.integrationPayload->toVariantMap()) : QVariant()},
        {QStringLiteral("isMine"), !me.isEmpty() && m.sender == me},
    };
}

QString favoritesFailureText(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->message();
    if (const auto* http = dynamic_cast<const HttpError*>(&error))
        return http->message();
    return QString::fromUtf8(error.what());
}

} // namespace

FavoritesViewModel::FavoritesViewModel(QObject* parent)
    : QObject(parent)
{
}

FavoritesViewModel::~FavoritesViewModel() = default;

void FavoritesViewModel::attach(ProviderContainer* container)
{
    m_container = container;
    reload();
}

void FavoritesViewModel::componentComplete()
{
    // A container given earlier through attach() is kept; only without one is it looked up from
    // QML.
    if (!m_container)
        m_container = QmlServices::container(this);
    reload();
}

// Stores the id and announces it; the messages already shown stay those of the former input until
// reload() runs. The same holds for the peer.
void FavoritesViewModel::setConversationId(qint64 id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    emit inputChanged();
}

void FavoritesViewModel::setPeer(const QString& peer)
{
    if (peer == m_peer)
        return;
    m_peer = peer;
    emit inputChanged();
}

void FavoritesViewModel::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit inputChanged();
}

QString FavoritesViewModel::appBarTitle() const
{
    return appBarTitleFor(m_title);
}

QString FavoritesViewModel::appBarTitleFor(const QString& title)
{
    const QString trimmed = title.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Mensagens favoritas") : QStringLiteral("Favoritas · ") + trimmed;
}

void FavoritesViewModel::reload()
{
    // Makes the loads still in flight stale. For example, if a second reload() raises the counter
    // from 1 to 2, the answer of load 1 no longer matches and is dropped, whichever arrives first.
    const int generation = ++m_generation;
    m_state = QStringLiteral("loading");
    m_errorText.clear();
    m_messages.clear();
    // Announced before the load starts, because load() runs at once up to its first suspension and
    // can already end there, as it does without a container; "loading" must not be signalled after
    // its result.
    emit changed();
    detached(load(generation), QStringLiteral("[favoritas] carga"));
}

QCoro::Task<> FavoritesViewModel::load(int generation)
{
    // The view-model can be destroyed while the request is pending, so the code after the await
    // needs a way to notice.
    QPointer<FavoritesViewModel> self(this);
    const std::optional<QString> peer = m_peer.isEmpty() ? std::nullopt : std::optional<QString>(m_peer);
    const std::optional<qint64> id = m_conversationId != 0 ? std::optional<qint64>(m_conversationId) : std::nullopt;
    QString failure;
    QVariantList rows;
    try {
        // Thrown inside the try so that a missing container ends in the "failed" state like a
        // failed request.
        if (!m_container)
            throw AppException(QStringLiteral("Serviço indisponível."));
        const std::shared_ptr<MessagesRepository> repository = m_container->read(messagesRepositoryProvider);
        const QString me = repository->me();
        auto loading = repository->favorites(id, peer);
        const QList<Message> favorites = co_await loading;
        for (const Message& message : favorites)
            rows.append(favoritesBubbleFields(message, me));
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[favoritas] falha ao carregar"), error);
        failure = favoritesFailureText(error);
        // A null `failure` means success further down, so an error with blank text needs a real
        // one here; otherwise it could pass for an empty list or show no reason.
        if (failure.trimmed().isEmpty())
            failure = QStringLiteral("Erro desconhecido.");
    }
    // `self` is tested first: m_generation is a member and must not be read once the object is
    // gone. A stale load leaves without touching the state or emitting, since the newer one will
    // report.
    if (!self || generation != m_generation)
        co_return;
    if (!failure.isNull()) {
        m_state = QStringLiteral("failed");
        m_errorText = failure;
    } else {
        m_messages = rows;
        m_state = rows.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }
    emit changed();
}

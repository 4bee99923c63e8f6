/*
 * Follows the presence of one user at a time and turns the latest value into a short text. A
 * change of user name or services goes through `restart`, which drops the old watch and opens a
 * new one where the name calls for it. Values from the watch are stored and announced by
 * `changed`, and the getters compute from the stored value.
 */
#include "screens/presence/presenca_subtitulo_view_model.h"

#include "core/providers/qml_services.h"
#include "core/time/server_clock.h"
#include "features/presence/data/presence_providers.h"
#include "features/presence/domain/format_presence.h"

#include <QRegularExpression>

PresencaSubtituloViewModel::PresencaSubtituloViewModel(QObject* parent)
    : QObject(parent)
{
}

PresencaSubtituloViewModel::~PresencaSubtituloViewModel() = default;

void PresencaSubtituloViewModel::componentComplete()
{
    // Services set before completion are kept.
    if (m_repository)
        return;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    auto serverClock = container->read(serverClockProvider);
    setServices(container->read(presenceRepositoryProvider), [serverClock] { return serverClock->agora(); });
}

void PresencaSubtituloViewModel::setServices(std::shared_ptr<PresenceRepository> repository,
                                             std::function<QDateTime()> now)
{
    m_repository = std::move(repository);
    m_now = std::move(now);
    restart();
}

void PresencaSubtituloViewModel::setUsername(const QString& username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit usernameChanged();
    restart();
}

bool PresencaSubtituloViewModel::isBotName(const QString& username)
{
    // "qb12_ana" counts as a bot; "qb_ana" does not, as at least one digit is needed.
    static const QRegularExpression bot(QStringLiteral("\\Aqb[0-9]+_"));
    return bot.match(username).hasMatch();
}

void PresencaSubtituloViewModel::restart()
{
    // The old watch goes first, so it cannot deliver the previous user's presence under the new
    // name.
    m_watch.reset();
    const bool had = m_presence.has_value();
    m_presence.reset();
    const QString name = m_username.trimmed();
    if (m_repository && !name.isEmpty() && !isBotName(name)) {
        m_watch = m_repository->watch(name);
        // Connected before `start`, so that a value delivered during the start is not missed.
        connect(m_watch.get(), &PresenceWatch::presence, this, [this](const Presence& presence) {
            m_presence = presence;
            emit changed();
        });
        m_watch->start();
    }
    // The line needs clearing only if a presence was held before; otherwise it was already empty.
    if (had)
        emit changed();
}

bool PresencaSubtituloViewModel::isVisible() const
{
    if (!m_presence)
        return false;
    return m_presence->online || m_presence->lastSeen.has_value();
}

QString PresencaSubtituloViewModel::text() const
{
    if (!isVisible())
        return {};
    // Being online wins over a last-seen time when both are present.
    if (m_presence->online)
        return QStringLiteral("Online");
    // Without a supplied time source, the local clock is used.
    return formatPresence(*m_presence, m_now ? m_now() : QDateTime::currentDateTime());
}

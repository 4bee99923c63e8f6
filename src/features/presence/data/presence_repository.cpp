/*
 * Merges two sources of a contact's presence, polled snapshots and WebSocket events, into one
 * signal. Both end in publicar, which drops a value equal to the last one. The repository only
 * hands its shared API, clock and socket client to new watches; each watch keeps its own timer and
 * last value.
 */
#include "features/presence/data/presence_repository.h"

#include "core/logger/app_logger.h"

#include <QJsonObject>

PresenceWatch::PresenceWatch(QString username, std::shared_ptr<PresenceApiLeitura> api, std::shared_ptr<Clock> clock,
                             WsClientPresence* ws, QObject* parent)
    : QObject(parent)
    , m_username(std::move(username))
    , m_api(std::move(api))
    , m_clock(std::move(clock))
    , m_ws(ws)
{
}

void PresenceWatch::start()
{
    // The timer also marks the watch as started, so a second call cannot connect the socket twice.
    if (m_timer)
        return;
    if (m_ws) {
        connect(m_ws, &WsClientPresence::events, this, [this](const QJsonObject& event) {
            if (const auto parsed = maybeParse(m_username, event.toVariantMap()))
                publicar(*parsed);
        });
    }
    m_timer = m_clock->createTimer();
    m_timer->setSingleShot(false);
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] { consultar(); });
    m_timer->start(kInterval);
    // The timer first fires after a full interval, so the first snapshot is asked for here.
    consultar();
}

PresenceWatch::~PresenceWatch() = default;

QCoro::Task<> PresenceWatch::consultar()
{
    // A tick that comes while a reply is pending is skipped, not queued.
    if (m_consultando)
        co_return;
    // The watch can be destroyed while the coroutine waits. self shows afterwards whether members
    // may still be touched; the API and the name are copied for the same reason.
    QPointer<PresenceWatch> self(this);
    m_consultando = true;
    auto api = m_api;
    const QString username = m_username;
    std::optional<Presence> snapshot;
    std::exception_ptr failure;
    try {
        snapshot = co_await api->get(username);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_consultando = false;
    if (snapshot) {
        publicar(*snapshot);
        co_return;
    }
    // After a first value, a failed query changes nothing: the last known presence stands.
    AppLogger::instance().d(QStringLiteral("presence.snapshot failed: ") + LoggedError(failure).text(), failure);
    // A listener always gets a first value.
    if (!m_ultimo)
        publicar(Presence{m_username, false, std::nullopt});
}

void PresenceWatch::publicar(const Presence& presence)
{
    if (m_ultimo && *m_ultimo == presence)
        return;
    // Stored before the signal, so last() already gives a connected slot the new value.
    m_ultimo = presence;
    emit this->presence(presence);
}

std::optional<Presence> PresenceWatch::maybeParse(const QString& username, const QVariantMap& event)
{
    const QString kind = event.contains(QStringLiteral("type")) ? event.value(QStringLiteral("type")).toString()
                                                                : event.value(QStringLiteral("event")).toString();
    if (!kind.toLower().contains(QLatin1String("presence")))
        return std::nullopt;
    QString user;
    // The first key present decides, even if its value is empty: "user" as "" gives none although
    // "username" is filled.
    for (const char* key : {"user", "user_name", "username", "name"}) {
        const QString name = QString::fromLatin1(key);
        if (event.contains(name)) {
            user = event.value(name).toString();
            break;
        }
    }
    if (user.isEmpty() || user.compare(username, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The name asked for goes in, not the event's spelling, so "Ana" in an event and "ana" in a
    // snapshot do not count as a change.
    return Presence::fromJson(username, QJsonObject::fromVariantMap(event));
}

PresenceRepository::PresenceRepository(std::shared_ptr<PresenceApiLeitura> api, std::shared_ptr<Clock> clock,
                                       std::shared_ptr<WsClientPresence> ws)
    : m_api(std::move(api))
    , m_clock(std::move(clock))
    , m_ws(std::move(ws))
{
}

std::unique_ptr<PresenceWatch> PresenceRepository::watch(const QString& username) const
{
    // The watch guards this plain pointer with a QPointer and does not keep the socket client
    // alive.
    return std::make_unique<PresenceWatch>(username, m_api, m_clock, m_ws.get());
}

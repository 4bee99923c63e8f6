#pragma once

#include "core/time/clock.h"
#include "features/presence/data/presence_api.h"
#include "data/ws/ws_client_presence.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

/// One contact's live presence: once started, a snapshot from the server at once and every
/// 45 s, and every presence event about the contact from the WebSocket. Equal values in a
/// row are announced once. Destroying it stops it.
class PresenceWatch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{45'000};

    PresenceWatch(QString username, std::shared_ptr<PresenceApiLeitura> api, std::shared_ptr<Clock> clock,
                  WsClientPresence* ws, QObject* parent = nullptr);
    ~PresenceWatch() override;

    /// Starts the work; connect to `presence` first. Later calls do nothing.
    void start();

    const QString& username() const { return m_username; }
    std::optional<Presence> last() const { return m_ultimo; }

    /// The presence in an event when it is a presence event about `username`; none otherwise.
    static std::optional<Presence> maybeParse(const QString& username, const QVariantMap& event);

signals:
    void presence(const Presence& presence);

private:
    QCoro::Task<> consultar();
    void publicar(const Presence& presence);

    QString m_username;
    std::shared_ptr<PresenceApiLeitura> m_api;
    std::shared_ptr<Clock> m_clock;
    QPointer<WsClientPresence> m_ws;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_consultando = false;
    std::optional<Presence> m_ultimo;
};

/// Hands out presence watches over the server and the WebSocket.
class PresenceRepository {
public:
    PresenceRepository(std::shared_ptr<PresenceApiLeitura> api, std::shared_ptr<Clock> clock,
                       std::shared_ptr<WsClientPresence> ws);

    /// A new watch of `username`, not started yet; the caller owns it.
    std::unique_ptr<PresenceWatch> watch(const QString& username) const;

private:
    std::shared_ptr<PresenceApiLeitura> m_api;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<WsClientPresence> m_ws;
};

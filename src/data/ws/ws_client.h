#pragma once

#include "core/time/clock.h"
#include "data/ws/ws_client_presence.h"
#include "platform/connectivity/connectivity_source.h"

#include <QJsonObject>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>

#include <QCoro/QCoroTask>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LoggedError;

// The application's one live connection to the chat server ("/ws").
//
// `connect` opens the endpoint with the session cookie and the sequence number of the last
// event recorded, and from then on the client keeps the connection: a ping every 25 s
// while the connection is up, a reconnect after each drop along a back-off table, a
// watchdog that restarts a lost connection every 20 s, and an immediate restart when the
// network comes back. Every frame that holds a JSON object is published on `events`; the
// client does not interpret events. `disconnect` stops all of that until the next
// `connect`; `dispose` ends it for good. No operation fails towards its caller: failures
// are logged and become a scheduled reconnect.
//
// Every timer runs on the injected clock.
class WsClient final : public WsClientPresence {
    Q_OBJECT
public:
    /// Reads the sequence number of the last event recorded (absent when none).
    using SinceSeqReader = std::function<QCoro::Task<std::optional<qint64>>()>;
    /// Asks the cookie jar for the cookies of an address.
    using CookieLookup = std::function<QCoro::Task<QList<QNetworkCookie>>(const QUrl&)>;

    struct Options {
        /// Absent: connect without a since_seq parameter.
        SinceSeqReader sinceSeqReader;
        /// The WebSocket endpoint; empty: webSocketAddress().
        QUrl address;
        /// The server's base address (sent as php_app, and whose cookies go in the
        /// handshake); empty: serverBaseUrl().
        QUrl serverBaseUrl;
        /// How the jar is asked for cookies; empty: the jar's own lookup.
        CookieLookup cookieLookup;
    };

    enum class State {
        Idle,       ///< no connection wanted
        Connecting, ///< a connect step runs (reading the sequence number and the cookies)
        Open,       ///< a channel exists (its handshake may still be running)
        Waiting,    ///< wanted, no channel: a reconnect or the watchdog will connect
        Disposed,
    };
    Q_ENUM(State)

    static constexpr std::chrono::milliseconds kPingInterval{25000};
    static constexpr std::chrono::milliseconds kWatchdogInterval{20000};
    static constexpr std::chrono::milliseconds kCookieHeaderTimeout{8000};
    static constexpr std::chrono::milliseconds kHandshakeTimeout{30000};
    /// The largest message (and frame) taken from the server; a larger one closes the
    /// connection (logged), which is then restarted like any other drop.
    static constexpr qint64 kMaxIncomingMessageBytes = 16 * 1024 * 1024;
    static constexpr std::array<std::chrono::milliseconds, 5> kBackoff{
        std::chrono::milliseconds{1000}, std::chrono::milliseconds{2000}, std::chrono::milliseconds{5000},
        std::chrono::milliseconds{10000}, std::chrono::milliseconds{30000}};

    WsClient(std::shared_ptr<QNetworkCookieJar> jar, std::shared_ptr<Clock> clock,
             std::shared_ptr<ConnectivitySource> connectivity, Options options = {}, QObject* parent = nullptr);
    ~WsClient() override;

    /// Wants a connection and opens one unless one exists or is being opened.
    QCoro::Task<> connect();
    /// Stops wanting a connection and closes the current one.
    QCoro::Task<> disconnect();
    /// Final shutdown: nothing connects and nothing is published afterwards.
    QCoro::Task<> dispose();

    /// Sends the object's JSON text on the connection; dropped (and logged) without one.
    void send(const QJsonObject& object);

    State state() const;
    /// The handshake of the current channel has completed.
    bool isConnected() const { return m_channel && m_handshakeDone; }

    /// The address of one connection: `address` with a single trailing "/ws", the base
    /// address as "php_app" and, when `since` is 1 or more, "since_seq".
    static QUrl buildUri(const QUrl& address, const QUrl& serverBase, std::optional<qint64> since);
    /// The "Cookie" header value: "name=value" pairs joined by "; ".
    static QByteArray cookieHeader(const QList<QNetworkCookie>& cookies);

private:
    QCoro::Task<> connectStep();
    void startConnect();
    QCoro::Task<std::optional<qint64>> readSinceSeq();
    QCoro::Task<QByteArray> buildCookieHeader();
    void ensureWatchdog();
    void ensureConnectivitySubscription();
    void openChannel(const QUrl& uri, const QByteArray& cookie);
    void startHeartbeat();
    void stopTimer(std::unique_ptr<ClockTimer>& timer);
    void scheduleReconnect();
    void onHandshakeDone();
    void onText(const QString& frame);
    void onBinary(const QByteArray& frame);
    void publish(const QByteArray& utf8);
    void onChannelError(const LoggedError& error);
    void onChannelDone();
    void handleDrop();
    void watchdogTick();
    void onConnectivity(const QStringList& kinds);
    void disconnectNow();
    void releaseChannel(bool graceful);
    QUrl address() const;
    QUrl baseUrl() const;

    std::shared_ptr<QNetworkCookieJar> m_jar;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<ConnectivitySource> m_connectivity;
    Options m_options;

    QWebSocket* m_channel = nullptr; // owned; released through releaseChannel
    bool m_handshakeDone = false;
    QMetaObject::Connection m_connectivityChanges;
    std::optional<QStringList> m_lastConnectivity;
    std::unique_ptr<ClockTimer> m_heartbeat;
    std::unique_ptr<ClockTimer> m_reconnect;
    std::unique_ptr<ClockTimer> m_watchdog;
    std::unique_ptr<ClockTimer> m_handshakeTimer;
    int m_attempt = 0;
    bool m_disposed = false;
    bool m_connecting = false;
    bool m_wanted = false;
    // Bumped by every disconnect; a connect step that sees it change while it waits
    // was overtaken and opens nothing.
    quint64 m_generation = 0;
    quint64 m_stepGeneration = 0;
};

/*
 * Keeps one WebSocket to the server open for as long as it is wanted. connect runs a step that
 * reads the resume position and the cookies, then opens the channel; frames are parsed and emitted
 * as events. An error, a close or a handshake timeout ends in handleDrop, which schedules the next
 * try with a growing delay, while the watchdog and network changes can try sooner. m_wanted
 * records whether a connection is desired, and m_generation, raised by each disconnect, tells a
 * suspended step that it is out of date.
 */
#include "data/ws/ws_client.h"

#include "core/async/within_deadline.h"
#include "core/logger/app_logger.h"
#include "data/http/server_base_url.h"
#include "data/ws/web_socket_address.h"
#include "data/ws/ws_frame.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>

namespace {

// Wraps the jar's immediate answer in a task, so that it has the same type as an injected
// cookieLookup and can go through withinDeadline.
QCoro::Task<QList<QNetworkCookie>> askJar(std::shared_ptr<QNetworkCookieJar> jar, QUrl url)
{
    co_return jar->cookiesForUrl(url);
}

QString compactJson(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Form-style encoding of a query value: every byte but the unreserved ones is
// percent-encoded and a space becomes "+".
QString encodeQueryComponent(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value).replace("%20", "+"));
}

} // namespace

WsClient::WsClient(std::shared_ptr<QNetworkCookieJar> jar, std::shared_ptr<Clock> clock,
                   std::shared_ptr<ConnectivitySource> connectivity, Options options, QObject* parent)
    : WsClientPresence(parent)
    , m_jar(std::move(jar))
    , m_clock(std::move(clock))
    , m_connectivity(std::move(connectivity))
    , m_options(std::move(options))
{
}

// The channel is aborted instead of closed politely, since nobody is left to wait for the closing
// handshake.
WsClient::~WsClient()
{
    if (m_connectivityChanges)
        QObject::disconnect(m_connectivityChanges);
    releaseChannel(false);
}

QUrl WsClient::address() const
{
    return m_options.address.isEmpty() ? webSocketAddress() : m_options.address;
}

QUrl WsClient::baseUrl() const
{
    return m_options.serverBaseUrl.isEmpty() ? serverBaseUrl() : m_options.serverBaseUrl;
}

// The order of the tests matters: disposal outranks everything, and a channel counts as Open from
// openChannel on, before its handshake is done. Waiting means wanted, with neither a channel nor a
// running step.
WsClient::State WsClient::state() const
{
    if (m_disposed)
        return State::Disposed;
    if (m_channel)
        return State::Open;
    if (m_connecting)
        return State::Connecting;
    return m_wanted ? State::Waiting : State::Idle;
}

QUrl WsClient::buildUri(const QUrl& address, const QUrl& serverBase, std::optional<qint64> since)
{
    QString uri = address.toString(QUrl::FullyEncoded);
    if (uri.endsWith(QLatin1Char('/')))
        uri.chop(1);
    if (!uri.endsWith(QLatin1String("/ws")))
        uri += QLatin1String("/ws");
    uri += QLatin1String("?php_app=") + encodeQueryComponent(serverBase.toString(QUrl::FullyEncoded));
    if (since && *since >= 1)
        uri += QLatin1String("&since_seq=") + QString::number(*since);
    return QUrl(uri, QUrl::StrictMode);
}

// Joins names and values only, as in "a=1; b=2"; attributes such as path or expiry do not belong
// in a request header. An empty list gives an empty header.
QByteArray WsClient::cookieHeader(const QList<QNetworkCookie>& cookies)
{
    QList<QByteArray> pairs;
    for (const QNetworkCookie& cookie : cookies)
        pairs << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    return pairs.join("; ");
}

void WsClient::startConnect()
{
    // Runs on by itself; connect never fails towards its caller.
    [[maybe_unused]] QCoro::Task<> running = connect();
}

// May be called repeatedly: an open channel or a current step makes it return early. It finishes
// when the step does, which is before the handshake completes, so a finished connect does not mean
// a usable connection.
QCoro::Task<> WsClient::connect()
{
    if (m_disposed)
        co_return;
    if (m_connecting) {
        // A step overtaken by a disconnect opens nothing; this later connect is then
        // what the caller wants, and the step starts a fresh one when it ends.
        if (m_stepGeneration != m_generation) {
            m_wanted = true;
            ensureWatchdog();
        }
        co_return;
    }
    m_wanted = true;
    ensureWatchdog();
    if (m_channel)
        co_return;
    QCoro::Task<> step = connectStep();
    co_await step;
}

// Suspends twice, for the resume position and for the cookies. After each wait it first checks
// that the object still exists, then that no disconnect came in between.
QCoro::Task<> WsClient::connectStep()
{
    QPointer<WsClient> self(this);
    m_connecting = true;
    // If this is 4 and a disconnect raises m_generation to 5 during a wait, the comparison below
    // fails and no channel is opened.
    const quint64 generation = m_generation;
    m_stepGeneration = generation;
    bool overtaken = false;
    bool failed = false;
    try {
        ensureConnectivitySubscription();
        QCoro::Task<std::optional<qint64>> readingSince = readSinceSeq();
        const std::optional<qint64> since = co_await readingSince;
        // The object was destroyed during the wait: no member may be touched any more, not even to
        // clear m_connecting.
        if (!self)
            co_return;
        overtaken = m_disposed || m_generation != generation;
        if (!overtaken) {
            const QUrl endpoint = address();
            // The throw is caught below and handled like any other failed attempt: logged, then
            // retried after the back-off delay.
            if (!isAllowedWebSocketAddress(endpoint))
                throw std::runtime_error("refusing to open " + endpoint.toDisplayString().toStdString() +
                                         ": the session cookie may only travel over wss (or ws on loopback)");
            const QUrl uri = buildUri(endpoint, baseUrl(), since);
            QCoro::Task<QByteArray> readingCookies = buildCookieHeader();
            const QByteArray cookie = co_await readingCookies;
            if (!self)
                co_return;
            // A disconnect while the step waited (a sign-out) must not open a channel
            // with what was read before it.
            overtaken = m_disposed || m_generation != generation;
            if (!overtaken) {
                AppLogger::instance().i(QStringLiteral("[ws] connecting to ") + uri.toString(QUrl::FullyEncoded));
                openChannel(uri, cookie);
            }
        }
    } catch (...) {
        if (!self)
            co_return;
        failed = true;
        AppLogger::instance().w(QStringLiteral("[ws] connect failed"), std::current_exception());
    }
    // Must be cleared before startConnect below, or connect would take this step for one still
    // running and return.
    m_connecting = false;
    // Tested again because a wait that ended in an exception skipped the checks above.
    overtaken = overtaken || m_generation != generation;
    if (failed && !overtaken && m_wanted && !m_disposed)
        scheduleReconnect();
    // A connect that arrived after the disconnect only set m_wanted and left the work to this
    // step, so the fresh attempt starts here without a delay.
    if (overtaken && m_wanted && !m_disposed && !m_channel)
        startConnect();
}

// The resume position is optional: with no reader, or one that throws, the connection opens
// without since_seq.
QCoro::Task<std::optional<qint64>> WsClient::readSinceSeq()
{
    if (!m_options.sinceSeqReader)
        co_return std::nullopt;
    std::optional<qint64> since;
    try {
        QCoro::Task<std::optional<qint64>> reading = m_options.sinceSeqReader();
        since = co_await reading;
    } catch (...) {
        AppLogger::instance().d(QStringLiteral("[ws] leitura do since_seq falhou (ignorado)"), std::current_exception());
        since.reset();
    }
    co_return since;
}

QCoro::Task<QByteArray> WsClient::buildCookieHeader()
{
    // Cookies are looked up under the server's base address, not the socket's. An injected
    // cookieLookup takes the place of the jar.
    const QUrl base = baseUrl();
    QCoro::Task<QList<QNetworkCookie>> lookup = m_options.cookieLookup ? m_options.cookieLookup(base) : askJar(m_jar, base);
    // A jar that does not answer in time must not hold the connection back: it is then
    // opened without a Cookie header.
    QCoro::Task<std::optional<QList<QNetworkCookie>>> waiting =
        withinDeadline(std::move(lookup), m_clock, kCookieHeaderTimeout);
    const std::optional<QList<QNetworkCookie>> cookies = co_await waiting;
    co_return cookies ? cookieHeader(*cookies) : QByteArray();
}

void WsClient::ensureWatchdog()
{
    // One repeating timer serves all attempts. disconnectNow empties the pointer through
    // stopTimer, so the next connect creates a new one.
    if (m_watchdog)
        return;
    m_watchdog = m_clock->createTimer();
    m_watchdog->setSingleShot(false);
    QObject::connect(m_watchdog.get(), &ClockTimer::timeout, this, &WsClient::watchdogTick);
    m_watchdog->start(kWatchdogInterval);
}

// Subscribes once and keeps the subscription across disconnects, until dispose or destruction. If
// listen throws, the connection handle stays empty and the next connect step tries again.
void WsClient::ensureConnectivitySubscription()
{
    if (m_connectivityChanges)
        return;
    try {
        m_connectivity->listen();
        m_connectivityChanges =
            QObject::connect(m_connectivity.get(), &ConnectivitySource::changed, this, [this](const QStringList& kinds) {
                // The same list reported twice in a row is ignored, so only a real change can
                // force a reconnect.
                if (m_lastConnectivity == kinds)
                    return;
                m_lastConnectivity = kinds;
                onConnectivity(kinds);
            });
    } catch (...) {
        AppLogger::instance().w(QStringLiteral("[ws] connectivity listen falhou (ignorado)"), std::current_exception());
    }
}

// Signals, size caps and the handshake timer are all in place before open is called, so an early
// failure is not missed.
void WsClient::openChannel(const QUrl& uri, const QByteArray& cookie)
{
    // The socket has no parent; releaseChannel is responsible for deleting it.
    auto* socket = new QWebSocket();
    QObject::connect(socket, &QWebSocket::connected, this, &WsClient::onHandshakeDone);
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &WsClient::onText);
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, &WsClient::onBinary);
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError) { onChannelError(socket->errorString()); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        // The socket itself closes a connection whose message or frame passes the cap.
        if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            AppLogger::instance().w(QStringLiteral("[ws] the server sent a message larger than %1 MiB; the connection was closed")
                                        .arg(kMaxIncomingMessageBytes / (1024 * 1024)));
        onChannelDone();
    });
    // Events are small: a message past the cap is refused instead of being gathered whole.
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    m_channel = socket;
    m_handshakeDone = false;

    // Without this a handshake that never completes would hold a channel for good, and
    // neither the watchdog nor a network change would ever try again.
    stopTimer(m_handshakeTimer);
    m_handshakeTimer = m_clock->createTimer();
    m_handshakeTimer->setSingleShot(true);
    QObject::connect(m_handshakeTimer.get(), &ClockTimer::timeout, this, [this] {
        // A timeout takes the same path as a socket error, which drops the channel and schedules a
        // retry.
        onChannelError(QStringLiteral("the handshake did not complete within %1 s").arg(kHandshakeTimeout.count() / 1000));
    });
    m_handshakeTimer->start(kHandshakeTimeout);

    QNetworkRequest request(uri);
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    socket->open(request);
}

void WsClient::onHandshakeDone()
{
    stopTimer(m_handshakeTimer);
    m_handshakeDone = true;
    // Only a completed handshake shows the server takes us; a server that refuses every
    // handshake keeps walking the back-off table.
    m_attempt = 0;
    startHeartbeat();
}

// Pings go through send like any other message. The old timer is stopped first, so two heartbeats
// never run side by side.
void WsClient::startHeartbeat()
{
    stopTimer(m_heartbeat);
    m_heartbeat = m_clock->createTimer();
    m_heartbeat->setSingleShot(false);
    QObject::connect(m_heartbeat.get(), &ClockTimer::timeout, this,
                     [this] { send(QJsonObject{{QStringLiteral("type"), QStringLiteral("ping")}}); });
    m_heartbeat->start(kPingInterval);
}

// Leaves the pointer null, which the callers rely on to tell that no timer is running. An empty
// pointer is accepted.
void WsClient::stopTimer(std::unique_ptr<ClockTimer>& timer)
{
    if (!timer)
        return;
    timer->stop();
    // It may be the timer whose timeout is running right now.
    timer.release()->deleteLater();
}

// Takes the delay at the current attempt and moves on until the last entry, which then repeats: a
// table of five entries is read at 0, 1, 2, 3, 4, 4. A pending reconnect is replaced, not added
// to.
void WsClient::scheduleReconnect()
{
    stopTimer(m_reconnect);
    const int index = std::clamp(m_attempt, 0, static_cast<int>(kBackoff.size()) - 1);
    const std::chrono::milliseconds delay = kBackoff[static_cast<std::size_t>(index)];
    if (m_attempt < static_cast<int>(kBackoff.size()) - 1)
        ++m_attempt;
    AppLogger::instance().d(QStringLiteral("[ws] reconnect in %1s").arg(delay.count() / 1000));
    m_reconnect = m_clock->createTimer();
    m_reconnect->setSingleShot(true);
    QObject::connect(m_reconnect.get(), &ClockTimer::timeout, this, [this] {
        // If a channel or a step exists by the time this fires, connect returns without opening a
        // second one.
        if (!m_disposed)
            startConnect();
    });
    m_reconnect->start(delay);
}

void WsClient::onText(const QString& frame)
{
    publish(frame.toUtf8());
}

void WsClient::onBinary(const QByteArray& frame)
{
    // Stateless makes a character cut off at the end of the frame an error instead of holding it
    // over for the next frame.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError is meaningful only after it.
    const QString text = decoder.decode(frame);
    if (decoder.hasError()) {
        AppLogger::instance().w(QStringLiteral("[ws] parse error"), QStringLiteral("the binary frame is not UTF-8 text"));
        return;
    }
    publish(text.toUtf8());
}

// Both kinds of frame end here. A frame that readWsFrame gives no object for is dropped, and a
// disposed client emits nothing.
void WsClient::publish(const QByteArray& utf8)
{
    const std::optional<QJsonObject> event = readWsFrame(utf8);
    if (event && !m_disposed)
        emit events(*event);
}

void WsClient::onChannelError(const LoggedError& error)
{
    AppLogger::instance().w(QStringLiteral("[ws] channel error"), error);
    handleDrop();
}

void WsClient::onChannelDone()
{
    AppLogger::instance().d(QStringLiteral("[ws] channel done"));
    handleDrop();
}

// One failure can raise both an error and a disconnected signal. Releasing the channel cuts its
// signals to this object, so the second does not arrive and the back-off advances only once.
void WsClient::handleDrop()
{
    stopTimer(m_heartbeat);
    stopTimer(m_handshakeTimer);
    releaseChannel(false);
    if (!m_disposed && m_wanted)
        scheduleReconnect();
}

void WsClient::releaseChannel(bool graceful)
{
    // The member is cleared before the socket is touched, so code reached from here already sees
    // no channel.
    QWebSocket* socket = std::exchange(m_channel, nullptr);
    m_handshakeDone = false;
    if (!socket)
        return;
    // Nothing of the old channel reaches the client any more; it may be the channel
    // whose signal is running right now, so it goes with deleteLater.
    QObject::disconnect(socket, nullptr, this, nullptr);
    // A polite close needs time for the closing handshake, so the socket lives on by itself and is
    // deleted once disconnected. In any other state it is aborted at once.
    if (graceful && socket->state() == QAbstractSocket::ConnectedState) {
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        socket->close();
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

// Catches the case where a connection is wanted but nothing is under way. A pending back-off does
// not hold it off: that timer is stopped and the attempt is made now.
void WsClient::watchdogTick()
{
    if (m_disposed || !m_wanted || m_channel || m_connecting)
        return;
    AppLogger::instance().d(QStringLiteral("[ws] watchdog: sem canal — reconectando"));
    stopTimer(m_reconnect);
    // The attempt counter stays: only a completed handshake resets it.
    startConnect();
}

void WsClient::onConnectivity(const QStringList& kinds)
{
    // An existing channel is left alone even when the network changed; if it is dead, its own
    // error or close leads to the retry.
    if (!ConnectivitySource::hasLink(kinds) || m_channel || m_disposed || !m_wanted)
        return;
    AppLogger::instance().d(QStringLiteral("[ws] connectivity restored — forcing reconnect"));
    stopTimer(m_reconnect);
    startConnect();
}

// Nothing is queued: an object sent while disconnected is logged and lost, so a caller that needs
// delivery must send it again.
void WsClient::send(const QJsonObject& object)
{
    const QString text = compactJson(object);
    if (!isConnected()) {
        AppLogger::instance().d(QStringLiteral("[ws] send dropped — not connected: ") + text);
        return;
    }
    if (m_channel->sendTextMessage(text) <= 0)
        AppLogger::instance().w(QStringLiteral("[ws] send failed"), m_channel->errorString());
}

// Clears the wish and raises the generation first, so that a connect step still waiting opens
// nothing when it resumes. The connectivity subscription stays, but onConnectivity does nothing
// while m_wanted is false.
void WsClient::disconnectNow()
{
    m_wanted = false;
    ++m_generation;
    stopTimer(m_watchdog);
    stopTimer(m_reconnect);
    stopTimer(m_heartbeat);
    stopTimer(m_handshakeTimer);
    releaseChannel(true);
}

QCoro::Task<> WsClient::disconnect()
{
    disconnectNow();
    co_return;
}

// Final, unlike disconnect: once m_disposed is set, connect returns at once. Calling it again is
// harmless, since the timers, the channel and the subscription are already gone.
QCoro::Task<> WsClient::dispose()
{
    m_disposed = true;
    if (m_connectivityChanges)
        QObject::disconnect(m_connectivityChanges);
    m_connectivityChanges = {};
    disconnectNow();
    co_return;
}

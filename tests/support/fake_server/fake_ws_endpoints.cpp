/*
 * Serves the live channel: a handshake is checked for a session, and each accepted socket is
 * tagged with its user, watched for frames and then greeted with the events it missed.
 * pushWsEvent() gives an event the next sequence number and stores it, which is what makes replay
 * on reconnection possible. The other senders write straight to the open sockets and leave no
 * trace in the event history. State is shared through the server's `ws` member.
 */
#include "support/fake_server/fake_ws_endpoints.h"

#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

#include <optional>

namespace {

const QString kWsPath = QStringLiteral("/ws");

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void sendTo(QWebSocket* socket, const QJsonObject& event)
{
    socket->sendTextMessage(QString::fromUtf8(compact(event)));
}

// Empty when "since_seq" is absent or not a whole number, which greet() treats differently from 0:
// 0 asks for everything, while no value gets no replay and a gap.
std::optional<qint64> sinceOf(const QWebSocket* socket)
{
    const QString text = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("since_seq"));
    bool ok = false;
    const qint64 since = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(since) : std::nullopt;
}

qint64 seqOf(const QJsonObject& event)
{
    // Looks where pushWsEvent() puts the number: inside "data" when that is an object, otherwise
    // at the top level. An event without one reads as 0.
    const QJsonValue data = event.value(QStringLiteral("data"));
    const QJsonObject payload = data.isObject() ? data.toObject() : event;
    return payload.value(QStringLiteral("_seq")).toInteger();
}

// Replays what the client missed, then tells it whether something is lost for good.
void greet(FakeChatServer& server, QWebSocket* socket)
{
    FakeWsState& ws = server.state().ws;
    const std::optional<qint64> since = sinceOf(socket);
    // A negative limit replays everything stored. With 10 events and a limit of 3, `firstKept` is
    // 7, so indexes 0 to 6 are withheld.
    const qsizetype kept = ws.replayLimit < 0 ? ws.events.size() : std::min<qsizetype>(ws.replayLimit, ws.events.size());
    const qsizetype firstKept = ws.events.size() - kept;
    // A client ahead of the server's numbering cannot be caught up either. The check after this
    // one compares with the oldest stored event: a client at 5 finding 7 first has lost 6, while
    // finding 6 first it has lost nothing.
    bool gap = !since || *since > ws.lastSeq;
    // Events no longer kept at all (a server that keeps only the latest) are a gap too.
    if (since && *since < ws.lastSeq && (ws.events.isEmpty() || seqOf(ws.events.first()) > *since + 1))
        gap = true;
    if (since) {
        for (qsizetype i = 0; i < ws.events.size(); ++i) {
            const QJsonObject& event = ws.events.at(i);
            if (seqOf(event) <= *since)
                continue;
            // The client missed this event but the limit withholds it, so it counts as lost;
            // events it already had were skipped above and cause no gap.
            if (i < firstKept) {
                gap = true;
                continue;
            }
            // The mark goes on a copy, so the stored event stays as first sent.
            QJsonObject replay = event;
            replay.insert(QStringLiteral("_replay"), true);
            sendTo(socket, replay);
        }
    }
    // Comes after the replays, so a client that receives it has already been sent everything it
    // will get from the history.
    if (ws.sendReady)
        sendTo(socket, QJsonObject{{QStringLiteral("event"), QStringLiteral("ws:ready")},
                                   {QStringLiteral("data"), QJsonObject{{QStringLiteral("gap"), gap}}}});
}

/// The signed-in user a connection belongs to, from the session cookie of its handshake.
QString wsUserOf(FakeChatServer& server, const QWebSocket* socket)
{
    // Copies the handshake's headers into a request so that the session lookup used for ordinary
    // requests works here too. No account gives an empty name.
    FakeRequest handshake;
    const QNetworkRequest request = socket->request();
    for (const QByteArray& name : request.rawHeaderList())
        handshake.headers.append({name, request.rawHeader(name)});
    const FakeAccount* account = fakeSignedInAccount(handshake, server.state());
    return account ? account->name : QString();
}

void listen(FakeChatServer& server, QWebSocket* socket)
{
    // pushWsEventToUser() finds its sockets by this property. It is set once per connection, so a
    // later change of session does not move an open socket to another user.
    socket->setProperty("kovaWsUser", wsUserOf(server, socket));
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, &server,
                     [&server](const QByteArray& frame) { server.state().ws.framesReceived << frame; });
    QObject::connect(socket, &QWebSocket::textMessageReceived, &server, [&server, socket](const QString& text) {
        FakeWsState& ws = server.state().ws;
        // Recorded before parsing, so frames that are not JSON or not pings are kept as well; they
        // just get no answer.
        ws.framesReceived << text.toUtf8();
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value(QStringLiteral("type")).toString() != QLatin1String("ping"))
            return;
        ++ws.pings;
        ws.pingTimesMs << server.nowMs();
        if (ws.answerPings)
            sendTo(socket, QJsonObject{{QStringLiteral("type"), QStringLiteral("pong")}});
    });
}

} // namespace

void installFakeWsEndpoints(FakeChatServer& server)
{
    server.handleWebSocket(kWsPath, [](const FakeRequest& request, FakeServerState& state) -> std::optional<int> {
        if (!fakeSignedInAccount(request, state))
            return 403;
        return std::nullopt;
    });
    // Notes the time of handshake requests as they are received, separately from the connected
    // signal below, which concerns opened sockets.
    QObject::connect(&server, &FakeChatServer::requestReceived, &server, [&server](const FakeRequest& request) {
        if (request.path == kWsPath && request.header("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
            server.state().ws.handshakeTimesMs << server.nowMs();
    });
    QObject::connect(&server, &FakeChatServer::webSocketConnected, &server, [&server](QWebSocket* socket) {
        if (socket->requestUrl().path() != kWsPath)
            return;
        // Listening comes first, so the socket has its owner and its frame handlers before
        // anything is sent to it.
        listen(server, socket);
        greet(server, socket);
    });
}

// Returns how many sockets the event went to, 0 when the user has none open. The event is neither
// numbered nor stored, so a client that is away does not get it on reconnection.
int pushWsEventToUser(FakeChatServer& server, const QString& user, const QJsonObject& event)
{
    int sent = 0;
    for (QWebSocket* socket : server.webSockets()) {
        const QString owner = socket->property("kovaWsUser").toString();
        // The empty check keeps sockets without a known user from matching an empty `user`.
        if (owner.isEmpty() || owner.compare(user, Qt::CaseInsensitive) != 0)
            continue;
        sendTo(socket, event);
        ++sent;
    }
    return sent;
}

QJsonObject pushWsEvent(FakeChatServer& server, QJsonObject event)
{
    FakeWsState& ws = server.state().ws;
    // Raised before use: with `lastSeq` at 7 this event becomes 8, and a client that reconnects
    // with 8 is not sent it again.
    const qint64 seq = ++ws.lastSeq;
    const QJsonValue data = event.value(QStringLiteral("data"));
    if (data.isObject()) {
        QJsonObject payload = data.toObject();
        payload.insert(QStringLiteral("_seq"), seq);
        event.insert(QStringLiteral("data"), payload);
    } else {
        event.insert(QStringLiteral("_seq"), seq);
    }
    // Stored even when no socket is open, so later connections can still be given it. The returned
    // copy carries the number.
    ws.events << event;
    for (QWebSocket* socket : server.webSockets())
        sendTo(socket, event);
    return event;
}

// Sends the bytes as given, without a number; text frames are decoded as UTF-8, so bytes that must
// arrive unchanged need `binary`.
void sendWsFrame(FakeChatServer& server, const QByteArray& frame, bool binary)
{
    for (QWebSocket* socket : server.webSockets()) {
        if (binary)
            socket->sendBinaryMessage(frame);
        else
            socket->sendTextMessage(QString::fromUtf8(frame));
    }
}

void sendWsFrame(FakeChatServer& server, const QJsonObject& event)
{
    sendWsFrame(server, compact(event));
}

void dropWebSockets(FakeChatServer& server)
{
    // abort() resets the connection at once, whereas closeWebSockets() goes through the closing
    // handshake and gives the client a code.
    for (QWebSocket* socket : server.webSockets())
        socket->abort();
}

void closeWebSockets(FakeChatServer& server, QWebSocketProtocol::CloseCode code)
{
    for (QWebSocket* socket : server.webSockets())
        socket->close(code);
}

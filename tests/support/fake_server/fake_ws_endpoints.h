#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QWebSocketProtocol>

class FakeChatServer;

// The fake chat server's live channel "/ws".
//
// The handshake must carry the session cookie of a signed-in, active account (see
// fakeSignedInAccount), else it is refused with 403. An accepted connection with "since_seq" gets the later
// events again, each marked "_replay": true, then "ws:ready" with {"gap": bool}: gap is
// true when the client gave no sequence number, or when events it missed are no longer
// kept for replay. Each {"type": "ping"} is counted and answered with {"type": "pong"}.
void installFakeWsEndpoints(FakeChatServer& server);

/// Numbers the event with the next "_seq" (inside its "data" object when it has one,
/// else at its top level), keeps it for replays and sends it to every open connection.
/// Answers the numbered event.
QJsonObject pushWsEvent(FakeChatServer& server, QJsonObject event);

/// Sends the event to the open connections of one signed-in user (by the session cookie of
/// their handshake, the name compared ignoring case): no number, not kept for replays, as
/// the server sends events meant for one person. Answers how many connections got it.
int pushWsEventToUser(FakeChatServer& server, const QString& user, const QJsonObject& event);

/// Sends one frame exactly as given to every open connection: no number, not kept.
void sendWsFrame(FakeChatServer& server, const QByteArray& frame, bool binary = false);
void sendWsFrame(FakeChatServer& server, const QJsonObject& event);

/// Ends every open connection without a close handshake (a lost connection).
void dropWebSockets(FakeChatServer& server);
/// Closes every open connection with a close frame.
void closeWebSockets(FakeChatServer& server, QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);

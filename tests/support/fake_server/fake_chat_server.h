#pragma once

#include "core/time/clock.h"
#include "support/fake_server/fake_request.h"
#include "support/fake_server/fake_response.h"
#include "support/fake_server/fake_server_state.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The chat server, in process, on a free loopback port: HTTP and the "/ws" WebSocket on
// the same port. Endpoints are handlers registered by path; every API area installs its
// own (see fake_endpoints.h) over one shared FakeServerState. Tests replace handlers,
// inject faults per path, skew or drop the "Date" header and read the request log.
//
// A WebSocket handshake goes to the gate registered for its path, which accepts it or
// refuses it with a status; faults injected for the path apply to handshakes too (a
// status refuses, `hang` never answers, `drop` closes the connection; `delay` does not
// apply to handshakes). A fault injected for a path ending in "/" applies to every path
// below it that has no fault of its own.
//
// Delays run on the server's clock, so a test that shares a FakeClock with the client
// decides exactly when a delayed reply leaves.
class FakeChatServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest&, FakeServerState&)>;
    /// Decides a WebSocket handshake: absent accepts it, a status refuses it.
    using WebSocketGate = std::function<std::optional<int>(const FakeRequest&, FakeServerState&)>;

    struct Fault {
        /// Answer with this status (and a JSON error body) instead of calling the handler.
        std::optional<int> status;
        /// Answer this much later, on the server's clock.
        std::chrono::milliseconds delay{0};
        /// Never answer; the connection stays open until dropHeld() or the server goes.
        bool hang = false;
        /// Close the connection without answering.
        bool drop = false;
        /// How many requests it applies to; below 0 until cleared.
        int times = -1;
    };

    enum class DateHeader { Normal, Omitted };

    explicit FakeChatServer(std::shared_ptr<Clock> clock = nullptr, QObject* parent = nullptr);
    ~FakeChatServer() override;

    /// Listens on 127.0.0.1 (port 0: any free port). Answers the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    /// "ws://127.0.0.1:<port>/ws"
    QUrl webSocketUrl() const;

    /// Registers (or replaces) the handler of a path. A path ending in "/" is a folder: its
    /// handler serves every path below it that has no handler of its own.
    void handle(const QString& path, Handler handler);
    void removeHandler(const QString& path);
    /// A handler that answers every request with `response`.
    static Handler replyWith(FakeResponse response)
    {
        return [response](const FakeRequest&, FakeServerState&) { return response; };
    }
    /// Registers (or replaces) the WebSocket gate of a path; handshakes elsewhere get a 404.
    void handleWebSocket(const QString& path, WebSocketGate gate);

    void injectFault(const QString& path, Fault fault);
    void clearFault(const QString& path) { m_faults.remove(path); }
    void clearFaults();

    /// The server's clock runs this far ahead of its clock source (negative: behind).
    void setClockOffset(std::chrono::milliseconds offset) { m_clockOffset = offset; }
    void setDateHeader(DateHeader mode) { m_dateHeader = mode; }
    /// Sends this text as the "Date" header (for unparsable dates); nothing restores the normal one.
    void setRawDateHeader(std::optional<QByteArray> raw) { m_rawDate = std::move(raw); }
    /// The server's current time, milliseconds since the epoch.
    qint64 nowMs() const;

    FakeServerState& state() { return m_state; }

    const QList<FakeRequest>& requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }
    /// Keeps only the latest `limit` requests in the log (below 0: all, the default), for a
    /// server that runs for long.
    void setRequestLogLimit(int limit);

    /// Called after a handler answered a request and before the answer leaves (not for
    /// requests a fault answered): a server that keeps its state on disk saves it here.
    void setAfterHandler(std::function<void(const FakeRequest&)> hook) { m_afterHandler = std::move(hook); }

    /// The requests received whose answer has not left (a delayed or held one) while the
    /// client still waits for it on an open connection, oldest first. A request the client
    /// gave up is not open: its connection closed.
    QList<FakeRequest> openRequests() const;
    /// The delayed or held requests whose connection the client closed before their answer
    /// left, oldest first: the requests it gave up.
    const QList<FakeRequest>& givenUpRequests() const { return m_givenUp; }

    /// Connections held by a hanging fault.
    int heldCount() const;
    /// Closes every held connection without an answer (the client gave none of them up).
    void dropHeld();

    /// Bytes of body sent by endless replies, and how many of them still stream.
    qint64 endlessBytesSent() const { return m_endlessBytesSent; }
    int endlessStreams() const { return m_endlessStreams; }

    /// The open WebSocket connections, oldest first.
    QList<QWebSocket*> webSockets() const;

signals:
    void requestReceived(const FakeRequest& request);
    void webSocketConnected(QWebSocket* socket);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    FakeResponse respond(const FakeRequest& request);
    bool handleHandshake(const FakeRequest& request, std::optional<Fault> fault, QTcpSocket* socket);
    void refuseHandshake(QTcpSocket* socket, int status, const QString& reason);
    /// Keeps `request` waiting for its answer on `socket`: until `delay` times out, or held
    /// when there is none.
    void keepWaiting(const FakeRequest& request, QTcpSocket* socket, const ClockTimer* delay);
    void write(QTcpSocket* socket, const FakeResponse& response, bool headOnly);
    void streamEndlessly(QTcpSocket* socket, const QByteArray& piece);
    void acceptWebSockets();

    std::shared_ptr<Clock> m_clock;
    quint16 m_port = 0;
    QHash<QString, Handler> m_handlers;
    QHash<QString, WebSocketGate> m_webSocketGates;
    QHash<QString, Fault> m_faults;
    std::chrono::milliseconds m_clockOffset{0};
    DateHeader m_dateHeader = DateHeader::Normal;
    std::optional<QByteArray> m_rawDate;
    FakeServerState m_state;
    QList<FakeRequest> m_requests;
    int m_requestLogLimit = -1;
    std::function<void(const FakeRequest&)> m_afterHandler;
    QList<QPointer<QTcpSocket>> m_held;
    /// A request whose answer waits (for its delay, or for ever when held).
    struct Waiting {
        FakeRequest request;
        QPointer<QTcpSocket> socket;
        const ClockTimer* delay = nullptr;
    };
    QList<Waiting> m_waiting;
    QList<FakeRequest> m_givenUp;
    qint64 m_endlessBytesSent = 0;
    int m_endlessStreams = 0;
    std::vector<std::unique_ptr<ClockTimer>> m_delays;
    std::vector<std::unique_ptr<QWebSocket>> m_webSockets;
};

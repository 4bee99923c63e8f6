/*
 * Serves HTTP and WebSocket requests on the local machine, with faults that can be set per path.
 * handleRequest logs a request, picks its fault, then sends handshakes to handleHandshake and the
 * rest to a registered handler, whose answer goes out through write at once or when a clock timer
 * fires. Handlers and handshake gates share one m_state. Held and delayed HTTP requests sit in
 * m_waiting until answered, dropped or given up by the client. Accepted WebSockets are owned here
 * from acceptWebSockets until they disconnect.
 */
#include "support/fake_server/fake_chat_server.h"

#include "core/time/http_date.h"
#include "support/fake_server/fake_endpoints.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // A status without an entry still gets a phrase, so the status line keeps its three parts: 418
    // gives HTTP/1.1 418 Status.
    default: return "Status";
    }
}

// The entry for `path`: its own, else the deepest folder ("/api/", "/uploads/") above it.
template <typename Map>
auto fakeServerEntryFor(Map& map, const QString& path)
{
    // With entries for /uploads/ and /uploads/a/, the path /uploads/a/b.png gets the longer one.
    // The end check comes before the size comparison because an end iterator has no key to read.
    auto found = map.find(path);
    if (found == map.end())
        for (auto folder = map.begin(); folder != map.end(); ++folder)
            if (folder.key().endsWith(QLatin1Char('/')) && path.startsWith(folder.key()) &&
                (found == map.end() || folder.key().size() > found.key().size()))
                found = folder;
    return found;
}

} // namespace

// A null clock is replaced by the system clock. The standard endpoints go in here, so a handler
// registered afterwards for the same path takes their place.
FakeChatServer::FakeChatServer(std::shared_ptr<Clock> clock, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &FakeChatServer::acceptWebSockets);
    installFakeEndpoints(*this);
}

FakeChatServer::~FakeChatServer() = default;

// With port 0 the system picks a free port. The URL methods read m_port, so they are of use after
// this has run.
quint16 FakeChatServer::start(quint16 port)
{
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port;
}

QUrl FakeChatServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QUrl FakeChatServer::webSocketUrl() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_port));
}

void FakeChatServer::handle(const QString& path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void FakeChatServer::removeHandler(const QString& path)
{
    m_handlers.remove(path);
}

void FakeChatServer::handleWebSocket(const QString& path, WebSocketGate gate)
{
    m_webSocketGates.insert(path, std::move(gate));
}

void FakeChatServer::injectFault(const QString& path, Fault fault)
{
    m_faults.insert(path, fault);
}

// A negative limit means no limit. Lowering it trims the oldest entries at once: 5 logged with a
// limit of 3 loses the first 2.
void FakeChatServer::setRequestLogLimit(int limit)
{
    m_requestLogLimit = limit;
    if (limit >= 0 && m_requests.size() > limit)
        m_requests.remove(0, m_requests.size() - limit);
}

void FakeChatServer::clearFaults()
{
    m_faults.clear();
}

// The call endpoints and the Date header both take the time from here, so the offset moves them
// together.
qint64 FakeChatServer::nowMs() const
{
    return m_clock->nowMs() + m_clockOffset.count();
}

QList<FakeRequest> FakeChatServer::requestsTo(const QString& path) const
{
    QList<FakeRequest> matching;
    for (const FakeRequest& r : m_requests)
        if (r.path == path)
            matching << r;
    return matching;
}

QList<FakeRequest> FakeChatServer::openRequests() const
{
    QList<FakeRequest> open;
    for (const Waiting& waiting : m_waiting)
        if (waiting.socket && waiting.socket->state() == QAbstractSocket::ConnectedState)
            open << waiting.request;
    return open;
}

int FakeChatServer::heldCount() const
{
    return static_cast<int>(std::count_if(m_held.begin(), m_held.end(), [](const auto& s) { return !s.isNull(); }));
}

void FakeChatServer::dropHeld()
{
    const auto held = std::exchange(m_held, {});
    // Has to come before the aborts: abort() emits disconnected, and entries still listed would
    // then be recorded as given up by the client. Delayed requests have a timer and stay.
    m_waiting.removeIf([](const Waiting& waiting) { return !waiting.delay; });
    for (const QPointer<QTcpSocket>& socket : held)
        if (socket)
            socket->abort();
}

QList<QWebSocket*> FakeChatServer::webSockets() const
{
    QList<QWebSocket*> open;
    for (const auto& socket : m_webSockets)
        open << socket.get();
    return open;
}

bool FakeChatServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    FakeRequest logged;
    logged.method = methodName(request.method());
    logged.path = request.url().path();
    logged.query = request.query();
    logged.headers = request.headers();
    logged.body = request.body();
    // Logged before the fault is looked up, so dropped and held requests show in the log too.
    m_requests << logged;
    if (m_requestLogLimit >= 0 && m_requests.size() > m_requestLogLimit)
        m_requests.remove(0, m_requests.size() - m_requestLogLimit);
    emit requestReceived(logged);

    std::optional<Fault> fault;
    // A fault of a folder ("/api/") covers the paths below it.
    auto it = fakeServerEntryFor(m_faults, logged.path);
    if (it != m_faults.end()) {
        // Copied because the entry may be erased just below. With times 2 the first request leaves
        // 1 and the second erases it; 0 or less does not run out.
        fault = it.value();
        if (it->times > 0 && --it->times == 0)
            m_faults.erase(it);
    }
    if (logged.header("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return handleHandshake(logged, fault, socket);
    const bool headOnly = logged.method == "HEAD";

    if (fault && fault->drop) {
        socket->abort();
        return true;
    }
    if (fault && fault->hang) {
        m_held << QPointer<QTcpSocket>(socket);
        keepWaiting(logged, socket, nullptr);
        return true;
    }
    // An injected status takes the handler's place, so the handler leaves the state unchanged. A
    // delay alone does not: the handler runs now and just its answer is late.
    const FakeResponse response =
        fault && fault->status ? FakeResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("injected failure")}},
                                                    *fault->status)
                               : respond(logged);
    if (!(fault && fault->status) && m_afterHandler)
        m_afterHandler(logged);
    if (fault && fault->delay.count() > 0) {
        auto timer = m_clock->createTimer();
        timer->setSingleShot(true);
        // Ownership moves to m_delays below; the raw pointer remains as the key that finds both
        // the timer and its waiting entry.
        ClockTimer* raw = timer.get();
        QPointer<QTcpSocket> target(socket);
        connect(raw, &ClockTimer::timeout, this, [this, raw, target, response, headOnly] {
            // Taken off the waiting list before the answer is written, so a close after it does
            // not count as giving up.
            m_waiting.removeIf([raw](const Waiting& waiting) { return waiting.delay == raw; });
            if (target)
                write(target, response, headOnly);
            auto it = std::find_if(m_delays.begin(), m_delays.end(), [raw](const auto& t) { return t.get() == raw; });
            if (it != m_delays.end()) {
                // deleteLater because this runs inside the timer's own signal.
                it->release()->deleteLater();
                m_delays.erase(it);
            }
        });
        raw->start(fault->delay);
        keepWaiting(logged, socket, raw);
        m_delays.push_back(std::move(timer));
        return true;
    }
    write(socket, response, headOnly);
    return true;
}

bool FakeChatServer::handleHandshake(const FakeRequest& request, std::optional<Fault> fault, QTcpSocket* socket)
{
    // Answering true without writing lets the HTTP server hand the socket to its WebSocket
    // server, which completes the handshake (see acceptWebSockets). Answering false makes
    // the HTTP server close the connection after what was written here.
    if (fault && fault->drop) {
        socket->abort();
        return false;
    }
    if (fault && fault->hang) {
        // The WebSocket server gets the socket but never the request, so the handshake
        // stays unanswered until dropHeld() (or that server's own time-out).
        socket->commitTransaction();
        // Throwing away the bytes removes the request; a new transaction then leaves the socket in
        // one, as it was on entry.
        socket->readAll();
        socket->startTransaction();
        m_held << QPointer<QTcpSocket>(socket);
        return true;
    }
    if (fault && fault->status) {
        refuseHandshake(socket, *fault->status, QStringLiteral("injected failure"));
        return false;
    }
    // Gates are matched by exact path; the folder rule for handlers and faults does not apply.
    const auto gate = m_webSocketGates.constFind(request.path);
    if (gate == m_webSocketGates.cend()) {
        refuseHandshake(socket, 404, QStringLiteral("not found"));
        return false;
    }
    if (const std::optional<int> refusal = gate.value()(request, m_state)) {
        refuseHandshake(socket, *refusal, QStringLiteral("handshake refused"));
        return false;
    }
    return true;
}

void FakeChatServer::refuseHandshake(QTcpSocket* socket, int status, const QString& reason)
{
    write(socket, FakeResponse::json(QJsonObject{{QStringLiteral("error"), reason}}, status), false);
}

void FakeChatServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // A refused handshake was answered in handleRequest already.
    for (const auto& [name, value] : request.headers())
        if (name.compare("Upgrade", Qt::CaseInsensitive) == 0 && value.compare("websocket", Qt::CaseInsensitive) == 0)
            return;
    write(socket, FakeResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("not found")}}, 404), false);
}

FakeResponse FakeChatServer::respond(const FakeRequest& request)
{
    // A handler registered for a folder ("/uploads/") serves every path below it.
    const auto handler = fakeServerEntryFor(std::as_const(m_handlers), request.path);
    if (handler == m_handlers.cend())
        return FakeResponse::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("not found")}}, 404);
    return handler.value()(request, m_state);
}

// A null delay marks a request held without end, which dropHeld uses to tell it from a delayed
// one.
void FakeChatServer::keepWaiting(const FakeRequest& request, QTcpSocket* socket, const ClockTimer* delay)
{
    m_waiting << Waiting{request, socket, delay};
    // The connection closing while the answer still waits: the client gave the request up.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
        // takeAt shifts the later entries down, so the index moves on just when nothing was taken.
        // Answered requests have left the list by then.
        for (qsizetype i = 0; i < m_waiting.size();) {
            if (m_waiting.at(i).socket == socket)
                m_givenUp << m_waiting.takeAt(i).request;
            else
                ++i;
        }
    });
}

// Builds the whole response by hand. For HEAD the headers are those of the full answer,
// Content-Length included, and the body is left out.
void FakeChatServer::write(QTcpSocket* socket, const FakeResponse& response, bool headOnly)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    // A raw date wins over the mode; without one, a mode other than Normal sends no Date at all.
    if (m_rawDate)
        out += "Date: " + *m_rawDate + "\r\n";
    else if (m_dateHeader == DateHeader::Normal)
        out += "Date: " + formatHttpDate(nowMs()) + "\r\n";
    // A response that brings its own length or chunked encoding gets no computed Content-Length,
    // which could contradict it.
    bool hasLength = false;
    bool chunked = false;
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
        hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        chunked = chunked || (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 &&
                              value.trimmed().compare("chunked", Qt::CaseInsensitive) == 0);
    }
    if (!hasLength && !chunked)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n";
    // Endless needs a chunked body that is not empty, since a chunk of size 0 would end the
    // stream.
    if (!headOnly && chunked && response.endless && !response.body.isEmpty()) {
        socket->write(out);
        streamEndlessly(socket, response.body);
        return;
    }
    if (!headOnly && chunked) {
        constexpr qsizetype kChunk = 4096;
        // Sizes are in hex: 10000 bytes go out as chunks of 1000, 1000 and 710, then the closing
        // 0.
        for (qsizetype at = 0; at < response.body.size(); at += kChunk) {
            const QByteArray chunk = response.body.mid(at, kChunk);
            out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        out += "0\r\n\r\n";
    } else if (!headOnly) {
        out += response.body;
    }
    socket->write(out);
    // disconnectFromHost waits for the written bytes to leave, so the answer is not cut off.
    if (response.closeAfterWrite)
        socket->disconnectFromHost();
}

// Keeps a few chunks waiting in the socket, refilled as they leave, until the client hangs
// up: what was sent tells how far the client read before it stopped.
void FakeChatServer::streamEndlessly(QTcpSocket* socket, const QByteArray& piece)
{
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    QPointer<QTcpSocket> target(socket);
    const auto topUp = [this, target, chunk, pieceSize = piece.size()] {
        while (target && target->state() == QAbstractSocket::ConnectedState && target->bytesToWrite() < 4 * chunk.size()) {
            if (target->write(chunk) != chunk.size())
                return;
            m_endlessBytesSent += pieceSize;
        }
    };
    ++m_endlessStreams;
    // Both disconnected and destroyed may arrive for one socket; the shared flag lowers the count
    // once.
    const auto ended = std::make_shared<bool>(false);
    const auto end = [this, ended] {
        if (!std::exchange(*ended, true))
            --m_endlessStreams;
    };
    connect(socket, &QTcpSocket::bytesWritten, this, topUp);
    connect(socket, &QAbstractSocket::disconnected, this, end);
    connect(socket, &QObject::destroyed, this, end);
    topUp();
}

void FakeChatServer::acceptWebSockets()
{
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (!socket)
            continue;
        if (!m_webSocketGates.contains(socket->requestUrl().path())) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown path"));
            socket.release()->deleteLater();
            continue;
        }
        QWebSocket* raw = socket.get();
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            auto it = std::find_if(m_webSockets.begin(), m_webSockets.end(), [raw](const auto& s) { return s.get() == raw; });
            if (it != m_webSockets.end()) {
                // Releases before erasing, so the socket is not deleted inside its own signal.
                it->release()->deleteLater();
                m_webSockets.erase(it);
            }
        });
        // Stored before the signal, so a slot that calls webSockets() finds the new one.
        m_webSockets.push_back(std::move(socket));
        emit webSocketConnected(raw);
    }
}

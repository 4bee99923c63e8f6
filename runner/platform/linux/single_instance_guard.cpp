#include "platform/linux/single_instance_guard.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace kova::host {

namespace {

// The whole protocol: the request a second instance sends, and nothing longer is read.
constexpr char kActivateRequest[] = "activate\n";
constexpr qint64 kActivateRequestLength = sizeof(kActivateRequest) - 1;

QString safeKey(const QString& raw)
{
    QString key;
    for (QChar c : raw) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.');
        key += safe ? c : QLatin1Char('_');
    }
    return key.left(64);
}

// Connects to the first instance's socket and writes the request. Plain sockets: the second
// instance has no event loop and must not need one.
bool sendRequest(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        const ssize_t written = ::send(fd, kActivateRequest, kActivateRequestLength, MSG_NOSIGNAL);
        sent = written == kActivateRequestLength;
        if (sent) {
            // Wait until the first instance has read the request and closed its end, so the
            // request is handled even when this process exits at once.
            ::shutdown(fd, SHUT_WR);
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 2000) > 0) {
                char ignored[16];
                while (::read(fd, ignored, sizeof(ignored)) > 0) {
                }
            }
        }
    }
    ::close(fd);
    return sent;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString runtimeDir, QString sessionKey, QObject* parent)
    : QObject(parent)
    , m_runtimeDir(std::move(runtimeDir))
    , m_sessionKey(safeKey(sessionKey))
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

QString SingleInstanceGuard::defaultRuntimeDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstanceGuard::currentSessionKey()
{
    for (const char* name : {"XDG_SESSION_ID", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return safeKey(value);
    }
    return QStringLiteral("default");
}

QString SingleInstanceGuard::lockFilePath() const
{
    return QDir(m_runtimeDir).filePath(QStringLiteral("kova-messenger-%1.lock").arg(m_sessionKey));
}

QString SingleInstanceGuard::socketPath() const
{
    return QDir(m_runtimeDir).filePath(QStringLiteral("kova-messenger-%1.socket").arg(m_sessionKey));
}

InstanceStatus SingleInstanceGuard::acquire()
{
    if (m_lockFd >= 0)
        return InstanceStatus::First;
    if (m_runtimeDir.isEmpty() || !QDir(m_runtimeDir).exists())
        return InstanceStatus::Unguarded;
    const QByteArray path = QFile::encodeName(lockFilePath());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return InstanceStatus::Unguarded;
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return held ? InstanceStatus::AlreadyRunning : InstanceStatus::Unguarded;
        }
        // An instance that was ending may have removed the file after it was opened here:
        // a lock on a removed file guards nothing, so the file is opened again.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_lockFd = fd;
            return InstanceStatus::First;
        }
        ::close(fd);
    }
    return InstanceStatus::Unguarded;
}

bool SingleInstanceGuard::listen()
{
    if (m_server)
        return true;
    if (m_lockFd < 0)
        return false;
    // Holding the lock, any socket file left here belongs to an instance that is gone.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
    return true;
}

void SingleInstanceGuard::stopListening()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void SingleInstanceGuard::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The request is read once it is complete, or once the sender has stopped writing.
        auto handle = [this, socket = QPointer<QLocalSocket>(socket)](bool senderFinished) {
            if (!socket || socket->property("kovaHandled").toBool())
                return;
            if (socket->bytesAvailable() < kActivateRequestLength && !senderFinished)
                return;
            socket->setProperty("kovaHandled", true);
            const QByteArray request = socket->read(kActivateRequestLength);
            socket->disconnectFromServer();
            if (request == QByteArray(kActivateRequest, kActivateRequestLength))
                emit activationRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, [handle] { handle(false); });
        connect(socket, &QLocalSocket::readChannelFinished, this, [handle] { handle(true); });
        if (socket->bytesAvailable() > 0)
            handle(false);
    }
}

bool SingleInstanceGuard::requestActivation(std::chrono::milliseconds timeout)
{
    // The first instance may hold the lock but not listen yet: try again for a short while.
    const QByteArray path = QFile::encodeName(socketPath());
    const auto step = std::chrono::milliseconds(25);
    for (auto waited = std::chrono::milliseconds(0);; waited += step) {
        if (sendRequest(path))
            return true;
        if (waited >= timeout)
            return false;
        const timespec pause{0, static_cast<long>(std::chrono::nanoseconds(step).count())};
        ::nanosleep(&pause, nullptr);
    }
}

void SingleInstanceGuard::release()
{
    stopListening();
    if (m_lockFd >= 0) {
        // Removed while still locked (a start that opened it meanwhile sees it gone and
        // opens a new one); closing the only descriptor of the open file drops the lock.
        ::unlink(QFile::encodeName(lockFilePath()).constData());
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

} // namespace kova::host

#pragma once

#include "platform/host_platform.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

namespace kova::host {

/// One running program per user session. The first instance holds a lock file in the
/// user's private runtime folder and listens on a local socket beside it; a later start
/// finds the lock held and asks the first, over that socket, to come forward.
///
/// The lock is a kernel file lock, so one left behind by a killed instance is taken over.
/// The socket accepts exactly one fixed request and nothing else: no arguments, paths or
/// commands travel between the instances.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    /// `runtimeDir` must be private to the user; `sessionKey` separates the user's sessions.
    SingleInstanceGuard(QString runtimeDir, QString sessionKey, QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    /// The user's runtime folder ($XDG_RUNTIME_DIR), empty when there is none.
    static QString defaultRuntimeDir();
    /// This login session: $XDG_SESSION_ID, else the Wayland or X display, reduced to
    /// characters that are safe in a file name.
    static QString currentSessionKey();

    InstanceStatus acquire();
    /// First instance: starts answering activation requests.
    bool listen();
    /// Stops answering; the lock stays held.
    void stopListening();
    /// Second instance: sends the activation request, waiting at most `timeout` for the
    /// first instance to be listening. False when nobody took the request.
    bool requestActivation(std::chrono::milliseconds timeout);
    void release();

    QString lockFilePath() const;
    QString socketPath() const;

signals:
    /// A later start asked this instance to bring its window forward.
    void activationRequested();

private:
    void onNewConnection();

    QString m_runtimeDir;
    QString m_sessionKey;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace kova::host

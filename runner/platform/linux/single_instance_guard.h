#pragma once

#include "platform/host_platform.h"

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

namespace kova::host {

/// One running program per user session. The first instance holds a lock file in the
/// user's private runtime folder and listens on a local socket beside it; a later start
/// finds the lock held and asks the first, over that socket, to come forward.
///
/// The lock is a kernel file lock (flock) on that file, held for as long as the instance
/// runs: the kernel drops it when the process ends however it ends, so a file left behind by
/// a killed instance is simply locked again. Nothing is written into the file and it is never
/// synced. The instance removes the file as it ends, while still holding the lock; a start
/// that locked the file just as it was removed finds it gone and opens a new one.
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
    int m_lockFd = -1; // open and locked while this instance is the first
    QLocalServer* m_server = nullptr;
};

} // namespace kova::host

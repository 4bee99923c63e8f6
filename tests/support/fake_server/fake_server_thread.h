#pragma once

#include "support/fake_server/fake_chat_server.h"

#include <QThread>

#include <functional>
#include <memory>

// A fake chat server that runs on a thread of its own, so that only the client's work is on
// the caller's thread (for measuring that thread). `seed` fills the server's state on its
// thread before it listens; the server stops and its thread ends with this object.
class FakeServerThread {
public:
    explicit FakeServerThread(const std::function<void(FakeServerState&)>& seed);
    ~FakeServerThread();
    FakeServerThread(const FakeServerThread&) = delete;
    FakeServerThread& operator=(const FakeServerThread&) = delete;

    /// 0 when the server could not listen.
    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_onThread;
    std::unique_ptr<FakeChatServer> m_server;
    quint16 m_port = 0;
};

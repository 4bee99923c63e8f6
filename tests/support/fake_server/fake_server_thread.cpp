/*
 * Creates, seeds, starts and destroys the server through blocking calls queued to the event loop
 * of its own thread, with `m_onThread` as their receiver there.
 */
#include "support/fake_server/fake_server_thread.h"

FakeServerThread::FakeServerThread(const std::function<void(FakeServerState&)>& seed)
    : m_onThread(std::make_unique<QObject>())
{
    m_thread.start();
    m_onThread->moveToThread(&m_thread);
    // Blocking keeps the borrowed `seed` alive while it is used and makes `m_port` final before
    // the constructor returns.
    QMetaObject::invokeMethod(
        m_onThread.get(),
        [this, &seed] {
            m_server = std::make_unique<FakeChatServer>();
            seed(m_server->state());
            m_port = m_server->start();
        },
        Qt::BlockingQueuedConnection);
}

FakeServerThread::~FakeServerThread()
{
    // The queued call needs a running event loop, so it comes before quit().
    QMetaObject::invokeMethod(m_onThread.get(), [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

/*
 * Parks each initial read as a suspended coroutine until the test settles them all with one shared
 * answer or error.
 */
#include "support/platform/fake_connectivity_source.h"

#include <stdexcept>

void FakeConnectivitySource::listen()
{
    ++listenCalls;
    if (failListen)
        throw std::runtime_error("no connectivity backend");
}

QCoro::Task<QStringList> FakeConnectivitySource::check()
{
    ++checkCalls;
    if (immediateAnswer)
        co_return *immediateAnswer;
    ++pendingChecks;
    co_await PendingCheck{this};
    --pendingChecks;
    if (m_error)
        throw std::runtime_error(m_error->toStdString());
    co_return m_answer;
}

void FakeConnectivitySource::answerChecks(const QStringList& kinds)
{
    // A leftover error would win over the answer when the reads resume, so it is cleared first.
    m_answer = kinds;
    m_error.reset();
    settle();
}

void FakeConnectivitySource::failChecks(const QString& error)
{
    m_error = error;
    settle();
}

void FakeConnectivitySource::settle()
{
    // Swapped out first, since a resumed reader may call `check` again; that new read waits for
    // the next answer instead of changing the list being walked.
    std::vector<std::coroutine_handle<>> waiting;
    waiting.swap(m_waiting);
    for (std::coroutine_handle<> handle : waiting)
        handle.resume();
}

#pragma once

#include "platform/connectivity/connectivity_source.h"

#include <QList>

#include <coroutine>
#include <optional>
#include <vector>

// A connectivity source driven by the test. Initial reads wait until the test answers
// them (or answer at once when `immediateAnswer` is set), and resume synchronously inside
// answerChecks()/failChecks(); changes and stream errors are sent when the test says so,
// whether or not anyone still listens.
class FakeConnectivitySource final : public ConnectivitySource {
    Q_OBJECT
public:
    using ConnectivitySource::ConnectivitySource;

    void listen() override;
    QCoro::Task<QStringList> check() override;

    /// Answers every pending initial read with these kinds.
    void answerChecks(const QStringList& kinds);
    /// Fails every pending initial read.
    void failChecks(const QString& error);
    /// Sends a change notification.
    void sendChange(const QStringList& kinds) { emit changed(kinds); }
    /// Reports an error on the notification stream.
    void sendError(const QString& error) { emit failed(error); }

    bool failListen = false;
    std::optional<QStringList> immediateAnswer;
    int listenCalls = 0;
    int checkCalls = 0;
    int pendingChecks = 0;

private:
    struct PendingCheck {
        FakeConnectivitySource* source;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { source->m_waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    void settle();

    std::vector<std::coroutine_handle<>> m_waiting;
    QStringList m_answer;
    std::optional<QString> m_error;
};

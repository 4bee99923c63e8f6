#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

// The value of a provider whose factory starts a load: loading at first, then the loaded
// value or the load's error, once. `changed` fires when it settles. A provider that must
// load again is invalidated; its next read starts a fresh load in a fresh AsyncValue.
//
//   const Provider<AsyncValue<DownloadPolicy>> downloadPolicyProvider("...", [](Ref& ref) {
//       return std::make_shared<AsyncValue<DownloadPolicy>>(ref.watch(repositoryProvider)->load());
//   });
//   DownloadPolicy policy = co_await container.read(downloadPolicyProvider)->result();
class AsyncValueBase : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Data, Error };

    State state() const { return m_state; }
    bool isLoading() const { return m_state == State::Loading; }
    bool hasValue() const { return m_state == State::Data; }
    bool hasError() const { return m_state == State::Error; }
    std::exception_ptr error() const { return m_error; }

signals:
    /// The load ended (with a value or an error).
    void changed();

protected:
    State m_state = State::Loading;
    std::exception_ptr m_error;
};

template <typename T>
class AsyncValue final : public AsyncValueBase {
public:
    /// Takes over a running load.
    explicit AsyncValue(QCoro::Task<T> load)
        : m_promise(std::make_shared<QPromise<T>>())
    {
        m_promise->start();
        m_future = m_promise->future();
        settle(std::move(load));
    }

    /// The loaded value; nothing while loading or after an error.
    const std::optional<T>& value() const { return m_value; }

    /// Waits for the load: its value, or its error rethrown. Safe to await after this
    /// object is gone.
    QCoro::Task<T> result() const
    {
        QFuture<T> future = m_future;
        co_return co_await future;
    }

private:
    // Runs detached: the promise outlives this object, so a waiter always gets an answer.
    QCoro::Task<void> settle(QCoro::Task<T> load)
    {
        QPointer<AsyncValue> self(this);
        std::shared_ptr<QPromise<T>> promise = m_promise;
        std::optional<T> loaded;
        std::exception_ptr failure;
        try {
            T value = co_await std::move(load);
            loaded.emplace(std::move(value));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            promise->setException(failure);
        else
            promise->addResult(*loaded);
        promise->finish();
        if (!self)
            co_return;
        if (failure) {
            self->m_error = failure;
            self->m_state = State::Error;
        } else {
            self->m_value = std::move(loaded);
            self->m_state = State::Data;
        }
        emit self->changed();
    }

    std::shared_ptr<QPromise<T>> m_promise;
    QFuture<T> m_future;
    std::optional<T> m_value;
};

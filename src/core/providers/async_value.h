#pragma once

#include "core/errors/app_exception.h"
#include "core/providers/async_value_base.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

// The value of an asynchronous provider: loading until its fetch settles, then the data
// or the failure. It stays as it settled until the provider is invalidated (a new read
// builds a new one and fetches again).
//
// Either hand it the running load:
//   return std::make_shared<AsyncValue<DownloadPolicy>>(ref.watch(repositoryProvider)->load());
// or settle it yourself:
//   auto value = std::make_shared<AsyncValue<Group>>();
//   ...fetch, then value->setValue(group) or value->setError(text)...
template <typename T>
class AsyncValue final : public AsyncValueBase {
public:
    AsyncValue()
        : m_promise(std::make_shared<QPromise<T>>())
    {
        m_promise->start();
        m_future = m_promise->future();
    }

    /// Takes over a running load; its failure is rethrown as it was by result().
    explicit AsyncValue(QCoro::Task<T> load)
        : AsyncValue()
    {
        settle(std::move(load));
    }

    /// The data; empty while loading or after a failure.
    const std::optional<T>& value() const { return m_value; }

    void setValue(T value)
    {
        m_value = std::move(value);
        if (!m_promiseDone) {
            m_promise->addResult(*m_value);
            finishPromise();
        }
        markData();
    }

    /// Fails with a user-facing text; result() then throws an AppException with it.
    void setError(QString message, std::exception_ptr error = {})
    {
        m_value.reset();
        m_rethrowOriginal = false;
        if (!m_promiseDone) {
            m_promise->setException(std::make_exception_ptr(AppException(message)));
            finishPromise();
        }
        markError(std::move(message), std::move(error));
    }

    /// Waits until the value has settled and gives the data, or throws. Safe to await
    /// after this object is gone.
    QCoro::Task<T> result() const
    {
        if (hasValue()) {
            T copy = *m_value;
            co_return copy;
        }
        if (hasError()) {
            if (m_rethrowOriginal && error())
                std::rethrow_exception(error());
            throw AppException(errorMessage());
        }
        QFuture<T> future = m_future;
        co_return co_await future;
    }

private:
    void finishPromise()
    {
        m_promise->finish();
        m_promiseDone = true;
    }

    // Runs detached: the promise outlives this object, so a waiter always gets an answer.
    QCoro::Task<void> settle(QCoro::Task<T> load)
    {
        QPointer<AsyncValue> self(this);
        std::shared_ptr<QPromise<T>> promise = m_promise;
        std::optional<T> loaded;
        std::exception_ptr failure;
        QString message;
        try {
            T value = co_await std::move(load);
            loaded.emplace(std::move(value));
        } catch (const AppException& e) {
            failure = std::current_exception();
            message = e.message();
        } catch (const std::exception& e) {
            failure = std::current_exception();
            message = QString::fromUtf8(e.what());
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            if (failure)
                promise->setException(failure);
            else
                promise->addResult(*loaded);
            promise->finish();
            co_return;
        }
        if (failure) {
            self->m_promise->setException(failure);
            self->finishPromise();
            self->m_value.reset();
            self->markError(message, failure);
        } else {
            self->setValue(std::move(*loaded));
        }
    }

    std::shared_ptr<QPromise<T>> m_promise;
    QFuture<T> m_future;
    std::optional<T> m_value;
    bool m_promiseDone = false;
    bool m_rethrowOriginal = true;
};

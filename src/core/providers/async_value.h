#pragma once

#include "core/errors/app_exception.h"
#include "core/providers/async_value_base.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <optional>

// The value of an asynchronous provider: loading until its fetch settles, then the data
// or the failure. It stays as it settled until the provider is invalidated (a new read
// builds a new one and fetches again).
//
//   const ProviderFamily<AsyncValue<Group>, qint64> groupProvider(..., [](Ref& ref, const qint64& id) {
//       auto value = std::make_shared<AsyncValue<Group>>();
//       ...fetch, then value->setValue(group) or value->setError(text)...
//       return value;
//   });
template <typename T>
class AsyncValue final : public AsyncValueBase {
public:
    AsyncValue() = default;

    /// The data; empty while loading or after a failure.
    const std::optional<T>& value() const { return m_value; }

    void setValue(T value)
    {
        m_value = std::move(value);
        markData();
    }
    void setError(QString message, std::exception_ptr error = {})
    {
        m_value.reset();
        markError(std::move(message), std::move(error));
    }

    /// Waits until the value has settled and gives the data, or throws an AppException
    /// whose message is the error text.
    QCoro::Task<T> result()
    {
        while (isLoading()) {
            auto settled = qCoro(static_cast<AsyncValueBase*>(this), &AsyncValueBase::changed);
            co_await std::move(settled);
        }
        if (hasError())
            throw AppException(errorMessage());
        // A copy: QCoro moves from a non-const lvalue given to co_return.
        T copy = *m_value;
        co_return copy;
    }

private:
    std::optional<T> m_value;
};

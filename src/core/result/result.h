#pragma once

#include "core/result/error_cause.h"
#include "core/result/text_form.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The outcome of a repository operation: Ok with a value, or Err with the text the user
// sees and, for logs, what caused it. Repositories return it instead of throwing.
//
//   Result<User> r = Ok(user);            Result<void> done = Ok();
//   Result<User> f = Err(QStringLiteral("Sem ligação."), ErrorCause::fromCurrentException());
//   label->setText(r.fold([](const User& u) { return u.name; },
//                         [](const QString& error, const ErrorCause&) { return error; }));

template <typename T = void>
struct Ok {
    T value;
    Ok() = default;
    Ok(T v)
        : value(std::move(v))
    {
    }
    QString toString() const { return QStringLiteral("Ok(") + textForm(value) + QLatin1Char(')'); }
};

/// The success of an operation that carries nothing.
template <>
struct Ok<void> {
    QString toString() const { return QStringLiteral("Ok(null)"); }
};

template <typename T>
Ok(T) -> Ok<T>;
Ok() -> Ok<void>;

struct Err {
    /// User-facing text, shown unchanged.
    QString error;
    /// What was caught; for logs.
    ErrorCause cause = {};

    Err(QString errorText, ErrorCause errorCause = {})
        : error(std::move(errorText))
        , cause(std::move(errorCause))
    {
    }
    QString toString() const
    {
        return QStringLiteral("Err(") + error + QStringLiteral(", cause: ") + cause.toString() + QLatin1Char(')');
    }
};

template <typename T>
class Result {
public:
    using ValueType = T;

    Result(Ok<T> ok)
        : m_state(std::move(ok))
    {
    }
    template <typename U>
        requires(!std::is_void_v<T> && !std::is_same_v<U, T> && std::is_convertible_v<U, T>)
    Result(Ok<U> ok)
        : m_state(Ok<T>{T(std::move(ok.value))})
    {
    }
    Result(Err err)
        : m_state(std::move(err))
    {
    }

    bool isOk() const { return m_state.index() == 0; }
    bool isErr() const { return m_state.index() == 1; }

    /// The value of an Ok. Calling it on an Err is a programming error.
    template <typename U = T>
        requires(!std::is_void_v<U>)
    const U& value() const
    {
        return std::get<0>(m_state).value;
    }
    /// The value of an Ok, or nothing for an Err.
    template <typename U = T>
        requires(!std::is_void_v<U>)
    std::optional<U> valueOrNone() const
    {
        if (isOk())
            return std::get<0>(m_state).value;
        return std::nullopt;
    }

    /// The user-facing text of an Err; empty for an Ok.
    QString error() const { return isErr() ? std::get<1>(m_state).error : QString(); }
    /// The cause of an Err; empty for an Ok.
    ErrorCause cause() const { return isErr() ? std::get<1>(m_state).cause : ErrorCause(); }

    /// Calls `onOk` with the value (no argument for Result<void>) or `onErr` with the
    /// error text and cause, and returns what the handler returned.
    template <typename OnOk, typename OnErr>
    auto fold(OnOk&& onOk, OnErr&& onErr) const
    {
        if (isOk()) {
            if constexpr (std::is_void_v<T>)
                return std::forward<OnOk>(onOk)();
            else
                return std::forward<OnOk>(onOk)(std::get<0>(m_state).value);
        }
        const Err& err = std::get<1>(m_state);
        return std::forward<OnErr>(onErr)(err.error, err.cause);
    }

    /// "Ok(<value>)" or "Err(<error>, cause: <cause>)".
    QString toString() const
    {
        return isOk() ? std::get<0>(m_state).toString() : std::get<1>(m_state).toString();
    }

private:
    std::variant<Ok<T>, Err> m_state;
};

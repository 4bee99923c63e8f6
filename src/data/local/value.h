#pragma once

#include <QString>

#include <optional>
#include <utility>

/// One member of a write object: absent (left out of the statement), present with a
/// value, or present with null. Absent and present-with-null are different writes: the
/// first keeps the stored value (or takes the column's default), the second stores null.
template <typename T>
class Value {
public:
    /// Absent.
    Value() = default;
    /// Present with a value.
    Value(T value)
        : m_state(State::Present)
        , m_value(std::move(value))
    {
    }
    /// Present with null.
    Value(std::nullptr_t)
        : m_state(State::Null)
    {
    }

    static Value absent() { return Value(); }
    static Value null() { return Value(nullptr); }
    /// Present: with the value when there is one, else with null.
    static Value fromOptional(std::optional<T> value) { return value ? Value(std::move(*value)) : Value(nullptr); }

    /// True for a present member, null or not.
    bool present() const { return m_state != State::Absent; }
    bool isNull() const { return m_state == State::Null; }
    bool hasValue() const { return m_state == State::Present; }
    /// The value of a present, non-null member.
    const T& value() const { return m_value; }
    /// The member as an optional: empty when absent or null.
    std::optional<T> toOptional() const { return hasValue() ? std::optional<T>(m_value) : std::nullopt; }

    friend bool operator==(const Value& a, const Value& b)
    {
        return a.m_state == b.m_state && (a.m_state != State::Present || a.m_value == b.m_value);
    }

private:
    enum class State { Absent, Null, Present };
    State m_state = State::Absent;
    T m_value{};
};

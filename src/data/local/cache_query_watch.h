#pragma once

#include "data/local/cache_watch.h"

/// A watch whose result is a `T` (a list of rows, or of maps).
template <typename T>
class CacheQueryWatch final : public CacheWatch {
public:
    explicit CacheQueryWatch(QObject* parent = nullptr)
        : CacheWatch(parent)
    {
    }

    /// The latest result; empty until `hasValue()`.
    const T& value() const { return m_value; }

protected:
    void takeValue(std::any&& value) override { m_value = std::any_cast<T>(std::move(value)); }

private:
    T m_value{};
};

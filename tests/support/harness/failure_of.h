#pragma once

#include <QString>

#include <exception>

/// The message of the exception `f` throws, or "" when it throws none.
template<typename F>
QString failureOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

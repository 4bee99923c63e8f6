#pragma once

#include "core/logger/logged_error.h"

#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(kovaLog)

// The application's one logger. Lines go to Qt's message handler under the "kova"
// category in development builds; a release build prints nothing at any level.
// Logging never throws: a failure while formatting a line drops the line.
//
// By convention a line starts with its component's tag: "[rede] agora ONLINE".
//
// An observer, when one is installed, receives every line at every level in any build type,
// printed or not. The program installs none; tests install one to read what was logged.
class AppLogger {
public:
    /// Receives a line's level and text (the same text a development build prints).
    using Observer = std::function<void(QtMsgType type, const QString& line)>;

    static AppLogger& instance();

    /// Debug line, with the error when there is one.
    void d(const QString& message, const std::optional<LoggedError>& error = std::nullopt) noexcept;
    /// Information line.
    void i(const QString& message) noexcept;
    /// Warning line, with the error when there is one.
    void w(const QString& message, const std::optional<LoggedError>& error = std::nullopt) noexcept;
    /// Error line; the error is always given.
    void e(const QString& message, const LoggedError& error) noexcept;

    /// True when lines are printed (development builds).
    static constexpr bool enabled()
    {
#ifdef KOVA_DEVELOPMENT_BUILD
        return true;
#else
        return false;
#endif
    }

    /// The text of a line: the message, then the error on its own line.
    static QString format(const QString& message, const std::optional<LoggedError>& error);

    /// Hands a formatted line to Qt's message handler under the "kova" category at `type`.
    static void printToQt(QtMsgType type, const QString& line);

    /// Installs `observer` (an empty one removes it); returns the one it replaces. The
    /// observer may be called from any thread that logs; what it throws is dropped.
    Observer setObserver(Observer observer);

private:
    AppLogger() = default;
    AppLogger(const AppLogger&) = delete;
    AppLogger& operator=(const AppLogger&) = delete;

    void write(QtMsgType type, const QString& message, const std::optional<LoggedError>& error) noexcept;

    std::atomic<bool> m_observed = false;
    std::mutex m_observerMutex;
    std::shared_ptr<const Observer> m_observer;
};

/// The application's logger, for short call sites: `appLog().w("[chat] ...")`.
inline AppLogger& appLog()
{
    return AppLogger::instance();
}

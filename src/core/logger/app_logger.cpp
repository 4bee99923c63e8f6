#include "core/logger/app_logger.h"

Q_LOGGING_CATEGORY(kovaLog, "kova")

AppLogger& AppLogger::instance()
{
    static AppLogger logger;
    return logger;
}

QString AppLogger::format(const QString& message, const std::optional<LoggedError>& error)
{
    if (!error)
        return message;
    return message + QStringLiteral("\n  error: ") + error->text();
}

// Each level goes through Qt's handler, which writes one line to stderr (or the journal)
// and returns; nothing here waits on the reader of that output.

void AppLogger::d(const QString& message, const std::optional<LoggedError>& error) noexcept
{
    if constexpr (enabled()) {
        try {
            qCDebug(kovaLog).noquote() << format(message, error);
        } catch (...) {
        }
    } else {
        Q_UNUSED(message);
        Q_UNUSED(error);
    }
}

void AppLogger::i(const QString& message) noexcept
{
    if constexpr (enabled()) {
        try {
            qCInfo(kovaLog).noquote() << message;
        } catch (...) {
        }
    } else {
        Q_UNUSED(message);
    }
}

void AppLogger::w(const QString& message, const std::optional<LoggedError>& error) noexcept
{
    if constexpr (enabled()) {
        try {
            qCWarning(kovaLog).noquote() << format(message, error);
        } catch (...) {
        }
    } else {
        Q_UNUSED(message);
        Q_UNUSED(error);
    }
}

void AppLogger::e(const QString& message, const LoggedError& error) noexcept
{
    if constexpr (enabled()) {
        try {
            qCCritical(kovaLog).noquote() << format(message, error);
        } catch (...) {
        }
    } else {
        Q_UNUSED(message);
        Q_UNUSED(error);
    }
}

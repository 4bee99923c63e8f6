/*
 * Turns log calls into lines and delivers them to Qt's message handler, to an installed observer,
 * or to both. The level methods funnel into write(), which decides whether anyone wants the line
 * before it formats it. An atomic flag mirrors whether an observer is set, so a call that nobody
 * listens to takes no lock.
 */
#include "core/logger/app_logger.h"

#include <utility>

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

AppLogger::Observer AppLogger::setObserver(Observer observer)
{
    // An empty function becomes a null pointer, so a non-null m_observer always holds something
    // callable.
    auto next = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
    std::lock_guard lock(m_observerMutex);
    std::shared_ptr<const Observer> previous = std::exchange(m_observer, std::move(next));
    // Stored while the mutex is held, so two concurrent calls can't leave the flag disagreeing
    // with the pointer.
    m_observed.store(m_observer != nullptr, std::memory_order_release);
    return previous ? *previous : Observer();
}

void AppLogger::d(const QString& message, const std::optional<LoggedError>& error) noexcept
{
    write(QtDebugMsg, message, error);
}

void AppLogger::i(const QString& message) noexcept
{
    write(QtInfoMsg, message, std::nullopt);
}

void AppLogger::w(const QString& message, const std::optional<LoggedError>& error) noexcept
{
    write(QtWarningMsg, message, error);
}

void AppLogger::e(const QString& message, const LoggedError& error) noexcept
{
    write(QtCriticalMsg, message, error);
}

// A printed line goes through Qt's handler, which writes one line to stderr (or the journal)
// and returns; nothing here waits on the reader of that output. A release build prints
// nothing, and makes no line at all unless an observer is installed.
void AppLogger::write(QtMsgType type, const QString& message, const std::optional<LoggedError>& error) noexcept
{
    const bool printed = enabled() && kovaLog().isEnabled(type);
    const bool observed = m_observed.load(std::memory_order_acquire);
    if (!printed && !observed)
        return;
    try {
        const QString line = format(message, error);
        if constexpr (enabled()) {
            // This is also reached when only the observer wants the line; the qC macros test the
            // category again, so a disabled level still prints nothing.
            printToQt(type, line);
        }
        if (!observed)
            return;
        // The pointer is copied under the lock and called outside it, so an observer may itself
        // log or call setObserver without deadlock, and one replaced meanwhile stays alive until
        // its call returns.
        std::shared_ptr<const Observer> observer;
        {
            std::lock_guard lock(m_observerMutex);
            observer = m_observer;
        }
        // The observer may have been removed since the flag was read.
        if (observer)
            (*observer)(type, line);
    } catch (...) {
    }
}

void AppLogger::printToQt(QtMsgType type, const QString& line)
{
    switch (type) {
    case QtDebugMsg:
        qCDebug(kovaLog).noquote() << line;
        break;
    case QtInfoMsg:
        qCInfo(kovaLog).noquote() << line;
        break;
    case QtWarningMsg:
        qCWarning(kovaLog).noquote() << line;
        break;
    // Any other level is printed as critical; a fatal one would end the process if passed to Qt as
    // such.
    default:
        qCCritical(kovaLog).noquote() << line;
        break;
    }
}

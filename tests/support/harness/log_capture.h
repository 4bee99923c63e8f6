/*
 * Replaces Qt's message handler for the object's lifetime and keeps the text of each message in
 * the "kova" category. Qt's handler is a plain function without user data, so it finds the object
 * through a static pointer, which allows one capture at a time.
 */
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>

// Collects the application's log lines while it lives (debug level included).
class LogCapture {
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("kova.debug=true"));
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        // The handler goes back before the pointer is cleared, the reverse of the set-up.
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        // Messages can come from other threads, so a copy is taken under the lock.
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    /// True when a line starts with `prefix`.
    bool has(const QString& prefix) const
    {
        for (const QString& line : lines()) {
            if (line.startsWith(prefix))
                return true;
        }
        return false;
    }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        LogCapture* capture = current();
        // Messages of other categories are dropped, not passed to the previous handler.
        if (!capture || qstrcmp(context.category, "kova") != 0)
            return;
        std::lock_guard lock(capture->m_mutex);
        capture->m_lines.append(text);
    }

    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

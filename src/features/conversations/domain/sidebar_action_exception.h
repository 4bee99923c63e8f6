#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// A sidebar request that did not succeed: the sidebar could not be fetched, or the server
/// refused an action. `message` is the user-facing text; screens show it as it is.
class SidebarActionException : public std::exception {
public:
    explicit SidebarActionException(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// An update check refused for a reason of its own: an address that is not https on the
/// chat server's host, or a success status other than 200.
class UpdatePlainError : public std::exception {
public:
    explicit UpdatePlainError(QString message)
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

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// The update manifest could not be read: not JSON, not an object, or required fields
/// missing. The update dialog tells the user the server sent an invalid update.
class UpdateFormatError : public std::exception {
public:
    explicit UpdateFormatError(QString message)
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

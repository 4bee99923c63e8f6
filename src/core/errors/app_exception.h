#pragma once

#include <QString>
#include <QVariant>

#include <exception>

// The application's exception family. `message` is the user-facing text (Portuguese,
// shown unchanged); `detail` is context for logs (an HTTP status code, a caught error).

class AppException : public std::exception {
public:
    explicit AppException(QString message, QVariant detail = {})
        : m_message(std::move(message))
        , m_detail(std::move(detail))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString& message() const { return m_message; }
    const QVariant& detail() const { return m_detail; }

    /// Class name followed by the message in parentheses; the detail never shows.
    QString toString() const { return typeName() + QLatin1Char('(') + m_message + QLatin1Char(')'); }

    virtual QString typeName() const { return QStringLiteral("AppException"); }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QVariant m_detail;
    QByteArray m_utf8;
};

/// The server answered, but with a failure status or a body that cannot be used.
class ServerException : public AppException {
public:
    using AppException::AppException;
    QString typeName() const override { return QStringLiteral("ServerException"); }
};

/// No usable answer: no connection, a time-out, a certificate failure.
class NetworkException : public AppException {
public:
    using AppException::AppException;
    QString typeName() const override { return QStringLiteral("NetworkException"); }
};

/// The server refused the credentials or the session (HTTP 401).
class UnauthorizedException : public AppException {
public:
    using AppException::AppException;
    QString typeName() const override { return QStringLiteral("UnauthorizedException"); }
};

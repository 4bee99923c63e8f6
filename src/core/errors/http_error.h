#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>

// A reply of the chat server as the shared HTTP client delivers it.
struct HttpResponse {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // as received, names in their original case
    QByteArray body;                              // raw bytes
    /// The decoded body when the reply was declared JSON (application/json or +json);
    /// undefined otherwise.
    QJsonValue json = QJsonValue(QJsonValue::Undefined);

    /// All values of a header, matched case-insensitively.
    QList<QByteArray> headerValues(const QByteArray& name) const
    {
        QList<QByteArray> out;
        for (const auto& [k, v] : headers)
            if (k.compare(name, Qt::CaseInsensitive) == 0)
                out << v;
        return out;
    }
    /// The body as text (UTF-8).
    QString text() const { return QString::fromUtf8(body); }
    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

enum class HttpErrorKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse, // a status the status rule rejects (500 or more, or none)
    Cancelled,
    ConnectionError,
    Other,
};

inline const char* httpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectionTimeout: return "connection time-out";
    case HttpErrorKind::SendTimeout: return "send time-out";
    case HttpErrorKind::ReceiveTimeout: return "receive time-out";
    case HttpErrorKind::BadCertificate: return "bad certificate";
    case HttpErrorKind::BadResponse: return "bad response";
    case HttpErrorKind::Cancelled: return "cancelled";
    case HttpErrorKind::ConnectionError: return "connection error";
    case HttpErrorKind::Other: return "other";
    }
    return "other";
}

/// A failed exchange of the shared HTTP client. Carries the method, the path, the kind and
/// the server's reply when there was one; never the request body (it may hold a password).
class HttpError : public std::exception {
public:
    HttpError(HttpErrorKind kind, QString message, QByteArray method = {}, QString path = {},
              std::optional<HttpResponse> response = std::nullopt)
        : m_kind(kind)
        , m_message(std::move(message))
        , m_method(std::move(method))
        , m_path(std::move(path))
        , m_response(std::move(response))
        , m_utf8(toString().toUtf8())
    {
    }

    HttpErrorKind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const QByteArray& method() const { return m_method; }
    const QString& path() const { return m_path; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    bool hasResponse() const { return m_response.has_value(); }
    int statusCode() const { return m_response ? m_response->statusCode : 0; }

    QString toString() const
    {
        QString s = QStringLiteral("HttpError(%1, %2 %3: %4")
                        .arg(QLatin1String(httpErrorKindName(m_kind)), QString::fromLatin1(m_method), m_path, m_message);
        if (m_response)
            s += QStringLiteral(", status %1").arg(m_response->statusCode);
        return s + QLatin1Char(')');
    }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    HttpErrorKind m_kind;
    QString m_message;
    QByteArray m_method;
    QString m_path;
    std::optional<HttpResponse> m_response;
    QByteArray m_utf8;
};

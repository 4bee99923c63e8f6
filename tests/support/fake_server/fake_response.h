#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QPair>

// A reply of the fake chat server. The server adds Content-Length and, unless told
// otherwise, a "Date" header. A Content-Length set here is sent as it is, whatever the
// body's size; with "Transfer-Encoding: chunked" the body goes in chunks and no length is
// added.
struct FakeResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Close the connection right after writing the reply (a cut transfer, with a
    /// Content-Length larger than the body).
    bool closeAfterWrite = false;
    /// With "Transfer-Encoding: chunked": the body is sent again and again as chunks, as long
    /// as the client reads (a reply that never ends).
    bool endless = false;

    static FakeResponse json(const QJsonValue& value, int status = 200)
    {
        FakeResponse r;
        r.status = status;
        r.headers.append(QPair<QByteArray, QByteArray>("Content-Type", "application/json"));
        r.body = value.isObject()  ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                 : value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                   : QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        return r;
    }
    /// A refusal in the body most endpoints use: "success": false beside the server's text.
    static FakeResponse failure(const QString& error, int status = 200)
    {
        return json(QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), error}}, status);
    }
    static FakeResponse text(const QByteArray& body, int status = 200, const QByteArray& contentType = "text/plain")
    {
        FakeResponse r;
        r.status = status;
        r.headers.append(QPair<QByteArray, QByteArray>("Content-Type", contentType));
        r.body = body;
        return r;
    }
    /// Adds a raw Set-Cookie header ("sid=abc; Path=/; HttpOnly").
    FakeResponse& setCookie(const QByteArray& raw)
    {
        headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", raw));
        return *this;
    }
    FakeResponse& header(const QByteArray& name, const QByteArray& value)
    {
        headers.append(QPair<QByteArray, QByteArray>(name, value));
        return *this;
    }
};

Q_DECLARE_METATYPE(FakeResponse)

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

// One request of the shared HTTP client as its interceptors see it.
struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    /// As the caller gave it: a path relative to the server's base address, or an absolute URL.
    QString path;
    /// Added to the query of the path.
    QUrlQuery query;
    /// The full address, resolved by the client before the request hooks run. After a
    /// followed redirect it is the address of the last hop.
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Values that interceptors attach to the request and read back from the reply.
    QVariantMap extra;

    /// The first value of a header, matched case-insensitively; empty when absent.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [k, v] : headers)
            if (k.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return {};
    }
    bool hasHeader(const QByteArray& name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    /// Replaces every value of the header with this one.
    void setHeader(const QByteArray& name, const QByteArray& value)
    {
        removeHeader(name);
        headers.append({name, value});
    }
    void removeHeader(const QByteArray& name)
    {
        headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    }
};

#pragma once

#include "data/http/cancel_token.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

// Per-request choices of a caller of the shared HTTP client. Every member has a default
// that gives the ordinary exchange: no extra headers, the body decoded by its type.
struct RequestOptions {
    /// How the reply's body is handed over.
    enum class ResponseType {
        /// JSON-declared replies are decoded into HttpResponse::json; the body bytes stay too.
        Auto,
        /// The raw bytes only, whatever the declared type (downloads).
        Bytes,
    };

    /// Headers added to the request; a header named here replaces the client's own.
    QList<QPair<QByteArray, QByteArray>> headers;
    /// Added to the query of the path.
    QUrlQuery query;
    ResponseType responseType = ResponseType::Auto;
    /// When set, the reply's body is written to this file as it arrives (the file is created
    /// or truncated) instead of being held in HttpResponse::body, which stays empty. A
    /// failure to open or write the file ends the request with the kind "other". The file
    /// is left as it is on every outcome: the caller decides whether to keep it.
    QString saveTo;
    /// Cancelling it aborts the request, which then fails with the kind "cancelled".
    std::shared_ptr<CancelToken> cancelToken;
    /// Made through a session's client, the request is neither bound to that session nor
    /// refused once it has ended (the sign-out's own request). See ApiClient::forSession.
    bool outlivesSession = false;
    /// Told (bytes sent, total bytes) as the request body leaves, on the client's thread.
    /// The total is 0 or less while it is not known.
    std::function<void(qint64 sent, qint64 total)> onSendProgress;
};

#pragma once

#include "core/errors/http_error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

/// One GET that the update check asks its transport to perform.
struct ManifestRequest {
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    /// Asked before each redirect hop is followed, with the hop's absolute address. When it
    /// answers false the transport must not follow the hop: it aborts and fails.
    std::function<bool(const QUrl& hop)> followRedirect;
};

/// The transport of the update check: performs the request (following redirects only as
/// `followRedirect` allows), without cookies or a base address, and answers the final
/// reply whatever its status. A transport failure throws HttpError.
using ManifestFetch = std::function<QCoro::Task<HttpResponse>(ManifestRequest request)>;

#pragma once

#include "data/updater/manifest_request.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

/// The largest manifest the update check takes. A reply that announces more, or sends
/// more, is aborted as soon as that is known and fails with an HttpError of kind Other.
inline constexpr qint64 kMaxManifestBytes = 1024 * 1024;

/// The update check's transport over a network access manager of its own (no cookies, no
/// base address): asks `followRedirect` before every redirect hop and aborts on a refused
/// one; a transfer that makes no progress for `timeout` fails; a body larger than
/// kMaxManifestBytes fails.
ManifestFetch networkManifestFetch(std::shared_ptr<QNetworkAccessManager> network,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(30));

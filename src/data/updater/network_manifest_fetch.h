#pragma once

#include "data/updater/manifest_request.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <memory>

/// The update check's transport over a network access manager of its own (no cookies, no
/// base address): asks `followRedirect` before every redirect hop and aborts on a refused
/// one; a transfer that makes no progress for `timeout` fails.
ManifestFetch networkManifestFetch(std::shared_ptr<QNetworkAccessManager> network,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(30));

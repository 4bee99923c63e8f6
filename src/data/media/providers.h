#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "data/media/download_policy.h"
#include "data/media/media_downloader.h"

/// The stored download policy, loaded when first read. After saving a new policy with
/// DownloadPolicyRepository::save, invalidate this provider: it loads again, and the
/// downloader follows.
extern const Provider<AsyncValue<DownloadPolicy>> downloadPolicyProvider;

/// The one MediaDownloader, over the session's HTTP client (a new client gives a new
/// downloader), retrying failed voice downloads when the network returns and following
/// downloadPolicyProvider (the default policy until a policy has loaded). It lives for one
/// session: the end of a session (SessionSources::stopping) disposes it, which gives up
/// its downloads, and the next read builds a new one.
extern const Provider<MediaDownloader> mediaDownloaderProvider;

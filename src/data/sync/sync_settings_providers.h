#pragma once

#include "core/providers/provider_container.h"
#include "data/sync/page_size_notifier.h"
#include "data/sync/sync_window_notifier.h"

/// The offline sync window in months; starts reading the stored value at its first read.
/// The offline settings page reads and sets it; start-up reads it for the full sync.
extern const Provider<SyncWindowNotifier> syncWindowMonthsProvider;

/// The chat page size setting; starts reading the stored value at its first read.
extern const Provider<PageSizeNotifier> pageSizeProvider;

#pragma once

#include "core/providers/provider_container.h"
#include "platform/storage/known_folders.h"

/// The platform's folders. Tests override it with `FakeKnownFolders`.
extern const Provider<KnownFolders> knownFoldersProvider;

#pragma once

#include "core/providers/provider_container.h"
#include "platform/storage/key_value_store.h"

/// The private settings store: "secure_store.json" in the application-support folder.
/// Tests override it with an in-memory store.
extern const Provider<KeyValueStore> keyValueStoreProvider;

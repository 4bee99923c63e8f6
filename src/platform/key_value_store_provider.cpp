/*
 * Places the key-value store in secure_store.json under the application support folder, taking
 * that folder from knownFoldersProvider so an override there moves the file.
 */
#include "platform/key_value_store_provider.h"

#include "platform/file_key_value_store.h"
#include "platform/platform_providers.h"

#include <QDir>

const Provider<KeyValueStore> keyValueStoreProvider("keyValueStoreProvider", [](Ref& ref) {
    const auto folders = ref.watch(knownFoldersProvider);
    return std::make_shared<FileKeyValueStore>(
        QDir(folders->applicationSupport()).filePath(QStringLiteral("secure_store.json")));
});

/*
 * Takes the application-support folder from the known-folders provider, so overriding that
 * provider also moves the store's file.
 */
#include "platform/storage/key_value_store_provider.h"

#include "platform/storage/file_key_value_store.h"
#include "platform/storage/known_folders_provider.h"

#include <QDir>

const Provider<KeyValueStore> keyValueStoreProvider("keyValueStoreProvider", [](Ref& ref) {
    const auto folders = ref.watch(knownFoldersProvider);
    return std::make_shared<FileKeyValueStore>(
        QDir(folders->applicationSupport()).filePath(QStringLiteral("secure_store.json")));
});

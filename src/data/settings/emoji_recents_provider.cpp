/*
 * Builds the notifier over the secure storage and starts its load without waiting for the stored
 * list.
 */
#include "data/settings/emoji_recents_provider.h"

#include "data/storage/secure_storage_service.h"

const Provider<EmojiRecentsNotifier> emojiRecentsProvider("emojiRecentsProvider", [](Ref& ref) {
    auto notifier = std::make_shared<EmojiRecentsNotifier>(ref.watch(secureStorageServiceProvider));
    notifier->load();
    return notifier;
});

#pragma once

#include "core/providers/provider_container.h"
#include "data/settings/emoji_recents_notifier.h"

/// The recent emoji of every picker; starts reading the stored list at its first read.
extern const Provider<EmojiRecentsNotifier> emojiRecentsProvider;

#pragma once

#include "core/providers/provider_container.h"
#include "features/chat/data/voice_chain.h"

/// The one VoiceChain, over the one playback service; the cache, the downloader and the
/// messages engine are looked up when a chain step needs them.
extern const Provider<VoiceChain> voiceChainProvider;

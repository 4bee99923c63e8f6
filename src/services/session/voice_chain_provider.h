#pragma once

#include "core/providers/provider_container.h"
#include "features/chat/data/voice_chain.h"

/// The one VoiceChain, over the one playback service; it outlives every session. The
/// cache, the downloader and the signed-in user's messages engine (their session scope)
/// are looked up when a chain step needs them.
extern const Provider<VoiceChain> voiceChainProvider;

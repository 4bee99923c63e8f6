#pragma once

#include "core/providers/provider_container.h"
#include "features/chat/data/messages_repository.h"

/// The messages repository of the signed-in user. It watches the messages API, the cache,
/// the WebSocket client, the signed-in user name, the media downloader and the network
/// monitor: a change of any of them (above all a sign-in or sign-out) disposes the
/// repository and builds a new one at the next read. The outbox, being rows of the cache,
/// outlives it and is drained by the next one.
extern const Provider<MessagesRepository> messagesRepositoryProvider;

/// The live message list of one conversation, from the current repository.
extern const ProviderFamily<MessagesWatch, qint64> messagesStreamProvider;

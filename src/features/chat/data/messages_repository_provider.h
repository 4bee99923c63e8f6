#pragma once

#include "core/providers/provider_container.h"
#include "features/chat/data/interrupted_sends_claim.h"
#include "features/chat/data/messages_repository.h"

/// The messages repository of the signed-in user. It watches the messages API, the cache,
/// the WebSocket client, the signed-in user name, the media downloader and the network
/// monitor: a change of any of them (above all a sign-in or sign-out) disposes the
/// repository and builds a new one at the next read. The outbox, being rows of the cache,
/// outlives it and is drained by the next one.
///
/// The first repository built for a signed-in user in this run (after the session restore
/// or a sign-in) recovers the sends an earlier run left half-done; no other one does.
extern const Provider<MessagesRepository> messagesRepositoryProvider;

/// Whether this run's recovery of interrupted sends has been claimed. It lives as long as
/// the container, whoever signs in or out.
extern const Provider<InterruptedSendsClaim> interruptedSendsClaimProvider;

/// The live message list of one conversation, from the current repository.
extern const ProviderFamily<MessagesWatch, qint64> messagesStreamProvider;

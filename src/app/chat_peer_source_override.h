#pragma once

class ProviderContainer;

/// Gives the chat controllers the peers the conversation list remembers
/// (`ConversationsRepository::peerFor`). Call before anything reads a chat controller.
void installChatPeerSource(ProviderContainer& container);

#pragma once

class ProviderContainer;

/// Gives the chat screen the conversation list (lookups, changes, read marking) and the
/// event router's open conversation. Call before anything reads the chat screen's links.
void installChatScreenLinks(ProviderContainer& container);

#pragma once

struct FakeServerState;

// The local demo server's people, contacts, group and call history for the accounts of
// seedDemoAccounts: "demo" and "ana" are contacts, "bia" asks "demo" to become one, the
// three share the group "Equipe Kova".
void seedDemoContactsAndGroups(FakeServerState& state);

// Profiles for the demo accounts: about texts, avatars, a cover, notes, and the pictures,
// links and documents "demo" and "ana" exchanged.
void seedDemoProfiles(FakeServerState& state);

// The demo sidebar: direct conversations and groups with unread counts, a mark made by hand,
// pinned, muted, favourite and archived rows, call lines, and three custom lists
// ("Trabalho", "Família" and an empty "Amigos"). Times count back from now.
void seedDemoConversations(FakeServerState& state);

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

// The integrations panel for "demo" (company 7: keys, bots, webhooks, usage).
void seedDemoIntegrations(FakeServerState& state);

// A published update for version 99.0.0 with its installer under "/public/update/".
class QUrl;
void seedDemoUpdate(FakeServerState& state, const QUrl& baseUrl);

// Link previews for the addresses the demo's messages hold, so the composer's preview strip
// and the text bubbles have something to show.
void seedDemoLinkPreviews(FakeServerState& state);

// More people for the contacts pages of "demo": accepted contacts under many letters and
// requests received and sent (fake_data_demo_contacts.cpp).
void seedDemoContacts(FakeServerState& state);

// Groups of "demo" with roles, a pending member and an invite token to escape, and broadcast
// lists (fake_data_demo_groups.cpp).
void seedDemoGroupsAndBroadcasts(FakeServerState& state);

#pragma once

struct FakeServerState;

// The local demo server's people, contacts, group and call history for the accounts of
// seedDemoAccounts: "demo" and "ana" are contacts, "bia" asks "demo" to become one, the
// three share the group "Equipe Kova".
void seedDemoContactsAndGroups(FakeServerState& state);

// Link previews for the addresses the demo's messages hold, so the composer's preview strip
// and the text bubbles have something to show.
void seedDemoLinkPreviews(FakeServerState& state);

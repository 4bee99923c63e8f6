#pragma once

struct FakeServerState;

// The local demo server's people, contacts, group and call history for the accounts of
// seedDemoAccounts: "demo" and "ana" are contacts, "bia" asks "demo" to become one, the
// three share the group "Equipe Kova".
void seedDemoContactsAndGroups(FakeServerState& state);

// More people for the contacts pages of "demo": accepted contacts under many letters and
// requests received and sent (fake_data_demo_contacts.cpp).
void seedDemoContacts(FakeServerState& state);

#pragma once

struct FakeServerState;
class QByteArray;
class QColor;
class QSize;

// A picture for the demo's avatars, covers and shared images: a diagonal gradient between two
// colours, as PNG bytes.
QByteArray demoGradientPng(const QSize& size, const QColor& from, const QColor& to);
// A one-page PDF (a budget) that the PDF viewer opens.
QByteArray demoBudgetPdf();

// The local demo server's people, contacts, group and call history for the accounts of
// seedDemoAccounts: "demo" and "ana" are contacts, "bia" asks "demo" to become one, the
// three share the group "Equipe Kova" with "rui" (the sidebar's row of that title opens it).
void seedDemoContactsAndGroups(FakeServerState& state);

// Pictures for some people and one group, as a server has them: "ana", "bia" and "caio",
// and the group "Equipe Kova" (its sidebar row, when there is one, names the picture); every
// other avatar answers 404.
void seedDemoAvatars(FakeServerState& state);

// Profiles for the demo accounts (the avatars of seedDemoAvatars among them): about texts, avatars, a cover, notes, and the pictures,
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

// The call history of "demo" over the last two weeks: answered, missed, declined, cancelled
// and group calls (fake_data_demo_calls.cpp).
void seedDemoCalls(FakeServerState& state);

// Once the first client connects to the live channel, "ana" rings "demo" with a video call
// `delayMs` later, so the incoming call screen shows.
class FakeChatServer;
void ringDemoUserOnConnect(FakeChatServer& server, int delayMs);
// Favourite messages of "demo": some exchanged with "ana" (texts, a picture, a report) and
// some of the group "Equipe Kova" (seed the groups first), for the favourites pages
// (fake_data_demo_favourites.cpp).
void seedDemoFavourites(FakeServerState& state);
// Histories for the chat screen: hundreds of messages in "Equipe Kova", "Projeto Atlas" and
// the direct conversations with "ana" and "rui" (replies, reactions, mentions, links, code,
// pictures, files, voice messages, call and membership lines). After seedDemoConversations.
void seedDemoChatHistory(FakeServerState& state);
// Groups of "demo" with roles, a pending member and an invite token to escape, and broadcast
// lists (fake_data_demo_groups.cpp).
void seedDemoGroupsAndBroadcasts(FakeServerState& state);
// A video from "ana" to "demo" (a few seconds made with GStreamer, and its poster), newest
// in their conversation, for the in-app video player (fake_data_demo_video.cpp). After
// seedDemoChatHistory.
void seedDemoVideos(FakeServerState& state);
// The files behind the demo histories' voice messages (one recording of a few seconds
// made with GStreamer, their length set to it; left without a file when the encoder is
// missing) and their PDF (one page made on the spot), so that they play and open
// (fake_data_demo_files.cpp). After seedDemoChatHistory.
void seedDemoFiles(FakeServerState& state);
// The previews of the links in the demo histories (one with a picture), attached to every
// text message holding an address, and two newest messages with links in the conversation
// of "demo" and "ana" (fake_data_demo_chatlinks.cpp). After seedDemoChatHistory and
// seedDemoLinkPreviews.
void seedDemoChatLinks(FakeServerState& state);

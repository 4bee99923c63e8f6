#pragma once

#include <QString>

class FakeChatServer;

// A storm of faults for the fake chat server as a program of its own, which a harness stops
// and starts again on the same port (`kova_demo_server --faults --state F`, scripts/storm).
//
// The state is kept in F (fake_state_file.h): read at start, written after every handler
// that changed it and before its answer leaves, and after every message the storm posts.
// While the storm is on, the server at random moments:
// - posts a message from the storm's "from" user to its "to" user (text "storm-in <token>")
//   and pushes its "message:new" event;
// - drops every WebSocket without a close handshake;
// - hangs WebSocket handshakes for a while, then drops the held ones;
// - answers every "/api/" request with a 5xx for a spell;
// - sends again events it already sent, a few of the latest message events in random
//   order, some marked as a replay, some not.
// The request log and the live channel's records keep only their latest entries.
//
// - POST "/__faults/storm" {"on": true, "from": a, "to": b, "seed": n} starts it;
//   {"on": false} ends it: every fault is cleared and held connections dropped. Whether it is
//   on survives a restart.
// - GET "/__faults/storm": {"on", "starts", "posted", "socket_drops", "handshake_hangs",
//   "error_spells", "replays", "replayed_events"}, counted over every start.
void installFakeStorm(FakeChatServer& server, const QString& statePath);

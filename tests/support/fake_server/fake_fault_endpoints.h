#pragma once

class FakeChatServer;

// Control endpoints for running the fake chat server as a program of its own under trials
// that kill the client (`kova_demo_server --faults`); never installed by default.
//
// - POST "/__faults/kill-after-store" {"pid": n, "after": k}: once k more messages have been
//   newly stored by "/api/send.php" (a repeated nonce does not count), the process n gets
//   SIGKILL right after the k-th is stored and before its reply leaves, so the client dies
//   with the message on the server and no answer. {"pid": 0} disarms it.
// - GET "/__faults/messages": every stored message as the server keeps it
//   ({"messages": [...]}, in order of id), to compare with what a client believes.
void installFakeFaultEndpoints(FakeChatServer& server);

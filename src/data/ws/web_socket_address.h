#pragma once

#include <QUrl>

// The chat server's WebSocket endpoint: the host (and port) of the server's base address
// with the scheme "wss" ("ws" for a plain-http loopback server) and the path "/ws".
QUrl webSocketAddress();

/// The same address derived from a given base address.
QUrl webSocketAddressFor(const QUrl& serverBase);

/// True for the WebSocket addresses the client may open: "wss" anywhere, plain "ws" only on
/// the loopback interface. The session cookie never travels in the clear over a real network.
bool isAllowedWebSocketAddress(const QUrl& address);

#pragma once

#include <QString>

#include <optional>

// Which destination of the shells a location highlights and where the routed screen goes.
namespace ShellDestinations {

/// Desktop rail: "/contacts…" 1, "/calls…" 2, "/archived…" 3, "/groups…" 4;
/// "/profile…", "/api…", "/settings…", "/help…" none; anything else 0 (the chats).
std::optional<int> railIndex(const QString& location);

/// The location a rail destination goes to ("/", "/contacts", "/calls", "/archived",
/// "/groups/new"); empty for an index out of range.
QString railLocation(int index);

/// Narrow bottom bar: "/contacts…" 1, "/calls…" 2, "/archived…" 3; "/groups…", "/profile…",
/// "/broadcasts…", "/api…", "/help…" 4 ("Mais"); anything else 0.
int navIndex(const QString& path);

/// The location a bottom-bar item goes to; empty for "Mais" (it opens a sheet) and out of range.
QString navLocation(int index);

/// Desktop: true when the conversation list fills the sidebar and the routed screen the
/// main pane (exactly "/", or beginning with "/chat"); otherwise the routed screen is in
/// the sidebar and the main pane shows the empty chat pane.
bool routedScreenInMainPane(const QString& location);

/// Narrow: false on a chat location ("/chat/…"), where neither header nor bottom bar shows.
bool narrowChromeVisible(const QString& path);

} // namespace ShellDestinations

#pragma once

#include <QEvent>

/// The event the window controller sends its window when it brings the window forward.
/// Raising and activating a Qt window brings forward that window alone: where the host embeds
/// the application's window in a top-level window of its own (the frame on Windows), the host
/// takes this event and brings its top-level window forward. Where the application's window is
/// the top-level window itself, nobody takes it.
///
/// The host is a program of its own and the module is loaded into it, so the two share this
/// number and not a registered event type: keep it as it is.
inline constexpr QEvent::Type kBringForwardEvent = static_cast<QEvent::Type>(QEvent::User + 0x4b46);

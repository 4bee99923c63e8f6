#pragma once

namespace kova::host::wintest {

class Checks;

/// The window's close button (its close message, offered to the engine first): with the
/// application's close guard on it only hides the window, which the application shows again;
/// with the guard off it closes the window and ends the message loop.
void runCloseCases(Checks& checks);

} // namespace kova::host::wintest

#pragma once

namespace kova::host::wintest {

class Checks;

/// The window's close button (its close message, offered to the engine first): with the
/// application's close guard on it only hides the window, which the application shows again;
/// the application minimises, restores and brings forward its window (as where there is no
/// tray to hide in); with the guard off the close button closes the window and ends the message loop.
void runCloseCases(Checks& checks);

} // namespace kova::host::wintest

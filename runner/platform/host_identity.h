#pragma once

// Fixed facts about the host program, shared by every platform layer.

#define KOVA_HOST_WINDOW_TITLE "Kova Messenger"
// The window class a second instance looks for. Any fixed name works; it must never change
// between versions, or a newer second instance would not find an older first one.
#define KOVA_HOST_WINDOW_CLASS "KovaMessengerHostWindow"
#define KOVA_HOST_MUTEX_NAME "Local\\KovaMessengerSingleInstanceMutex"

namespace kova::host {

inline constexpr int kWindowOriginX = 10;
inline constexpr int kWindowOriginY = 10;
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 720;

} // namespace kova::host

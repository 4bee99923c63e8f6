#pragma once

#include <array>
#include <string_view>

namespace kova::host {

/// The platform services the application module reaches, in the order the host registers
/// them with the engine. The order is fixed: a service may rely on those before it.
inline constexpr std::array<std::string_view, 18> kPlatformServices = {
    "connectivity",
    "emoji_picker",
    "file_selector",
    "push_service",
    "secure_storage",
    "webrtc",
    "audio_player",
    "desktop_notifier",
    "pdf_renderer",
    "permissions",
    "audio_recorder",
    "screen_info",
    "sqlite",
    "clipboard_drag_drop",
    "system_tray",
    "url_launcher",
    "web_view",
    "window_manager",
};

} // namespace kova::host

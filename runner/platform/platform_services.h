#pragma once

#include <array>
#include <string_view>

namespace kova::host {

class EngineView;

/// The platform services the application module reaches, in the order the host registers
/// them with the engine. The order is fixed: a service may rely on those before it.
inline constexpr std::array<std::string_view, 19> kPlatformServices = {
    "connectivity",
    "emoji_picker",
    "file_selector",
    "push_service",
    "secure_storage",
    "webrtc",
    "native_engine_context",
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

/// Offers every platform service to the engine behind `view`, one by one in their order.
/// The engine takes the ones it has; a name it does not know is skipped.
void registerPlatformServices(EngineView& view);

} // namespace kova::host

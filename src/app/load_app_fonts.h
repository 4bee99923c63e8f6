#pragma once

/// Registers the bundled Nunito faces with the font database and makes Nunito the
/// application's default family, so every text (controls and plain `Text` items alike)
/// uses it. Call once at start-up, after the QGuiApplication exists and before any QML
/// loads; later calls do nothing. Returns false when no face could be registered (the
/// application then keeps the system font).
bool loadAppFonts();

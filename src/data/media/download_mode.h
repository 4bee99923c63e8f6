#pragma once

#include <QString>

#include <optional>

/// When a kind of media is fetched without being asked for. The order matters: a decision
/// compares positions.
enum class DownloadMode { always = 0, wifiOnly = 1, never = 2 };

/// The mode's name, which is also its JSON form: "always", "wifiOnly", "never".
QString downloadModeName(DownloadMode mode);
/// "DownloadMode." followed by the name.
QString toString(DownloadMode mode);
/// The mode named by the text; nothing for any other text.
std::optional<DownloadMode> downloadModeFromName(const QString& name);

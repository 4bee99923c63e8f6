#pragma once

#include "data/updater/update_manifest.h"

#include <QString>

#include <algorithm>
#include <optional>

/// Where the application's one update download stands.
enum class UpdateDownloadStatus {
    ocioso,   // idle
    baixando, // downloading
    pronto,   // downloaded and checked
    erro,     // failed
};

/// The application-wide update download, as the update dialog and the rail's button see it.
struct UpdateDownloadState {
    UpdateDownloadStatus status = UpdateDownloadStatus::ocioso;
    qint64 received = 0;
    /// Below 1 when the reply gives no length.
    qint64 total = 0;
    /// The checked installer, set in `pronto`.
    std::optional<QString> filePath;
    /// The failure text, set in `erro`.
    std::optional<QString> error;
    std::optional<QString> version;
    std::optional<UpdateManifest> manifest;

    /// Whether the state belongs to the download of this version.
    bool corresponde(const QString& otherVersion) const { return version == otherVersion; }
    /// received / total held to 0..1; none while the total is unknown.
    std::optional<double> fraction() const
    {
        if (total < 1)
            return std::nullopt;
        return std::clamp(double(received) / double(total), 0.0, 1.0);
    }
};

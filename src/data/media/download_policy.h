#pragma once

#include "data/media/download_mode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>

#include <optional>
#include <stdexcept>

/// A stored policy whose JSON cannot be read at all (a mode that is not text).
class DownloadPolicyDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The user's choice of when media is fetched automatically, per kind. Voice messages are
/// always fetched whatever `audio` says: the mode is kept and stored, and no screen can
/// change it.
struct DownloadPolicy {
    DownloadMode image = DownloadMode::wifiOnly;
    DownloadMode audio = DownloadMode::always;
    DownloadMode file = DownloadMode::wifiOnly;

    /// A copy with the given modes; `audio` is always kept.
    DownloadPolicy copyWith(std::optional<DownloadMode> image = std::nullopt,
                            std::optional<DownloadMode> file = std::nullopt) const;

    /// {"image", "audio", "file"}, each the mode's name.
    QJsonObject toJson() const;
    /// The JSON text with the keys in the order image, audio, file (the stored form).
    QByteArray toJsonText() const;
    /// Reads each key on its own: a known mode name selects that mode; a missing key or an
    /// unknown text gives that field's default. Throws DownloadPolicyDecodeError when a
    /// value is present and not text.
    static DownloadPolicy fromJson(const QJsonObject& json);

    friend bool operator==(const DownloadPolicy&, const DownloadPolicy&) = default;
};

Q_DECLARE_METATYPE(DownloadPolicy)

#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

/// The published update: the installer's version and address, and optionally its SHA-256.
struct UpdateManifest {
    QString version;               // trimmed, never empty
    QString url;                   // trimmed, never empty
    std::optional<QString> sha256; // lower-case hex without a "sha256:" prefix; none when absent or empty

    /// Reads "version", "url" and "sha256" ("notes" and other keys are ignored). Any JSON
    /// value is taken by its text form. Throws UpdateFormatError when "version" or "url"
    /// is missing or blank.
    static UpdateManifest fromJson(const QJsonObject& json);

    friend bool operator==(const UpdateManifest&, const UpdateManifest&) = default;
};

/// The text form of a JSON value: strings as they are, integers without a fraction,
/// objects and arrays as compact JSON; null and undefined give "".
QString jsonValueText(const QJsonValue& value);

#pragma once

#include <QString>

#include <optional>

// Where the client keeps its files.
class KnownFolders {
public:
    virtual ~KnownFolders() = default;

    /// Per-user application-support folder (created on demand by callers).
    virtual QString applicationSupport() const = 0;
    /// The user's documents folder.
    virtual QString documents() const = 0;
    /// Folder for short-lived private files of this user.
    virtual QString temporary() const = 0;
    /// Folder in which an earlier version of the client kept its data, if there ever was one
    /// on this platform. Data found there is moved into the application-support folder.
    virtual std::optional<QString> legacyDataFolder() const = 0;
};

/// Linux: XDG folders through QStandardPaths. No earlier version kept data in the
/// documents folder here, so there is no legacy folder.
class StandardKnownFolders final : public KnownFolders {
public:
    QString applicationSupport() const override;
    QString documents() const override;
    QString temporary() const override;
    std::optional<QString> legacyDataFolder() const override { return std::nullopt; }
};

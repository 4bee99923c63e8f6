#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

/// Where a full sync stands: how many conversations it has and has done, the one it did
/// last, and whether it still runs.
struct OfflineSyncProgress {
    int total = 0;
    int done = 0;
    std::optional<QString> currentLabel;
    bool isRunning = false;

    /// The same counts, not running, without a label.
    OfflineSyncProgress finished() const { return OfflineSyncProgress{total, done, std::nullopt, false}; }

    /// "OfflineSyncProgress(total: 3, done: 1, currentLabel: Ana, isRunning: true)"; an
    /// absent label reads "null".
    QString toString() const;

    friend bool operator==(const OfflineSyncProgress&, const OfflineSyncProgress&) = default;
};

size_t qHash(const OfflineSyncProgress& p, size_t seed = 0);

Q_DECLARE_METATYPE(OfflineSyncProgress)

/*
 * Holds one row of sync_state as a plain value whose comparison, hash, text and JSON forms all
 * come from a single list of fields.
 */
#pragma once

#include "data/local/row_reflection.h"

#include <QJsonObject>
#include <QString>

#include <optional>

/// One row of sync_state: the synchronisation marks of one key ("global", or the target
/// key of a conversation).
struct SyncStateData {
    QString key;
    // An empty optional stands for NULL, which is different from a stored 0.
    std::optional<qint64> lastSyncTs;
    std::optional<qint64> lastWsSeq;
    std::optional<qint64> lastFullSyncTs;
    std::optional<qint64> oldestSyncedMsgId;

    // The helpers below work from this list, so a new member that is not added here would be
    // ignored by equality, hash, text and JSON alike.
    static auto fields()
    {
        using R = SyncStateData;
        return std::make_tuple(memberField("key", &R::key), memberField("lastSyncTs", &R::lastSyncTs),
                               memberField("lastWsSeq", &R::lastWsSeq), memberField("lastFullSyncTs", &R::lastFullSyncTs),
                               memberField("oldestSyncedMsgId", &R::oldestSyncedMsgId));
    }

    friend bool operator==(const SyncStateData& a, const SyncStateData& b) { return row_reflection::equals(a, b); }
    friend size_t qHash(const SyncStateData& r, size_t seed = 0) { return row_reflection::hash(r, seed); }
    QString toString() const { return row_reflection::toString(*this, "SyncStateData"); }
    QJsonObject toJson() const { return row_reflection::toJson(*this); }
};

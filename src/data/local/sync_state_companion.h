#pragma once

#include "data/local/row_reflection.h"
#include "data/local/value.h"

#include <QString>

class TableDefinition;

/// A write to sync_state: one member per column, each absent unless set, and the row's
/// implicit row id (which the application never sets).
struct SyncStateCompanion {
    Value<QString> key;
    Value<qint64> lastSyncTs;
    Value<qint64> lastWsSeq;
    Value<qint64> lastFullSyncTs;
    Value<qint64> oldestSyncedMsgId;
    Value<qint64> rowid;

    /// The insert form: the key, everything else absent.
    static SyncStateCompanion insert(const QString& key)
    {
        SyncStateCompanion c;
        c.key = key;
        return c;
    }

    static const TableDefinition& table();

    static auto fields()
    {
        using C = SyncStateCompanion;
        return std::make_tuple(memberField("key", &C::key), memberField("lastSyncTs", &C::lastSyncTs),
                               memberField("lastWsSeq", &C::lastWsSeq), memberField("lastFullSyncTs", &C::lastFullSyncTs),
                               memberField("oldestSyncedMsgId", &C::oldestSyncedMsgId), memberField("rowid", &C::rowid));
    }

    friend bool operator==(const SyncStateCompanion& a, const SyncStateCompanion& b) { return row_reflection::equals(a, b); }
    QString toString() const { return row_reflection::toString(*this, "SyncStateCompanion"); }
};

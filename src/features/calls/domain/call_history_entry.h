#pragma once

#include "features/calls/domain/call_history_kind.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

/// One row of the call history.
struct CallHistoryEntry {
    /// The other user, or "grp:" followed by the group for a group call.
    QString peer;
    QString displayPeer;
    /// The status text the server composed, shown as it is.
    QString subtitle;
    /// The server asks for the row to be drawn as missed.
    bool missedHighlight = false;
    /// Local time.
    QDateTime sortTime;
    CallHistoryKind kind = CallHistoryKind::Unknown;

    bool operator==(const CallHistoryEntry&) const = default;

    bool isGroup() const { return peer.startsWith(QLatin1String("grp:")); }

    /// Reads a history item. The texts must be JSON strings and "missed_highlight" a JSON
    /// boolean (when present); another kind throws JsonTypeError. A missing or unreadable
    /// "sort_time" is `now`.
    static CallHistoryEntry fromJson(const QJsonObject& json, const QDateTime& now = QDateTime::currentDateTime());

    /// The kind a subtitle names (lower-cased): "conectada" completed; "não atendida",
    /// "nao atendida" or "perdida" missed; "recusada" rejected; "cancelada" canceled; else
    /// missed when highlighted, unknown otherwise.
    static CallHistoryKind kindOf(const QString& subtitle, bool missedHighlight);
};

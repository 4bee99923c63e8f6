#pragma once

#include <QString>
#include <QStringView>

#include <optional>

/// A call-log line written by the server: "__SYS:call_log|" followed by a JSON object with
/// "modo" ("video"/"audio"), "est" (end state), "dur" (seconds), "ini" (caller) and "tipo"
/// ("dm"/"grupo").
struct CallLogInfo {
    bool isVideo = false;
    QString est;  // "encerrada", "perdida", "rejeitada", "cancelada" or another word
    qint64 dur = 0;
    QString ini;  // username of the caller
    bool isGroup = false;

    /// The line in a message body, or nothing when the body is no call-log line or its JSON
    /// is not an object.
    static std::optional<CallLogInfo> tryParseText(QStringView body);

    /// "0s" below one second, "42s" below a minute, else minutes ":" two-digit seconds
    /// (no hours: 3600 is "60:00").
    static QString formatDuracao(qint64 seconds);

    /// Icon, label, " · " and the status, for the sidebar preview.
    QString preview() const;
    /// Status line of the call-log entry as seen by the signed-in user.
    QString subtitle(QStringView me) const;
    /// The signed-in user placed the call (exact, case-sensitive comparison).
    bool isOutgoing(QStringView me) const;
    /// The call was missed or declined.
    bool missed() const;

    friend bool operator==(const CallLogInfo&, const CallLogInfo&) = default;
};

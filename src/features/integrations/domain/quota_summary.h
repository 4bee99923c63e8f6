#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

/// One month of a company's message history.
struct QuotaHistoryEntry {
    QString periodKey;
    qint64 messageCount = 0;

    bool operator==(const QuotaHistoryEntry&) const = default;
};

/// A company's integration message usage.
struct QuotaSummary {
    /// The month being counted, shown unchanged.
    QString periodMonth;
    qint64 messagesUsed = 0;
    /// The monthly limit; none (or 0) means no limit.
    std::optional<qint64> quota;
    /// "exceeded", "approaching" or another text, as sent.
    std::optional<QString> quotaAlert;
    QList<QuotaHistoryEntry> history;

    /// Throws JsonTypeError for a key of the wrong kind.
    static QuotaSummary fromJson(const QJsonObject& json);
    bool hasLimit() const { return quota && *quota != 0; }
};

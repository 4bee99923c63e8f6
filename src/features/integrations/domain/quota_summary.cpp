/*
 * Reads a usage reply into the month's totals and the message history, keeping the order in which
 * the server sent the entries.
 */
#include "features/integrations/domain/quota_summary.h"

#include "core/json/json_strict.h"
#include "data/updater/update_manifest.h"

#include <QJsonArray>

QuotaSummary QuotaSummary::fromJson(const QJsonObject& json)
{
    QuotaSummary summary;
    summary.periodMonth = JsonStrict::text(json, QStringLiteral("period_month")).value_or(QString());
    summary.messagesUsed = JsonStrict::integer(json, QStringLiteral("messages_used")).value_or(0);
    // Left unset when missing, unlike messagesUsed, which becomes 0; hasLimit treats an unset
    // quota and a quota of 0 alike.
    summary.quota = JsonStrict::integer(json, QStringLiteral("quota"));
    summary.quotaAlert = JsonStrict::text(json, QStringLiteral("quota_alert"));
    JsonStrict::integer(json, QStringLiteral("usage_percent")); // read for its kind only
    const QJsonValue history = json.value(QStringLiteral("history"));
    if (history.isArray()) {
        for (const QJsonValue& element : history.toArray()) {
            // Elements that are not objects are skipped, but an object whose "message_count" is of
            // the wrong kind throws and fails the whole summary.
            if (!element.isObject())
                continue;
            const QJsonObject entry = element.toObject();
            summary.history.append({jsonValueText(entry.value(QStringLiteral("period_key"))),
                                    JsonStrict::integer(entry, QStringLiteral("message_count")).value_or(0)});
        }
    }
    return summary;
}

#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

/// A broadcast list as the server describes it: a named set of contacts that one send
/// reaches together.
struct BroadcastList {
    qint64 id = 0;
    QString title;
    /// The members' user names, in the server's order.
    QStringList members;
    std::optional<qint64> memberCount;

    /// Reads one list object. "id" and "member_count" must be JSON numbers when present
    /// (truncated; missing or null gives 0 and nothing), else JsonTypeError. The title is
    /// the text form of "title", else of "name" (the first that is present and not null),
    /// else "". Of "members" only the non-empty texts are kept.
    static BroadcastList fromJson(const QJsonObject& json);

    /// The size shown for the list: the member count when the server gave one, else the
    /// number of member names.
    qint64 size() const { return memberCount.value_or(members.size()); }

    friend bool operator==(const BroadcastList&, const BroadcastList&) = default;
};

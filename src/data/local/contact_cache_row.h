/*
 * Holds one contact as plain values and names its members once, in fields(), for the
 * row_reflection helpers that fill, compare, hash and print it.
 */
#pragma once

#include "data/local/row_reflection.h"

#include <QJsonObject>
#include <QString>

#include <optional>

/// One row of contacts_cache, as reads return it.
struct ContactCacheRow {
    // The list model uses this both as the row's key and as its sort key, so it must be unique.
    qint64 id = 0;
    QString ownerName;
    QString contactName;
    std::optional<QString> displayName;
    std::optional<QString> avatar;
    QString status;
    std::optional<QString> requestMessage;
    std::optional<QString> notes;
    // Empty when the column is null, which stays distinct from a stored 0.
    std::optional<qint64> lastMsgTs;
    qint64 unreadCount = 0;

    // Keep the order of contactColumns(), since map() reads the result columns in column order,
    // and keep each name equal to that column's field name.
    static auto fields()
    {
        using R = ContactCacheRow;
        return std::make_tuple(memberField("id", &R::id), memberField("ownerName", &R::ownerName),
                               memberField("contactName", &R::contactName), memberField("displayName", &R::displayName),
                               memberField("avatar", &R::avatar), memberField("status", &R::status),
                               memberField("requestMessage", &R::requestMessage), memberField("notes", &R::notes),
                               memberField("lastMsgTs", &R::lastMsgTs), memberField("unreadCount", &R::unreadCount));
    }

    friend bool operator==(const ContactCacheRow& a, const ContactCacheRow& b) { return row_reflection::equals(a, b); }
    // Must agree with operator==: rows that compare equal need equal hashes to work in QHash or
    // QSet.
    friend size_t qHash(const ContactCacheRow& r, size_t seed = 0) { return row_reflection::hash(r, seed); }
    QString toString() const { return row_reflection::toString(*this, "ContactCacheRow"); }
    QJsonObject toJson() const { return row_reflection::toJson(*this); }
};

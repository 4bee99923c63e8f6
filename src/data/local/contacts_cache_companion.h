/*
 * Carries a partial write to the contacts table, where an unset member differs from one set to
 * null. fields() pairs each member with its name, from which row_reflection derives the column
 * writes that ContactsCache validates.
 */
#pragma once

#include "data/local/row_reflection.h"
#include "data/local/value.h"

#include <QString>

// Declared only, because contacts_cache.h includes this header and including it back would be
// circular; table() is therefore defined in contacts_cache.cpp.
class TableDefinition;

/// A write to contacts_cache: one member per column, each absent unless set.
struct ContactsCacheCompanion {
    Value<qint64> id;
    Value<QString> ownerName;
    Value<QString> contactName;
    Value<QString> displayName;
    Value<QString> avatar;
    Value<QString> status;
    Value<QString> requestMessage;
    Value<QString> notes;
    Value<qint64> lastMsgTs;
    Value<qint64> unreadCount;

    static const TableDefinition& table();

    // Follows the order and field names of contactColumns() and ContactCacheRow::fields(), so a
    // new column has to be added in all three at the same position.
    static auto fields()
    {
        using C = ContactsCacheCompanion;
        return std::make_tuple(memberField("id", &C::id), memberField("ownerName", &C::ownerName),
                               memberField("contactName", &C::contactName), memberField("displayName", &C::displayName),
                               memberField("avatar", &C::avatar), memberField("status", &C::status),
                               memberField("requestMessage", &C::requestMessage), memberField("notes", &C::notes),
                               memberField("lastMsgTs", &C::lastMsgTs), memberField("unreadCount", &C::unreadCount));
    }

    friend bool operator==(const ContactsCacheCompanion& a, const ContactsCacheCompanion& b) { return row_reflection::equals(a, b); }
    QString toString() const { return row_reflection::toString(*this, "ContactsCacheCompanion"); }
};

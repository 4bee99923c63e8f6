/*
 * Exposes a list of ContactRow to views: each row's fields become named roles, and KeyedListModel,
 * given the key as the row's identity, holds the rows.
 */
#include "screens/contacts/contact_rows_model.h"

QString contactRowKindName(ContactRow::Kind kind)
{
    switch (kind) {
    case ContactRow::Kind::SectionHeader:
        return QStringLiteral("header");
    case ContactRow::Kind::SectionTitle:
        return QStringLiteral("title");
    case ContactRow::Kind::Contact:
        return QStringLiteral("contact");
    case ContactRow::Kind::ReceivedRequest:
        return QStringLiteral("received");
    case ContactRow::Kind::SentRequest:
        return QStringLiteral("sent");
    }
    // The switch has no default; a kind without its own case would end up here and be reported as
    // a contact.
    return QStringLiteral("contact");
}

namespace {

// In the order of ContactRowsModel::Role.
QList<KeyedListModel<ContactRow>::Role> contactRowRoles()
{
    using R = const ContactRow&;
    return {
        {"kind", [](R r) { return QVariant(contactRowKindName(r.kind)); }},
        {"rowKey", [](R r) { return QVariant(r.key); }},
        {"title", [](R r) { return QVariant(r.title); }},
        {"subtitle", [](R r) { return QVariant(r.subtitle); }},
        {"avatarUrl", [](R r) { return QVariant(r.avatarUrl); }},
        {"contactName", [](R r) { return QVariant(r.contactName); }},
        {"contactId", [](R r) { return QVariant(r.id); }},
        {"unreadBadge", [](R r) { return QVariant(r.unreadBadge); }},
        {"busy", [](R r) { return QVariant(r.busy); }},
    };
}

} // namespace

ContactRowsModel::ContactRowsModel(QObject* parent)
    : KeyedListModel([](const ContactRow& row) { return row.key; }, contactRowRoles(), parent)
{
    setDisplayRole(TitleRole);
}

void ContactRowsModel::setRows(QList<ContactRow> rows)
{
    // Done before the base class receives the rows, which it tells apart by key. The parameter is
    // a by-value copy, so a changed key does not reach the caller's list.
    makeKeysUnique(rows, &ContactRow::key);
    KeyedListModel::setRows(std::move(rows));
}

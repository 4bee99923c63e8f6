#include "features/contacts/data/contact_from_sent_request_row.h"

#include "core/json/json_strict.h"

namespace {

std::optional<QString> firstText(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (auto value = JsonStrict::text(row, QString::fromLatin1(key)))
            return value;
    return std::nullopt;
}

} // namespace

Contact contactFromSentRequestRow(const QJsonObject& row, const AvatarFunction& avatar)
{
    const QString username = firstText(row, {"target", "contact_name", "contact", "name"}).value_or(QString());
    Contact contact;
    contact.id = JsonStrict::integer(row, QStringLiteral("id")).value_or(0);
    contact.ownerName = username;
    contact.contactName = username;
    contact.status = ContactStatus::Pending;
    contact.displayName = JsonStrict::text(row, QStringLiteral("display_name"));
    contact.avatar = avatar(row.value(QStringLiteral("avatar")), username);
    contact.requestMessage = firstText(row, {"message", "request_message", "note"});
    return contact;
}

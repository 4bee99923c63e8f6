#include "features/contacts/data/contact_checklist.h"

#include "core/text/sanitize.h"
#include "features/contacts/data/contact_list_stream.h"

namespace ContactChecklist {

QByteArrayList roles()
{
    return {"key", "name", "subtitle", "avatarUrl", "checked"};
}

QList<QVariantMap> rows(const ContactListStream* stream, const QStringList& checked)
{
    QList<QVariantMap> rows;
    if (!stream)
        return rows;
    rows.reserve(stream->contacts().size());
    for (const Contact& contact : stream->contacts())
        rows << QVariantMap{{QStringLiteral("key"), contact.contactName},
                            {QStringLiteral("name"), sanitizeForText(contact.effectiveName())},
                            {QStringLiteral("subtitle"), QStringLiteral("@") + sanitizeForText(contact.contactName)},
                            {QStringLiteral("avatarUrl"), contact.avatar.value_or(QString())},
                            {QStringLiteral("checked"), checked.contains(contact.contactName)}};
    return rows;
}

bool loading(const ContactListStream* stream)
{
    return stream && !stream->hasValue() && stream->errorMessage().isEmpty();
}

bool empty(const ContactListStream* stream)
{
    return stream && stream->hasValue() && stream->contacts().isEmpty();
}

} // namespace ContactChecklist

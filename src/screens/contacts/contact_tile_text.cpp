/*
 * Builds the display text of a contact and packs it into a list row. row calls title and, when no
 * subtitle is given, defaultSubtitle, and cleans the subtitle itself; the two subtitle functions
 * return their text uncleaned.
 */
#include "screens/contacts/contact_tile_text.h"

#include "core/text/ecma_text.h"
#include "core/text/sanitize.h"
#include "l10n/app_localizations.h"

namespace ContactTileText {

QString title(const Contact& contact, const std::optional<QString>& nicknameOverride)
{
    // An override that is present but empty still wins over the effective name.
    return sanitizeForText(nicknameOverride ? *nicknameOverride : contact.effectiveName());
}

QString defaultSubtitle(const Contact& contact, const QString& wantsToAddYou)
{
    if (contact.status == ContactStatus::Pending) {
        const QString message = contact.requestMessage ? EcmaText::trim(*contact.requestMessage) : QString();
        return message.isEmpty() ? wantsToAddYou : message;
    }
    return contact.about ? EcmaText::trim(*contact.about) : QString();
}

QString sentSubtitle(const Contact& contact, const QString& awaitingAnswer)
{
    // The blank check only decides: "  hi " is returned with its spaces, where defaultSubtitle
    // would give "hi".
    if (contact.requestMessage && !EcmaText::isBlank(*contact.requestMessage))
        return *contact.requestMessage;
    return awaitingAnswer;
}

ContactRow row(const Contact& contact, ContactRow::Kind kind, QString key, const std::optional<QString>& nicknameOverride,
               const std::optional<QString>& subtitle, const AppLocalizations& texts)
{
    // unreadBadge is not filled here; a caller that shows one sets it afterwards.
    ContactRow r;
    r.kind = kind;
    r.key = std::move(key);
    r.title = title(contact, nicknameOverride);
    r.subtitle = sanitizeForText(subtitle ? *subtitle : defaultSubtitle(contact, texts.contactsWantsToAddYou()));
    r.avatarUrl = contact.avatar.value_or(QString());
    r.contactName = contact.contactName;
    r.id = contact.id;
    return r;
}

} // namespace ContactTileText

/*
 * Builds the recipients list in two steps. Contacts and groups are first filtered into finished
 * rows, stored by key, beside a light list of sortable targets. The targets are then split into
 * frequent ones and the rest, and each is exchanged for its row by key, with headers added. Every
 * key must therefore enter both collections together.
 */
#include "screens/forward/recipient_rows.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/text/sanitize.h"
#include "features/forward/domain/forward_target_rules.h"
#include "features/forward/domain/frequentes.h"

#include <QHash>

namespace {

qint64 recipientActivityMs(const std::optional<QDateTime>& when)
{
    // A missing or invalid time counts as 0, which is below any activity after 1970.
    return when && when->isValid() ? when->toMSecsSinceEpoch() : 0;
}

RecipientRow recipientHeader(const QString& text)
{
    RecipientRow row;
    row.kind = RecipientRow::Kind::header;
    // The "h:" prefix keeps a header's key apart from the "u:" and "g:" keys of targets.
    row.key = QStringLiteral("h:") + text;
    row.title = text;
    return row;
}

} // namespace

QList<RecipientRow> recipientRows(const RecipientListInput& input)
{
    QList<DestinoOrdenavel> targets;
    QHash<QString, RecipientRow> rowsByKey;
    for (const Contact& contact : input.contacts) {
        if (destinoOculto(contact.contactName, input.excludedUserNames))
            continue;
        // A contact is searched by its shown name and by its user name.
        if (!forwardTargetMatches(input.query, contact.effectiveName(), contact.contactName))
            continue;
        RecipientRow row;
        row.kind = RecipientRow::Kind::contact;
        row.key = QStringLiteral("u:") + contact.contactName;
        // The first contact with a given key wins; a second entry in targets would show the same
        // row twice.
        if (rowsByKey.contains(row.key))
            continue;
        // Only the shown texts are sanitized. The key and userName keep the raw name, since the
        // selection is later turned back into receivers from the key.
        row.title = sanitizeForText(contact.effectiveName());
        row.subtitle = QStringLiteral("@") + sanitizeForText(contact.contactName);
        row.avatarUrl = contact.avatar.value_or(QString());
        row.userName = contact.contactName;
        // Gives the contact a conversation id, so that it can be matched against the frequent ids
        // just as a group is.
        row.conversationId = dmConversationId(contact.contactName);
        rowsByKey.insert(row.key, row);
        targets.append({row.key, row.conversationId, recipientActivityMs(contact.lastMsgTs)});
    }
    if (input.includeGroups) {
        for (const Conversation& conversation : input.conversations) {
            if (conversation.type != ConversationType::group || conversation.isArchived)
                continue;
            // Groups are matched by title alone and are added after all contacts, which is the
            // order that ties in activity fall back on.
            if (!forwardTargetMatches(input.query, conversation.title))
                continue;
            RecipientRow row;
            row.kind = RecipientRow::Kind::group;
            row.key = QStringLiteral("g:") + QString::number(conversation.id);
            if (rowsByKey.contains(row.key))
                continue;
            row.title = sanitizeForText(conversation.title);
            row.subtitle = QStringLiteral("Grupo");
            row.avatarUrl = conversation.avatarUrl.value_or(QString());
            row.conversationId = conversation.id;
            rowsByKey.insert(row.key, row);
            targets.append({row.key, row.conversationId, recipientActivityMs(conversation.lastMessageAt)});
        }
    }
    const SecoesDeDestinos sections = dividirEmSecoes(targets, input.frequentIds);
    QList<RecipientRow> rows;
    if (!sections.frequentes.isEmpty()) {
        rows.append(recipientHeader(QStringLiteral("Frequentes")));
        for (const DestinoOrdenavel& target : sections.frequentes)
            rows.append(rowsByKey.value(target.chave));
    }
    if (!sections.demais.isEmpty()) {
        // Without a frequent section the rest needs no heading. With group 5 frequent and contact
        // ana not, the rows are "Frequentes", g:5, "Conversas recentes", u:ana; with no frequent
        // target the list is just the targets.
        if (!sections.frequentes.isEmpty())
            rows.append(recipientHeader(QStringLiteral("Conversas recentes")));
        for (const DestinoOrdenavel& target : sections.demais)
            rows.append(rowsByKey.value(target.chave));
    }
    return rows;
}

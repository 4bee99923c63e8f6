#pragma once

#include "features/contacts/domain/contact.h"
#include "features/conversations/domain/conversation.h"

#include <QList>
#include <QSet>
#include <QString>

/// One row of the recipients sheet's list: a section header or a target.
struct RecipientRow {
    enum class Kind { header, contact, group };
    Kind kind = Kind::contact;
    /// "u:<user name>", "g:<conversation id>", or "h:<header>" for a header.
    QString key;
    /// A header's text, or the target's name (already made safe for plain text).
    QString title;
    /// "@<user name>" or "Grupo"; empty for a header.
    QString subtitle;
    QString avatarUrl;
    QString userName;
    qint64 conversationId = 0;

    friend bool operator==(const RecipientRow&, const RecipientRow&) = default;
};

/// What the list is built from.
struct RecipientListInput {
    QList<Contact> contacts;
    /// The sidebar's conversations; only groups that are not archived are listed, and only
    /// when `includeGroups`.
    QList<Conversation> conversations;
    bool includeGroups = true;
    /// User names never listed (compared trimmed and lower-cased).
    QSet<QString> excludedUserNames;
    /// The search field's text as typed.
    QString query;
    /// The frequent conversation ids, most frequent first.
    QList<qint64> frequentIds;
};

/// The rows of the sheet: contacts that are not excluded and match the query, then the
/// groups that match it, split into the frequent section (headed "Frequentes", in the
/// frequent ids' order) and the rest (most recent activity first, headed "Conversas
/// recentes" only below a frequent section). Equal activity keeps contacts before groups
/// and the list's order.
QList<RecipientRow> recipientRows(const RecipientListInput& input);

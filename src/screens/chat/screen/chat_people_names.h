#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/groups/domain/group.h"
#include "screens/chat/screen/chat_screen_rules.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ContactNames;

/// The names the chat screen shows for people, by lower-cased user name: the nickname
/// given on this device, else the accepted contact's name, else the direct conversation's
/// title for its peer, else the group member's display name (the user name when none
/// applies). A group's members (leased while the group is shown) are also the composer's
/// mention candidates.
class ChatPeopleNames : public QObject {
    Q_OBJECT
    QML_UNCREATABLE("Given by ChatScreenViewModel")

    Q_PROPERTY(QVariantList mentionCandidates READ mentionCandidates NOTIFY namesChanged)
    Q_PROPERTY(QVariantMap memberNames READ memberNames NOTIFY namesChanged)
    /// Lower-cased user name -> the name shown for that person (nickname, contact, member).
    Q_PROPERTY(QVariantMap senderNames READ senderNames NOTIFY senderNamesChanged)
    /// Grows whenever a name may have changed (pass it to `senderName` to follow it).
    Q_PROPERTY(int namesRevision READ namesRevision NOTIFY senderNamesChanged)

public:
    explicit ChatPeopleNames(QObject* parent = nullptr);

    void attach(ProviderContainer& container, const QString& me);
    /// The device's nicknames and the accepted contacts.
    const ContactNames* contactNames() const { return m_contactNames; }

    /// The conversation shown (as the list knows it, if it does): a group's members are
    /// leased and followed, and the names are worked out again.
    void follow(qint64 conversationId, const std::optional<ChatConversationInfo>& conversation);

    /// The group's members the composer offers after "@" ({"username", "displayName"}),
    /// in the group's order, without the signed-in user.
    QVariantList mentionCandidates() const { return m_mentionCandidates; }
    /// User name -> display name of the group's members, where the two differ.
    QVariantMap memberNames() const { return m_memberNames; }
    QVariantMap senderNames() const { return m_senderNames; }
    int namesRevision() const { return m_namesRevision; }

    /// The name shown for a sender: above someone else's message, on a quote.
    Q_INVOKABLE QString senderName(const QString& sender, int revision = 0) const;

signals:
    void namesChanged();
    void senderNamesChanged();
    /// A nickname or an accepted contact changed (the title follows).
    void contactsChanged();

private:
    void rebuild();

    QPointer<ProviderContainer> m_container;
    QString m_me;
    ContactNames* m_contactNames = nullptr;
    std::optional<ChatConversationInfo> m_conversation;
    QHash<QString, QString> m_names; // lower-cased user name -> shown name
    QVariantMap m_senderNames;
    int m_namesRevision = 0;
    ProviderLease<AsyncValue<Group>> m_groupLease;
    qint64 m_groupLeaseId = 0;
    QMetaObject::Connection m_groupConnection;
    QVariantList m_mentionCandidates;
    QVariantMap m_memberNames;
};

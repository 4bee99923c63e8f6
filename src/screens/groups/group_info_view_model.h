#pragma once

#include "core/providers/provider_container.h"
#include "features/groups/domain/group.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ContactListStream;
class ContactsRepository;
class FollowedGroup;
class GroupsRepository;
class KeyedListModelBase;
template <typename Row, typename Key>
class KeyedListModel;

/// The group information screen: the group of `conversationId` as `groupProvider` holds it,
/// the entries the user's role and the group's permissions allow, and the member rows with
/// their actions. Every change goes through the groups repository and makes the group load
/// again; a failed load offers to try again.
class GroupInfoViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("shared/models/keyed_list_model_base.h")

    Q_PROPERTY(qint64 conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY groupChanged)
    /// The failure's text form ("Bad state: <message>"); empty unless the load failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY groupChanged)
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY groupChanged)
    /// The group's name, or "Grupo" when it has none.
    Q_PROPERTY(QString title READ title NOTIFY groupChanged)
    /// The name for the favourites page and the leave question (may be empty).
    Q_PROPERTY(QString rawTitle READ rawTitle NOTIFY groupChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY groupChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY groupChanged)
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY groupChanged)
    /// The settings and invite-link entries: admins, and members allowed to edit the group.
    Q_PROPERTY(bool canEditSettings READ canEditSettings NOTIFY groupChanged)
    Q_PROPERTY(bool canAddMembers READ canAddMembers NOTIFY groupChanged)
    /// The invite token as the invite page's extra value: a text, or undefined without one.
    Q_PROPERTY(QVariant inviteToken READ inviteToken NOTIFY groupChanged)
    /// The members' user names (pending ones included) that the add-members sheet hides.
    Q_PROPERTY(QStringList memberNames READ memberNames NOTIFY groupChanged)
    /// Rows: key (the user name), userName, displayName, avatarUrl, isAdmin, isPending,
    /// actions (a list of {name, label, destructive}).
    Q_PROPERTY(KeyedListModelBase* members READ members CONSTANT)

public:
    explicit GroupInfoViewModel(QObject* parent = nullptr);
    ~GroupInfoViewModel() override;

    qint64 conversationId() const { return m_conversationId; }
    void setConversationId(qint64 id);
    bool loading() const;
    QString errorText() const;
    bool hasGroup() const { return group() != nullptr; }
    QString title() const;
    QString rawTitle() const;
    QString summary() const;
    QString avatarUrl() const;
    QString coverUrl() const;
    bool canEditSettings() const;
    bool canAddMembers() const;
    QVariant inviteToken() const;
    QStringList memberNames() const;
    KeyedListModelBase* members() const;

    /// Loads the group again.
    Q_INVOKABLE void retry();
    /// The question asked before a member action, or "" when it needs none.
    Q_INVOKABLE QString confirmationFor(const QString& userName, const QString& action) const;
    /// Runs a member action ("addContact", "promote", "demote", "approve", "reject",
    /// "remove") on the member with this user name. Several may run together.
    Q_INVOKABLE void runMemberAction(const QString& userName, const QString& action);
    /// Adds the chosen user names, in order; nothing for an empty choice.
    Q_INVOKABLE void addMembers(const QStringList& userNames);
    /// Leaves the group.
    Q_INVOKABLE void leave();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void conversationIdChanged();
    void groupChanged();
    /// A short message for the snack bar.
    void notice(const QString& text);
    /// The user left the group: go to the conversation list.
    void left();

private:
    const Group* group() const;
    void follow();
    void rebuildRows();
    QCoro::Task<> runAction(QString userName, QString action);
    QCoro::Task<> runAdd(QStringList userNames);
    QCoro::Task<> runLeave();
    void refreshSidebar(const QString& failureLine);

    QPointer<ProviderContainer> m_container;
    qint64 m_conversationId = 0;
    bool m_complete = false;
    FollowedGroup* m_followed;
    QString m_me;
    std::shared_ptr<ContactListStream> m_accepted;
    std::shared_ptr<GroupsRepository> m_repository;
    std::shared_ptr<ContactsRepository> m_contactsRepository;
    KeyedListModel<QVariantMap, QString>* m_members;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class ContactListStream;
class CreateGroupDraftNotifier;
class GroupsRepository;
class KeyedListModelBase;
template <typename Row, typename Key>
class KeyedListModel;
class ProviderContainer;

/// One page of the create-group wizard: the members page (ticks over the accepted
/// contacts), the details page (the name) or the permissions page (the switches, the
/// approval count and the creation). Each page copies its part of the application's draft
/// when it opens and writes it back when the user goes on; the permissions page writes at
/// every change. The draft is reset only by a creation that gave a conversation id.
class CreateGroupViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("shared/models/keyed_list_model_base.h")

    // Members page.
    /// Rows: key (the user name), name, subtitle ("@<user name>"), avatarUrl, checked.
    Q_PROPERTY(KeyedListModelBase* contacts READ contacts CONSTANT)
    Q_PROPERTY(bool contactsLoading READ contactsLoading NOTIFY contactsChanged)
    Q_PROPERTY(QString contactsError READ contactsError NOTIFY contactsChanged)
    Q_PROPERTY(bool contactsEmpty READ contactsEmpty NOTIFY contactsChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    /// "<n>/49"
    Q_PROPERTY(QString selectionCounter READ selectionCounter NOTIFY selectionChanged)

    // Details page.
    Q_PROPERTY(QString typedTitle READ typedTitle WRITE setTypedTitle NOTIFY typedTitleChanged)
    /// "<length>/40"
    Q_PROPERTY(QString titleCounter READ titleCounter NOTIFY typedTitleChanged)
    Q_PROPERTY(bool titleAccepted READ titleAccepted NOTIFY typedTitleChanged)
    /// The draft's name, or "?" while it has none: the avatar's initials.
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY draftChanged)

    // Permissions page (the draft's values).
    Q_PROPERTY(bool canSendMessages READ canSendMessages NOTIFY draftChanged)
    Q_PROPERTY(bool canEditGroupSettings READ canEditGroupSettings NOTIFY draftChanged)
    Q_PROPERTY(bool canAddMembers READ canAddMembers NOTIFY draftChanged)
    Q_PROPERTY(bool canRemoveMembers READ canRemoveMembers NOTIFY draftChanged)
    Q_PROPERTY(bool canInviteLinkOrQr READ canInviteLinkOrQr NOTIFY draftChanged)
    Q_PROPERTY(bool requireApproveMembers READ requireApproveMembers NOTIFY draftChanged)
    Q_PROPERTY(int approveMembersRequired READ approveMembersRequired NOTIFY draftChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY busyChanged)

public:
    explicit CreateGroupViewModel(QObject* parent = nullptr);
    ~CreateGroupViewModel() override;

    KeyedListModelBase* contacts() const;
    bool contactsLoading() const;
    QString contactsError() const;
    bool contactsEmpty() const;
    int selectedCount() const { return static_cast<int>(m_selected.size()); }
    QString selectionCounter() const;
    QStringList selected() const { return m_selected; }

    QString typedTitle() const { return m_typedTitle; }
    void setTypedTitle(const QString& value);
    QString titleCounter() const;
    bool titleAccepted() const;
    QString avatarName() const;

    bool canSendMessages() const;
    bool canEditGroupSettings() const;
    bool canAddMembers() const;
    bool canRemoveMembers() const;
    bool canInviteLinkOrQr() const;
    bool requireApproveMembers() const;
    int approveMembersRequired() const;
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    /// Ticks or unticks a contact; a 50th name is refused silently.
    Q_INVOKABLE void toggle(const QString& userName);
    /// Stores the ticked names in the draft and announces `proceed`; nothing while none is ticked.
    Q_INVOKABLE void finishMembers();
    /// The Enter key in the name field: stores the trimmed name and stays.
    Q_INVOKABLE void submitTitle();
    /// Stores the trimmed name and announces `proceed`; nothing while the name is too short.
    Q_INVOKABLE void finishDetails();
    /// Replaces one permission of the draft: "send_messages", "edit_group_settings",
    /// "add_members", "remove_members", "invite_link_or_qr" or "approve_new_members".
    Q_INVOKABLE void setPermission(const QString& key, bool on);
    /// The slider's value, rounded and kept within 0..5.
    Q_INVOKABLE void setApprovers(double value);
    /// Creates the group from the draft; false when nothing was sent (already busy).
    Q_INVOKABLE bool create();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void contactsChanged();
    void selectionChanged();
    void typedTitleChanged();
    void draftChanged();
    void busyChanged();
    /// The page's part is stored: go to the next page.
    void proceed();
    /// The group exists: open its chat.
    void created(qint64 conversationId);

private:
    void rebuildRows();
    QCoro::Task<> runCreate();

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<CreateGroupDraftNotifier> m_draft;
    std::shared_ptr<ContactListStream> m_accepted;
    std::shared_ptr<GroupsRepository> m_repository;
    KeyedListModel<QVariantMap, QString>* m_contacts;
    QStringList m_selected;
    QString m_typedTitle;
    bool m_busy = false;
    QString m_errorText;
};

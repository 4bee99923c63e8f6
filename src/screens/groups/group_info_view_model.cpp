/*
 * Presents one group as properties and member rows, and runs the changes the user asks for.
 * setConversationId() and componentComplete() both lead to follow(); FollowedGroup then reports
 * through changed, and the handler rebuilds the rows before emitting groupChanged. Member changes
 * run as coroutines that call a repository and, on success, have the group loaded again instead of
 * editing it locally. A repository failure comes out as a notice. Adding a contact and leaving the
 * group do not reload it.
 */
#include "screens/groups/group_info_view_model.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "data/http/server_base_url.h"
#include "features/auth/data/auth_providers.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_repository.h"
#include "features/groups/domain/group_rules.h"
#include "features/groups/domain/member_actions.h"
#include "screens/groups/followed_group.h"
#include "services/session/session_providers.h"
#include "shared/models/keyed_map_list.h"

#include <QSet>

namespace {

// Finds the action by comparing against memberActionName(), so the texts are not repeated here. An
// action missing from this list yields nullopt, and runMemberAction() then ignores it even if a
// row offers it.
std::optional<MemberAction> memberActionNamed(const QString& name)
{
    for (MemberAction action : {MemberAction::AddContact, MemberAction::Promote, MemberAction::Demote,
                                MemberAction::Approve, MemberAction::Reject, MemberAction::Remove})
        if (memberActionName(action) == name)
            return action;
    return std::nullopt;
}

} // namespace

GroupInfoViewModel::GroupInfoViewModel(QObject* parent)
    : QObject(parent)
    , m_followed(new FollowedGroup(this))
    , m_members(keyed_map_list::create({"key", "userName", "displayName", "avatarUrl", "isAdmin", "isPending", "actions"}, this))
{
    // Connected before any follow(), which emits changed during the call itself; a later
    // connection would miss that first report.
    connect(m_followed, &FollowedGroup::changed, this, [this] {
        rebuildRows();
        emit groupChanged();
    });
}

GroupInfoViewModel::~GroupInfoViewModel() = default;

void GroupInfoViewModel::setConversationId(qint64 id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    emit conversationIdChanged();
    // Before completion the id is only stored, as there is no container yet; componentComplete()
    // then follows whatever id is set. A later change is followed at once.
    if (m_complete)
        follow();
}

void GroupInfoViewModel::componentComplete()
{
    m_complete = true;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    m_container = container;
    try {
        // The order decides what survives a throw: if the contacts repository cannot be read, m_me
        // and m_repository are set but m_accepted stays null, and the rows are built as if there
        // were no contacts.
        m_me = *container->read(currentUsernameProvider);
        m_repository = container->read(groupsRepositoryProvider);
        m_contactsRepository = container->read(contactsRepositoryProvider);
        m_accepted = container->read(acceptedContactsProvider);
    } catch (const std::exception&) {
        // The group still shows; actions that need what is missing do nothing.
    }
    // The contacts help decide which actions a row offers, so a change of them rebuilds the rows
    // even though the group itself is the same.
    if (m_accepted)
        connect(m_accepted.get(), &ContactListStream::changed, this, &GroupInfoViewModel::rebuildRows);
    // Comes after the reads, so the first rows are built with the user's name and the contacts
    // already in place.
    follow();
}

void GroupInfoViewModel::follow()
{
    if (m_container)
        m_followed->follow(*m_container, m_conversationId);
}

const Group* GroupInfoViewModel::group() const
{
    return m_followed->group();
}

bool GroupInfoViewModel::loading() const
{
    return m_followed->isLoading();
}

QString GroupInfoViewModel::errorText() const
{
    return m_followed->loadError();
}

QString GroupInfoViewModel::title() const
{
    // The fallback is chosen after cleaning, so a name that cleaning leaves empty is shown as
    // "Grupo" too.
    const QString name = rawTitle();
    return name.isEmpty() ? QStringLiteral("Grupo") : name;
}

QString GroupInfoViewModel::rawTitle() const
{
    return group() ? sanitizeForText(group()->title) : QString();
}

QString GroupInfoViewModel::summary() const
{
    return group() ? sanitizeForText(GroupRules::memberSummary(*group())) : QString();
}

QString GroupInfoViewModel::avatarUrl() const
{
    // Built from the server address and the id alone, so it does not wait for the group to load.
    // The last argument picks the image: false here, true for the cover.
    return GroupRules::groupImageUrl(serverBaseUrl().toString(), m_conversationId, false);
}

QString GroupInfoViewModel::coverUrl() const
{
    return GroupRules::groupImageUrl(serverBaseUrl().toString(), m_conversationId, true);
}

bool GroupInfoViewModel::canEditSettings() const
{
    return group() && GroupRules::mayEditSettings(*group());
}

bool GroupInfoViewModel::canAddMembers() const
{
    return group() && GroupRules::mayAddMembers(*group());
}

QVariant GroupInfoViewModel::inviteToken() const
{
    return group() && group()->inviteToken ? QVariant(*group()->inviteToken) : QVariant();
}

QStringList GroupInfoViewModel::memberNames() const
{
    QStringList names;
    if (const Group* shown = group())
        for (const Member& member : shown->members)
            if (!member.userName.trimmed().isEmpty())
                names << member.userName;
    return names;
}

void GroupInfoViewModel::rebuildRows()
{
    // Without a group the list stays empty and is still set, which clears the rows of a group that
    // was dropped.
    QList<QVariantMap> rows;
    if (const Group* shown = group()) {
        QSet<QString> contacts;
        if (m_accepted)
            for (const Contact& contact : m_accepted->contacts())
                contacts.insert(contact.contactName.toLower());
        for (const Member& member : shown->members) {
            QVariantList actions;
            // The name stored with each action is the text that confirmationFor() and
            // runMemberAction() expect back.
            for (MemberAction action : memberActionsFor(*shown, member, m_me, contacts))
                actions << QVariantMap{{QStringLiteral("name"), memberActionName(action)},
                                       {QStringLiteral("label"), memberActionLabel(action)},
                                       {QStringLiteral("destructive"), memberActionIsDestructive(action)}};
            rows << QVariantMap{{QStringLiteral("key"), member.userName},
                                {QStringLiteral("userName"), member.userName},
                                {QStringLiteral("displayName"), member.displayName},
                                {QStringLiteral("avatarUrl"), member.avatar.value_or(QString())},
                                {QStringLiteral("isAdmin"), member.role == MemberRole::Admin},
                                {QStringLiteral("isPending"), member.isPending},
                                {QStringLiteral("actions"), actions}};
        }
    }
    m_members->setRows(std::move(rows));
}

void GroupInfoViewModel::retry()
{
    m_followed->reload();
}

QString GroupInfoViewModel::confirmationFor(const QString& userName, const QString& action) const
{
    const Group* shown = group();
    if (!shown)
        return {};
    // The user name is the fallback when the member is no longer in the list. With the display
    // name "Ana", "remove" gives "Remover Ana do grupo?".
    QString name = userName;
    for (const Member& member : shown->members)
        if (member.userName == userName)
            name = member.displayName;
    if (action == QLatin1String("remove"))
        return sanitizeForText(QStringLiteral("Remover ") + name + QStringLiteral(" do grupo?"));
    if (action == QLatin1String("reject"))
        return sanitizeForText(QStringLiteral("Rejeitar a entrada de ") + name + QLatin1Char('?'));
    return {};
}

void GroupInfoViewModel::runMemberAction(const QString& userName, const QString& action)
{
    // This check lets runAction() dereference the result of memberActionNamed() without testing it
    // again.
    if (!group() || !memberActionNamed(action))
        return;
    runAction(userName, action);
}

// The parameters are taken by value because the coroutine outlives the call: a reference to the
// caller's string could dangle after the first co_await.
QCoro::Task<> GroupInfoViewModel::runAction(QString userName, QString action)
{
    QPointer<GroupInfoViewModel> self(this);
    const qint64 id = m_conversationId;
    const MemberAction kind = *memberActionNamed(action);
    // Handled apart because it goes to the contacts repository and leaves the group as it is; the
    // answer is shown as a notice either way.
    if (kind == MemberAction::AddContact) {
        const std::shared_ptr<ContactsRepository> contacts = m_contactsRepository;
        if (!contacts)
            co_return;
        QCoro::Task<Result<void>> adding = contacts->add(userName);
        const Result<void> added = co_await std::move(adding);
        if (!self)
            co_return;
        emit self->notice(added.isOk() ? QStringLiteral("Pedido de contato enviado.") : sanitizeForText(added.error()));
        co_return;
    }
    const std::shared_ptr<GroupsRepository> repository = m_repository;
    if (!repository)
        co_return;
    // This lambda is not a coroutine itself: it picks the call and returns its task, so its
    // captures by reference are used only during the immediate call. A co_await inside it would
    // outlive the temporary lambda object.
    QCoro::Task<Result<void>> running = [&]() -> QCoro::Task<Result<void>> {
        switch (kind) {
        case MemberAction::Promote:
            return repository->promoteMember(id, userName);
        case MemberAction::Demote:
            return repository->demoteMember(id, userName);
        case MemberAction::Approve:
            return repository->approveMember(id, userName);
        case MemberAction::Reject:
            return repository->rejectMember(id, userName);
        // Only Remove gets here now, since AddContact has returned and the others have cases. A
        // new action needs its own case, or it would remove the member.
        default:
            return repository->removeMember(id, userName);
        }
    }();
    const Result<void> done = co_await std::move(running);
    if (!self)
        co_return;
    if (!done.isOk()) {
        emit self->notice(sanitizeForText(done.error()));
        co_return;
    }
    // Reached only on success; self was tested after the co_await, so its members may be used
    // again.
    self->m_followed->reload();
    self->refreshSidebar(QStringLiteral("[group-info] refresh da sidebar falhou após ação de membro"));
}

void GroupInfoViewModel::addMembers(const QStringList& userNames)
{
    if (userNames.isEmpty() || !group())
        return;
    runAdd(userNames);
}

QCoro::Task<> GroupInfoViewModel::runAdd(QStringList userNames)
{
    QPointer<GroupInfoViewModel> self(this);
    const std::shared_ptr<GroupsRepository> repository = m_repository;
    if (!repository)
        co_return;
    // The id is read before the coroutine can suspend, while this object still exists; after the
    // co_await only self may be used.
    QCoro::Task<Result<void>> adding = repository->addMembers(m_conversationId, userNames);
    const Result<void> added = co_await std::move(adding);
    if (!self)
        co_return;
    if (!added.isOk()) {
        emit self->notice(sanitizeForText(added.error()));
        co_return;
    }
    self->m_followed->reload();
    emit self->notice(QStringLiteral("Membros adicionados."));
}

void GroupInfoViewModel::leave()
{
    if (!group())
        return;
    runLeave();
}

QCoro::Task<> GroupInfoViewModel::runLeave()
{
    QPointer<GroupInfoViewModel> self(this);
    const std::shared_ptr<GroupsRepository> repository = m_repository;
    if (!repository)
        co_return;
    QCoro::Task<Result<void>> leaving = repository->leave(m_conversationId);
    const Result<void> done = co_await std::move(leaving);
    if (!self)
        co_return;
    if (!done.isOk()) {
        emit self->notice(sanitizeForText(done.error()));
        co_return;
    }
    // Started before left(), whose handler may close this screen.
    self->refreshSidebar(QStringLiteral("[group-info] refresh da sidebar falhou após sair do grupo"));
    emit self->left();
}

void GroupInfoViewModel::refreshSidebar(const QString& failureLine)
{
    if (!m_container)
        return;
    // A provider that cannot be read is logged here, a refresh that fails later by detached(),
    // both with the caller's line. The captured pointer keeps the repository alive if the screen
    // closes first.
    try {
        const std::shared_ptr<ConversationsRepository> sidebar = m_container->read(conversationsRepositoryProvider);
        detached([sidebar] { return sidebar->refresh(); }, FailureLine::warning(failureLine));
    } catch (const std::exception&) {
        appLog().w(failureLine, std::current_exception());
    }
}

// Kept out of the header because converting to the base pointer needs the full model type, which
// is only declared there.
KeyedListModelBase* GroupInfoViewModel::members() const
{
    return m_members;
}

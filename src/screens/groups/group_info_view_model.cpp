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
#include "features/groups/data/groups_providers.h"
#include "features/groups/domain/group_rules.h"
#include "features/groups/domain/member_actions.h"
#include "services/session/session_providers.h"
#include "shared/models/followed_async_value.h"
#include "shared/models/keyed_map_list.h"

#include <QSet>

namespace {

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
    , m_members(keyed_map_list::create({"key", "userName", "displayName", "avatarUrl", "isAdmin", "isPending", "actions"}, this))
{
}

GroupInfoViewModel::~GroupInfoViewModel() = default;

void GroupInfoViewModel::setConversationId(qint64 id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    emit conversationIdChanged();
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
        m_me = *container->read(currentUsernameProvider);
        m_repository = container->read(groupsRepositoryProvider);
        m_contactsRepository = container->read(contactsRepositoryProvider);
        m_accepted = container->read(acceptedContactsProvider);
    } catch (const std::exception&) {
        // The group still shows; actions that need what is missing do nothing.
    }
    if (m_accepted)
        connect(m_accepted.get(), &ContactListStream::changed, this, &GroupInfoViewModel::rebuildRows);
    follow();
}

void GroupInfoViewModel::follow()
{
    if (!m_container)
        return;
    delete m_followed;
    m_followed = nullptr;
    m_lease = m_container->lease(groupProvider(m_conversationId));
    m_group.reset();
    m_followed = new FollowedAsyncValue(
        m_container, groupProvider(m_conversationId), [this]() -> std::shared_ptr<AsyncValueBase> { return m_lease.get(); }, this);
    connect(m_followed, &FollowedAsyncValue::changed, this, &GroupInfoViewModel::readGroup);
    readGroup();
}

void GroupInfoViewModel::readGroup()
{
    const auto value = m_followed ? std::static_pointer_cast<AsyncValue<Group>>(m_followed->value()) : nullptr;
    if (value && value->hasValue())
        m_group = *value->value();
    else if (!value || value->hasError())
        m_group.reset();
    // While a reload runs the group shown so far stays.
    rebuildRows();
    emit groupChanged();
}

bool GroupInfoViewModel::loading() const
{
    return !m_group && m_followed && m_followed->isLoading();
}

QString GroupInfoViewModel::errorText() const
{
    if (m_group || !m_followed || !m_followed->hasError())
        return {};
    return sanitizeForText(QStringLiteral("Bad state: ") + m_followed->errorMessage());
}

QString GroupInfoViewModel::title() const
{
    const QString name = rawTitle();
    return name.isEmpty() ? QStringLiteral("Grupo") : name;
}

QString GroupInfoViewModel::rawTitle() const
{
    return m_group ? sanitizeForText(m_group->title) : QString();
}

QString GroupInfoViewModel::summary() const
{
    return m_group ? sanitizeForText(GroupRules::memberSummary(*m_group)) : QString();
}

QString GroupInfoViewModel::avatarUrl() const
{
    return GroupRules::groupImageUrl(serverBaseUrl().toString(), m_conversationId, false);
}

QString GroupInfoViewModel::coverUrl() const
{
    return GroupRules::groupImageUrl(serverBaseUrl().toString(), m_conversationId, true);
}

bool GroupInfoViewModel::canEditSettings() const
{
    return m_group && GroupRules::mayEditSettings(*m_group);
}

bool GroupInfoViewModel::canAddMembers() const
{
    return m_group && GroupRules::mayAddMembers(*m_group);
}

QVariant GroupInfoViewModel::inviteToken() const
{
    return m_group && m_group->inviteToken ? QVariant(*m_group->inviteToken) : QVariant();
}

QStringList GroupInfoViewModel::memberNames() const
{
    QStringList names;
    if (m_group)
        for (const Member& member : m_group->members)
            if (!member.userName.trimmed().isEmpty())
                names << member.userName;
    return names;
}

void GroupInfoViewModel::rebuildRows()
{
    QList<QVariantMap> rows;
    if (m_group) {
        QSet<QString> contacts;
        if (m_accepted)
            for (const Contact& contact : m_accepted->contacts())
                contacts.insert(contact.contactName.toLower());
        for (const Member& member : m_group->members) {
            QVariantList actions;
            for (MemberAction action : memberActionsFor(*m_group, member, m_me, contacts))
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
    if (m_followed)
        m_followed->refresh();
}

QString GroupInfoViewModel::confirmationFor(const QString& userName, const QString& action) const
{
    if (!m_group)
        return {};
    QString name = userName;
    for (const Member& member : m_group->members)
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
    if (!m_group || !memberActionNamed(action))
        return;
    runAction(userName, action);
}

QCoro::Task<> GroupInfoViewModel::runAction(QString userName, QString action)
{
    QPointer<GroupInfoViewModel> self(this);
    const qint64 id = m_conversationId;
    const MemberAction kind = *memberActionNamed(action);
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
    self->reloadGroup();
    self->refreshSidebar(QStringLiteral("[group-info] refresh da sidebar falhou após ação de membro"));
}

void GroupInfoViewModel::addMembers(const QStringList& userNames)
{
    if (userNames.isEmpty() || !m_group)
        return;
    runAdd(userNames);
}

QCoro::Task<> GroupInfoViewModel::runAdd(QStringList userNames)
{
    QPointer<GroupInfoViewModel> self(this);
    const std::shared_ptr<GroupsRepository> repository = m_repository;
    if (!repository)
        co_return;
    QCoro::Task<Result<void>> adding = repository->addMembers(m_conversationId, userNames);
    const Result<void> added = co_await std::move(adding);
    if (!self)
        co_return;
    if (!added.isOk()) {
        emit self->notice(sanitizeForText(added.error()));
        co_return;
    }
    self->reloadGroup();
    emit self->notice(QStringLiteral("Membros adicionados."));
}

void GroupInfoViewModel::leave()
{
    if (!m_group)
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
    self->refreshSidebar(QStringLiteral("[group-info] refresh da sidebar falhou após sair do grupo"));
    emit self->left();
}

void GroupInfoViewModel::reloadGroup()
{
    if (m_followed)
        m_followed->refresh();
}

void GroupInfoViewModel::refreshSidebar(const QString& failureLine)
{
    if (!m_container)
        return;
    try {
        const std::shared_ptr<ConversationsRepository> sidebar = m_container->read(conversationsRepositoryProvider);
        detached([sidebar] { return sidebar->refresh(); }, FailureLine::warning(failureLine));
    } catch (const std::exception&) {
        appLog().w(failureLine, std::current_exception());
    }
}

KeyedListModelBase* GroupInfoViewModel::members() const
{
    return m_members;
}

/*
 * Backs the pages that create a group with local copies of the ticked names and the typed name.
 * Both are taken from a shared draft in componentComplete() and go back through finishMembers(),
 * submitTitle() and finishDetails(). The permission getters and setters keep no copy: they work on
 * the draft itself, whose changed signal is passed on as draftChanged. create() starts the
 * coroutine runCreate(), which sends the draft as stored, so a name typed but not yet stored is
 * not part of the request. Until componentComplete() has found a container, the methods that need
 * the shared objects fall back to defaults or do nothing.
 */
#include "screens/groups/create_group_view_model.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "features/contacts/data/contact_checklist.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_repository.h"
#include "features/groups/domain/group_rules.h"
#include "services/session/session_providers.h"
#include "shared/models/keyed_map_list.h"

#include <algorithm>
#include <cmath>

CreateGroupViewModel::CreateGroupViewModel(QObject* parent)
    : QObject(parent)
    , m_contacts(keyed_map_list::create(ContactChecklist::roles(), this))
{
}

CreateGroupViewModel::~CreateGroupViewModel() = default;

void CreateGroupViewModel::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    m_container = container;
    // The reads share one try, so their order matters: if the repository read throws, m_draft is
    // set but m_repository and m_accepted both stay null. Later code therefore tests each pointer
    // it needs.
    try {
        m_draft = container->read(createGroupDraftProvider);
        m_repository = container->read(groupsRepositoryProvider);
        m_accepted = container->read(acceptedContactsProvider);
    } catch (const std::exception&) {
        // What could be read stays usable; the contacts list shows its failure.
    }
    if (m_draft) {
        // Start values only: a later change of the draft emits draftChanged but does not overwrite
        // the ticks or the typed text.
        m_selected = m_draft->draft().memberNames;
        m_typedTitle = m_draft->draft().title;
        connect(m_draft.get(), &CreateGroupDraftNotifier::changed, this, &CreateGroupViewModel::draftChanged);
    }
    if (m_accepted) {
        // Rows are rebuilt before the signal, so a handler finds them in step with the new
        // contacts. A failure only emits the signal and leaves the rows as they are.
        connect(m_accepted.get(), &ContactListStream::changed, this, [this] {
            rebuildRows();
            emit contactsChanged();
        });
        connect(m_accepted.get(), &ContactListStream::failed, this, &CreateGroupViewModel::contactsChanged);
    }
    // Runs even if reads failed; the signals make bindings evaluated before completion read their
    // values again.
    rebuildRows();
    emit contactsChanged();
    emit selectionChanged();
    emit typedTitleChanged();
    emit draftChanged();
}

bool CreateGroupViewModel::contactsLoading() const
{
    return ContactChecklist::loading(m_accepted.get());
}

QString CreateGroupViewModel::contactsError() const
{
    // Without a container the text is empty; with a container but no stream, the read threw and a
    // fixed message stands in. Once the stream has a value, its error text is withheld.
    if (!m_accepted)
        return m_container ? QStringLiteral("Contatos indisponíveis.") : QString();
    return m_accepted->hasValue() ? QString() : sanitizeForText(m_accepted->errorMessage());
}

bool CreateGroupViewModel::contactsEmpty() const
{
    return ContactChecklist::empty(m_accepted.get());
}

QString CreateGroupViewModel::selectionCounter() const
{
    return QStringLiteral("%1/%2").arg(m_selected.size()).arg(GroupRules::kMaxNewGroupMembers);
}

void CreateGroupViewModel::rebuildRows()
{
    // The ticks are part of the rows, so this must run after a change of m_selected as well as
    // after a change of the contacts.
    m_contacts->setRows(ContactChecklist::rows(m_accepted.get(), m_selected));
}

void CreateGroupViewModel::toggle(const QString& userName)
{
    // A refused name shows as an unchanged list: with 49 names ticked, one more returns the same
    // 49, and neither rows nor signal follow. The result stays local until finishMembers().
    const QStringList next = GroupRules::toggledSelection(m_selected, userName, GroupRules::kMaxNewGroupMembers);
    if (next == m_selected)
        return;
    m_selected = next;
    rebuildRows();
    emit selectionChanged();
}

void CreateGroupViewModel::finishMembers()
{
    if (m_selected.isEmpty() || !m_draft)
        return;
    // Stored before the signal, because the next page copies the draft when it opens.
    m_draft->setMembers(m_selected);
    emit proceed();
}

void CreateGroupViewModel::setTypedTitle(const QString& value)
{
    // The limit counts UTF-16 units, so an emoji that needs a surrogate pair uses two of the 40.
    // The comparison comes after the cut: a 41st character added at the end changes nothing and
    // emits nothing.
    const QString capped = value.left(GroupRules::kTitleMaxLength);
    if (capped == m_typedTitle)
        return;
    m_typedTitle = capped;
    emit typedTitleChanged();
}

QString CreateGroupViewModel::titleCounter() const
{
    return GroupRules::titleCounter(m_typedTitle);
}

bool CreateGroupViewModel::titleAccepted() const
{
    return GroupRules::titleAccepted(m_typedTitle);
}

QString CreateGroupViewModel::avatarName() const
{
    // Reads the draft, not m_typedTitle, so the avatar follows the name only once submitTitle() or
    // finishDetails() has stored it.
    const QString title = m_draft ? m_draft->draft().title : QString();
    return title.isEmpty() ? QStringLiteral("?") : sanitizeForText(title);
}

void CreateGroupViewModel::submitTitle()
{
    if (m_draft)
        m_draft->setTitle(m_typedTitle.trimmed());
}

void CreateGroupViewModel::finishDetails()
{
    if (!titleAccepted() || !m_draft)
        return;
    m_draft->setTitle(m_typedTitle.trimmed());
    emit proceed();
}

// The macro argument serves both as the method name and as the field name in the permissions, so
// the two must stay identical. Without a draft the value comes from a default-constructed
// CreateGroupDraft.
#define KOVA_DRAFT_FLAG(getter)                                                                                          \
    bool CreateGroupViewModel::getter() const                                                                            \
    {                                                                                                                    \
        return m_draft ? m_draft->draft().permissions.getter : CreateGroupDraft{}.permissions.getter;                    \
    }
KOVA_DRAFT_FLAG(canSendMessages)
KOVA_DRAFT_FLAG(canEditGroupSettings)
KOVA_DRAFT_FLAG(canAddMembers)
KOVA_DRAFT_FLAG(canRemoveMembers)
KOVA_DRAFT_FLAG(canInviteLinkOrQr)
KOVA_DRAFT_FLAG(requireApproveMembers)
#undef KOVA_DRAFT_FLAG

int CreateGroupViewModel::approveMembersRequired() const
{
    return m_draft ? static_cast<int>(m_draft->draft().permissions.approveMembersRequired) : 0;
}

void CreateGroupViewModel::setPermission(const QString& key, bool on)
{
    if (!m_draft)
        return;
    const GroupPermissions now = m_draft->draft().permissions;
    const GroupPermissions next = now.withFlag(key, on);
    // The comparison keeps a switch that reports the value already stored from writing the draft
    // again.
    if (next != now)
        m_draft->setPermissions(next);
}

void CreateGroupViewModel::setApprovers(double value)
{
    // NaN and infinity are turned away first, since std::llround has no defined result for them.
    // After that 2.6 becomes 3, 7 becomes 5 and -1 becomes 0.
    if (!m_draft || !std::isfinite(value))
        return;
    const qint64 count = std::clamp<qint64>(std::llround(value), 0, GroupRules::kMaxApprovers);
    // The count is passed by position, as the seventh argument after six empty ones; a change in
    // the order of copyWith's parameters must be matched here.
    if (count != m_draft->draft().permissions.approveMembersRequired)
        m_draft->setPermissions(m_draft->draft().permissions.copyWith({}, {}, {}, {}, {}, {}, count));
}

bool CreateGroupViewModel::create()
{
    if (m_busy || !m_draft || !m_repository)
        return false;
    // Set before runCreate(), because a QCoro task starts running at once, before create()
    // returns. The old error is cleared before busyChanged, which announces both properties.
    m_busy = true;
    m_errorText.clear();
    emit busyChanged();
    runCreate();
    return true;
}

QCoro::Task<> CreateGroupViewModel::runCreate()
{
    // The page may be destroyed while the request runs, so after the co_await members are reached
    // only through self. The shared pointers and the draft copy live in the coroutine frame and
    // stay valid; later edits of the draft do not alter this request.
    QPointer<CreateGroupViewModel> self(this);
    const std::shared_ptr<GroupsRepository> repository = m_repository;
    const std::shared_ptr<CreateGroupDraftNotifier> draftHolder = m_draft;
    const CreateGroupDraft draft = draftHolder->draft();
    QCoro::Task<Result<qint64>> creating = repository->create(draft.memberNames, draft.permissions, draft.title);
    const Result<qint64> answer = co_await std::move(creating);
    if (!self)
        co_return;
    // A reply without a usable id created nothing the client can open: the draft stays
    // and the page with it, so the user may try again.
    const QString failure = answer.isOk() ? (answer.value() > 0 ? QString() : QStringLiteral("Resposta inesperada ao criar grupo."))
                                          : sanitizeForText(answer.error());
    if (!failure.isEmpty()) {
        self->m_busy = false;
        self->m_errorText = failure;
        emit self->busyChanged();
        co_return;
    }
    const qint64 id = answer.value();
    draftHolder->reset();
    // The sidebar learns of the new group in the background; the chat opens at once.
    if (self->m_container) {
        // Neither failure path holds back created(): a throwing read is caught here, and a failed
        // refresh is logged by detached(). The lambda owns the repository pointer, so the refresh
        // does not depend on this page.
        try {
            const std::shared_ptr<ConversationsRepository> sidebar =
                self->m_container->read(conversationsRepositoryProvider);
            detached([sidebar] { return sidebar->refresh(); },
                     FailureLine::warning(QStringLiteral("[router] refresh da sidebar falhou após criar grupo")));
        } catch (const std::exception&) {
            appLog().w(QStringLiteral("[router] refresh da sidebar falhou após criar grupo"), std::current_exception());
        }
    }
    // Comes last, as a handler may leave this page. m_busy stays true after a success, so this
    // object does not start a second creation.
    emit self->created(id);
}

KeyedListModelBase* CreateGroupViewModel::contacts() const
{
    return m_contacts;
}

/*
 * Collects a name and a set of ticked contacts and creates a broadcast list from them.
 * componentComplete fetches the repository and the accepted contacts' stream; each change of the
 * stream or of the selection rebuilds the checklist rows from both. save() marks the page busy and
 * starts runSave, which ends in created() or in an error text.
 */
#include "screens/broadcast/create_broadcast_list_view_model.h"

#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "features/broadcast/data/broadcast_providers.h"
#include "features/contacts/data/contact_checklist.h"
#include "features/contacts/data/contacts_providers.h"
#include "services/session/session_providers.h"
#include "shared/models/keyed_map_list.h"

CreateBroadcastListViewModel::CreateBroadcastListViewModel(QObject* parent)
    : QObject(parent)
    , m_contacts(keyed_map_list::create(ContactChecklist::roles(), this))
{
}

CreateBroadcastListViewModel::~CreateBroadcastListViewModel() = default;

void CreateBroadcastListViewModel::componentComplete()
{
    m_complete = true;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    try {
        // Read first, so a failure of the contacts provider still leaves the repository set, while
        // a failure here skips the contacts too.
        m_repository = container->read(broadcastRepositoryProvider);
        m_accepted = container->read(acceptedContactsProvider);
    } catch (const std::exception&) {
        // The page shows the contacts' failure; creating needs the repository.
    }
    if (m_accepted) {
        // The rows are rebuilt before the signal, so its listeners find the model up to date. A
        // failed stream only emits the signal and leaves the rows alone.
        connect(m_accepted.get(), &ContactListStream::changed, this, [this] {
            rebuildRows();
            emit contactsChanged();
        });
        connect(m_accepted.get(), &ContactListStream::failed, this, &CreateBroadcastListViewModel::contactsChanged);
    }
    rebuildRows();
    emit contactsChanged();
    emit stateChanged();
}

void CreateBroadcastListViewModel::setName(const QString& value)
{
    // The cap counts UTF-16 units before trimming, so leading spaces use up part of the 120.
    const QString capped = value.left(120);
    if (capped == m_name)
        return;
    m_name = capped;
    emit nameChanged();
    emit stateChanged();
}

QString CreateBroadcastListViewModel::membersLine() const
{
    return QStringLiteral("Membros: %1/%2").arg(m_selected.size()).arg(kMaxMembers);
}

bool CreateBroadcastListViewModel::contactsLoading() const
{
    return ContactChecklist::loading(m_accepted.get());
}

QString CreateBroadcastListViewModel::contactsError() const
{
    // Before completion a missing stream is normal and gives no error; afterwards it means that it
    // could not be obtained.
    if (!m_accepted)
        return m_complete ? QStringLiteral("Contatos indisponíveis.") : QString();
    // Once contacts have arrived, a later stream error is not shown.
    return m_accepted->hasValue() ? QString() : sanitizeForText(m_accepted->errorMessage());
}

bool CreateBroadcastListViewModel::contactsEmpty() const
{
    return ContactChecklist::empty(m_accepted.get());
}

bool CreateBroadcastListViewModel::canCreate() const
{
    return !m_busy && !m_name.trimmed().isEmpty() && !m_selected.isEmpty() && m_repository;
}

void CreateBroadcastListViewModel::rebuildRows()
{
    m_contacts->setRows(ContactChecklist::rows(m_accepted.get(), m_selected));
}

void CreateBroadcastListViewModel::toggle(const QString& userName)
{
    // The removal doubles as the test: a count of 0 means the name was not ticked, so it is added.
    // With 50 names ticked, another one returns without a signal, while unticking still works.
    if (m_selected.removeAll(userName) == 0) {
        if (m_selected.size() >= kMaxMembers)
            return;
        m_selected << userName;
    }
    rebuildRows();
    emit selectionChanged();
    emit stateChanged();
}

bool CreateBroadcastListViewModel::save()
{
    if (!canCreate())
        return false;
    m_busy = true;
    m_errorText.clear();
    emit stateChanged();
    // The trimmed name and the selection are passed by value, so later edits do not alter the
    // request under way.
    runSave(m_name.trimmed(), m_selected);
    return true;
}

QCoro::Task<> CreateBroadcastListViewModel::runSave(QString title, QStringList members)
{
    QPointer<CreateBroadcastListViewModel> self(this);
    const std::shared_ptr<BroadcastRepository> repository = m_repository;
    QCoro::Task<Result<qint64>> creating = repository->create(title, members);
    const Result<qint64> created = co_await std::move(creating);
    // The page can be destroyed during the wait; members may be touched only after this check.
    if (!self)
        co_return;
    if (!created.isOk()) {
        // Lifting the mark lets the user try again with the same name and members.
        self->m_busy = false;
        self->m_errorText = sanitizeForText(created.error());
        emit self->stateChanged();
        co_return;
    }
    // The page stays busy until the compose page replaces it.
    emit self->created(created.value());
}

KeyedListModelBase* CreateBroadcastListViewModel::contacts() const
{
    return m_contacts;
}

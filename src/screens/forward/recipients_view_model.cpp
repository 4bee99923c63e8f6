/*
 * Holds the picker's inputs (mode, exclusions, query, contacts, conversations and frequent ids)
 * and derives the rows from them. Setters, stream signals and finished loads store their input and
 * end in rebuild, which computes the whole list again and emits listChanged. The selection is kept
 * apart as ordered keys, so it outlives a search that hides its rows. Loading begins once in
 * start, as soon as a container is known, either from attach or from the completed QML component.
 */
#include "screens/forward/recipients_view_model.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/providers/qml_services.h"
#include "core/time/clock.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/forward/data/frequentes_api_provider.h"
#include "features/forward/data/picker_frequent_ids.h"
#include "screens/forward/recipient_rows_model.h"
#include "services/session/session_providers.h"

#include <QTimer>

RecipientsViewModel::RecipientsViewModel(QObject* parent)
    : QObject(parent)
    , m_rows(new RecipientRowsModel(this))
{
}

RecipientsViewModel::~RecipientsViewModel() = default;

void RecipientsViewModel::attach(ProviderContainer* container)
{
    m_container = container;
    start();
}

void RecipientsViewModel::componentComplete()
{
    // A container given through attach is kept; start then returns early because it has already
    // run.
    if (!m_container)
        m_container = QmlServices::container(this);
    start();
}

void RecipientsViewModel::setMode(const QString& mode)
{
    // An unknown mode becomes "forward" before the comparison, so setting one while already in
    // "forward" changes nothing.
    const QString known = mode == QStringLiteral("addMembers") || mode == QStringLiteral("share") ? mode
                                                                                                 : QStringLiteral("forward");
    if (known == m_mode)
        return;
    m_mode = known;
    emit modeChanged();
    // The mode decides whether groups are listed, so the rows have to be built again.
    rebuild();
}

void RecipientsViewModel::setCap(int cap)
{
    // The cap is at least 1: 0 or -5 becomes 1.
    const int bounded = std::max(1, cap);
    if (bounded == m_cap)
        return;
    m_cap = bounded;
    emit modeChanged();
    // counterText contains the cap but is notified by selectionChanged, so a new cap has to emit
    // that signal too.
    emit selectionChanged();
}

void RecipientsViewModel::setExcludedUserNames(const QStringList& names)
{
    if (names == m_excluded)
        return;
    m_excluded = names;
    emit modeChanged();
    rebuild();
}

QString RecipientsViewModel::title() const
{
    if (m_mode == QStringLiteral("addMembers"))
        return QStringLiteral("Adicionar membros");
    if (m_mode == QStringLiteral("share"))
        return QStringLiteral("Compartilhar com");
    return QStringLiteral("Encaminhar para");
}

QString RecipientsViewModel::actionLabel() const
{
    if (m_mode == QStringLiteral("addMembers"))
        return QStringLiteral("Adicionar");
    if (m_mode == QStringLiteral("share"))
        return QStringLiteral("Enviar");
    return QStringLiteral("Encaminhar");
}

QString RecipientsViewModel::emptyText() const
{
    if (m_mode == QStringLiteral("addMembers"))
        return QStringLiteral("Adicione contatos para poder incluí-los no grupo.");
    if (m_mode == QStringLiteral("share"))
        return QStringLiteral("Adicione contatos para escolher destinos.");
    return QStringLiteral("Adicione contatos para encaminhar mensagens.");
}

void RecipientsViewModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    rebuild();
}

QString RecipientsViewModel::listState() const
{
    // The order of these tests sets the priority. An error wins even when rows exist, and existing
    // rows win over loading, so cached contacts are shown during the refresh. Typed text that
    // finds nothing gives "noMatch" even while contacts load.
    if (!m_errorText.isEmpty())
        return QStringLiteral("error");
    if (m_rows->rowCount() > 0)
        return QStringLiteral("list");
    if (m_contactsLoading && m_query.isEmpty())
        return QStringLiteral("loading");
    if (!m_query.trimmed().isEmpty())
        return QStringLiteral("noMatch");
    return QStringLiteral("empty");
}

QString RecipientsViewModel::counterText() const
{
    return QStringLiteral("%1/%2").arg(m_selected.size()).arg(m_cap);
}

QString RecipientsViewModel::confirmLabel() const
{
    return m_selected.isEmpty() ? actionLabel() : QStringLiteral("%1 (%2)").arg(actionLabel()).arg(m_selected.size());
}

void RecipientsViewModel::toggle(const QString& key)
{
    // Header keys start with "h:" and can never be selected.
    if (!key.startsWith(QStringLiteral("u:")) && !key.startsWith(QStringLiteral("g:")))
        return;
    // Unticking is tried before the cap is checked, so at 30/30 a chosen target can still be
    // removed.
    if (m_selected.removeOne(key)) {
        m_rows->setSelected(key, false);
        emit selectionChanged();
        return;
    }
    if (m_selected.size() >= m_cap)
        return;
    // Appending keeps the order of ticking, which the receivers, the group ids and the confirmed
    // signal all follow.
    m_selected.append(key);
    m_rows->setSelected(key, true);
    emit selectionChanged();
}

QStringList RecipientsViewModel::selectedReceivers() const
{
    QStringList out;
    for (const QString& key : m_selected)
        if (key.startsWith(QStringLiteral("u:")))
            out.append(key.mid(2));
    return out;
}

// Recovers the numeric id from the key: "g:5" loses its two-character prefix and becomes 5.
QVariantList RecipientsViewModel::selectedGroupIds() const
{
    QVariantList out;
    for (const QString& key : m_selected)
        if (key.startsWith(QStringLiteral("g:")))
            out.append(key.mid(2).toLongLong());
    return out;
}

void RecipientsViewModel::confirm()
{
    if (m_selected.isEmpty())
        return;
    // The selection is left as it is after confirming.
    emit confirmed(selectedReceivers(), selectedGroupIds());
}

void RecipientsViewModel::start()
{
    if (m_started || !m_container)
        return;
    // Set only once a container exists, so a call that came too early does not prevent a later
    // start. From then on the signals are connected just once.
    m_started = true;
    try {
        m_contacts = m_container->read(acceptedContactsProvider);
        connect(m_contacts.get(), &ContactListStream::changed, this, &RecipientsViewModel::rebuild);
        // A failure also leads to rebuild, because that is where the error text is read from the
        // stream.
        connect(m_contacts.get(), &ContactListStream::failed, this, &RecipientsViewModel::rebuild);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[destinos] contatos indisponíveis"), error);
    }
    // Read in its own try block, so missing contacts do not take the groups away, nor the reverse.
    try {
        m_conversations = m_container->read(conversationsStreamProvider);
        connect(m_conversations.get(), &ConversationsStream::conversationsChanged, this, &RecipientsViewModel::rebuild);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[destinos] conversas indisponíveis"), error);
    }
    // Shows whatever the streams already hold, before any request is made.
    rebuild();
    // After the first frame: the list shows the cached contacts meanwhile.
    QTimer::singleShot(0, this, &RecipientsViewModel::refreshContacts);
    loadFrequent();
}

void RecipientsViewModel::refreshContacts()
{
    std::shared_ptr<ContactsRepository> repository;
    try {
        if (m_container)
            repository = m_container->read(contactsRepositoryProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[destinos] repositório de contatos indisponível"), error);
    }
    // With nothing to refresh from, loading ends here; otherwise an empty list would stay in the
    // "loading" state.
    if (!repository) {
        m_contactsLoading = false;
        emit listChanged();
        return;
    }
    detached(
        [self = QPointer<RecipientsViewModel>(this), repository]() -> QCoro::Task<> {
            auto refreshing = repository->refresh();
            co_await refreshing; // a failure leaves the cached contacts
            if (!self)
                co_return;
            // Cleared before rebuild, whose listChanged makes QML read listState again.
            self->m_contactsLoading = false;
            self->rebuild();
        },
        QStringLiteral("[destinos] atualização dos contatos"));
}

// Relies on start having checked the container. If any of these reads throws, the frequent ids
// stay empty and the list is shown without that section.
void RecipientsViewModel::loadFrequent()
{
    std::shared_ptr<FrequentesApi> api;
    std::shared_ptr<AppDatabase> db;
    std::optional<QString> me;
    qint64 nowMs = 0;
    try {
        api = m_container->read(frequentesApiProvider);
        db = m_container->read(appDatabaseProvider);
        const QString user = *m_container->read(currentUsernameProvider);
        // An empty user name is passed on as no user at all.
        if (!user.isEmpty())
            me = user;
        // Microseconds become milliseconds: 5,000,000 gives 5,000.
        nowMs = m_container->read(clockProvider)->nowMicros() / 1000;
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[destinos] frequentes indisponíveis"), error);
        return;
    }
    detached(
        [self = QPointer<RecipientsViewModel>(this), api, db, me, nowMs]() -> QCoro::Task<> {
            auto loading = pickerFrequentIds(api, db, me, nowMs);
            const QList<qint64> ids = co_await loading;
            if (!self)
                co_return;
            self->m_frequentIds = ids;
            self->rebuild();
        },
        QStringLiteral("[destinos] frequentes"));
}

void RecipientsViewModel::rebuild()
{
    RecipientListInput input;
    // A stream that could not be read leaves its part of the input empty, and the list is built
    // from the rest.
    if (m_contacts)
        input.contacts = m_contacts->contacts();
    if (m_conversations)
        input.conversations = m_conversations->conversations();
    input.includeGroups = includeGroups();
    for (const QString& name : m_excluded)
        input.excludedUserNames.insert(name);
    input.query = m_query;
    input.frequentIds = m_frequentIds;
    m_errorText = m_contacts ? m_contacts->errorMessage() : QString();
    // All ticks are handed over, including those whose rows the current query filters out.
    QSet<QString> selected(m_selected.cbegin(), m_selected.cend());
    m_rows->setRows(recipientRows(input), selected);
    // Emitted on every rebuild, since listState depends on the row count, the query and the error
    // text together.
    emit listChanged();
}

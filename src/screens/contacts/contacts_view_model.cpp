/*
 * Feeds the accepted contacts tab from shared providers. componentComplete starts m_follow, which
 * calls follow to read the providers and connect their changes to rebuild; rebuild then derives
 * the status, rows and letters from the current result. Typed text takes a longer way:
 * setSearchText restarts the debounce timer and applyQuery writes the shared query, while the
 * field itself does not touch the rows. m_texts must be set before the first rebuild, which
 * dereferences it for each contact.
 */
#include "screens/contacts/contacts_view_model.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "core/text/ecma_text.h"
#include "core/text/sanitize.h"
#include "core/time/clock_provider.h"
#include "features/contacts/data/contacts_providers.h"
#include "screens/contacts/contact_tile_text.h"
#include "screens/contacts/contacts_refresh.h"
#include "screens/contacts/contacts_texts.h"
#include "l10n/app_localizations.h"
#include "services/session/session_providers.h"

ContactsViewModel::ContactsViewModel(QObject* parent)
    : QObject(parent)
    , m_rows(new ContactRowsModel(this))
    , m_refresh(new ContactsRefresh(this))
    , m_follow([this] { follow(); })
{
    connect(m_refresh, &ContactsRefresh::refreshingChanged, this, &ContactsViewModel::refreshingChanged);
}

// Defined here because the header only forward-declares ClockTimer, which the unique_ptr must see
// whole to delete.
ContactsViewModel::~ContactsViewModel() = default;

void ContactsViewModel::componentComplete()
{
    m_texts = &contactsTextsFor(this);
    m_container = QmlServices::container(this);
    if (!m_container)
        return;
    m_debounce = m_container->read(clockProvider)->createTimer();
    m_debounce->setSingleShot(true);
    connect(m_debounce.get(), &ClockTimer::timeout, this, &ContactsViewModel::applyQuery);
    // start calls follow at once, so the texts, container and timer are set up before it.
    m_follow.start(*m_container, {contactsSearchResultProvider.key(), contactsRepositoryProvider.key(),
                                  contactNicknamesProvider.key(), contactsSearchQueryProvider.key()});
    // The contacts and received requests are fetched once the screen is up.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked when the queued call runs, since the repository is still null if follow
            // could not read it.
            if (m_repository)
                ContactsRefresh::runQuietly(m_repository);
        },
        Qt::QueuedConnection);
}

void ContactsViewModel::follow()
{
    if (!m_container)
        return;
    try {
        m_repository = m_container->read(contactsRepositoryProvider);
        m_query = m_container->read(contactsSearchQueryProvider);
        m_nicknames = m_container->read(contactNicknamesProvider);
        // One lease is taken and reused by later runs; only the value it gives is read afresh.
        if (!m_resultLease)
            m_resultLease = m_container->lease(contactsSearchResultProvider);
        m_result = m_resultLease.get();
    } catch (const std::exception& error) {
        // A failed run keeps no connections and leaves the rows alone. The next invalidation of a
        // followed key tries again.
        appLog().w(QStringLiteral("[contatos] lista indisponível"), error);
        m_result.reset();
        m_status = QStringLiteral("error");
        m_errorText = sanitizeForText(QString::fromUtf8(error.what()));
        emit stateChanged();
        return;
    }
    if (m_result)
        m_follow.keep(connect(m_result.get(), &AsyncValueBase::changed, this, &ContactsViewModel::rebuild));
    if (m_nicknames)
        m_follow.keep(connect(m_nicknames.get(), &ContactNicknamesNotifier::changed, this, &ContactsViewModel::rebuild));
    rebuild();
}

void ContactsViewModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    if (m_debounce) {
        // Each edit restarts the wait: edits at 0 and 200 ms give one query at 550 ms.
        m_debounce->stop();
        m_debounce->start(std::chrono::milliseconds(kSearchDebounceMs));
    }
}

void ContactsViewModel::applyQuery()
{
    if (m_query)
        m_query->setText(m_searchText); // as typed; the list trims it
}

void ContactsViewModel::rebuild()
{
    // Follows the shared query, not the field, so it lags behind typing until the debounce fires.
    const bool searching = m_query && !EcmaText::isBlank(m_query->text());
    QString status;
    QString errorText;
    QList<ContactRow> rows;
    QStringList letters;
    if (!m_result || m_result->isLoading()) {
        // Loading leaves letters empty while the old rows stay, so the index bar finds no jump
        // until a list is back.
        status = QStringLiteral("loading");
    } else if (m_result->hasError()) {
        status = QStringLiteral("error");
        // A failed server search is a state error; a failed cache read keeps its own text.
        errorText = sanitizeForText(searching ? QStringLiteral("Bad state: ") + m_result->errorMessage()
                                              : m_result->errorMessage());
    } else if (!m_result->value() || m_result->value()->isEmpty()) {
        status = QStringLiteral("empty");
    } else {
        status = QStringLiteral("list");
        for (const ContactSection& section : ContactSections::group(ContactSections::sortByName(*m_result->value()))) {
            letters << section.letter;
            ContactRow header;
            header.kind = ContactRow::Kind::SectionHeader;
            // The "h:" and "c:" prefixes keep header and contact keys apart, and headerRow looks
            // up this same form.
            header.key = QStringLiteral("h:") + section.letter;
            header.title = sanitizeForText(section.letter);
            rows << header;
            for (const Contact& contact : section.contacts) {
                ContactRow row = ContactTileText::row(
                    contact, ContactRow::Kind::Contact, QStringLiteral("c:%1:%2").arg(contact.id).arg(contact.contactName),
                    m_nicknames ? m_nicknames->listedNickname(contact.contactName) : std::nullopt, std::nullopt, *m_texts);
                row.unreadBadge = ContactSections::unreadBadge(contact.unreadCount);
                rows << row;
            }
        }
    }
    // While a list loads the rows stay (the view shows the progress indicator), so the next
    // list arrives as row changes.
    if (status != QLatin1String("loading"))
        m_rows->setRows(std::move(rows));
    // Outside loading the rows are already replaced here, so a stateChanged handler that calls
    // headerRow finds the new sections. A change in the rows alone does not emit this signal.
    if (status != m_status || errorText != m_errorText || searching != m_searching || letters != m_sectionLetters) {
        m_status = status;
        m_errorText = errorText;
        m_searching = searching;
        m_sectionLetters = letters;
        emit stateChanged();
    }
}

bool ContactsViewModel::refreshing() const
{
    return m_refresh->isRefreshing();
}

void ContactsViewModel::refresh()
{
    if (m_repository)
        m_refresh->run(m_repository, QStringLiteral("[contatos] refresh"));
}

QString ContactsViewModel::indexLetterAt(double y, double height)
{
    // The tracker is not consulted during a search, so its last letter stays as it was.
    if (m_searching)
        return {};
    return m_index.handlePosition(y, height, m_sectionLetters).value_or(QString());
}

int ContactsViewModel::headerRow(const QString& letter) const
{
    return m_rows->indexOfKey(QStringLiteral("h:") + letter);
}

QString ContactsViewModel::chatLocation(const QString& contactName)
{
    return QStringLiteral("/chat/") + QString::number(dmConversationId(contactName));
}

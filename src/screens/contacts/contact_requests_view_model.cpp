/*
 * Merges two sources of contact requests, the received stream and the leased sent list, into three
 * row models and their status texts. follow() reads the sources from the container and connects
 * their signals so that rebuild() recomputes the rows and statuses from the current state instead
 * of patching them. answer() marks an id in m_busy, rebuilds so its row shows that, and lets
 * runAnswer() wait for the repository and clear the mark. Nothing is followed until
 * componentComplete() finds a container.
 */
#include "screens/contacts/contact_requests_view_model.h"

#include "core/async/detached.h"
#include "core/providers/qml_services.h"
#include "core/result/error_cause.h"
#include "core/text/sanitize.h"
#include "features/contacts/data/contacts_providers.h"
#include "screens/contacts/contact_tile_text.h"
#include "screens/contacts/contacts_refresh.h"
#include "screens/contacts/contacts_texts.h"
#include "l10n/app_localizations.h"
#include "services/session/session_providers.h"

ContactRequestsViewModel::ContactRequestsViewModel(QObject* parent)
    : QObject(parent)
    , m_pendingRows(new ContactRowsModel(this))
    , m_receivedRows(new ContactRowsModel(this))
    , m_sentRows(new ContactRowsModel(this))
    , m_refresh(new ContactsRefresh(this))
    , m_follow([this] { follow(); })
{
    connect(m_refresh, &ContactsRefresh::refreshingChanged, this, &ContactRequestsViewModel::refreshingChanged);
}

ContactRequestsViewModel::~ContactRequestsViewModel() = default;

void ContactRequestsViewModel::componentComplete()
{
    // Set before m_follow starts, because rebuild() dereferences m_texts without a check.
    m_texts = &contactsTextsFor(this);
    m_container = QmlServices::container(this);
    if (!m_container)
        return;
    m_follow.start(*m_container, {pendingIncomingContactsProvider.key(), pendingSentContactsProvider.key(),
                                  contactsRepositoryProvider.key(), contactNicknamesProvider.key()});
}

void ContactRequestsViewModel::follow()
{
    if (!m_container)
        return;
    try {
        m_repository = m_container->read(contactsRepositoryProvider);
        m_nicknames = m_container->read(contactNicknamesProvider);
        auto received = m_container->read(pendingIncomingContactsProvider);
        // follow() can run again with the same stream, whose last failure must then stay shown;
        // only a different stream starts without one.
        if (received != m_received)
            m_receivedFailed = false;
        m_received = std::move(received);
        // The lease is taken once and kept in a member, so later runs reuse it rather than asking
        // the container for another.
        if (!m_sentLease)
            m_sentLease = m_container->lease(pendingSentContactsProvider);
        m_sent = m_sentLease.get();
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[contatos] pedidos indisponíveis"), error);
        // Leaves the received and pending lists in "error" and the sent list in "loading", which
        // is how rebuild() reads a null m_sent. With m_received null, the next successful run sees
        // a different stream and clears the failure.
        m_received.reset();
        m_sent.reset();
        m_receivedFailed = true;
        m_receivedError = sanitizeForText(QString::fromUtf8(error.what()));
        rebuild();
        return;
    }
    m_follow.keep(connect(m_received.get(), &ContactListStream::changed, this, [this] {
        m_receivedFailed = false;
        rebuild();
    }));
    m_follow.keep(connect(m_received.get(), &ContactListStream::failed, this, [this](const QString& message) {
        m_receivedFailed = true;
        m_receivedError = sanitizeForText(message);
        rebuild();
    }));
    m_follow.keep(connect(m_sent.get(), &AsyncValueBase::changed, this, &ContactRequestsViewModel::rebuild));
    m_follow.keep(connect(m_nicknames.get(), &ContactNicknamesNotifier::changed, this, &ContactRequestsViewModel::rebuild));
    rebuild();
}

void ContactRequestsViewModel::rebuild()
{
    const AppLocalizations& texts = *m_texts;
    const auto nicknameOf = [this](const QString& username) {
        return m_nicknames ? m_nicknames->listedNickname(username) : std::nullopt;
    };

    QString receivedStatus;
    QList<ContactRow> received;
    // A failure wins over contacts the stream may still hold, so the rows give way to the error
    // until a change or a new stream clears the flag.
    if (m_receivedFailed) {
        receivedStatus = QStringLiteral("error");
    } else if (!m_received || !m_received->hasValue()) {
        receivedStatus = QStringLiteral("loading");
    } else {
        for (const Contact& contact : m_received->contacts()) {
            // The r and s prefixes keep keys apart where both kinds share the pending list:
            // request 7 of ana is "r:7:ana" when received and "s:7:ana" when sent. The busy flag
            // is not part of the key, so a row keeps its identity while it is being answered.
            ContactRow row = ContactTileText::row(contact, ContactRow::Kind::ReceivedRequest,
                                                  QStringLiteral("r:%1:%2").arg(contact.id).arg(contact.contactName),
                                                  nicknameOf(contact.contactName), std::nullopt, texts);
            row.busy = m_busy.contains(contact.id);
            received << row;
        }
        receivedStatus = received.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }

    QString sentStatus;
    QString sentError;
    QList<ContactRow> sent;
    // Loading hides any error or value and leaves sent empty, so the pending list has no sent rows
    // meanwhile.
    if (!m_sent || m_sent->isLoading()) {
        sentStatus = QStringLiteral("loading");
    } else if (m_sent->hasError()) {
        sentStatus = QStringLiteral("error");
        sentError = sanitizeForText(m_sent->error() ? ErrorCause::describeException(m_sent->error())
                                                    : m_sent->errorMessage());
    } else {
        for (const Contact& contact : m_sent->value().value_or(QList<Contact>())) {
            sent << ContactTileText::row(contact, ContactRow::Kind::SentRequest,
                                         QStringLiteral("s:%1:%2").arg(contact.id).arg(contact.contactName),
                                         nicknameOf(contact.contactName),
                                         ContactTileText::sentSubtitle(contact, texts.contactsAwaitingAnswer()), texts);
        }
        sentStatus = sent.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }

    QString pendingStatus = receivedStatus;
    QList<ContactRow> pending;
    // Sent requests join only once the received ones are known. Two received and one sent give
    // five rows: title, two rows, title, one row. Three sent alone give four, as the sent title
    // needs no received rows, whereas received requests alone get no title.
    if (receivedStatus == QLatin1String("empty") || receivedStatus == QLatin1String("list")) {
        if (!received.isEmpty() && !sent.isEmpty()) {
            ContactRow title;
            title.kind = ContactRow::Kind::SectionTitle;
            title.key = QStringLiteral("t:received");
            title.title = texts.contactsReceived();
            pending << title;
        }
        pending << received;
        if (!sent.isEmpty()) {
            ContactRow title;
            title.kind = ContactRow::Kind::SectionTitle;
            title.key = QStringLiteral("t:sent");
            title.title = texts.contactsSent();
            pending << title << sent;
        }
        pendingStatus = pending.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }

    // The models are filled before stateChanged goes out, so a handler that reads a new status
    // finds the matching rows.
    m_receivedRows->setRows(received);
    m_sentRows->setRows(sent);
    m_pendingRows->setRows(pending);
    if (pendingStatus != m_pendingStatus || receivedStatus != m_receivedStatus || sentStatus != m_sentStatus ||
        sentError != m_sentError) {
        m_pendingStatus = pendingStatus;
        m_receivedStatus = receivedStatus;
        m_sentStatus = sentStatus;
        m_sentError = sentError;
        emit stateChanged();
    } else if (receivedStatus == QLatin1String("error")) {
        // m_receivedError is written outside rebuild() and not compared above: a second failure
        // with another message leaves the statuses equal.
        emit stateChanged(); // the text may have changed
    }
}

bool ContactRequestsViewModel::refreshing() const
{
    return m_refresh->isRefreshing();
}

void ContactRequestsViewModel::refresh()
{
    if (m_repository)
        m_refresh->run(m_repository, QStringLiteral("[contatos] refresh dos pedidos"));
}

void ContactRequestsViewModel::refreshQuietly()
{
    if (m_repository)
        ContactsRefresh::runQuietly(m_repository);
}

void ContactRequestsViewModel::refreshAll()
{
    if (m_repository)
        m_refresh->run(m_repository, QStringLiteral("[contatos] refresh dos pedidos"), [this] { reloadSent(); });
}

void ContactRequestsViewModel::reloadSent()
{
    if (m_container)
        m_container->invalidate(pendingSentContactsProvider);
}

void ContactRequestsViewModel::answer(qint64 id, bool accept)
{
    if (!m_repository || m_busy.contains(id))
        return;
    m_busy.insert(id);
    rebuild();
    detached(runAnswer(id, accept), QStringLiteral("[contatos] resposta ao pedido"));
}

QCoro::Task<> ContactRequestsViewModel::runAnswer(qint64 id, bool accept)
{
    QPointer<ContactRequestsViewModel> self(this);
    // The local pointer keeps this repository alive even if follow() replaces m_repository during
    // the wait.
    const std::shared_ptr<ContactsRepository> repository = m_repository;
    const QString done = accept ? m_texts->contactsAcceptDone() : m_texts->contactsDeclineDone();
    QCoro::Task<Result<void>> answering = accept ? repository->accept(id) : repository->decline(id);
    const Result<void> result = co_await answering;
    if (!self)
        co_return; // the screen went: the request is answered, nothing is shown
    emit self->snack(result.isOk() ? done : sanitizeForText(QStringLiteral("Bad state: ") + result.error()));
    // The mark is cleared after a failure too, so the request can be answered again. rebuild()
    // does not drop an answered row itself; the row goes when the stream's contacts no longer
    // include it.
    self->m_busy.remove(id);
    self->rebuild();
}

/*
 * Backs the compose page of one broadcast list: the list's detail provider supplies the title,
 * recipient count and load state, and the repository sends the typed text. Nothing is followed
 * until componentComplete has found the container; after that, a changed list id replaces the
 * followed value. send() checks the input and marks the page busy at once, and the coroutine
 * runSend later lifts that mark and reports either an error text or sent().
 */
#include "screens/broadcast/broadcast_compose_view_model.h"

#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "features/broadcast/data/broadcast_providers.h"
#include "shared/models/followed_async_value.h"

#include <QUuid>

BroadcastComposeViewModel::BroadcastComposeViewModel(QObject* parent)
    : QObject(parent)
{
}

BroadcastComposeViewModel::~BroadcastComposeViewModel() = default;

void BroadcastComposeViewModel::componentComplete()
{
    // Before this is set, setListId only stores the id, so the page's initial bindings lead to a
    // single follow() below.
    m_complete = true;
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    m_container = container;
    try {
        m_repository = container->read(broadcastRepositoryProvider);
    } catch (const std::exception&) {
        // Sending stays disabled.
    }
    follow();
    emit stateChanged();
}

void BroadcastComposeViewModel::setListId(qint64 id)
{
    if (id == m_listId)
        return;
    m_listId = id;
    emit listIdChanged();
    if (m_complete)
        follow();
}

void BroadcastComposeViewModel::follow()
{
    if (!m_container)
        return;
    // Deleting the old follower also removes its connection, so a late result for the previous
    // list cannot emit listChanged here. On the first call the pointer is null and the delete does
    // nothing.
    delete m_followed;
    QPointer<ProviderContainer> guarded(m_container);
    const qint64 id = m_listId;
    // The reader keeps the id it was made with, and yields null once the container is gone.
    m_followed = new FollowedAsyncValue(
        m_container, broadcastListDetailProvider(id),
        [guarded, id]() -> std::shared_ptr<AsyncValueBase> {
            return guarded ? std::shared_ptr<AsyncValueBase>(guarded->read(broadcastListDetailProvider(id))) : nullptr;
        },
        this);
    connect(m_followed, &FollowedAsyncValue::changed, this, &BroadcastComposeViewModel::listChanged);
    emit listChanged();
}

bool BroadcastComposeViewModel::loading() const
{
    return m_followed && m_followed->isLoading();
}

QString BroadcastComposeViewModel::loadError() const
{
    if (!m_followed || !m_followed->hasError())
        return {};
    return sanitizeForText(QStringLiteral("Bad state: ") + m_followed->errorMessage());
}

bool BroadcastComposeViewModel::hasList() const
{
    return m_followed && m_followed->value() && m_followed->value()->hasValue();
}

QString BroadcastComposeViewModel::title() const
{
    if (!hasList())
        return QStringLiteral("Transmissão");
    // The cast is unchecked: it relies on broadcastListDetailProvider holding an
    // AsyncValue<BroadcastList>, and on hasList() having ruled out a null or empty value.
    return sanitizeForText(std::static_pointer_cast<AsyncValue<BroadcastList>>(m_followed->value())->value()->title);
}

QString BroadcastComposeViewModel::recipientsLine() const
{
    if (!hasList())
        return {};
    const qint64 n = std::static_pointer_cast<AsyncValue<BroadcastList>>(m_followed->value())->value()->size();
    return QStringLiteral("Enviar para %1 destinatário(s):").arg(n);
}

void BroadcastComposeViewModel::setMessage(const QString& value)
{
    if (value == m_message)
        return;
    m_message = value;
    emit messageChanged();
    emit stateChanged();
}

bool BroadcastComposeViewModel::canSend() const
{
    return !m_busy && !m_message.trimmed().isEmpty() && m_repository;
}

bool BroadcastComposeViewModel::send()
{
    if (!canSend())
        return false;
    // Set before the coroutine starts, so a second press fails canSend() while the first is
    // pending.
    m_busy = true;
    m_errorText.clear();
    emit stateChanged();
    // Every press is a new send: a new nonce, so the server never takes it for a repeat.
    runSend(QUuid::createUuid().toString(QUuid::WithoutBraces), m_listId, m_message.trimmed());
    return true;
}

// The parameters are taken by value because they must live in the coroutine frame after send() has
// returned.
QCoro::Task<> BroadcastComposeViewModel::runSend(QString nonce, qint64 listId, QString text)
{
    QPointer<BroadcastComposeViewModel> self(this);
    // This copy keeps the repository alive across the wait, even if the view model and its
    // m_repository are destroyed.
    const std::shared_ptr<BroadcastRepository> repository = m_repository;
    QCoro::Task<Result<qint64>> sending = repository->send(nonce, listId, text);
    const Result<qint64> sent = co_await std::move(sending);
    if (!self)
        co_return;
    self->m_busy = false;
    if (!sent.isOk()) {
        self->m_errorText = sanitizeForText(sent.error());
        emit self->stateChanged();
        co_return;
    }
    // Cleared on success only; after a failure the text stays for another press.
    self->m_message.clear();
    emit self->messageChanged();
    emit self->stateChanged();
    emit self->sent();
}

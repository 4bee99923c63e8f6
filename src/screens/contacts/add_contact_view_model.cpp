/*
 * Holds the add-contact form's input and turns one press of send into a checked contact request.
 * submit() validates the fields with AddContactRules, publishes the errors and, when there are
 * none, starts runSend(), which waits for the repository and reports back by signals. m_busy spans
 * that wait and blocks a second send. componentComplete() must have run first, because it supplies
 * the texts and the repository.
 */
#include "screens/contacts/add_contact_view_model.h"

#include "core/async/detached.h"
#include "core/providers/qml_services.h"
#include "core/text/ecma_text.h"
#include "core/text/sanitize.h"
#include "features/contacts/data/contacts_providers.h"
#include "screens/contacts/add_contact_rules.h"
#include "screens/contacts/contacts_texts.h"
#include "l10n/app_localizations.h"
#include "services/session/session_providers.h"

AddContactViewModel::AddContactViewModel(QObject* parent)
    : QObject(parent)
{
}

AddContactViewModel::~AddContactViewModel() = default;

void AddContactViewModel::componentComplete()
{
    m_texts = &contactsTextsFor(this);
    if (ProviderContainer* container = QmlServices::container(this))
        m_repository = container->read(contactsRepositoryProvider);
}

void AddContactViewModel::setUsername(const QString& username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit usernameChanged();
}

void AddContactViewModel::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

int AddContactViewModel::maxMessageLength() const
{
    return AddContactRules::kMaxMessageLength;
}

QVariantMap AddContactViewModel::filterUsername(const QString& edited, int cursor) const
{
    const AddContactNameEdit edit = AddContactRules::filterUsername(edited, cursor);
    return {{QStringLiteral("text"), edit.text}, {QStringLiteral("cursor"), edit.cursor}};
}

bool AddContactViewModel::submit()
{
    // m_texts is null until componentComplete(), and the error texts below need it.
    if (m_busy || !m_texts)
        return false;
    QString usernameError;
    switch (AddContactRules::checkUsername(m_username)) {
    case AddContactRules::UsernameProblem::Empty:
        usernameError = m_texts->addContactUsernameRequired();
        break;
    case AddContactRules::UsernameProblem::Invalid:
        usernameError = m_texts->addContactUsernameInvalid();
        break;
    case AddContactRules::UsernameProblem::None:
        break;
    }
    const QString messageError = AddContactRules::messageTooLong(m_message) ? m_texts->addContactMessageTooLong() : QString();
    // Both errors are replaced together and announced once, so a corrected field loses its old
    // error here; the setters leave the errors alone until the next press.
    if (usernameError != m_usernameError || messageError != m_messageError) {
        m_usernameError = usernameError;
        m_messageError = messageError;
        emit errorsChanged();
    }
    if (!usernameError.isEmpty() || !messageError.isEmpty() || !m_repository)
        return false;

    setBusy(true);
    const QString message = EcmaText::trim(m_message);
    // The name is trimmed here just as checkUsername() trimmed it for its check. A greeting of
    // blanks only, such as three spaces, trims to empty and goes out as no message.
    detached(runSend(EcmaText::trim(m_username), message.isEmpty() ? std::nullopt : std::optional<QString>(message)),
             QStringLiteral("[contatos] pedido de contato"));
    return true;
}

QCoro::Task<> AddContactViewModel::runSend(QString username, std::optional<QString> message)
{
    // The view-model may be destroyed during the wait. self then turns null and no member is
    // touched, while the local repository pointer keeps the repository alive until the call ends.
    QPointer<AddContactViewModel> self(this);
    const std::shared_ptr<ContactsRepository> repository = m_repository;
    const QString sentText = m_texts->addContactSentTo(username);
    QCoro::Task<Result<void>> sending = repository->add(username, message);
    const Result<void> result = co_await sending;
    if (!self)
        co_return;
    if (result.isErr()) {
        emit self->snack(sanitizeForText(result.error()));
        self->setBusy(false);
        co_return;
    }
    emit self->snack(sanitizeForText(sentText));
    emit self->sent(); // stays busy until the page is gone
}

void AddContactViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

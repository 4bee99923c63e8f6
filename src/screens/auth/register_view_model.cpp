/*
 * Runs the registration form along two independent paths. Editing the user name restarts a timer,
 * whose timeout asks whether the name is free and records the answer as the name's status.
 * Submitting validates every field, using that status only to reject a name known to be taken, and
 * then sends the account in a coroutine that fills either the success or the error banner. The two
 * paths meet in the user-name error, which comes from the last submit if it has one and from the
 * status otherwise.
 */
#include "screens/auth/register_view_model.h"

#include "core/providers/qml_services.h"
#include "core/time/clock_provider.h"
#include "features/auth/domain/auth_actions_provider.h"
#include "screens/auth/auth_validators.h"
#include "screens/auth/username_input.h"

#include <QPointer>

RegisterViewModel::RegisterViewModel(QObject* parent)
    : QObject(parent)
{
}

RegisterViewModel::~RegisterViewModel() = default;

void RegisterViewModel::componentComplete()
{
    // Services already given through setServices() are kept.
    if (m_actions)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        setServices(container->read(authActionsProvider), container->read(clockProvider));
}

void RegisterViewModel::setServices(std::shared_ptr<AuthActions> actions, std::shared_ptr<Clock> clock)
{
    m_actions = std::move(actions);
    m_clock = std::move(clock);
    // A new clock needs a new timer, and destroying the old one also ends its connection; with a
    // null clock no availability check is started.
    m_debounce.reset();
    if (m_clock) {
        m_debounce = m_clock->createTimer();
        m_debounce->setSingleShot(true);
        connect(m_debounce.get(), &ClockTimer::timeout, this, &RegisterViewModel::checkPending);
    }
}

void RegisterViewModel::setFirstName(const QString& value)
{
    if (value == m_firstName)
        return;
    m_firstName = value;
    emit fieldsChanged();
}

void RegisterViewModel::setLastName(const QString& value)
{
    if (value == m_lastName)
        return;
    m_lastName = value;
    emit fieldsChanged();
}

void RegisterViewModel::setPassword(const QString& value)
{
    if (value == m_password)
        return;
    m_password = value;
    emit fieldsChanged();
}

void RegisterViewModel::setConfirmation(const QString& value)
{
    if (value == m_confirmation)
        return;
    m_confirmation = value;
    emit fieldsChanged();
}

QString RegisterViewModel::usernameSupportingText() const
{
    switch (m_status) {
    case UsernameStatus::Checking:
        return QStringLiteral("Verificando disponibilidade...");
    case UsernameStatus::Available:
        return QStringLiteral("Usuário disponível.");
    default:
        return {};
    }
}

QString RegisterViewModel::usernameError() const
{
    // The submit error comes first and stays until the next submit replaces it, whatever the
    // status does.
    if (!m_usernameValidationError.isEmpty())
        return m_usernameValidationError;
    switch (m_status) {
    case UsernameStatus::Taken:
        return QStringLiteral("Este usuário já está em uso.");
    case UsernameStatus::Error:
        return m_statusError;
    default:
        return {};
    }
}

void RegisterViewModel::usernameEdited(const QString& text)
{
    if (text != m_username) {
        m_username = text;
        emit usernameChanged();
    }
    const QString name = text.trimmed().toLower();
    // Stopped before the validity test, so that a name cut down to one letter cancels the check
    // queued for the longer one.
    if (m_debounce)
        m_debounce->stop();
    if (!UsernameInput::isValidUsername(name)) {
        setStatus(UsernameStatus::Idle);
        return;
    }
    setStatus(UsernameStatus::Checking);
    m_pendingName = name;
    // Valid edits at 0, 200 and 400 ms give one check, at 850 ms.
    if (m_debounce)
        m_debounce->start(kCheckDelay);
}

void RegisterViewModel::checkPending()
{
    if (m_actions)
        runCheck(m_pendingName);
}

QCoro::Task<> RegisterViewModel::runCheck(QString name)
{
    QPointer<RegisterViewModel> self(this);
    // With "ana" asked, then "anab" asked, then "ana" typed again, the first answer matches the
    // field but not this record, so it is dropped and the new check for "ana" decides.
    m_lastRequestedName = name;
    auto actions = m_actions;
    std::optional<Result<bool>> answer;
    try {
        answer = co_await actions->checkUsername(name);
    } catch (...) {
        answer = Result<bool>(Err(QStringLiteral("Falha ao verificar nome.")));
    }
    // A screen that has closed, or an answer for a name that is no longer the latest one
    // asked about or no longer the one in the field, is dropped: an edit since the request
    // (even one whose own check has not started yet) leaves the status to that edit.
    if (!self || self->m_lastRequestedName != name || self->m_username.trimmed().toLower() != name)
        co_return;
    if (answer->isOk())
        self->setStatus(answer->value() ? UsernameStatus::Available : UsernameStatus::Taken);
    else
        self->setStatus(UsernameStatus::Error, answer->error());
}

void RegisterViewModel::setStatus(UsernameStatus status, const QString& errorText)
{
    if (status == m_status && errorText == m_statusError)
        return;
    m_status = status;
    // Every status but Error is set without a text, which clears the message of an earlier
    // failure.
    m_statusError = errorText;
    emit usernameStatusChanged();
}

bool RegisterViewModel::submit()
{
    if (m_busy)
        return false;

    // Only Taken blocks the form; a check still running or failed leaves the decision to the
    // registration request.
    const QString usernameError = AuthValidators::registerUsername(m_username, m_status == UsernameStatus::Taken);
    m_firstNameError = AuthValidators::requiredField(m_firstName);
    m_lastNameError = AuthValidators::requiredField(m_lastName);
    m_passwordError = AuthValidators::newPassword(m_password);
    m_confirmationError = AuthValidators::confirmation(m_confirmation, m_password);
    m_usernameValidationError = usernameError;
    emit fieldErrorsChanged();
    // Needed besides fieldErrorsChanged because usernameError is notified through this signal.
    emit usernameStatusChanged();
    if (!usernameError.isEmpty() || !m_firstNameError.isEmpty() || !m_lastNameError.isEmpty()
        || !m_passwordError.isEmpty() || !m_confirmationError.isEmpty())
        return false;

    const QString first = m_firstName.trimmed();
    const QString last = m_lastName.trimmed();
    QStringList parts;
    if (!first.isEmpty())
        parts << first;
    if (!last.isEmpty())
        parts << last;
    // The space between the names counts: 60 and 59 characters make 120 and pass, 60 and 60 make
    // 121 and fail.
    if (parts.join(QLatin1Char(' ')).size() > kMaxFullNameLength) {
        m_error = QStringLiteral("Nome completo muito longo (máx. 120 caracteres).");
        emit bannersChanged();
        return false;
    }
    if (!m_actions)
        return false;

    // Busy goes up before the coroutine starts, or one finishing at once would leave it raised.
    setBusy(true);
    m_error.clear();
    m_success.clear();
    emit bannersChanged();
    // The names go trimmed and the user name lower-cased as it was validated, while both passwords
    // go exactly as typed.
    runRegister(first, last, m_username.trimmed().toLower(), m_password, m_confirmation);
    return true;
}

QCoro::Task<> RegisterViewModel::runRegister(QString firstName, QString lastName, QString username,
                                             QString password, QString confirmation)
{
    QPointer<RegisterViewModel> self(this);
    auto actions = m_actions;
    std::optional<Result<QString>> answer;
    try {
        answer = co_await actions->registerAccount(std::move(firstName), std::move(lastName), std::move(username),
                                                   std::move(password), std::move(confirmation));
    } catch (...) {
        answer = Result<QString>(Err(QStringLiteral("Falha inesperada ao cadastrar.")));
    }
    // Tested before any member is touched, since the screen may have closed during the request.
    if (!self)
        co_return;
    self->setBusy(false);
    if (answer->isOk())
        self->m_success = QStringLiteral("Cadastro recebido! Aguarde a liberação do administrador para entrar.");
    else
        self->m_error = answer->error();
    emit self->bannersChanged();
}

void RegisterViewModel::toggleObscured()
{
    if (m_busy)
        return;
    m_obscured = !m_obscured;
    emit obscuredChanged();
}

void RegisterViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

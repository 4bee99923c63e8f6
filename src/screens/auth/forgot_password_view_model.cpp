/*
 * Drives a password reset in two requests, each split into a synchronous submit and a coroutine
 * that waits for the answer. A submit checks the step and the fields, raises busy, clears the old
 * error and starts the coroutine; the coroutine lowers busy and either shows the error or moves to
 * the next step. The step only goes forward, from Name to Reset to Done, and a failed request
 * leaves it where it is so the user can try again.
 */
#include "screens/auth/forgot_password_view_model.h"

#include "core/providers/qml_services.h"
#include "features/auth/domain/auth_actions_provider.h"
#include "screens/auth/auth_validators.h"

#include <QPointer>

ForgotPasswordViewModel::ForgotPasswordViewModel(QObject* parent)
    : QObject(parent)
{
}

ForgotPasswordViewModel::~ForgotPasswordViewModel() = default;

void ForgotPasswordViewModel::componentComplete()
{
    // Operations handed over earlier through setActions() win over the container's.
    if (m_actions)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        m_actions = container->read(authActionsProvider);
}

QString ForgotPasswordViewModel::subtitle() const
{
    switch (m_step) {
    case Step::Name:
        return QStringLiteral("Informe seu usuário para verificar se a redefinição está liberada.");
    case Step::Reset:
        return QStringLiteral("Defina uma nova senha para ") + m_user.value_or(QString()) + QLatin1Char('.');
    case Step::Done:
        return QStringLiteral("Senha atualizada com sucesso.");
    }
    return {};
}

void ForgotPasswordViewModel::setUsername(const QString& value)
{
    if (value == m_username)
        return;
    m_username = value;
    emit fieldsChanged();
}

void ForgotPasswordViewModel::setPassword(const QString& value)
{
    if (value == m_password)
        return;
    m_password = value;
    emit fieldsChanged();
}

void ForgotPasswordViewModel::setConfirmation(const QString& value)
{
    if (value == m_confirmation)
        return;
    m_confirmation = value;
    emit fieldsChanged();
}

bool ForgotPasswordViewModel::submitName()
{
    if (m_busy || m_step != Step::Name)
        return false;
    m_usernameError = AuthValidators::loginUsername(m_username);
    emit fieldErrorsChanged();
    if (!m_usernameError.isEmpty() || !m_actions)
        return false;
    // Busy goes up before the coroutine starts, because a coroutine that finishes without
    // suspending would lower it first and leave the form locked.
    setBusy(true);
    setError(QString());
    runCheck(m_username.trimmed().toLower());
    return true;
}

QCoro::Task<> ForgotPasswordViewModel::runCheck(QString name)
{
    // The view-model can be destroyed during the wait, so after co_await members are reached only
    // through this guarded pointer; the local copy of the actions pointer keeps that object alive
    // meanwhile.
    QPointer<ForgotPasswordViewModel> self(this);
    auto actions = m_actions;
    std::optional<Result<void>> answer;
    try {
        answer = co_await actions->forgotCheck(name);
    } catch (...) {
        answer = Result<void>(Err(QStringLiteral("Falha inesperada.")));
    }
    if (!self)
        co_return;
    self->setBusy(false);
    if (answer->isErr()) {
        self->setError(answer->error());
        co_return;
    }
    // Set before stepChanged, since the subtitle is re-read on that signal and contains this name.
    self->m_user = name;
    self->m_step = Step::Reset;
    emit self->stepChanged();
}

bool ForgotPasswordViewModel::submitReset()
{
    if (m_busy || m_step != Step::Reset)
        return false;
    m_passwordError = AuthValidators::newPassword(m_password);
    // Two empty fields match, so then only the password error appears.
    m_confirmationError = AuthValidators::confirmation(m_confirmation, m_password);
    emit fieldErrorsChanged();
    if (!m_passwordError.isEmpty() || !m_confirmationError.isEmpty() || !m_user || !m_actions)
        return false;
    setBusy(true);
    setError(QString());
    // Sends the name the check accepted, not the field's current text, which may have been edited
    // since.
    runReset(*m_user, m_password);
    return true;
}

QCoro::Task<> ForgotPasswordViewModel::runReset(QString name, QString password)
{
    QPointer<ForgotPasswordViewModel> self(this);
    auto actions = m_actions;
    std::optional<Result<void>> answer;
    try {
        answer = co_await actions->forgotReset(std::move(name), std::move(password));
    } catch (...) {
        answer = Result<void>(Err(QStringLiteral("Falha inesperada.")));
    }
    if (!self)
        co_return;
    self->setBusy(false);
    if (answer->isErr()) {
        self->setError(answer->error());
        co_return;
    }
    self->m_step = Step::Done;
    emit self->stepChanged();
}

void ForgotPasswordViewModel::toggleObscured()
{
    if (m_busy)
        return;
    m_obscured = !m_obscured;
    emit obscuredChanged();
}

void ForgotPasswordViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ForgotPasswordViewModel::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

/*
 * Signs in with the typed name and password, and can fill in the last used name beforehand. A
 * submit validates both fields, then starts a coroutine that waits for the login and reports only
 * a failure; success just lowers busy. Prefill runs as a separate coroutine without touching busy,
 * so it can overlap with typing or a submit.
 */
#include "screens/auth/login_view_model.h"

#include "core/providers/qml_services.h"
#include "features/auth/domain/auth_actions_provider.h"
#include "screens/auth/auth_validators.h"

#include <QPointer>

LoginViewModel::LoginViewModel(QObject* parent)
    : QObject(parent)
{
}

LoginViewModel::~LoginViewModel() = default;

void LoginViewModel::componentComplete()
{
    if (m_actions)
        return;
    if (ProviderContainer* container = QmlServices::container(this))
        m_actions = container->read(authActionsProvider);
}

void LoginViewModel::setUsername(const QString& username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit usernameChanged();
}

void LoginViewModel::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void LoginViewModel::prefill()
{
    // Does nothing until the actions are set, by setActions() or componentComplete(), so it must
    // come after one of them.
    if (m_actions)
        runPrefill();
}

QCoro::Task<> LoginViewModel::runPrefill()
{
    QPointer<LoginViewModel> self(this);
    auto actions = m_actions;
    std::optional<QString> stored;
    try {
        stored = co_await actions->lastUsername();
    } catch (...) {
        co_return; // nothing to fill in; the field stays empty
    }
    // The guard is tested first, since the later terms dereference it; the field is read after the
    // wait so that typed text wins.
    if (!self || !stored || stored->isEmpty() || !self->m_username.isEmpty())
        co_return;
    self->setUsername(*stored);
}

bool LoginViewModel::submit()
{
    if (m_busy)
        return false;
    const QString usernameError = AuthValidators::loginUsername(m_username);
    const QString passwordError = AuthValidators::loginPassword(m_password);
    // Repeating a submit with the same errors emits nothing; a corrected field loses its error
    // here, at the next submit.
    if (usernameError != m_usernameError || passwordError != m_passwordError) {
        m_usernameError = usernameError;
        m_passwordError = passwordError;
        emit fieldErrorsChanged();
    }
    if (!usernameError.isEmpty() || !passwordError.isEmpty() || !m_actions)
        return false;

    // Raised before the coroutine starts, which may finish without suspending.
    setBusy(true);
    setError(QString());
    runLogin(m_username.trimmed().toLower(), m_password);
    return true;
}

QCoro::Task<> LoginViewModel::runLogin(QString username, QString password)
{
    // Guards against the view-model being destroyed while the login is pending.
    QPointer<LoginViewModel> self(this);
    auto actions = m_actions;
    std::optional<QString> failure;
    try {
        const Result<void> result = co_await actions->login(std::move(username), std::move(password));
        if (result.isErr())
            failure = result.error();
    } catch (...) {
        failure = QStringLiteral("Falha inesperada ao entrar.");
    }
    if (!self)
        co_return;
    self->setBusy(false);
    if (failure)
        self->setError(*failure);
}

void LoginViewModel::toggleObscured()
{
    if (m_busy)
        return;
    m_obscured = !m_obscured;
    emit obscuredChanged();
}

void LoginViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void LoginViewModel::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

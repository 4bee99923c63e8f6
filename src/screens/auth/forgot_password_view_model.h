/*
 * Holds the state of a three-step reset form for QML, which writes the three text fields and reads
 * the rest through properties. Invokable submits start private coroutines, and their results come
 * back as property changes. Several properties share one signal, so a setter or submit that
 * changes one of them makes bindings on the whole group re-evaluate.
 */
#pragma once

#include "features/auth/domain/auth_actions.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

/// The password-reset wizard: name the account, set a new password, done.
class ForgotPasswordViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stepChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY fieldErrorsChanged)

public:
    // Name accepts only submitName(), Reset only submitReset(), and Done neither.
    enum class Step { Name, Reset, Done };
    Q_ENUM(Step)

    explicit ForgotPasswordViewModel(QObject* parent = nullptr);
    ~ForgotPasswordViewModel() override;

    // Call before componentComplete() to keep the container from being consulted; with no actions
    // at all, both submits validate and return false.
    void setActions(std::shared_ptr<AuthActions> actions) { m_actions = std::move(actions); }

    Step step() const { return m_step; }
    QString subtitle() const;
    QString username() const { return m_username; }
    void setUsername(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString& value);
    bool busy() const { return m_busy; }
    bool obscured() const { return m_obscured; }
    QString error() const { return m_error; }
    QString usernameError() const { return m_usernameError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmationError() const { return m_confirmationError; }
    /// The user name the first step accepted.
    std::optional<QString> acceptedUser() const { return m_user; }

    /// First step: validates the name and asks whether a reset is allowed. True when sent.
    Q_INVOKABLE bool submitName();
    /// Second step: validates the new password and sets it. True when sent.
    Q_INVOKABLE bool submitReset();
    Q_INVOKABLE void toggleObscured();

    void classBegin() override {}
    void componentComplete() override;

signals:
    // Also announces subtitle, which depends on the step and the accepted name.
    void stepChanged();
    void fieldsChanged();
    void busyChanged();
    void obscuredChanged();
    void errorChanged();
    void fieldErrorsChanged();

private:
    // Parameters are taken by value because the coroutine can outlive the call that starts it, and
    // references could dangle.
    QCoro::Task<> runCheck(QString name);
    QCoro::Task<> runReset(QString name, QString password);
    void setBusy(bool busy);
    void setError(const QString& error);

    std::shared_ptr<AuthActions> m_actions;
    Step m_step = Step::Name;
    QString m_username;
    QString m_password;
    QString m_confirmation;
    // True from a sent request until its answer; blocks both submits and toggleObscured(), but not
    // the field setters.
    bool m_busy = false;
    bool m_obscured = true;
    // Failure text of the last request; cleared when the next one is sent.
    QString m_error;
    QString m_usernameError;
    QString m_passwordError;
    QString m_confirmationError;
    // Empty until the name check succeeds, then the trimmed, lower-cased name.
    std::optional<QString> m_user;
};

#pragma once

#include "core/time/clock.h"
#include "features/auth/domain/auth_actions.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

/// The state and rules of the registration screen: the five fields, the user-name
/// availability check (one request per pause of `checkDelay` in typing; an answer for
/// an older name is dropped), and the registration request, which does not sign in.
class RegisterViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString username READ username NOTIFY usernameChanged)
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY fieldsChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)
    Q_PROPERTY(QString error READ error NOTIFY bannersChanged)
    Q_PROPERTY(QString success READ success NOTIFY bannersChanged)
    Q_PROPERTY(UsernameStatus usernameStatus READ usernameStatus NOTIFY usernameStatusChanged)
    Q_PROPERTY(QString usernameSupportingText READ usernameSupportingText NOTIFY usernameStatusChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY usernameStatusChanged)
    Q_PROPERTY(QString firstNameError READ firstNameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString lastNameError READ lastNameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY fieldErrorsChanged)

public:
    enum class UsernameStatus { Idle, Checking, Available, Taken, Error };
    Q_ENUM(UsernameStatus)

    static constexpr std::chrono::milliseconds kCheckDelay{450};
    static constexpr int kMaxFullNameLength = 120;

    explicit RegisterViewModel(QObject* parent = nullptr);
    ~RegisterViewModel() override;

    /// Gives the view-model its session operations and clock (QML gets them from the
    /// container). Must come before the first edit.
    void setServices(std::shared_ptr<AuthActions> actions, std::shared_ptr<Clock> clock);

    QString username() const { return m_username; }
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString& value);
    QString lastName() const { return m_lastName; }
    void setLastName(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString& value);
    bool busy() const { return m_busy; }
    bool obscured() const { return m_obscured; }
    QString error() const { return m_error; }
    QString success() const { return m_success; }
    UsernameStatus usernameStatus() const { return m_status; }
    /// "Verificando disponibilidade..." while checking, "Usuário disponível." when free.
    QString usernameSupportingText() const;
    /// The validation error of the last submit, else the availability error.
    QString usernameError() const;
    QString firstNameError() const { return m_firstNameError; }
    QString lastNameError() const { return m_lastNameError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmationError() const { return m_confirmationError; }

    /// Every edit of the user-name field: records the text and (re)starts the check.
    Q_INVOKABLE void usernameEdited(const QString& text);
    /// Validates and, when valid and idle, sends the registration. True when sent.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void toggleObscured();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void usernameChanged();
    void fieldsChanged();
    void busyChanged();
    void obscuredChanged();
    void bannersChanged();
    void usernameStatusChanged();
    void fieldErrorsChanged();

private:
    void setStatus(UsernameStatus status, const QString& errorText = {});
    void checkPending();
    QCoro::Task<> runCheck(QString name);
    QCoro::Task<> runRegister(QString firstName, QString lastName, QString username, QString password,
                              QString confirmation);
    void setBusy(bool busy);

    std::shared_ptr<AuthActions> m_actions;
    std::shared_ptr<Clock> m_clock;
    std::unique_ptr<ClockTimer> m_debounce;
    QString m_pendingName;
    std::optional<QString> m_lastRequestedName;

    QString m_username;
    QString m_firstName;
    QString m_lastName;
    QString m_password;
    QString m_confirmation;
    bool m_busy = false;
    bool m_obscured = true;
    QString m_error;
    QString m_success;
    UsernameStatus m_status = UsernameStatus::Idle;
    QString m_statusError;
    QString m_usernameValidationError;
    QString m_firstNameError;
    QString m_lastNameError;
    QString m_passwordError;
    QString m_confirmationError;
};

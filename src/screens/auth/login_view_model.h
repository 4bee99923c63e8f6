#pragma once

#include "features/auth/domain/auth_actions.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

/// The state and rules of the login screen. The screen binds its fields to `username`
/// and `password`, shows the field errors after a submit and the banner `error`.
/// A successful login does not navigate: the route table follows the session.
class LoginViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool obscured READ obscured NOTIFY obscuredChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)

public:
    explicit LoginViewModel(QObject* parent = nullptr);
    ~LoginViewModel() override;

    /// Gives the view-model its session operations (QML gets them from the container).
    void setActions(std::shared_ptr<AuthActions> actions) { m_actions = std::move(actions); }

    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool busy() const { return m_busy; }
    bool obscured() const { return m_obscured; }
    QString error() const { return m_error; }
    QString usernameError() const { return m_usernameError; }
    QString passwordError() const { return m_passwordError; }

    /// Fills the user-name field with the last signed-in name when it arrives, unless the
    /// user has typed something by then.
    Q_INVOKABLE void prefill();
    /// Validates and, when valid and idle, signs in. True when a request was sent.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void toggleObscured();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void usernameChanged();
    void passwordChanged();
    void busyChanged();
    void obscuredChanged();
    void errorChanged();
    void fieldErrorsChanged();

private:
    QCoro::Task<> runPrefill();
    QCoro::Task<> runLogin(QString username, QString password);
    void setBusy(bool busy);
    void setError(const QString& error);

    std::shared_ptr<AuthActions> m_actions;
    QString m_username;
    QString m_password;
    bool m_busy = false;
    bool m_obscured = true;
    QString m_error;
    QString m_usernameError;
    QString m_passwordError;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

class FollowedProfile;
class ProviderContainer;

/// The own profile screen and settings hub: the signed-in user's profile card, the version
/// line and sign-out. A failed load offers "Tentar de novo" (`retry`).
class ProfileHubViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(bool loading READ loading NOTIFY profileChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY profileChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    Q_PROPERTY(QString effectiveName READ effectiveName NOTIFY profileChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY profileChanged)
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY profileChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY profileChanged)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)

public:
    explicit ProfileHubViewModel(QObject* parent = nullptr);
    ~ProfileHubViewModel() override;

    bool loading() const;
    QString errorText() const;
    bool hasProfile() const;
    QString username() const;
    QString effectiveName() const;
    QString avatarUrl() const;
    QString coverUrl() const;
    QString versionText() const { return m_versionText; }
    bool signingOut() const { return m_signingOut; }

    /// Loads the failed profile again.
    Q_INVOKABLE void retry();
    /// Shows the repository's current copy (after the edit page closed).
    Q_INVOKABLE void refresh();
    /// Signs out (the screen has asked for confirmation); `signedOut` follows when done.
    Q_INVOKABLE void signOut();

    /// "Versão <version>", or "Versão…" without one.
    static QString versionLine(const QString& version);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void profileChanged();
    void signingOutChanged();
    /// The session has ended; the screen goes to the sign-in screen.
    void signedOut();
    /// A short message for the snack bar.
    void notice(const QString& text);

private:
    QCoro::Task<> runSignOut();

    FollowedProfile* m_profile = nullptr;
    std::function<QCoro::Task<>()> m_logout;
    QString m_versionText = versionLine(QString());
    bool m_signingOut = false;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class Clipboard;
class GroupsRepository;
class ProviderContainer;

/// The invite link page: the token it was opened with (or none), the link built from it,
/// the copy to the clipboard and the rotation, whose new token replaces the one shown and
/// makes the group load again, so no screen keeps the revoked link.
class InviteLinkViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(qint64 conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    /// The route's extra value: a text, or anything else for none.
    Q_PROPERTY(QVariant inviteToken READ inviteToken WRITE setInviteToken NOTIFY tokenChanged)
    /// True when a non-empty token is shown.
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY tokenChanged)
    /// "<base>/g/<token>", the token percent-encoded; "" without a token.
    Q_PROPERTY(QString link READ link NOTIFY tokenChanged)
    /// "Gerar link" without any token, "Trocar link" otherwise.
    Q_PROPERTY(QString rotateLabel READ rotateLabel NOTIFY tokenChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY busyChanged)

public:
    explicit InviteLinkViewModel(QObject* parent = nullptr);
    ~InviteLinkViewModel() override;

    qint64 conversationId() const { return m_conversationId; }
    void setConversationId(qint64 id);
    QVariant inviteToken() const { return m_token ? QVariant(*m_token) : QVariant(); }
    void setInviteToken(const QVariant& value);
    bool hasLink() const { return m_token && !m_token->isEmpty(); }
    QString link() const;
    QString rotateLabel() const;
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    /// Puts the link on the clipboard and announces "Link copiado.".
    Q_INVOKABLE void copy();
    /// Asks the server for a new token; false when one is already being asked for.
    Q_INVOKABLE bool rotate();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void conversationIdChanged();
    void tokenChanged();
    void busyChanged();
    void notice(const QString& text);

private:
    QCoro::Task<> runRotate();

    QPointer<ProviderContainer> m_container;
    qint64 m_conversationId = 0;
    std::optional<QString> m_token;
    bool m_busy = false;
    QString m_errorText;
    std::shared_ptr<GroupsRepository> m_repository;
    std::shared_ptr<Clipboard> m_clipboard;
};

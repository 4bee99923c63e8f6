#pragma once

#include "core/providers/provider_container.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class CallsRepository;
class ContactNames;

/// The ringing screen of an incoming call (or an invitation into a running one): who calls,
/// voice or video, and the three ways out: answer, decline, decline with a short message.
///
/// Every action runs once: after the first (answer, decline, a quick reply, or the call
/// ending or being handled on another device) the others do nothing, except that a refused
/// answer makes the buttons work again. Outcomes leave as signals the screen turns into
/// navigation and snack bars.
class IncomingCallViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    /// The route's call id (text, as in the path).
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY changed)
    /// The route's extra: {"caller", "caller_name", "mode", "invited_by", "reply_sheet"}.
    Q_PROPERTY(QVariant extra READ extra WRITE setExtra NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    /// The inviter's shown name; empty when nobody invited this user.
    Q_PROPERTY(QString invitedByName READ invitedByName NOTIFY changed)
    Q_PROPERTY(bool handled READ handled NOTIFY changed)
    Q_PROPERTY(QStringList quickReplies READ quickReplies CONSTANT)
    /// The reply sheet should open as soon as the screen shows.
    Q_PROPERTY(bool opensReplySheet READ opensReplySheet NOTIFY changed)

public:
    /// The choice of writing one's own message instead of a quick reply.
    static inline const QString kWriteOwn = QStringLiteral("__escrever__");
    static constexpr int kSendLimitMs = 6000;
    static constexpr int kErrorShownMs = 3000;

    explicit IncomingCallViewModel(QObject* parent = nullptr);
    ~IncomingCallViewModel() override;

    QString callId() const { return m_callId.value_or(QString()); }
    void setCallId(const QString& id);
    QVariant extra() const { return m_extra; }
    void setExtra(const QVariant& extra);

    QString displayName() const;
    bool isVideo() const { return m_mode == u"video"; }
    QString avatarUrl() const;
    QString invitedByName() const;
    bool handled() const { return m_handled; }
    QStringList quickReplies() const;
    bool opensReplySheet() const { return m_replySheet; }

    /// The call id the server is asked about: 0 when the text is no decimal number.
    qint64 idAsInt() const;
    /// Whom a declining message goes to: the inviter, else the caller, else "".
    QString replyTarget() const;

    Q_INVOKABLE void answer();
    Q_INVOKABLE void decline();
    /// Declines and sends `text` to the reply target; kWriteOwn opens the direct chat instead.
    Q_INVOKABLE void declineAndSend(const QString& text);
    /// The call ended or this user handled it elsewhere.
    void dismiss();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();
    /// Go to the in-call screen in place of this one, with the accepted call as the extra.
    void activeCallRequested(const QString& location, const QVariant& call);
    /// Go to a chat in place of this screen.
    void chatRequested(const QString& location);
    /// Leave the screen (back, or home when there is nothing to go back to).
    void closeRequested();
    void snack(const QString& text);

private:
    QCoro::Task<> runAnswer();
    /// Tells the server the call is declined, then stops the native ringing; false when the
    /// screen went meanwhile.
    QCoro::Task<bool> declineAndStopRinging();
    QCoro::Task<> runDecline();
    QCoro::Task<> runDeclineAndSend(QString text);
    QCoro::Task<> runDismiss();
    QCoro::Task<> stopRinging();
    QCoro::Task<> loadFromNative();
    void applyMap(const QVariantMap& map, bool withCallId);

    ProviderContainer* m_container = nullptr;
    ContactNames* m_names = nullptr;
    /// The signed-in user's calls, taken when the component is complete.
    std::shared_ptr<CallsRepository> m_calls;
    std::optional<QString> m_callId;
    std::optional<QString> m_routeCallId;
    QVariant m_extra;
    QString m_callerName = QStringLiteral("Desconhecido");
    std::optional<QString> m_caller;
    std::optional<QString> m_invitedBy;
    QString m_mode = QStringLiteral("audio");
    bool m_handled = false;
    bool m_replySheet = false;
    bool m_complete = false;
};

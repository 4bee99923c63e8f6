#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class ChatConversationTracker;
class ContactNames;
class ProviderContainer;

/// The chat screen's app bar: the title, the picture, whose presence the line under the
/// title follows, the call buttons and the page the title opens, from the conversation as
/// the list published it (else the route's peer); and the calls those buttons start.
class ChatScreenHeader : public QObject {
    Q_OBJECT
    QML_UNCREATABLE("Given by ChatScreenViewModel")

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString presenceUsername READ presenceUsername NOTIFY changed)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY changed)
    Q_PROPERTY(bool isDirect READ isDirect NOTIFY changed)
    Q_PROPERTY(bool showCallButtons READ showCallButtons NOTIFY changed)
    Q_PROPERTY(QString titleLocation READ titleLocation NOTIFY changed)

public:
    ChatScreenHeader(const ChatConversationTracker& conversation, QObject* parent = nullptr);

    /// `names` gives the nicknames given on this device (a direct conversation's title).
    void attach(ProviderContainer* container, const ContactNames* names);
    void setRoutePeer(const QString& peer) { m_routePeer = peer; }

    /// A nickname, the list's conversation or the route changed.
    void announce() { emit changed(); }

    QString title() const;
    QString avatarUrl() const;
    QString presenceUsername() const;
    bool isGroup() const;
    bool isDirect() const;
    bool showCallButtons() const;
    QString titleLocation() const;
    /// The trimmed peer of a direct conversation, if the list knows one.
    std::optional<QString> directPeer() const;

    /// Rings the conversation (the peer of a direct one): "voice" or "video". The call's
    /// page opens (`navigateRequested`), or a snack bar says why it could not.
    Q_INVOKABLE void startCall(const QString& kind);

signals:
    void changed();
    void navigateRequested(const QString& location, const QVariant& extra, bool replace);
    void snackBar(const QString& text);

private:
    QCoro::Task<> runCall(QString kind);

    const ChatConversationTracker& m_conversation;
    QPointer<ProviderContainer> m_container;
    const ContactNames* m_names = nullptr;
    QString m_routePeer;
};

#pragma once

#include "features/chat/domain/message.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppDatabase;
class ChatController;
class Clipboard;
class MessagesRepository;
class ProviderContainer;

/// The action panel of one message of an open conversation: which tiles it offers and what
/// each does. QML (MessageActions.qml) asks `load(key)` with the history's key of a bubble,
/// shows the panel once `loaded` arrives, and calls one command per tile after the panel
/// closed.
///
///   MessageActionsViewModel { controller: chatController }
///
/// `controller` is the conversation's ChatController (or any object with a
/// `conversationId` property, whose controller is then read from the container). The
/// message is read from the cache, so the panel shows what the history shows.
class MessageActionsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString messageKey READ messageKey NOTIFY changed)
    Q_PROPERTY(qint64 messageId READ messageId NOTIFY changed)
    Q_PROPERTY(QString myReaction READ myReaction NOTIFY changed)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY changed)
    /// [{key, label}], in the panel's order.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QStringList quickReactions READ quickReactions CONSTANT)

public:
    explicit MessageActionsViewModel(QObject* parent = nullptr);
    ~MessageActionsViewModel() override;

    /// Without QML: the container the commands read (tests).
    void attach(ProviderContainer* container);

    QObject* controller() const { return m_controllerObject; }
    void setController(QObject* controller);
    QString messageKey() const { return m_key; }
    qint64 messageId() const;
    QString myReaction() const;
    bool isFavorite() const;
    QVariantList tiles() const { return m_tiles; }
    QStringList quickReactions() const;

    /// Reads the message of a bubble key ("msg-id-<id>", "msg-nonce-<nonce>") and its
    /// conversation, then emits `loaded` (or `notFound`). A later call wins.
    Q_INVOKABLE void load(const QString& key);
    /// The desktop card's place for a pointer in window coordinates: {x, y, maxHeight}.
    Q_INVOKABLE QVariantMap placement(qreal pointerX, qreal pointerY, qreal windowWidth, qreal windowHeight,
                                      qreal topInset = 0) const;

    Q_INVOKABLE void react(const QString& emoji);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void discard();
    Q_INVOKABLE void reply();
    Q_INVOKABLE void replyPrivately();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void toggleFavorite();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void controllerChanged();
    void changed();
    /// The message of `key` is read; the panel may open.
    void loaded(const QString& key);
    /// No message for `key` (gone, or never cached).
    void notFound(const QString& key);
    /// A text the user must read (a snack bar).
    void notice(const QString& text);
    /// The reply target is set on this conversation's controller; the composer takes focus.
    void replyStarted(const QString& key);
    /// A conversation to open ("/chat/<id>").
    void openChatRequested(qint64 conversationId);

private:
    QCoro::Task<> loadMessage(QString key, int generation);
    QCoro::Task<> runRetry(qint64 id);
    ChatController* resolvedController();
    qint64 conversationId() const;
    /// Takes the signed-in user's engine, the cache and the clipboard from the container.
    void takeCollaborators();

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<MessagesRepository> m_engine;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<Clipboard> m_clipboard;
    QPointer<QObject> m_controllerObject;
    std::shared_ptr<ChatController> m_heldController;
    int m_generation = 0;
    QString m_key;
    std::optional<Message> m_message;
    QVariantList m_tiles;
};

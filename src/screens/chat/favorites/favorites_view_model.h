#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ProviderContainer;

/// The favourite messages of one conversation, read-only: a group (`conversationId`) or a
/// direct conversation (`peer`, which wins when not empty), loaded from the server when the
/// view-model completes and on each `reload()`.
///
///   FavoritesViewModel { peer: "ana"; title: "Ana Souza" }
///
/// `state` is "loading", "failed" (`errorText` says why), "empty" or "list"; `messages`
/// holds one map per message with the fields a bubble takes (named as the history's roles)
/// and `isMine`.
class FavoritesViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qint64 conversationId READ conversationId WRITE setConversationId NOTIFY inputChanged)
    Q_PROPERTY(QString peer READ peer WRITE setPeer NOTIFY inputChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputChanged)
    Q_PROPERTY(QString appBarTitle READ appBarTitle NOTIFY inputChanged)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY changed)

public:
    explicit FavoritesViewModel(QObject* parent = nullptr);
    ~FavoritesViewModel() override;

    /// Without QML (tests): reads this container and loads.
    void attach(ProviderContainer* container);

    qint64 conversationId() const { return m_conversationId; }
    void setConversationId(qint64 id);
    QString peer() const { return m_peer; }
    void setPeer(const QString& peer);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    /// "Favoritas · <title>" with the title trimmed, or "Mensagens favoritas" without one.
    QString appBarTitle() const;
    static QString appBarTitleFor(const QString& title);

    QString state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QVariantList messages() const { return m_messages; }

    /// Loads the list again; the list gives way to the loading state at once.
    Q_INVOKABLE void reload();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputChanged();
    void changed();

private:
    QCoro::Task<> load(int generation);

    QPointer<ProviderContainer> m_container;
    qint64 m_conversationId = 0;
    QString m_peer;
    QString m_title;
    int m_generation = 0;
    QString m_state = QStringLiteral("loading");
    QString m_errorText;
    QVariantList m_messages;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class BroadcastRepository;
class FollowedAsyncValue;
class ProviderContainer;

/// The compose page of one list: the list as first read, the text, and the send, which
/// carries a new client nonce at every press.
class BroadcastComposeViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(qint64 listId READ listId WRITE setListId NOTIFY listIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY listChanged)
    Q_PROPERTY(bool hasList READ hasList NOTIFY listChanged)
    /// The list's name once loaded, else "Transmissão".
    Q_PROPERTY(QString title READ title NOTIFY listChanged)
    /// "Enviar para <n> destinatário(s):"
    Q_PROPERTY(QString recipientsLine READ recipientsLine NOTIFY listChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    explicit BroadcastComposeViewModel(QObject* parent = nullptr);
    ~BroadcastComposeViewModel() override;

    qint64 listId() const { return m_listId; }
    void setListId(qint64 id);
    bool loading() const;
    QString loadError() const;
    bool hasList() const;
    QString title() const;
    QString recipientsLine() const;
    QString message() const { return m_message; }
    void setMessage(const QString& value);
    bool canSend() const;
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    /// Sends the trimmed text with a new nonce; false when nothing was sent.
    Q_INVOKABLE bool send();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void listIdChanged();
    void listChanged();
    void messageChanged();
    void stateChanged();
    /// Sent: the page closes.
    void sent();

private:
    void follow();
    QCoro::Task<> runSend(QString nonce, qint64 listId, QString text);

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<BroadcastRepository> m_repository;
    FollowedAsyncValue* m_followed = nullptr;
    qint64 m_listId = 0;
    bool m_complete = false;
    QString m_message;
    bool m_busy = false;
    QString m_errorText;
};

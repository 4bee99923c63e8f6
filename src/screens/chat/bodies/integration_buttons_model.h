#pragma once

#include "features/chat/domain/integration_button.h"
#include "screens/chat/bodies/integration_button_tile.h"
#include "shared/models/keyed_list_model.h"

#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;
class LinkOpener;

/// The buttons a bot or integration attached to a message, as a list for the bubble. A link
/// button opens its address through the one link opener; a reply button posts its id to
/// "/api/integration_interactive_reply.php". One reply runs at a time and every button is
/// disabled meanwhile; an accepted reply marks its button answered (" ✓", disabled) for as
/// long as this model shows that message. What the user must read comes out as `notice`.
///
/// `payload` takes the message's "integration_payload" (an object or the text of one),
/// `messageId` its id (a reply needs one the server holds). A list that reuses its rows gives
/// the model another message by a new id: the answered marks and a running reply belong to
/// the message before, so they are dropped (the reply's outcome then shows nowhere).
///
/// Each row is what one button shows; a change of state changes only the rows it touches.
class IntegrationButtonsModel : public KeyedListModel<IntegrationButtonTile>, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QVariant payload READ payload WRITE setPayload NOTIFY inputChanged)
    Q_PROPERTY(QVariant messageId READ messageId WRITE setMessageId NOTIFY inputChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum Role { ButtonIdRole = Qt::UserRole + 1, TextRole, IsLinkRole, AnsweredRole, PendingRole };

    explicit IntegrationButtonsModel(QObject* parent = nullptr);
    ~IntegrationButtonsModel() override;

    void setServices(std::shared_ptr<ApiClient> api, std::shared_ptr<LinkOpener> opener);

    QVariant payload() const { return m_payload; }
    void setPayload(const QVariant& payload);
    QVariant messageId() const { return m_messageId; }
    void setMessageId(const QVariant& id);
    bool busy() const { return !m_busyId.isEmpty(); }

    const QList<IntegrationButton>& buttons() const { return m_buttons; }

    /// Presses the button of a row: opens a link, or sends a reply. Nothing while a reply
    /// runs, nor for an answered button.
    Q_INVOKABLE void press(int row);

    void classBegin() override {}
    void componentComplete() override;

    static QString replyFailedText() { return QStringLiteral("Não foi possível enviar a resposta."); }

signals:
    void inputChanged();
    void busyChanged();
    void notice(const QString& text);

private:
    void rebuild();
    /// Shows the buttons in their present state.
    void showRows();
    void setBusyId(const QString& id);
    QCoro::Task<> postback(qint64 messageId, QString buttonId);

    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<LinkOpener> m_opener;
    QVariant m_payload;
    QVariant m_messageId;
    QList<IntegrationButton> m_buttons;
    QString m_busyId;
    QSet<QString> m_answered;
    // Counts the messages the model has shown; a reply's outcome applies only while its
    // message is still the one shown.
    quint64 m_messageGeneration = 0;
};

#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The information sheet of one message the server knows: who received, read and played
/// it and who reacted, asked of the server at every opening (messageInfoProvider, leased
/// while the view-model lives, so nothing is kept after the sheet closes).
///
///   MessageInfoViewModel { messageId: 42 }
///
/// `state` is "loading", "failed" (also for a reply without "success" true) or "ready".
/// Rows are maps {name, userName, avatarUrl, lines: [{label, value}]}.
class MessageInfoViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qint64 messageId READ messageId WRITE setMessageId NOTIFY messageIdChanged)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QVariantList recipients READ recipients NOTIFY changed)
    Q_PROPERTY(QVariantList reactions READ reactions NOTIFY changed)
    Q_PROPERTY(QString reactionsTabLabel READ reactionsTabLabel NOTIFY changed)

public:
    explicit MessageInfoViewModel(QObject* parent = nullptr);
    ~MessageInfoViewModel() override;

    qint64 messageId() const { return m_messageId; }
    void setMessageId(qint64 id);
    QString state() const { return m_state; }
    QVariantList recipients() const { return m_recipients; }
    QVariantList reactions() const { return m_reactions; }
    QString reactionsTabLabel() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void messageIdChanged();
    void changed();

private:
    void load();
    void show(const AsyncValue<QJsonObject>& value);

    QPointer<ProviderContainer> m_container;
    bool m_completed = false;
    qint64 m_messageId = 0;
    ProviderLease<AsyncValue<QJsonObject>> m_lease;
    QMetaObject::Connection m_connection;
    QString m_state = QStringLiteral("loading");
    QVariantList m_recipients;
    QVariantList m_reactions;
};

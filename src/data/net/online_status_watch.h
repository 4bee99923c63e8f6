#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

class OnlineStatus;
class ProviderContainer;

/// The online belief for a view (`OnlineStatusWatch { id: status }`, then `status.online`):
/// follows isOnlineProvider, and reads it again when the provider is rebuilt. Online until
/// something says otherwise, so nothing warns before the monitor has spoken.
class OnlineStatusWatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
public:
    explicit OnlineStatusWatch(QObject* parent = nullptr);
    ~OnlineStatusWatch() override;

    bool online() const { return m_online; }

    /// Follows the provider of `container` (QML does this itself once complete).
    void attach(ProviderContainer* container);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void onlineChanged();

private:
    void follow();
    void setOnline(bool online);

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<OnlineStatus> m_status;
    QMetaObject::Connection m_statusConnection;
    bool m_online = true;
};

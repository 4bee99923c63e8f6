#pragma once

#include "features/presence/data/presence_repository.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

/// The presence line under the title of a direct chat: "Online" with a green dot, the
/// last-seen text, or nothing (no user name, a bot, presence not known yet, offline
/// without a last-seen time).
class PresencaSubtituloViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit PresencaSubtituloViewModel(QObject* parent = nullptr);
    ~PresencaSubtituloViewModel() override;

    /// Gives the view-model its repository and the source of "now" (QML takes the
    /// container's repository and the server clock).
    void setServices(std::shared_ptr<PresenceRepository> repository, std::function<QDateTime()> now);

    QString username() const { return m_username; }
    void setUsername(const QString& username);
    bool isVisible() const;
    bool online() const { return m_presence && m_presence->online; }
    QString text() const;

    /// True for a bot's user name ("^qb\d+_").
    static bool isBotName(const QString& username);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void usernameChanged();
    void changed();

private:
    void restart();

    std::shared_ptr<PresenceRepository> m_repository;
    std::function<QDateTime()> m_now;
    QString m_username;
    std::unique_ptr<PresenceWatch> m_watch;
    std::optional<Presence> m_presence;
};

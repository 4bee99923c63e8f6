#pragma once

#include "platform/connectivity/connectivity_source.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

/// The voice messages whose download failed (message id and extension, oldest first), to be
/// fetched again; and, once asked, the connection changes that call for that: every change
/// to a connection with a link, reported once per set of connection kinds.
class FailedVoiceDownloads : public QObject {
public:
    FailedVoiceDownloads(std::shared_ptr<ConnectivitySource> connectivity, QObject* parent = nullptr);

    /// Records a failure (a message already listed keeps its place, with this extension).
    void remember(qint64 messageId, const QString& extension);
    void forget(qint64 messageId);
    /// Forgets every failure.
    void clear() { m_failed.clear(); }
    const QList<QPair<qint64, QString>>& list() const { return m_failed; }

    /// Calls `retry` whenever the connection changes to one with a link. The first call
    /// subscribes; later calls do nothing. Without connection reports this is logged and
    /// failures are fetched again only when asked for.
    void retryWhenLinked(std::function<void()> retry);
    /// No more connection reports are followed.
    void stopFollowing();

private:
    std::shared_ptr<ConnectivitySource> m_connectivity;
    QList<QPair<qint64, QString>> m_failed; // insertion order
    QMetaObject::Connection m_subscription;
    bool m_subscribed = false;
    std::optional<QStringList> m_lastKinds;
};

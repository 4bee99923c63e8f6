/*
 * Keeps an in-memory list of failed voice downloads and turns connectivity reports into retry
 * calls. The list and the subscription are independent: nothing is fetched here, that is left to
 * the callback given to retryWhenLinked.
 */
#include "data/media/failed_voice_downloads.h"

#include "core/logger/app_logger.h"

#include <exception>

FailedVoiceDownloads::FailedVoiceDownloads(std::shared_ptr<ConnectivitySource> connectivity, QObject* parent)
    : QObject(parent)
    , m_connectivity(std::move(connectivity))
{
}

void FailedVoiceDownloads::remember(qint64 messageId, const QString& extension)
{
    for (auto& entry : m_failed)
        if (entry.first == messageId) {
            entry.second = extension;
            return;
        }
    m_failed.append({messageId, extension});
}

void FailedVoiceDownloads::forget(qint64 messageId)
{
    m_failed.removeIf([messageId](const auto& entry) { return entry.first == messageId; });
}

void FailedVoiceDownloads::retryWhenLinked(std::function<void()> retry)
{
    if (m_subscribed)
        return;
    // Set before listen, so a listen that throws is not attempted again by a later call.
    m_subscribed = true;
    try {
        m_connectivity->listen();
    } catch (const std::exception& e) {
        appLog().w(QStringLiteral("[media] sem avisos de conectividade; áudios falhos só voltam quando pedidos"), e);
        return;
    }
    m_subscription = connect(m_connectivity.get(), &ConnectivitySource::changed, this,
                             [this, retry = std::move(retry)](const QStringList& kinds) {
                                 if (m_lastKinds && *m_lastKinds == kinds)
                                     return;
                                 // Stored even for a set without a link: wifi, no link, then wifi
                                 // again calls retry twice, while wifi reported twice in a row
                                 // calls it once.
                                 m_lastKinds = kinds;
                                 if (ConnectivitySource::hasLink(kinds))
                                     retry();
                             });
}

void FailedVoiceDownloads::stopFollowing()
{
    if (m_subscription)
        disconnect(m_subscription);
    m_subscription = {};
}

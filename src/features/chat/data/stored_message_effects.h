#pragma once

#include "core/time/clock.h"
#include "features/chat/data/signed_in_user.h"
#include "features/chat/domain/message.h"

#include <QList>

#include <memory>

class DeliveredReceiptBatcher;
class MediaDownloader;
class MessagesApi;

/// What follows storing messages: their media is fetched for offline use (never delaying
/// the store) and other users' messages are acknowledged as delivered, in batches.
class StoredMessageEffects {
public:
    StoredMessageEffects(std::shared_ptr<MessagesApi> api, std::shared_ptr<MediaDownloader> downloader,
                         std::shared_ptr<Clock> clock, SignedInUser user);
    ~StoredMessageEffects();

    /// Every effect for each stored message.
    void _dispararEfeitosPosGravacao(const QList<Message>& messages);
    /// Fetches the message's media (voice, attachment or image) in the background.
    void scheduleMediaDownload(const Message& message);
    /// Reports another user's message as delivered with the next batch.
    void acknowledge(qint64 messageId);

    /// Drops the waiting acknowledgements; no batch goes out after.
    void dispose();

private:
    std::shared_ptr<MediaDownloader> m_downloader;
    SignedInUser m_user;
    std::unique_ptr<DeliveredReceiptBatcher> m_acks;
};

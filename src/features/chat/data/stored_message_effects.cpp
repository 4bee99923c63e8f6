/*
 * Starts two independent effects for each stored message: a detached media download picked by
 * message type, and a delivery acknowledgement queued in the batcher. Callers wait for neither.
 * The acknowledgements end with `dispose`, whereas a download holds its own reference to the
 * downloader and does not depend on this object.
 */
#include "features/chat/data/stored_message_effects.h"

#include "core/async/detached.h"
#include "core/text/ecma_text.h"
#include "data/media/media_downloader.h"
#include "features/chat/data/delivered_receipt_batcher.h"
#include "features/chat/data/message_rules.h"
#include "features/chat/data/messages_api.h"

StoredMessageEffects::StoredMessageEffects(std::shared_ptr<MessagesApi> api, std::shared_ptr<MediaDownloader> downloader,
                                           std::shared_ptr<Clock> clock, SignedInUser user)
    : m_downloader(std::move(downloader))
    , m_user(std::move(user))
    , m_acks(std::make_unique<DeliveredReceiptBatcher>(std::move(clock), [messagesApi = std::move(api)](QList<qint64> ids) {
        // The closure owns the API object, so it lives as long as the batcher can still send.
        return messagesApi->markDelivered(std::move(ids));
    }))
{
}

// Defined here because `unique_ptr` needs the complete `DeliveredReceiptBatcher` to destroy it,
// and the header only declares that class.
StoredMessageEffects::~StoredMessageEffects() = default;

void StoredMessageEffects::dispose()
{
    m_acks->dispose();
}

void StoredMessageEffects::acknowledge(qint64 messageId)
{
    m_acks->enqueue(messageId);
}

void StoredMessageEffects::_dispararEfeitosPosGravacao(const QList<Message>& messages)
{
    // Media is scheduled for the user's own messages too. Acknowledging needs a positive id and a
    // known sender other than this user, so a row still under a temporary id such as -440920332 is
    // skipped.
    for (const Message& message : messages) {
        scheduleMediaDownload(message);
        if (message.id && *message.id > 0 && !message.sender.isEmpty() && !m_user.isMe(message.sender))
            acknowledge(*message.id);
    }
}

void StoredMessageEffects::scheduleMediaDownload(const Message& message)
{
    const std::shared_ptr<MediaDownloader> downloader = m_downloader;
    // Without a downloader only the media part is off; acknowledgements still go out.
    if (!downloader)
        return;
    // A missing id becomes 0 and fails the `id > 0` tests below, as negative temporary ids do.
    // Images are fetched by file name and need no id.
    const qint64 id = message.id.value_or(0);
    // Not awaited: a download never delays storing. The downloader is held until it ends.
    if (message.type == MessageType::audio && id > 0) {
        // The extension is worked out while capturing, so the closure never refers to `message`,
        // which may be gone before the download ends.
        detached([downloader, ext = MessageRules::_extFor(message, QStringLiteral("webm")), id] {
            return downloader->ensureLocalAudio(ext, id);
        },
                 QStringLiteral("[messages_repo] falha ao baixar áudio offline"));
    } else if (message.type == MessageType::file && id > 0) {
        detached([downloader, ext = MessageRules::_extFor(message, QString()), id] {
            return downloader->ensureLocalFileById(ext, id, std::nullopt);
        },
                 QStringLiteral("[messages_repo] falha ao baixar anexo offline"));
    } else if (message.type == MessageType::image && message.fileName && !EcmaText::isBlank(*message.fileName)) {
        detached([downloader, name = *message.fileName] {
            return downloader->ensureLocal(name, QStringLiteral("chat_images"));
        },
                 QStringLiteral("[messages_repo] falha ao baixar midia offline"));
    }
}

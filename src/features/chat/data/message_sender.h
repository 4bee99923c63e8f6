#pragma once

#include "core/time/clock.h"
#include "data/local/message_cache_row.h"
#include "data/local/stores/message_write.h"
#include "features/chat/data/signed_in_user.h"
#include "features/chat/domain/message.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class DmPeerDirectory;
class MessagesApi;
class NetworkMonitor;
class ReceiptStatusWriter;
class ServerClock;

/// Sends the user's messages. A message is written at once under a negative temporary id
/// derived from its client nonce, "sending" (or "queued" offline), then sent with
/// SendRetryPolicy; the server's confirmation replaces the temporary row by the confirmed
/// one in one transaction. A transport failure leaves the row "queued", any other failure
/// marks it "failed" and reaches the caller. A resend reuses the row's id, nonce and stamp.
/// A text and a media message differ only in their fields and in how they reach the server;
/// the rest of the flow is one.
///
/// Every send first waits for the start-up recovery sweep, so the sweep never catches a
/// row of this run. Once the owner is stopped (`Parts::stopped`: disposed, or its session
/// over) a send writes nothing more, whatever its reply says: the row stays as the
/// session's end left it.
class MessageSender {
public:
    /// Optional parts of a text send, used by resends.
    struct SendOptions {
        std::optional<qint64> existingTempId;
        std::optional<QString> nonce;
        std::optional<QString> receiver;
    };

    /// Optional parts of a media send.
    struct MediaOptions {
        std::optional<qint64> audioDuration;
        std::optional<QString> caption;
        std::optional<qint64> existingTempId;
        std::optional<QString> nonce;
    };

    struct Parts {
        std::shared_ptr<MessagesApi> api;
        std::shared_ptr<AppDatabase> db;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<ServerClock> serverClock;
        std::shared_ptr<NetworkMonitor> networkMonitor;
        DmPeerDirectory* peers = nullptr;
        ReceiptStatusWriter* receipts = nullptr;
        /// Completes when the start-up recovery sweep has run.
        std::function<QFuture<void>()> recoverySweep;
        /// True once the owner is stopped: nothing more is written, and the retry loop
        /// stops at its next failure or at the end of its pause.
        std::function<bool()> stopped;
    };

    MessageSender(Parts parts, SignedInUser user);

    /// A text message; the server id, or none when it waits in the outbox (or was blank).
    QCoro::Task<std::optional<qint64>> _sendInternal(qint64 conversationId, QString text, std::optional<qint64> replyToId,
                                                     std::optional<QString> linkPreviewUrl, SendOptions options);
    /// The media path: `kind` is "image", "audio", "file" or "video".
    QCoro::Task<std::optional<qint64>> _sendMediaInternal(qint64 conversationId, QString fileName, QString localPath,
                                                          QString kind, QString mime, MessageType type,
                                                          std::optional<QString> receiver, std::optional<qint64> replyToId,
                                                          MediaOptions options);
    /// Sends one cached row again under its own id, nonce and stamp.
    QCoro::Task<> _reenviarLinha(MessageCacheRow row);
    /// Resends one of the user's own rows that is "failed" or "queued"; any other row is left alone.
    QCoro::Task<> retry(qint64 messageId);

    /// The timestamp a new message gets: the server's time, strictly after the last one
    /// this sender handed out.
    QDateTime _carimboDeRascunho();

    /// The local row of the message with this client nonce while this device sends it: the
    /// temporary id in flight, the server's id once confirmed.
    std::optional<qint64> rowForNonce(const QString& nonce) const;

    /// Forgets the nonces of this session.
    void dispose() { m_nonceToId.clear(); }

private:
    /// What a text send and a media send do differently; `send` is the flow they share.
    struct Outgoing {
        qint64 conversationId = 0;
        std::optional<QString> receiver;
        std::optional<qint64> replyToId;
        std::optional<qint64> existingTempId;
        std::optional<QString> nonce;
        /// The local file of a media message; none for a text.
        std::optional<QString> localPath;
        /// Sets the message's own fields (body, type, file...) on the ones every send sets.
        std::function<void(Message&)> describe;
        /// One attempt at the server with the message as written, its receiver and, for a
        /// resend, its first stamp; the reply map.
        std::function<QCoro::Task<QJsonObject>(Message, std::optional<QString>, std::optional<QDateTime>)> attempt;
        /// What the reply changes beyond the id, the status and the stamp.
        std::function<void(MessageChanges&, const QJsonObject&)> readReply;
        /// The log lines of a send that went to the outbox, and of one that failed.
        QString offlineLog;
        QString failedLog;
    };

    /// Writes the row, shows it in the sidebar and sends it with retries; the server's
    /// confirmation replaces the row, a failure is settled (see the class).
    QCoro::Task<std::optional<qint64>> send(Outgoing outgoing);
    /// The owner is stopped: nothing more may be written.
    bool isStopped() const;

    QCoro::Task<QDateTime> _carimboPara(std::optional<qint64> existingTempId);
    QCoro::Task<> _refletirNaSidebar(Message message);
    QCoro::Task<QJsonObject> _withSendRetries(std::function<QCoro::Task<QJsonObject>()> attempt);
    QCoro::Task<> confirmSend(qint64 temporaryId, MessageWrite confirmed);
    QCoro::Task<> markSendOutcome(qint64 id, QString status);
    /// Raises the failure unless it was a transport failure (then the row is "queued").
    QCoro::Task<> settleFailure(qint64 id, std::exception_ptr failure, QString offlineText, QString failedText);

    Parts m_parts;
    SignedInUser m_user;
    std::optional<qint64> m_lastStampMs;
    QHash<QString, qint64> m_nonceToId;
};

#pragma once

#include "core/time/clock.h"
#include "features/chat/data/message_sender.h"
#include "features/chat/data/messages_watch.h"
#include "features/chat/data/signed_in_user.h"
#include "features/chat/domain/message.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class DmPeerDirectory;
class HistoryPager;
class MediaDownloader;
class MessageEventIntake;
class MessageFlagsWriter;
class MessagesApi;
class NetworkMonitor;
class OutboxDrain;
class ReceiptStatusWriter;
class SendRecovery;
class ServerClock;
class SessionGuard;
class StoredMessageEffects;
class WsClientPresence;

/// The one object through which the application writes and reads chat messages, for one
/// signed-in user. It shows nothing itself: every change is a write to the message cache,
/// and screens see the result through `watch`.
///
/// Sending. A message is written at once under a negative temporary id derived from its
/// client nonce (a random UUID), "sending", or "queued" when there is no network, and then
/// sent with SendRetryPolicy. The server's confirmation replaces the temporary row by the
/// confirmed one in one transaction; a transport failure leaves the row "queued" for the
/// offline outbox, any other failure marks it "failed" (retry or discard it). Every resend
/// reuses the row's id, nonce and stamp, and the server keeps one message per nonce, so a
/// message is never lost and never doubled.
///
/// The outbox drains when the network returns, 2 s after construction, on
/// `onServerReachable` and on `flushOutbox`. A repository built to recover
/// (`Options::recoverInterruptedSends`) also runs a recovery sweep at construction: rows a
/// previous run left "sending" become "failed" and are resent 2 s later. Every send waits
/// for that sweep. Only the signed-in user's own rows are ever resent.
///
/// Receiving. The repository stores every message event of the WebSocket itself,
/// recognising the echo of its own message by the nonce; receipts only ever raise a
/// status (a receipt for a row not yet written waits until it is); delivered
/// acknowledgements of other users' messages go out in 500 ms batches.
///
/// What the WebSocket event router calls:
/// - `persistirEventoWs(event)` to have a message event stored before it notifies: the
///   repository's own subscription stores every event it hears, and a call for an event
///   whose write is under way joins that write, so each event is parsed and written once;
/// - `applyReceiptStatus(id, status, played)` for a "receipt:status" event;
/// - `onServerReachable()` after each "ws:ready": the server answers again, so the outbox
///   drains even when the device's link never went down;
/// - `refresh`, `refreshByPeer` and `refreshActive` to refetch a conversation.
///
/// A front over single-job parts: MessageSender (sends and resends), OutboxDrain,
/// SendRecovery (start-up), MessageEventIntake (live events), ReceiptStatusWriter,
/// HistoryPager, MessageFlagsWriter (reactions, favourites, played marks) and
/// StoredMessageEffects (media fetches, delivered acknowledgements after a store).
///
/// Owned through a shared_ptr (build it with `create`): an operation in flight keeps the
/// repository alive until it ends. `dispose`, or the end of its session
/// (`Options::session`), stops the background work at its next check, and every part
/// checks after each wait that precedes a write.
/// Everything runs on the thread that created it; the cache work runs on the database's
/// worker.
class MessagesRepository : public QObject, public std::enable_shared_from_this<MessagesRepository> {
    Q_OBJECT
public:
    struct Options {
        /// Fetches media of stored messages; none: nothing is fetched.
        std::shared_ptr<MediaDownloader> mediaDownloader;
        /// None: always online.
        std::shared_ptr<NetworkMonitor> networkMonitor;
        /// Timers (retry waits, the receipt window, the start-up delay). None: system clock.
        std::shared_ptr<Clock> clock;
        /// Stamps of outgoing messages. None: a server clock over `clock`.
        std::shared_ptr<ServerClock> serverClock;
        /// Whether construction recovers the sends an earlier run left half-done. The
        /// application's provider lets one repository per start do it (InterruptedSendsClaim).
        bool recoverInterruptedSends = true;
        /// The session the engine works for: once it is over, no reply writes and the
        /// sends in flight are cancelled. None: the engine stops only when disposed.
        std::shared_ptr<const SessionGuard> session;
    };

    using SendOptions = MessageSender::SendOptions;
    using MediaOptions = MessageSender::MediaOptions;

    /// Builds a repository for the user `me` ("" when nobody is signed in), subscribes it
    /// to the events and the network, and starts the recovery sweep (when it recovers) and
    /// the start-up drain.
    static std::shared_ptr<MessagesRepository> create(std::shared_ptr<MessagesApi> api, QString me,
                                                      std::shared_ptr<AppDatabase> db,
                                                      std::shared_ptr<WsClientPresence> events, Options options);
    static std::shared_ptr<MessagesRepository> create(std::shared_ptr<MessagesApi> api, QString me,
                                                      std::shared_ptr<AppDatabase> db,
                                                      std::shared_ptr<WsClientPresence> events)
    {
        return create(std::move(api), std::move(me), std::move(db), std::move(events), Options());
    }
    ~MessagesRepository() override;

    const QString& me() const { return m_user.name(); }

    // --- Sending ---------------------------------------------------------------------------
    // Each send gives the server id once the server confirmed the message, or nothing when
    // the message waits in the outbox (or the text was blank). A failure other than a
    // transport failure is raised after the row was marked "failed".

    /// A text message to a conversation by id (the receiver is looked up for a direct one).
    QCoro::Task<std::optional<qint64>> _sendInternal(qint64 conversationId, QString text,
                                                     std::optional<qint64> replyToId = std::nullopt,
                                                     std::optional<QString> linkPreviewUrl = std::nullopt,
                                                     SendOptions options = {});
    /// A text message to a user: the direct conversation's id comes from the name.
    QCoro::Task<std::optional<qint64>> sendTextToPeer(QString peer, QString text,
                                                      std::optional<QString> linkPreviewUrl = std::nullopt,
                                                      std::optional<qint64> replyToId = std::nullopt);
    QCoro::Task<std::optional<qint64>> sendImage(qint64 conversationId, QString fileName, QString localPath, QString mime,
                                                 std::optional<QString> receiver = std::nullopt,
                                                 std::optional<qint64> replyToId = std::nullopt,
                                                 std::optional<QString> caption = std::nullopt);
    QCoro::Task<std::optional<qint64>> sendFile(qint64 conversationId, QString fileName, QString localPath, QString mime,
                                                std::optional<QString> receiver = std::nullopt,
                                                std::optional<qint64> replyToId = std::nullopt,
                                                std::optional<QString> caption = std::nullopt);
    /// A video travels as a file message carrying the video's MIME type.
    QCoro::Task<std::optional<qint64>> sendVideo(qint64 conversationId, QString fileName, QString localPath, QString mime,
                                                 std::optional<QString> receiver = std::nullopt,
                                                 std::optional<qint64> replyToId = std::nullopt,
                                                 std::optional<QString> caption = std::nullopt);
    /// A voice message ("audio/mp4") of `durationSeconds`.
    QCoro::Task<std::optional<qint64>> sendAudio(qint64 conversationId, qint64 durationSeconds, QString fileName,
                                                 QString localPath, std::optional<QString> receiver = std::nullopt,
                                                 std::optional<qint64> replyToId = std::nullopt);
    /// The media path: `kind` is "image", "audio", "file" or "video".
    QCoro::Task<std::optional<qint64>> _sendMediaInternal(qint64 conversationId, QString fileName, QString localPath,
                                                          QString kind, QString mime, MessageType type,
                                                          std::optional<QString> receiver, std::optional<qint64> replyToId,
                                                          MediaOptions options = {});

    /// Resends one of the user's own rows that is "failed" or "queued"; any other row is
    /// left alone. Failures of the resend reach the caller.
    QCoro::Task<> retry(qint64 messageId);
    /// Deletes the row, whatever its status.
    QCoro::Task<> discard(qint64 messageId);
    /// Drains the outbox once; returns at once while a drain runs or once stopped (disposed,
    /// or its session over).
    QCoro::Task<> flushOutbox();
    /// The server is reachable again (the WebSocket said "ws:ready"): drains the outbox
    /// without waiting.
    void onServerReachable();

    /// Stops everything: the event and network subscriptions, the receipt window (its
    /// batch is dropped) and the background work at its next check; forgets the session's
    /// bookkeeping. Idempotent.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    /// Completes when the start-up recovery sweep has run (every send waits for it).
    QFuture<void> recoverySweep() const;

    // --- Receiving -------------------------------------------------------------------------

    /// Stores a message event ("message:new", "message" or "msg:new"); other events are
    /// ignored, as are events without a usable payload or peer. While an equal event is
    /// being stored (the subscription and the event router ask within one emission, in
    /// either order) the call joins that write and shares its outcome.
    QCoro::Task<> persistirEventoWs(QJsonObject event);
    /// A delivery receipt for one of the user's own messages: raises its status (never
    /// lowers it); when the message is not cached yet the strongest status waits for it.
    QCoro::Task<> applyReceiptStatus(qint64 messageId, QString status, bool played);

    /// The newest page (50) of a conversation by id. Failures are logged and raised.
    QCoro::Task<> refresh(qint64 conversationId);
    /// The newest page (50) of the direct conversation with a user. Failures are logged and raised.
    QCoro::Task<> refreshByPeer(QString peer);
    /// By peer when the conversation is a known direct one, else by id.
    QCoro::Task<> refreshActive(qint64 conversationId);
    /// The page (30) before `beforeId`; true when a non-empty page was stored. Never fails.
    QCoro::Task<bool> loadOlder(qint64 conversationId, qint64 beforeId);

    /// The conversation's messages as the cache holds them, live. The caller owns it.
    std::unique_ptr<MessagesWatch> watch(qint64 conversationId);

    /// Reports a voice message of a direct conversation as played, once per message.
    QCoro::Task<> markAudioPlayed(Message message);
    /// Toggles the user's reaction: the same emoji again removes it. Shown at once; put
    /// back as it was when the server refuses or fails. Never fails.
    QCoro::Task<> react(qint64 messageId, QString emoji);
    /// Marks or unmarks a favourite; shown at once, put back and raised on failure.
    QCoro::Task<> setFavorite(qint64 messageId, bool favorite);
    /// The user's favourites of a direct conversation (by peer) or group (by id), not stored.
    QCoro::Task<QList<Message>> favorites(std::optional<qint64> conversationId, std::optional<QString> peer);

    /// The peer of a direct conversation, or none (a group, or nothing known).
    QCoro::Task<std::optional<QString>> _resolveDmPeer(qint64 conversationId);
    /// The timestamp a new message gets: the server's time, strictly after the last one
    /// this repository handed out.
    QDateTime _carimboDeRascunho();

signals:
    /// The repository was disposed.
    void disposed();

private:
    MessagesRepository(std::shared_ptr<MessagesApi> api, QString me, std::shared_ptr<AppDatabase> db,
                       std::shared_ptr<WsClientPresence> events, Options options);
    void start();
    void _onWsEvent(const QJsonObject& event);
    /// Disposed, or its session is over: nothing more is written.
    bool isStopped() const;

    SignedInUser m_user;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<WsClientPresence> m_events;
    Options m_options;
    bool m_disposed = false;

    std::unique_ptr<DmPeerDirectory> m_peers;
    std::unique_ptr<ReceiptStatusWriter> m_receipts;
    std::unique_ptr<StoredMessageEffects> m_effects;
    std::unique_ptr<SendRecovery> m_recovery;
    std::unique_ptr<MessageSender> m_sender;
    std::unique_ptr<OutboxDrain> m_drain;
    std::unique_ptr<MessageEventIntake> m_intake;
    std::unique_ptr<HistoryPager> m_history;
    std::unique_ptr<MessageFlagsWriter> m_flags;
    QMetaObject::Connection m_wsSub;
    QMetaObject::Connection m_netSub;
};

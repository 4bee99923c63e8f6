/*
 * Wires the parts of the chat engine together and governs their lifetime. The constructor builds
 * them and joins them by callbacks and plain pointers, start() connects the live events, the
 * network and the start-up recovery, and the operations further down forward to a part or to the
 * cache. Live events reach the intake and a returning network reaches the outbox drain; both lean
 * on the sender, which finds the row of a nonce for the one and resends rows for the other.
 * Disposal or the end of the session turns isStopped() true, the test the parts consult through a
 * shared callback.
 */
#include "features/chat/data/messages_repository.h"

#include "core/async/detached.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/logger/app_logger.h"
#include "core/time/server_clock.h"
#include "data/local/app_database.h"
#include "data/local/cache_operations.h"
#include "data/local/stores/interrupted_sends.h"
#include "data/net/always_online_network_monitor.h"
#include "data/net/network_monitor.h"
#include "data/session/session_guard.h"
#include "data/ws/ws_client_presence.h"
#include "features/chat/data/dm_peer_directory.h"
#include "features/chat/data/history_pager.h"
#include "features/chat/data/message_event_intake.h"
#include "features/chat/data/message_flags_writer.h"
#include "features/chat/data/messages_feed.h"
#include "features/chat/data/outbox_drain.h"
#include "features/chat/data/receipt_status_writer.h"
#include "features/chat/data/send_recovery.h"
#include "features/chat/data/stored_message_effects.h"

// Every operation below holds the repository (`self`) until it ends: its parts live as long
// as the repository, so they may keep plain pointers to one another.

// ---------------------------------------------------------------------------------------
// Construction and lifecycle

std::shared_ptr<MessagesRepository> MessagesRepository::create(std::shared_ptr<MessagesApi> api, QString me,
                                                               std::shared_ptr<AppDatabase> db,
                                                               std::shared_ptr<WsClientPresence> events, Options options)
{
    // The constructor is private, so std::make_shared cannot reach it; the new object goes
    // straight into its shared_ptr.
    std::shared_ptr<MessagesRepository> repository(
        new MessagesRepository(std::move(api), std::move(me), std::move(db), std::move(events), std::move(options)));
    // Has to follow the line above: start() calls shared_from_this(), which throws
    // std::bad_weak_ptr until a shared_ptr owns the object. That is why the constructor doesn't
    // start anything itself.
    repository->start();
    return repository;
}

MessagesRepository::MessagesRepository(std::shared_ptr<MessagesApi> api, QString me, std::shared_ptr<AppDatabase> db,
                                       std::shared_ptr<WsClientPresence> events, Options options)
    : m_user(std::move(me))
    , m_db(std::move(db))
    , m_events(std::move(events))
    , m_options(std::move(options))
{
    // The defaults are filled in before any part is built, because the parts copy these pointers.
    // The clock comes first, since the default server clock is built over it. The event source
    // gets no default and may stay null.
    if (!m_options.clock)
        m_options.clock = std::make_shared<SystemClock>();
    if (!m_options.serverClock)
        m_options.serverClock = std::make_shared<ServerClock>(m_options.clock);
    if (!m_options.networkMonitor)
        m_options.networkMonitor = std::make_shared<AlwaysOnlineNetworkMonitor>();
    // Captures a plain `this`, which is enough because the parts holding copies of it are owned by
    // this object. It is evaluated at each call, so a part sees a stop that happened while it was
    // waiting.
    const auto stopped = [this] { return isStopped(); };

    // The peer directory and the receipt writer come first because later parts borrow them through
    // get(). The header declares them, and the effects, ahead of their borrowers too: members are
    // destroyed in reverse order, so the borrowers go first. Keep both orders when adding a part.
    m_peers = std::make_unique<DmPeerDirectory>(m_db, m_user);
    m_receipts = std::make_unique<ReceiptStatusWriter>(m_db, m_user, m_options.clock);
    m_effects = std::make_unique<StoredMessageEffects>(api, m_options.mediaDownloader, m_options.clock, m_user);

    // These steps reach m_sender and m_drain, through retry() and flushOutbox(), before either
    // exists. That works because they are only stored here; recovery runs from start(), after the
    // constructor has finished.
    SendRecovery::Steps recovery;
    // Finding and marking the interrupted rows is one transaction, so the cache can't be left with
    // only some of them marked.
    recovery.markStale = [this] {
        return m_db->transaction([](CacheOperations& ops) { return InterruptedSends::recoverInterruptedSends(ops); });
    };
    recovery.retry = [this](qint64 id) { return retry(id); };
    // Drops the record of one interrupted send, by the id that was resent, and leaves the records
    // of other ids for their own turn.
    recovery.resent = [this](qint64 id) {
        return m_db->transaction([id](CacheOperations& ops) { InterruptedSends::forgetInterruptedSend(ops, id); });
    };
    recovery.drain = [this] { return flushOutbox(); };
    recovery.stopped = stopped;
    m_recovery = std::make_unique<SendRecovery>(m_options.clock, std::move(recovery), m_options.recoverInterruptedSends);

    MessageSender::Parts sending;
    sending.api = api;
    sending.db = m_db;
    sending.clock = m_options.clock;
    sending.serverClock = m_options.serverClock;
    sending.networkMonitor = m_options.networkMonitor;
    sending.peers = m_peers.get();
    sending.receipts = m_receipts.get();
    // Asks for the sweep when a send needs it instead of storing a future now, so it gets whatever
    // m_recovery holds at that moment.
    sending.recoverySweep = [this] { return m_recovery->sweep(); };
    sending.stopped = stopped;
    m_sender = std::make_unique<MessageSender>(std::move(sending), m_user);

    OutboxDrain::Steps steps;
    // The drain runs inside flushOutbox, which keeps this repository alive meanwhile.
    steps.queued = [this] { return m_db->queuedMessages(); };
    // Ownership is judged by the row's sender, so that a queued row written under another user's
    // name is not sent as this user.
    steps.owned = [this](const MessageCacheRow& row) { return m_user.isMe(row.sender); };
    steps.resend = [this](MessageCacheRow row) { return m_sender->_reenviarLinha(std::move(row)); };
    // Lets the drain fetch a row's present state by id, since a row from the queued list may have
    // been changed or deleted while earlier ones were being sent.
    steps.reread = [this](qint64 id) { return m_db->messageById(id); };
    steps.stopped = stopped;
    m_drain = std::make_unique<OutboxDrain>(std::move(steps));

    MessageEventIntake::Parts intake;
    intake.db = m_db;
    intake.serverClock = m_options.serverClock;
    intake.peers = m_peers.get();
    intake.receipts = m_receipts.get();
    intake.effects = m_effects.get();
    // The link between sending and receiving: an event that carries a nonce can be matched to the
    // temporary row the sender wrote, so the echo of an own message doesn't become a second row.
    intake.rowForNonce = [this](const QString& nonce) { return m_sender->rowForNonce(nonce); };
    intake.stopped = stopped;
    m_intake = std::make_unique<MessageEventIntake>(std::move(intake), m_user);

    HistoryPager::Parts history;
    history.api = api;
    history.db = m_db;
    history.serverClock = m_options.serverClock;
    history.peers = m_peers.get();
    history.effects = m_effects.get();
    history.stopped = stopped;
    m_history = std::make_unique<HistoryPager>(std::move(history));

    MessageFlagsWriter::Parts flags;
    // The last use of `api`, hence the move. The parts above take copies; a part added below this
    // line would receive a null pointer from it.
    flags.api = std::move(api);
    flags.db = m_db;
    flags.serverClock = m_options.serverClock;
    flags.peers = m_peers.get();
    flags.stopped = stopped;
    m_flags = std::make_unique<MessageFlagsWriter>(std::move(flags), m_user);
}

// Defined here, where the parts are complete types. The header only forward-declares most of them,
// and std::unique_ptr can't delete an incomplete type.
MessagesRepository::~MessagesRepository() = default;

void MessagesRepository::start()
{
    // Without an event source m_wsSub stays a default connection, which dispose() can still pass
    // to disconnect() harmlessly.
    if (m_events)
        m_wsSub = connect(m_events.get(), &WsClientPresence::events, this, &MessagesRepository::_onWsEvent);
    NetworkMonitor* monitor = m_options.networkMonitor.get();
    // Only the change to online matters. With `this` as the context object, Qt also drops the
    // connection when the repository is destroyed, even if dispose() was never called.
    m_netSub = connect(monitor, &NetworkMonitor::statusChange, this, [this](bool online) {
        if (!online || isStopped())
            return;
        appLog().i(QStringLiteral("[chat] rede voltou — drenando a fila offline"));
        detached(flushOutbox(), QStringLiteral("[chat] drenagem ao voltar a rede"));
    });
    // Every send waits for the sweep; the repository stays until the start-up work ends.
    detached([self = shared_from_this()] { return self->m_recovery->run(); },
             QStringLiteral("[chat] recuperação de arranque"));
}

void MessagesRepository::dispose()
{
    if (m_disposed)
        return;
    // Set before the parts are shut down, so that whatever their disposal sets off already finds
    // isStopped() true, and a nested dispose() returns at the check above.
    m_disposed = true;
    m_effects->dispose();
    m_receipts->dispose();
    m_flags->dispose();
    disconnect(m_wsSub);
    disconnect(m_netSub);
    // The sender goes after the subscriptions are cut, so by then neither an event nor a network
    // change can start new work through this object.
    m_sender->dispose();
    m_peers->forget();
    // Emitted last and only once: a listener finds isDisposed() true, the connections gone and the
    // parts already shut down.
    emit disposed();
}

bool MessagesRepository::isStopped() const
{
    // Without a session only dispose() stops the repository. With one, the session is asked anew
    // each time, so its end takes effect with no signal and no call to dispose().
    return m_disposed || (m_options.session && !m_options.session->isCurrent());
}

QFuture<void> MessagesRepository::recoverySweep() const
{
    return m_recovery->sweep();
}

// ---------------------------------------------------------------------------------------
// Sending

QDateTime MessagesRepository::_carimboDeRascunho()
{
    return m_sender->_carimboDeRascunho();
}

QCoro::Task<std::optional<QString>> MessagesRepository::_resolveDmPeer(qint64 conversationId)
{
    // The pattern of the coroutines below: `self` and the part's task are locals of the coroutine
    // frame, so both survive each suspension. Without `self`, the last outside owner could let go
    // during the wait and destroy the part whose task is still running.
    auto self = shared_from_this();
    auto resolving = m_peers->resolve(conversationId);
    co_return co_await resolving;
}

QCoro::Task<std::optional<qint64>> MessagesRepository::_sendInternal(qint64 conversationId, QString text,
                                                                      std::optional<qint64> replyToId,
                                                                      std::optional<QString> linkPreviewUrl,
                                                                      SendOptions options)
{
    auto self = shared_from_this();
    // The strings are moved because this coroutine owns its by-value parameters. An exception from
    // the sender passes through the co_await to the caller.
    auto sending = m_sender->_sendInternal(conversationId, std::move(text), replyToId, std::move(linkPreviewUrl),
                                           std::move(options));
    co_return co_await sending;
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendTextToPeer(QString peer, QString text,
                                                                       std::optional<QString> linkPreviewUrl,
                                                                       std::optional<qint64> replyToId)
{
    const qint64 conversationId = dmConversationId(peer);
    // Recorded before the send, so that a later lookup by conversation id can find the peer
    // without having to work it out.
    m_peers->remember(conversationId, peer);
    SendOptions options;
    // Naming the receiver here spares the sender a lookup. This function is not a coroutine: it
    // returns the task of _sendInternal, which holds the repository itself.
    options.receiver = peer;
    return _sendInternal(conversationId, std::move(text), replyToId, std::move(linkPreviewUrl), std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendImage(qint64 conversationId, QString fileName, QString localPath,
                                                                  QString mime, std::optional<QString> receiver,
                                                                  std::optional<qint64> replyToId,
                                                                  std::optional<QString> caption)
{
    MediaOptions options;
    options.caption = std::move(caption);
    // The kind and the message type are separate arguments and both have to be given. For an image
    // they agree; sendVideo shows a case where they don't.
    return _sendMediaInternal(conversationId, std::move(fileName), std::move(localPath), QStringLiteral("image"),
                              std::move(mime), MessageType::image, std::move(receiver), replyToId, std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendFile(qint64 conversationId, QString fileName, QString localPath,
                                                                 QString mime, std::optional<QString> receiver,
                                                                 std::optional<qint64> replyToId,
                                                                 std::optional<QString> caption)
{
    MediaOptions options;
    options.caption = std::move(caption);
    return _sendMediaInternal(conversationId, std::move(fileName), std::move(localPath), QStringLiteral("file"),
                              std::move(mime), MessageType::file, std::move(receiver), replyToId, std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendVideo(qint64 conversationId, QString fileName, QString localPath,
                                                                  QString mime, std::optional<QString> receiver,
                                                                  std::optional<qint64> replyToId,
                                                                  std::optional<QString> caption)
{
    MediaOptions options;
    options.caption = std::move(caption);
    // The kind is "video" but the type is MessageType::file, so code that looks only at the type
    // can't tell a video from a document; the MIME type given by the caller makes the difference.
    return _sendMediaInternal(conversationId, std::move(fileName), std::move(localPath), QStringLiteral("video"),
                              std::move(mime), MessageType::file, std::move(receiver), replyToId, std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::sendAudio(qint64 conversationId, qint64 durationSeconds,
                                                                  QString fileName, QString localPath,
                                                                  std::optional<QString> receiver,
                                                                  std::optional<qint64> replyToId)
{
    MediaOptions options;
    // The duration stays in whole seconds, so a 12-second recording passes 12. The caption is left
    // unset, as this call has no parameter for one.
    options.audioDuration = durationSeconds;
    return _sendMediaInternal(conversationId, std::move(fileName), std::move(localPath), QStringLiteral("audio"),
                              QStringLiteral("audio/mp4"), MessageType::audio, std::move(receiver), replyToId,
                              std::move(options));
}

QCoro::Task<std::optional<qint64>> MessagesRepository::_sendMediaInternal(qint64 conversationId, QString fileName,
                                                                           QString localPath, QString kind, QString mime,
                                                                           MessageType type,
                                                                           std::optional<QString> receiver,
                                                                           std::optional<qint64> replyToId,
                                                                           MediaOptions options)
{
    auto self = shared_from_this();
    // The four media sends meet here, so a change to this call affects images, files, videos and
    // voice messages alike.
    auto sending = m_sender->_sendMediaInternal(conversationId, std::move(fileName), std::move(localPath), std::move(kind),
                                                std::move(mime), type, std::move(receiver), replyToId, std::move(options));
    co_return co_await sending;
}

QCoro::Task<> MessagesRepository::retry(qint64 messageId)
{
    // Also the resend step of the start-up recovery, so a change in what this raises or waits for
    // affects recovery as well as a retry asked for by the user.
    auto self = shared_from_this();
    auto retrying = m_sender->retry(messageId);
    co_await retrying;
}

QCoro::Task<> MessagesRepository::discard(qint64 messageId)
{
    auto self = shared_from_this();
    // Goes straight to the cache without passing through the sender, and doesn't look at the row's
    // status first.
    auto deleting = m_db->deleteMessage(messageId);
    co_await deleting;
}

QCoro::Task<> MessagesRepository::flushOutbox()
{
    // Stopped repositories finish here at once, without touching the queue. The check belongs in
    // this function because recovery and outside callers come in directly, without the tests made
    // by the network handler and onServerReachable().
    if (isStopped())
        co_return;
    auto self = shared_from_this();
    auto draining = m_drain->run();
    co_await draining;
}

void MessagesRepository::onServerReachable()
{
    if (isStopped())
        return;
    // Detached because the caller gets no task to wait for. The drain's own `self` keeps the
    // repository alive until it ends.
    detached(flushOutbox(), QStringLiteral("[chat] drenagem com o servidor de volta"));
}

// ---------------------------------------------------------------------------------------
// Receiving

void MessagesRepository::_onWsEvent(const QJsonObject& event)
{
    // Not awaited: the next page or replay brings a message whose event failed to store.
    m_intake->take(event, shared_from_this(), QStringLiteral("[chat] gravação de evento ws"));
}

QCoro::Task<> MessagesRepository::persistirEventoWs(QJsonObject event)
{
    auto self = shared_from_this();
    // Handles the same events as _onWsEvent, through the same intake, which is what lets a call
    // join a write already under way. The intake is given `self` too, so that a shared write can
    // hold the repository independently of this caller.
    auto storing = m_intake->persistirEventoWs(std::move(event), self);
    co_await storing;
}

QCoro::Task<> MessagesRepository::applyReceiptStatus(qint64 messageId, QString status, bool played)
{
    auto self = shared_from_this();
    // Goes to the same receipt writer that the sender and the intake borrow, so a status that
    // arrives before its row is kept where those parts can find it.
    auto applying = m_receipts->apply(messageId, std::move(status), played);
    co_await applying;
}

// The watch gets its own share of the database and no link to the repository, so it can outlive
// this object, and dispose() doesn't end it.
std::unique_ptr<MessagesWatch> MessagesRepository::watch(qint64 conversationId)
{
    // Read once; then each write re-reads only the rows it names (parsed on the worker).
    return MessagesFeed::watch(m_db, conversationId);
}

// ---------------------------------------------------------------------------------------
// History

QCoro::Task<> MessagesRepository::refresh(qint64 conversationId)
{
    // Stored messages are not returned: the pager writes them to the cache, and an open watch
    // delivers them from there.
    auto self = shared_from_this();
    auto refreshing = m_history->refresh(conversationId);
    co_await refreshing;
}

QCoro::Task<> MessagesRepository::refreshByPeer(QString peer)
{
    auto self = shared_from_this();
    auto refreshing = m_history->refreshByPeer(std::move(peer));
    co_await refreshing;
}

QCoro::Task<> MessagesRepository::refreshActive(qint64 conversationId)
{
    auto self = shared_from_this();
    auto refreshing = m_history->refreshActive(conversationId);
    co_await refreshing;
}

QCoro::Task<bool> MessagesRepository::loadOlder(qint64 conversationId, qint64 beforeId)
{
    auto self = shared_from_this();
    auto loading = m_history->loadOlder(conversationId, beforeId);
    // The result tells the caller whether to go on paging: false means no page was stored, whether
    // because none was left or because the load failed.
    co_return co_await loading;
}

// ---------------------------------------------------------------------------------------
// Played marks, reactions, favourites

QCoro::Task<> MessagesRepository::markAudioPlayed(Message message)
{
    auto self = shared_from_this();
    auto marking = m_flags->markAudioPlayed(std::move(message));
    co_await marking;
}

QCoro::Task<> MessagesRepository::react(qint64 messageId, QString emoji)
{
    auto self = shared_from_this();
    // The flags writer does the toggling, so callers pass the emoji that was tapped and needn't
    // know whether it is already set.
    auto reacting = m_flags->react(messageId, std::move(emoji));
    co_await reacting;
}

QCoro::Task<> MessagesRepository::setFavorite(qint64 messageId, bool favorite)
{
    auto self = shared_from_this();
    // Takes the wanted state rather than toggling, so repeating a call with the same value asks
    // for the same result.
    auto marking = m_flags->setFavorite(messageId, favorite);
    co_await marking;
}

QCoro::Task<QList<Message>> MessagesRepository::favorites(std::optional<qint64> conversationId, std::optional<QString> peer)
{
    auto self = shared_from_this();
    // Unlike the history calls, this hands the messages to the caller directly; as they are not
    // stored, a watch doesn't show them.
    auto fetching = m_flags->favorites(conversationId, std::move(peer));
    co_return co_await fetching;
}

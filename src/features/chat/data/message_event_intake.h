#pragma once

#include "core/time/server_clock.h"
#include "features/chat/data/signed_in_user.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class DmPeerDirectory;
class MessageEventWriter;
class ReceiptStatusWriter;
class StoredMessageEffects;

/// Stores the message events of the live channel ("message:new", "message", "msg:new"),
/// each once: an event asked for while an equal one is being stored joins that write and
/// shares its outcome. The echo of the user's own message is recognised by its client
/// nonce and lands on the row the send is using. A receipt that came before its message
/// lands with it, in the same savepoint (one that raced the write, right after it); media is fetched and other users' messages acknowledged.
class MessageEventIntake {
public:
    struct Parts {
        std::shared_ptr<AppDatabase> db;
        std::shared_ptr<ServerClock> serverClock;
        DmPeerDirectory* peers = nullptr;
        ReceiptStatusWriter* receipts = nullptr;
        StoredMessageEffects* effects = nullptr;
        /// The local row of the message with this client nonce, when this device sends it.
        std::function<std::optional<qint64>(const QString&)> rowForNonce;
        /// True once the owner is stopped: a message stored meanwhile has no effects (no
        /// media fetched, no acknowledgement).
        std::function<bool()> stopped;
    };

    MessageEventIntake(Parts parts, SignedInUser user);
    ~MessageEventIntake();

    /// Stores one event; other events are ignored, as are events without a usable payload
    /// or peer. A failure of the write is raised. `owner` (the engine these parts belong
    /// to) is held until the write ends.
    QCoro::Task<> persistirEventoWs(QJsonObject event, std::shared_ptr<void> owner = {});
    /// The same with nobody waiting for the outcome: a failure is logged as the warning
    /// "<failureTag> failed".
    void take(QJsonObject event, std::shared_ptr<void> owner, const QString& failureTag);

private:
    struct Running;
    struct Incoming;
    class Outcome;
    /// What tells one event from another: a hash of the fields that identify the event
    /// (its name, the message's id, conversation, nonce, sender and time) to find it, and
    /// the whole event to compare with, so different events never join one write.
    struct EventKey {
        size_t hash = 0;
        QJsonObject event;
        friend bool operator==(const EventKey& a, const EventKey& b) { return a.hash == b.hash && a.event == b.event; }
        friend size_t qHash(const EventKey& key, size_t seed = 0) noexcept { return key.hash ^ seed; }
    };

    /// The write of this event: the one under way for an equal event, a new one, or none
    /// for an event that is not a message event.
    std::shared_ptr<Running> start(QJsonObject event, std::shared_ptr<void> owner);
    /// The message an event carries and how it is written; none when it has no usable
    /// payload or peer.
    std::optional<Incoming> read(const QString& name, const QJsonObject& event);
    QCoro::Task<> store(std::shared_ptr<Running> running, Incoming incoming, std::shared_ptr<void> owner);
    static void finish(const std::shared_ptr<Running>& running, std::exception_ptr failure);

    Parts m_parts;
    SignedInUser m_user;
    std::unique_ptr<MessageEventWriter> m_writer;
    // The message events being stored (equal events join one write).
    QHash<EventKey, std::shared_ptr<Running>> m_eventWrites;
};

#pragma once

#include "core/time/server_clock.h"
#include "features/chat/data/signed_in_user.h"

#include <QFuture>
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
    };

    MessageEventIntake(Parts parts, SignedInUser user);
    ~MessageEventIntake();

    /// Stores one event; other events are ignored, as are events without a usable payload
    /// or peer. A failure of the write is raised.
    QCoro::Task<> persistirEventoWs(QJsonObject event);

private:
    QCoro::Task<> storeMessageEvent(QJsonObject event);

    Parts m_parts;
    SignedInUser m_user;
    std::unique_ptr<MessageEventWriter> m_writer;
    // The message events being stored, by the event itself (equal events join one write):
    // null when stored, the failure otherwise.
    QHash<QJsonObject, QFuture<std::exception_ptr>> m_eventWrites;
};

#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

/// A message carried by a push, ready for the cache.
struct MensagemDePush {
    /// Above 0.
    qint64 id = 0;
    qint64 conversationId = 0;
    /// May be empty.
    QString sender;
    /// Never blank.
    QString message;
    QString msgType;
    /// Epoch milliseconds.
    std::optional<qint64> timestamp;

    /// The server-shaped map the cache takes: {"id", "conversation_id", "sender",
    /// "message", "msg_type", "is_read": 0, "timestamp" (when known)}.
    QVariantMap paraLinhaDoCache() const;

    friend bool operator==(const MensagemDePush&, const MensagemDePush&) = default;
};

/// The message of a push's data, or nothing: it needs a "msg_id" above 0, a sender other
/// than "__system__", a text ("body", else "message") that is not blank, and a
/// conversation: "conversation_id" when 1 or more, else the direct conversation with
/// "peer" (or, without one, the sender). "msg_type" defaults to "text"; "ts" is read as
/// seconds or milliseconds.
std::optional<MensagemDePush> mensagemDePush(const QVariantMap& data);

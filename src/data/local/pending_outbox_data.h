/*
 * Holds one pending_outbox row as plain values, using std::optional where the column may be null.
 * Reading, equality, hashing and the text and JSON forms all run over the single list in fields().
 * A new column therefore needs both a member and an entry at the matching place in that list.
 */
#pragma once

#include "data/local/row_reflection.h"

#include <QJsonObject>
#include <QString>

#include <optional>

/// One row of pending_outbox. The table is part of the schema but holds no rows: the
/// offline outbox is the queued rows of messages_cache.
struct PendingOutboxData {
    qint64 rowId = 0;
    QString clientNonce;
    qint64 conversationId = 0;
    QString msgType;
    std::optional<QString> body;
    std::optional<QString> filePath;
    std::optional<QString> fileMime;
    std::optional<qint64> fileSize;
    std::optional<qint64> audioDuration;
    std::optional<qint64> replyToId;
    qint64 createdAt = 0;
    qint64 attempts = 0;
    std::optional<QString> lastError;

    static auto fields()
    {
        using R = PendingOutboxData;
        // Result columns are read by index, from 0 for rowId to 12 for lastError; swapping
        // filePath and fileMime here would exchange their values without an error.
        return std::make_tuple(memberField("rowId", &R::rowId), memberField("clientNonce", &R::clientNonce),
                               memberField("conversationId", &R::conversationId), memberField("msgType", &R::msgType),
                               memberField("body", &R::body), memberField("filePath", &R::filePath),
                               memberField("fileMime", &R::fileMime), memberField("fileSize", &R::fileSize),
                               memberField("audioDuration", &R::audioDuration), memberField("replyToId", &R::replyToId),
                               memberField("createdAt", &R::createdAt), memberField("attempts", &R::attempts),
                               memberField("lastError", &R::lastError));
    }

    friend bool operator==(const PendingOutboxData& a, const PendingOutboxData& b) { return row_reflection::equals(a, b); }
    // Each field's hash seeds the next, and an empty optional mixes in a fixed constant, so equal
    // rows hash alike under the same seed.
    friend size_t qHash(const PendingOutboxData& r, size_t seed = 0) { return row_reflection::hash(r, seed); }
    QString toString() const { return row_reflection::toString(*this, "PendingOutboxData"); }
    // An empty optional keeps its key with a JSON null, which stays distinct from an empty text.
    QJsonObject toJson() const { return row_reflection::toJson(*this); }
};

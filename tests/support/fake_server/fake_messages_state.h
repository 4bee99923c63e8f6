#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// A file the fake chat server can serve.
struct FakeStoredFile {
    QByteArray bytes;
    QByteArray mime = "application/octet-stream";
};

// A chunked upload between its start and its "complete".
struct FakeUpload {
    QJsonObject start; // the body of the start request
    qint64 size = 0;
    QByteArray data;
    int nextIndex = 0;
};

// Messages, uploads and media of the fake chat server (fake_messages_endpoints.cpp,
// fake_media_endpoints.cpp).
struct FakeMessagesState {
    /// Who asks when a request carries no valid session: the author of what it sends, and
    /// "me" of reactions and favourites. (With a session, its account is.)
    QString currentUser = QStringLiteral("eu");
    /// The server's time in epoch milliseconds; the server sets it to its own clock.
    std::function<qint64()> now;

    /// Every stored message, in order of id, in the form history pages send.
    QList<QJsonObject> messages;
    qint64 nextMessageId = 1;
    /// The id stored for each client nonce: a repeated send or upload gets the same message.
    QHash<QString, qint64> idByNonce;

    /// Part size handed out at the start of an upload; none leaves "chunk_size" out.
    std::optional<qint64> chunkSize = 1024 * 1024;
    QHash<QString, FakeUpload> uploads;
    int nextUploadId = 1;

    /// Files by message id, served by "/api/serve_file.php" and "/api/serve_audio.php".
    QHash<qint64, FakeStoredFile> filesById;
    /// Thumbnails of video attachments by message id ("/api/serve_video_thumb.php").
    QHash<qint64, FakeStoredFile> videoThumbsById;
    /// Files below "/uploads/", by their path there ("chat_images/a.jpg").
    QHash<QString, FakeStoredFile> uploadedFiles;

    QList<qint64> delivered; // ids, in the order they were reported
    QList<qint64> played;
    QList<qint64> htmlOpened;
    /// Reactions per message: user name (lower case) to emoji.
    QHash<qint64, QHash<QString, QString>> reactions;
    /// Favourite message ids per user name (lower case).
    QHash<QString, QSet<qint64>> favorites;

    /// The stored message with this id, or nullptr.
    QJsonObject* find(qint64 id)
    {
        for (QJsonObject& m : messages)
            if (m.value(QLatin1String("id")).toInteger() == id)
                return &m;
        return nullptr;
    }
};

#pragma once

#include "core/errors/http_error.h"
#include "data/http/api_client.h"
#include "features/chat/data/message_send_exception.h"
#include "features/chat/data/upload_media_request.h"
#include "features/chat/domain/message.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The client of the chat server's message endpoints. It only shapes requests and reads
// replies over the HTTP client it is given (a session's): no retries, no cache, no state;
// callers decide when to call and what to do with the result, and calls may overlap freely.
//
// Failures: a status of 500 or more, a time-out or a lost connection arrive as the HTTP
// client's HttpError. Sending and uploading turn every refused reply into a
// MessageSendException with the server's "error" text or a fixed one. Reads (history,
// favourites, reactions, the information sheet) never raise for a refused reply: it reads
// as an empty list or a map without "success".
class MessagesApi {
public:
    static constexpr qint64 kDefaultChunkSize = 1024 * 1024;
    /// Largest image or voice file accepted for upload (inclusive).
    static constexpr qint64 kMaxImageOrAudioBytes = 10 * 1024 * 1024;

    explicit MessagesApi(std::shared_ptr<ApiClient> client);

    /// Sends a text message. The body names the conversation by id, or by the receiver's
    /// user name when one is given. The reply map when the server stored the message.
    QCoro::Task<QJsonObject> send(Message message, std::optional<QDateTime> clientTs = std::nullopt,
                                  std::optional<QString> linkPreviewUrl = std::nullopt,
                                  std::optional<QString> receiver = std::nullopt);

    /// Uploads a media message in parts of the server's chosen size: start, every part
    /// in turn, then "complete". The reply map of the last step when the server stored the
    /// message. Checks the file (present, not empty, images and voice at most 10 MiB)
    /// before any request. Over a session's client (ApiClient::forSession), the session's
    /// end abandons the step in flight and sends no later one.
    QCoro::Task<QJsonObject> uploadMedia(UploadMediaRequest request);

    /// One history page: the newest (no beforeId, or below 1) or the one before a message.
    QCoro::Task<QList<QJsonObject>> fetchMessages(qint64 conversationId, std::optional<qint64> beforeId = std::nullopt,
                                                  std::optional<QString> contact = std::nullopt, int limit = 50);

    /// Nothing is sent for an empty list.
    QCoro::Task<void> markDelivered(QList<qint64> ids);
    QCoro::Task<void> markPlayed(qint64 id);
    QCoro::Task<void> markHtmlOpened(qint64 id);

    /// The empty emoji removes the user's reaction. The reply map ("success",
    /// "my_reaction", "reactions").
    QCoro::Task<QJsonObject> react(qint64 id, QString emoji);
    /// The reply map ("success", "favorited").
    QCoro::Task<QJsonObject> favorite(qint64 id, bool favorite);
    /// The user's favourite messages of one peer or conversation (or all of them).
    QCoro::Task<QList<QJsonObject>> favoriteList(std::optional<qint64> conversationId = std::nullopt,
                                                 std::optional<QString> peer = std::nullopt);
    /// The information sheet of a message ("msg_type", "recipients", "reactions_detail").
    QCoro::Task<QJsonObject> messageInfo(qint64 id);

    /// A reply body as a map: a JSON object as it is, anything else the empty map.
    static QJsonObject asMap(const HttpResponse& response);
    /// The reply of a step that must have stored a message: a 2xx status, "success" true
    /// and an "id" above 0 (a number, or a text holding one). Otherwise throws
    /// MessageSendException with the server's trimmed "error", or with the fallback
    /// followed by " (HTTP <status>)".
    static QJsonObject requireMessageResult(const HttpResponse& response, const QString& fallback);
    /// The message objects of a history reply: a list, or an object holding the list under
    /// "messages", else "data", else "rows" (the first present and not null).
    static QList<QJsonObject> coerceList(const QJsonValue& reply);
    /// "YYYY-MM-DDTHH:MM:SS.mmm", with "Z" for a UTC time; any other time in local time.
    static QString formatClientTs(const QDateTime& time);

private:
    std::shared_ptr<ApiClient> m_client;
};

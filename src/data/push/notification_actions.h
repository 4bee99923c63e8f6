#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The ids, texts and tags of the application's notifications.
namespace NotificationActions {

inline const QString openConversation = QStringLiteral("OPEN_CONVERSATION");
inline const QString reply = QStringLiteral("REPLY");
inline const QString markRead = QStringLiteral("MARK_READ");
inline const QString callAnswer = QStringLiteral("CALL_ANSWER");
inline const QString callDecline = QStringLiteral("CALL_DECLINE");
/// Followed by 0 to 3: the quick replies to a call, in `quickReplies` order.
inline const QString callQuickPrefix = QStringLiteral("CALL_QUICK_");

inline const QString openConversationTitle = QStringLiteral("Abrir conversa");
inline const QString replyTitle = QStringLiteral("Responder");
inline const QString markReadTitle = QStringLiteral("Marcar como lida");
inline const QString callAnswerTitle = QStringLiteral("Atender");
inline const QString callDeclineTitle = QStringLiteral("Recusar");

/// The four call quick replies.
inline const QStringList quickReplies{QStringLiteral("Não posso falar agora"), QStringLiteral("Estou em reunião"),
                                      QStringLiteral("Já te retorno"), QStringLiteral("Te ligo mais tarde")};

/// Channels of message notifications.
inline const QString directMessagesChannel = QStringLiteral("tembrix_chat_messages");
inline const QString groupMessagesChannel = QStringLiteral("kova_messages");

/// Categories, for platforms that register buttons in categories.
inline const QString messageCategory = QStringLiteral("REPLY");
inline const QString callCategory = QStringLiteral("CALL");
inline const QString callQuickRepliesCategory = QStringLiteral("CALL_QUICK_REPLIES");

/// The tag that groups a conversation's notifications: "kova_conv_<group id>" for a group
/// (id above 0), else "kova_dm_" and the sender trimmed and lower-cased.
QString conversationTag(const std::optional<QString>& sender, std::optional<qint64> groupId);

} // namespace NotificationActions

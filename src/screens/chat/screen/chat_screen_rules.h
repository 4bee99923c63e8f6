#pragma once

#include "features/chat/domain/message.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

/// How the chat screen fetches a conversation when it opens.
enum class AcaoHidratacao { nenhuma, porId, porPeer };

struct PlanoHidratacao {
    AcaoHidratacao acao = AcaoHidratacao::nenhuma;
    QString peer; // for porPeer only

    friend bool operator==(const PlanoHidratacao&, const PlanoHidratacao&) = default;
};

/// What the chat screen knows of its conversation's type.
enum class ChatConversationKind { unknown, direct, group };

/// A conversation as the chat screen needs it from the conversation list.
struct ChatConversationInfo {
    qint64 id = 0;
    ChatConversationKind kind = ChatConversationKind::unknown;
    QString title;
    std::optional<QString> peer;
    QString avatarUrl;
    qint64 unreadCount = 0;
};

/// The rules of the chat screen and its history list that need no view.
namespace ChatScreenRules {

/// The fetch at opening: by the peer (the trimmed conversation peer, else the trimmed route
/// peer) for a direct conversation or an unknown one that has a peer, by id for a group or
/// an unknown conversation whose id lies in 1..0xFFFFF, otherwise nothing.
PlanoHidratacao decidirHidratacao(qint64 conversationId, const std::optional<QString>& conversationPeer,
                                  const std::optional<QString>& routePeer, ChatConversationKind kind);

/// The message above which the unread divider stands. `newestFirst(i)` gives the i-th
/// message counted from the newest, or null for one not at hand (it is skipped). Messages without a server id and,
/// when `me` is not empty, the user's own are skipped; the anchor is the message at which
/// the count reaches `unreadCount`, or the oldest counted one when the history ends first.
std::optional<qint64> resolveFirstUnreadAnchor(int size, const std::function<const Message*(int)>& newestFirst,
                                               qint64 unreadCount, const QString& me);
/// The same over a history in time order (oldest first).
std::optional<qint64> resolveFirstUnreadAnchor(const QList<Message>& history, qint64 unreadCount, const QString& me);

/// The newest confirmed message of someone else that mentions `me`; 0 when none (or when
/// `me` is empty). `newestFirst` as above.
qint64 findLatestMentionToMe(int size, const std::function<const Message*(int)>& newestFirst, const QString& me);

/// A direct conversation's peer that is an integration bot ("qb", digits, "_").
bool isBotPeer(const QString& peer);

/// The text a person reads for a failure of the chat controller.
QString describeChatError(const std::exception_ptr& error);

/// The selection bar's title: "Selecionar", "1 selecionada", "<n> selecionadas".
QString selectionTitle(int count);

/// "1 mensagem não lida" or "<n> mensagens não lidas".
QString unreadDividerText(qint64 count);

/// The prefixes of the membership lines of the history, and the text after one, if any.
std::optional<QString> membershipLineText(const QString& body);

} // namespace ChatScreenRules

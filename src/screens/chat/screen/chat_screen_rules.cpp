#include "screens/chat/screen/chat_screen_rules.h"

#include "features/chat/data/audio_recording_interrupted_exception.h"
#include "features/chat/data/message_send_exception.h"
#include "features/chat/data/mic_permission_denied_exception.h"
#include "features/chat/data/no_microphone_exception.h"
#include "features/chat/domain/mentions.h"

#include <QRegularExpression>

namespace ChatScreenRules {

PlanoHidratacao decidirHidratacao(qint64 conversationId, const std::optional<QString>& conversationPeer,
                                  const std::optional<QString>& routePeer, ChatConversationKind kind)
{
    QString peer = conversationPeer ? conversationPeer->trimmed() : QString();
    if (peer.isEmpty() && routePeer)
        peer = routePeer->trimmed();
    switch (kind) {
    case ChatConversationKind::direct:
        return peer.isEmpty() ? PlanoHidratacao{} : PlanoHidratacao{AcaoHidratacao::porPeer, peer};
    case ChatConversationKind::group:
        return {AcaoHidratacao::porId, {}};
    case ChatConversationKind::unknown:
        break;
    }
    if (!peer.isEmpty())
        return {AcaoHidratacao::porPeer, peer};
    if (conversationId >= 1 && conversationId <= 0xFFFFF)
        return {AcaoHidratacao::porId, {}};
    return {};
}

std::optional<qint64> resolveFirstUnreadAnchor(int size, const std::function<const Message*(int)>& newestFirst,
                                               qint64 unreadCount, const QString& me)
{
    if (unreadCount <= 0 || size <= 0)
        return std::nullopt;
    qint64 counted = 0;
    std::optional<qint64> last;
    for (int i = 0; i < size; ++i) {
        const Message* message = newestFirst(i);
        if (!message || !message->id || *message->id < 1)
            continue;
        if (!me.isEmpty() && message->sender == me)
            continue;
        last = *message->id;
        if (++counted >= unreadCount)
            return last;
    }
    return last;
}

std::optional<qint64> resolveFirstUnreadAnchor(const QList<Message>& history, qint64 unreadCount, const QString& me)
{
    const int size = int(history.size());
    return resolveFirstUnreadAnchor(
        size, [&](int i) { return i < size ? &history[size - 1 - i] : nullptr; }, unreadCount, me);
}

qint64 findLatestMentionToMe(int size, const std::function<const Message*(int)>& newestFirst, const QString& me)
{
    if (me.isEmpty())
        return 0;
    for (int i = 0; i < size; ++i) {
        const Message* message = newestFirst(i);
        if (!message || !message->id || *message->id < 1 || message->sender == me)
            continue;
        if (isUserMentioned(message->body, me))
            return *message->id;
    }
    return 0;
}

bool isBotPeer(const QString& peer)
{
    static const QRegularExpression botPeer(QStringLiteral("^qb[0-9]+_"));
    const QString trimmed = peer.trimmed();
    return !trimmed.isEmpty() && botPeer.match(trimmed).hasMatch();
}

QString describeChatError(const std::exception_ptr& error)
{
    const QString fallback = QStringLiteral("Algo deu errado. Tente novamente.");
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const MicPermissionDeniedException&) {
        return QStringLiteral("Permissão de microfone negada.");
    } catch (const NoMicrophoneException&) {
        return QStringLiteral("Nenhum microfone encontrado.");
    } catch (const AudioRecordingInterruptedException& e) {
        return QStringLiteral("A gravação foi interrompida: só %1s dos %2s foram captados. O áudio não foi enviado — "
                              "grave de novo.")
            .arg(e.durationSec())
            .arg(e.wallClockSec());
    } catch (const MessageSendException& e) {
        const QString text = e.message().trimmed();
        return text.isEmpty() ? fallback : text;
    } catch (...) {
        return fallback;
    }
}

QString selectionTitle(int count)
{
    if (count <= 0)
        return QStringLiteral("Selecionar");
    return count == 1 ? QStringLiteral("1 selecionada") : QStringLiteral("%1 selecionadas").arg(count);
}

QString unreadDividerText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 mensagem não lida") : QStringLiteral("%1 mensagens não lidas").arg(count);
}

std::optional<QString> membershipLineText(const QString& body)
{
    static const QString prefixes[] = {QStringLiteral("__SYS:member_added|"), QStringLiteral("__SYS:member_removed|"),
                                       QStringLiteral("__SYS:group_created|")};
    for (const QString& prefix : prefixes)
        if (body.startsWith(prefix))
            return body.mid(prefix.size());
    return std::nullopt;
}

} // namespace ChatScreenRules

/*
 * Turns the data of a push into a message and that message into a cache row. mensagemDePush()
 * returns nothing as soon as a required part is missing, so it builds a message only when there is
 * an id, a text and a conversation.
 */
#include "data/push/mensagem_de_push.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/text/ecma_text.h"
#include "data/push/push_data.h"

QVariantMap MensagemDePush::paraLinhaDoCache() const
{
    QVariantMap row{{QStringLiteral("id"), id},
                    {QStringLiteral("conversation_id"), conversationId},
                    {QStringLiteral("sender"), sender},
                    {QStringLiteral("message"), message},
                    {QStringLiteral("msg_type"), msgType},
                    {QStringLiteral("is_read"), 0}};
    // An unknown time leaves the key out rather than storing 0.
    if (timestamp)
        row.insert(QStringLiteral("timestamp"), *timestamp);
    return row;
}

std::optional<MensagemDePush> mensagemDePush(const QVariantMap& data)
{
    using namespace PushData;
    const std::optional<qint64> id = inteiro(data.value(QStringLiteral("msg_id")));
    if (!id || *id <= 0)
        return std::nullopt;
    const QString sender = texto(data.value(QStringLiteral("sender"))).value_or(QString());
    if (sender == u"__system__")
        return std::nullopt;
    // texto() drops empty texts only: an empty body falls back to "message", but a body of spaces
    // is kept and then refused as blank.
    const QString text = texto(data.value(QStringLiteral("body")))
                             .value_or(texto(data.value(QStringLiteral("message"))).value_or(QString()));
    if (EcmaText::isBlank(text))
        return std::nullopt;
    qint64 conversationId = inteiro(data.value(QStringLiteral("conversation_id"))).value_or(0);
    if (conversationId < 1) {
        std::optional<QString> peer = texto(data.value(QStringLiteral("peer")));
        // "peer" wins over the sender: peer "ana" with sender "rui" gives the conversation with
        // "ana".
        if (!peer && !sender.isEmpty())
            peer = sender;
        if (!peer || peer->isEmpty())
            return std::nullopt;
        conversationId = dmConversationId(*peer);
    }
    MensagemDePush m;
    m.id = *id;
    m.conversationId = conversationId;
    m.sender = sender;
    m.message = text;
    m.msgType = texto(data.value(QStringLiteral("msg_type"))).value_or(QStringLiteral("text"));
    m.timestamp = tsEmMillis(data.value(QStringLiteral("ts")));
    return m;
}

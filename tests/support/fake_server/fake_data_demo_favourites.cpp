/*
 * Stores a handful of messages and marks each as a favourite of "demo": direct texts, a picture,
 * an HTML report and, if the team group is known, two group messages. Ids come from a local
 * counter instead of the store's nextMessageId, and the same id links a message, its mark and its
 * file. Groups must be seeded beforehand for the team messages to appear.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"

#include <QColor>
#include <QDateTime>
#include <QSize>

namespace {

// Puts a message among the stored ones, keeping them in order of id.
void addFavouriteDemoMessage(FakeMessagesState& messages, QJsonObject message)
{
    // Walks back from the end past larger ids, which relies on the list already being in order.
    // With 5, 9 and 880002 stored, 880001 steps over one entry and lands at index 2. An equal id
    // stays in front of the new message.
    const qint64 id = message.value(QStringLiteral("id")).toInteger();
    qsizetype at = messages.messages.size();
    while (at > 0 && messages.messages.at(at - 1).value(QStringLiteral("id")).toInteger() > id)
        --at;
    messages.messages.insert(at, message);
}

} // namespace

void seedDemoFavourites(FakeServerState& state)
{
    // Zero stands for "no such group" and is tested before the team messages are added.
    qint64 teamConversationId = 0;
    for (auto it = state.groups.cbegin(); it != state.groups.cend(); ++it)
        if (it.value().value(QStringLiteral("title")).toString() == QStringLiteral("Equipe Kova"))
            teamConversationId = it.key();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 hour = 60 * 60 * 1000;
    FakeMessagesState& messages = state.messages;
    // Indexing creates the set if "demo" has no favourites yet, and marks already there are kept.
    QSet<qint64>& marked = messages.favorites[QStringLiteral("demo")];
    // The helpers capture this counter by reference and share it. The direct texts take 880001 to
    // 880003, the picture 880004, the report 880005 and the team messages 880006 and 880007.
    qint64 id = 880001;
    const auto direct = [&](const QString& sender, const QString& receiver, const QString& text, qint64 agoHours) {
        addFavouriteDemoMessage(messages, QJsonObject{{"id", id},
                                                      {"sender", sender},
                                                      {"receiver", receiver},
                                                      {"msg_type", "text"},
                                                      {"message", text},
                                                      {"ts", now - agoHours * hour}});
        // The id moves on only after the message has been stored with it, so the mark and the
        // message agree.
        marked.insert(id++);
    };
    direct(QStringLiteral("ana"), QStringLiteral("demo"),
           QStringLiteral("O endereço da reunião é Rua das Flores, 120 — 3º andar."), 72);
    direct(QStringLiteral("demo"), QStringLiteral("ana"), QStringLiteral("Senha do wi-fi da sala: *kova-2026*"), 50);
    direct(QStringLiteral("ana"), QStringLiteral("demo"),
           QStringLiteral("Checklist da entrega:\n1. revisar o contrato\n2. enviar a planilha\n3. marcar a reunião"), 26);
    // A picture and a report, whose own actions work on the page as in the chat.
    messages.filesById.insert(id, FakeStoredFile{demoGradientPng(QSize(320, 220), QColor("#5BC0EB"), QColor("#7B61FF")),
                                                 "image/png"});
    // The picture's bytes were stored just above under the same id; the counter must not advance
    // until the message and its mark have used it too.
    addFavouriteDemoMessage(messages, QJsonObject{{"id", id},
                                                  {"sender", "ana"},
                                                  {"receiver", "demo"},
                                                  {"msg_type", "image"},
                                                  {"file_name", "vista.png"},
                                                  {"file_mime", "image/png"},
                                                  {"caption", "A vista da sala nova"},
                                                  {"ts", now - 20 * hour}});
    marked.insert(id++);
    addFavouriteDemoMessage(
        messages, QJsonObject{{"id", id},
                              {"sender", "ana"},
                              {"receiver", "demo"},
                              {"msg_type", "html"},
                              {"message", "<h1>Vendas de maio</h1><table border=1><tr><th>Loja</th><th>Total</th></tr>"
                                          "<tr><td>Centro</td><td>R$ 18.400</td></tr>"
                                          "<tr><td>Norte</td><td>R$ 11.150</td></tr></table>"},
                              {"caption", "Vendas de maio"},
                              {"ts", now - 8 * hour}});
    marked.insert(id++);

    // Team messages carry a conversation id in place of a receiver.
    const auto inTeam = [&](const QString& sender, const QString& text, qint64 agoHours) {
        addFavouriteDemoMessage(messages, QJsonObject{{"id", id},
                                                      {"sender", sender},
                                                      {"conversation_id", teamConversationId},
                                                      {"msg_type", "text"},
                                                      {"message", text},
                                                      {"ts", now - agoHours * hour}});
        marked.insert(id++);
    };
    // Leaves with the five direct favourites already stored and marked.
    if (teamConversationId == 0)
        return;
    // This message is 30 hours old but has a higher id than the report from 8 hours ago, so id
    // order and time order differ among the favourites.
    inTeam(QStringLiteral("bia"), QStringLiteral("Prazo final do projeto: sexta-feira às 18h."), 30);
    inTeam(QStringLiteral("demo"), QStringLiteral("Documentação: https://kova.example/ajuda"), 5);
}

/*
 * Fills the message store with long generated conversations for "demo": two groups and two direct
 * chats. The group ids come from the sidebar rows, so those rows must exist first, and a group
 * missing from the state is created before its history is written. Content is chosen from the loop
 * index, which makes it repeatable, while times are relative to the current moment. All
 * conversations draw message ids from one counter, and those ids also key the stored pictures and
 * the reactions.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"

#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QSize>

namespace {

// Writes the history of one conversation: a few hundred lines over several days, with
// replies, reactions, mentions of "demo", links, code, pictures, files, voice messages,
// call lines and membership lines.
class DemoChatWriter {
public:
    DemoChatWriter(FakeServerState& state, qint64 conversationId, QString peer, QStringList people)
        : m_state(state)
        , m_conversationId(conversationId)
        , m_peer(std::move(peer))
        , m_people(std::move(people))
    {
    }

    // Completes a message and appends it, overwriting any id, sender, ts or status in the given
    // fields but keeping their msg_type. The returned reference points into the list, so use it
    // before another message is appended.
    QJsonObject& add(const QString& sender, qint64 ts, QJsonObject fields)
    {
        FakeMessagesState& messages = m_state.messages;
        const qint64 id = messages.nextMessageId++;
        fields.insert(QStringLiteral("id"), id);
        fields.insert(QStringLiteral("sender"), sender);
        fields.insert(QStringLiteral("ts"), ts);
        // Lines from "demo" count as read; those from others, system lines included, are marked as
        // sent.
        fields.insert(QStringLiteral("status"), sender == QLatin1String("demo") ? QStringLiteral("read") : QStringLiteral("sent"));
        if (!fields.contains(QStringLiteral("msg_type")))
            fields.insert(QStringLiteral("msg_type"), QStringLiteral("text"));
        // An empty peer means a group, addressed by conversation id. A direct chat uses
        // conversation 0 and a receiver: with peer "ana", a line from "demo" goes to "ana", and
        // any other sender's line goes to "demo".
        if (m_peer.isEmpty()) {
            fields.insert(QStringLiteral("conversation_id"), m_conversationId);
        } else {
            fields.insert(QStringLiteral("conversation_id"), 0);
            fields.insert(QStringLiteral("receiver"), sender == QLatin1String("demo") ? m_peer : QStringLiteral("demo"));
        }
        messages.messages.append(fields);
        return messages.messages.last();
    }

    // Adds one message per index, 17 minutes apart, the last one 17 minutes before the given time.
    // A count of 420 covers 7140 minutes, a little under five days. The list of people must not be
    // empty, since its size is used as a divisor.
    void write(int count, qint64 now)
    {
        constexpr qint64 minute = 60'000;
        const QStringList texts{
            QStringLiteral("Bom dia! Alguém viu o relatório de ontem?"),
            QStringLiteral("Vi sim, ficou ótimo 👏"),
            QStringLiteral("Subi a versão nova no servidor de testes."),
            QStringLiteral("Vou revisar depois do almoço."),
            QStringLiteral("Fechado. Te aviso quando terminar."),
            QStringLiteral("Alguém pode olhar o *layout* da tela de chat?"),
            QStringLiteral("Já corrigi o bug das notificações 🎉"),
            QStringLiteral("Reunião às 15h, pode ser?"),
            QStringLiteral("Pode sim!"),
            QStringLiteral("Estou sem rede no metrô, respondo já."),
            QStringLiteral("Segue o link da documentação: https://kova.example/blog/novidades-da-versao"),
            QStringLiteral("Olha esse trecho:\n```cpp\nint soma(int a, int b)\n{\n    return a + b;\n}\n```"),
            QStringLiteral("Valeu pela ajuda!"),
            QStringLiteral("Amanhã trago café ☕"),
        };
        const QStringList emojis{QStringLiteral("👍"), QStringLiteral("😂"), QStringLiteral("❤️"), QStringLiteral("🎉")};
        const QStringList palette{"#20A078", "#5BC0EB", "#F6A5C0", "#FFD36E", "#7B61FF", "#F76B1C"};
        const qint64 start = now - qint64(count) * 17 * minute;
        QList<qint64> ids;
        for (int i = 0; i < count; ++i) {
            const qint64 ts = start + qint64(i) * 17 * minute;
            // Every third line, starting with the second, is from "demo". With two people, indexes
            // 0 to 3 give the first person, "demo", the first person and the second person.
            const QString sender = i % 3 == 1 ? QStringLiteral("demo") : m_people[i % m_people.size()];
            QJsonObject fields;
            // The order of these tests matters where several match. Index 253 fits both the
            // picture test (253 % 41 = 7) and the call line test (253 % 59 = 17), and becomes a
            // picture.
            if (i % 41 == 7) {
                // Reads the next id without taking it. No message is added before the add() call
                // below, so the picture is stored under the id its message will get.
                const qint64 id = m_state.messages.nextMessageId;
                m_state.messages.filesById.insert(
                    id, FakeStoredFile{demoGradientPng(QSize(320, 220), QColor(palette[i % palette.size()]), QColor(palette[(i + 3) % palette.size()])),
                                       "image/png"});
                // Even indexes get an empty caption, so pictures appear both with and without
                // text. The two gradient colours differ, being three places apart in a palette of
                // six.
                fields = {{"msg_type", "image"}, {"file_name", QStringLiteral("foto_%1.png").arg(i)}, {"file_mime", "image/png"},
                          {"caption", i % 2 ? QStringLiteral("Olha que lindo o pôr do sol") : QString()}};
            } else if (i % 53 == 11) {
                fields = {{"msg_type", "file"}, {"file_name", "orçamento 2026.pdf"}, {"file_mime", "application/pdf"},
                          {"file_size", 248000}};
            } else if (i % 47 == 13) {
                fields = {{"msg_type", "audio"}, {"file_name", "audio.m4a"}, {"file_mime", "audio/mp4"}, {"audio_duration", 12 + i % 40}};
            } else if (i % 59 == 17) {
                // The call details travel as JSON inside the message text, and the arg() calls
                // fill the placeholders from the lowest number up. Index 17 gives a finished video
                // call of 75 seconds started by "demo"; index 135, divisible by 3, gives a missed
                // one with duration 0. Groups get an extra "tipo" field through the last
                // placeholder.
                add(QStringLiteral("__system__"), ts,
                    {{"message", QStringLiteral(R"(__SYS:call_log|{"modo":"%1","est":"%2","dur":%3,"ini":"%4"%5})")
                                     .arg(i % 2 ? "video" : "audio", i % 3 ? "encerrada" : "perdida")
                                     .arg(i % 3 ? 75 : 0)
                                     .arg(i % 2 ? "demo" : m_people.first(), m_peer.isEmpty() ? R"(,"tipo":"grupo")" : "")}});
                // System lines skip the reply and reaction steps, and their ids stay out of the
                // list, so no generated reply points at one.
                continue;
            } else if (m_peer.isEmpty() && i % 97 == 23) {
                // Membership lines and mentions are limited to groups; in a direct chat these
                // indexes fall through to an ordinary text.
                add(QStringLiteral("__system__"), ts, {{"message", QStringLiteral("__SYS:member_added|Lia entrou no grupo")}});
                continue;
            } else if (m_peer.isEmpty() && i % 31 == 5) {
                fields = {{"message", QStringLiteral("@demo você consegue revisar isso hoje?")}};
            } else {
                fields = {{"message", texts[i % texts.size()]}};
            }
            // The reply goes i % 23 places back from the newest id of this conversation. Early
            // indexes can reach before the start: at index 4 there are four ids and 4 - 1 - 4 is
            // -1, which is raised to 0, the first message.
            if (!ids.isEmpty() && i % 9 == 4)
                fields.insert(QStringLiteral("reply_to_id"), ids[std::max<qsizetype>(0, ids.size() - 1 - (i % 23))]);
            // The id is copied out at once, because the reference from add() does not survive
            // later appends.
            const qint64 id = add(sender, ts, fields).value(QStringLiteral("id")).toInteger();
            ids << id;
            // The inner steps are multiples of 6, so they pick from the same lines. Index 2 gets
            // reactions from all three users, 8 from "ana" alone, 14 from "ana" and "demo", and 20
            // from "ana" and "rui". The map is keyed by user, so each has one reaction per
            // message.
            if (i % 6 == 2) {
                QHash<QString, QString>& reactions = m_state.messages.reactions[id];
                reactions.insert(QStringLiteral("ana"), emojis[i % emojis.size()]);
                if (i % 12 == 2)
                    reactions.insert(QStringLiteral("demo"), emojis[(i + 1) % emojis.size()]);
                if (i % 18 == 2)
                    reactions.insert(QStringLiteral("rui"), emojis[i % emojis.size()]);
            }
        }
    }

private:
    // Held by reference, so the state must outlive the writer.
    FakeServerState& m_state;
    // Used for groups; direct chats pass 0 here and are stored with conversation 0.
    qint64 m_conversationId;
    // The other user of a direct chat, or empty for a group. This choice also decides which system
    // lines appear.
    QString m_peer;
    QStringList m_people;
};

// The group behind a sidebar row, with its people, unless the server already has it.
void demoChatGroup(FakeServerState& state, qint64 id, const QString& title, const QStringList& people)
{
    // A known group is left as it is, members and permissions included.
    if (state.groups.contains(id))
        return;
    const QString joined = QDateTime::currentDateTimeUtc().addDays(-30).toString(Qt::ISODate);
    const QHash<QString, QString> names{{"demo", "Demo"},       {"ana", "Ana Souza"},  {"rui", "Rui Costa"},
                                        {"bia", "Bia Lima"},    {"lia", "Lia Torres"}, {"caio", "Caio Mendes"}};
    QJsonArray members;
    // "demo" is put in front of the given people and is the one admin. A user without an entry in
    // the names table is shown by user name.
    for (const QString& user : QStringList{QStringLiteral("demo")} + people)
        members.append(QJsonObject{{"user_name", user},
                                   {"display_name", names.value(user, user)},
                                   {"role", user == QLatin1String("demo") ? "admin" : "member"},
                                   {"joined_at", joined},
                                   {"is_pending", 0}});
    state.groups.insert(id, QJsonObject{{"id", id},
                                        {"title", title},
                                        {"created_by", "demo"},
                                        {"created_at", joined},
                                        {"permissions", QJsonObject{{"send_messages", true}, {"add_members", true}}},
                                        {"members", members}});
}

} // namespace

void seedDemoChatHistory(FakeServerState& state)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The sidebar's groups by title, so the histories land where its rows point.
    for (const QJsonObject& row : std::as_const(state.sidebar.rows)) {
        if (row.value(QStringLiteral("type")).toString() != QLatin1String("group"))
            continue;
        const QString title = row.value(QStringLiteral("title")).toString();
        const qint64 id = row.value(QStringLiteral("conversation_id")).toInteger();
        if (title == QLatin1String("Equipe Kova"))
            demoChatGroup(state, id, title, {QStringLiteral("ana"), QStringLiteral("rui"), QStringLiteral("bia")});
        else if (title == QLatin1String("Projeto Atlas"))
            demoChatGroup(state, id, title, {QStringLiteral("lia"), QStringLiteral("caio")});
        // The group now exists in the state, so its messages refer to a known conversation. The
        // ages passed to write() here and below are those seedDemoConversations gives the matching
        // sidebar rows.
        if (title == QLatin1String("Equipe Kova"))
            DemoChatWriter(state, id, QString(), {QStringLiteral("ana"), QStringLiteral("rui"), QStringLiteral("bia")})
                .write(420, now - 12 * 60'000);
        else if (title == QLatin1String("Projeto Atlas"))
            DemoChatWriter(state, id, QString(), {QStringLiteral("lia"), QStringLiteral("caio")}).write(180, now - 5 * 86'400'000LL);
    }
    // Direct chats need no sidebar row or group, so these two are written even when the loop above
    // finds nothing.
    DemoChatWriter(state, 0, QStringLiteral("ana"), {QStringLiteral("ana")}).write(360, now - 4 * 60'000);
    DemoChatWriter(state, 0, QStringLiteral("rui"), {QStringLiteral("rui")}).write(120, now - 86'400'000LL - 3 * 60'000);
}

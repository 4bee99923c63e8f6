// The message actions over a conversation of the fake chat server: the action panel (a
// card on the desktop, a sheet on a narrow window), the information sheet, the recipients
// sheet of a forward, and the favourites page.

#include "services/session/session_providers.h"
#include "shot_registry.h"

#include "core/conversation/dm_conversation_id.h"
#include "core/time/server_clock.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/ws/ws_client_presence.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "features/conversations/data/conversations_providers.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"

#include <QJsonArray>

namespace {

// Builds one conversation scene on a fake server and shares it between four galleries. The
// preparation wires the server into the harness container, seeds it, then puts its own user name,
// repository and controller in the matching providers, and last writes the group and one message
// to the local database. Message 701 therefore exists on both sides and its two copies must agree.
// The returned pointer owns the server, repository and controller, so the scene lasts as long as
// the caller holds it.
constexpr qint64 kActionsShotGroup = 5;

// Members are destroyed in reverse order, so the controller and repository go before the database,
// the events and the server rig they were built on. Keep the rig first.
struct ChatActionsShotRig {
    ServerTestRig rig;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<WsClientPresence> events = std::make_shared<WsClientPresence>();
    std::shared_ptr<MessagesRepository> repo;
    std::shared_ptr<ChatController> controller;
    ~ChatActionsShotRig()
    {
        // The controller was given the repository in its services, so this reference to it is
        // dropped before the repository is disposed.
        controller.reset();
        // The repository stays null until the preparation creates it, so a rig dropped earlier has
        // nothing to dispose.
        if (repo)
            repo->dispose();
    }
};

// The time is in milliseconds, and the seeded times are offsets back from it, so ages on screen do
// not depend on the clock's start.
void seedChatActionsServer(FakeServerState& s, qint64 now)
{
    s.actingUser = QStringLiteral("eu");
    s.messages.currentUser = QStringLiteral("eu");
    const QList<QPair<QString, QString>> people{{"ana", "Ana Souza"},     {"bia", "Beatriz Lima"}, {"carlos", "Carlos Pereira"},
                                                {"duda", "Eduarda Melo"}, {"rui", "Rui Costa"},    {"tati", "Tatiana Rocha"}};
    for (qsizetype i = 0; i < people.size(); ++i) {
        s.users.insert(people[i].first, QJsonObject{{"display_name", people[i].second}});
        // Each person is one hour older than the one before: "ana" (i = 0) is at now minus 1 hour,
        // "tati" (i = 5) at now minus 6 hours.
        s.contactRows.append(QJsonObject{{"id", s.nextContactId++},
                                         {"owner_name", "eu"},
                                         {"contact_name", people[i].first},
                                         {"status", "accepted"},
                                         {"last_msg_ts", now - (i + 1) * 3600 * 1000}});
    }
    // 600 * 1000 ms is 10 minutes, so this group is more recent than the second one at 9 hours.
    s.sidebar.addGroup(kActionsShotGroup, QStringLiteral("Equipe Kova"), now - 600 * 1000);
    s.sidebar.addGroup(6, QStringLiteral("Família"), now - 9 * 3600 * 1000);
    // One target is a group, given by its conversation id, and the other a person, given by
    // "peer", so both forms are covered.
    s.frequentTargets.insert(QStringLiteral("eu"), QJsonArray{QJsonObject{{"conversation_id", kActionsShotGroup}},
                                                             QJsonObject{{"peer", "bia"}}});
    // A direct message passes a receiver and conversation 0; a group message passes an empty
    // receiver and the group's id. The key that does not apply is left out of the JSON rather than
    // sent empty.
    const auto stored = [&s](qint64 id, const QString& sender, const QString& receiver, qint64 conversation,
                             const QString& text, qint64 ts) {
        QJsonObject m{{"id", id}, {"sender", sender}, {"msg_type", "text"}, {"message", text}, {"ts", ts}};
        if (!receiver.isEmpty())
            m.insert("receiver", receiver);
        if (conversation > 0)
            m.insert("conversation_id", conversation);
        s.messages.messages.append(m);
    };
    stored(701, "ana", QString(), kActionsShotGroup, "Alguém revisa o roteiro até amanhã?", now - 3600 * 1000);
    stored(702, "eu", "ana", 0, "Mandei a planilha atualizada, confere?", now - 2 * 3600 * 1000);
    // Ids do not follow time here: 703 is 30 hours old, while 702 is only 2 hours old. Ordering by
    // id and by "ts" gives different results.
    stored(703, "ana", "eu", 0, "O endereço da reunião é Rua das Flores, 120 — 3º andar.", now - 30 * 3600 * 1000);
    stored(704, "eu", "ana", 0, "Checklist:\n1. revisar o contrato\n2. enviar a planilha", now - 26 * 3600 * 1000);
    s.messages.delivered << 702;
    // Three people with three different emoji give this message several reaction groups at once.
    s.messages.reactions[702] = {{"ana", QStringLiteral("👍")}, {"bia", QStringLiteral("❤️")}, {"rui", QStringLiteral("😂")}};
    s.messages.reactions[701] = {{"eu", QStringLiteral("👍")}};
    // One favourite was received (703) and one sent (704), so the page shows both directions.
    s.messages.favorites[QStringLiteral("eu")] = {703, 704};
}

std::shared_ptr<void> prepareChatActionsGallery(QmlHarness& harness)
{
    auto shot = std::make_shared<ChatActionsShotRig>();
    ProviderContainer& c = harness.container;
    shot->rig.wire(c);
    // The clock counts microseconds; the seeded times and the cached message use milliseconds.
    const qint64 now = shot->rig.clock->nowMicros() / 1000;
    seedChatActionsServer(shot->rig.server->state(), now);
    c.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
    shot->db = c.read(appDatabaseProvider);
    MessagesRepository::Options options;
    options.clock = shot->rig.clock;
    options.serverClock = std::make_shared<ServerClock>(shot->rig.clock);
    options.recoverInterruptedSends = false;
    shot->repo = MessagesRepository::create(c.read(messagesApiProvider), QStringLiteral("eu"), shot->db, shot->events, options);
    c.overrideWithValue(messagesRepositoryProvider, shot->repo);
    ChatController::Services services;
    services.repository = shot->repo;
    // The controller uses the same repository instance as the provider above, so its changes and
    // those made through the provider meet in one place.
    shot->controller = std::make_shared<ChatController>(kActionsShotGroup, std::nullopt, std::move(services));
    c.overrideWithValue(chatControllerProvider(kActionsShotGroup), shot->controller);

    // Both database writes are awaited, so the conversation and then its message are stored before
    // the gallery is handed back.
    awaitTask(shot->db->upsertConversation(CacheWriteMaps::conversation(
        {{"id", kActionsShotGroup}, {"type", "group"}, {"title", "Equipe Kova"}, {"updated_at", 1}})));
    Message message;
    // Id, sender, text and time repeat the server's message 701, and the reaction below repeats
    // the one "eu" has there. Change both places together.
    message.id = 701;
    message.conversationId = kActionsShotGroup;
    message.sender = QStringLiteral("ana");
    message.body = QStringLiteral("Alguém revisa o roteiro até amanhã?");
    message.timestamp = QDateTime::fromMSecsSinceEpoch(now - 3600 * 1000);
    message.myReaction = QStringLiteral("👍");
    awaitTask(shot->db->insertMessage(MessageCacheMap::messageWrite(message)));
    return shot;
}

// The four names share one function, and each call to it builds a fresh rig, so no state passes
// from one gallery to another.
const PreparedGalleryRegistrar chatActionsPanelGallery({QStringLiteral("ChatActionsPanelGallery"), prepareChatActionsGallery});
const PreparedGalleryRegistrar chatActionsInfoGallery({QStringLiteral("ChatActionsInfoGallery"), prepareChatActionsGallery});
const PreparedGalleryRegistrar chatActionsRecipientsGallery({QStringLiteral("ChatActionsRecipientsGallery"),
                                                             prepareChatActionsGallery});
const PreparedGalleryRegistrar chatActionsFavoritesGallery({QStringLiteral("ChatActionsFavoritesGallery"),
                                                            prepareChatActionsGallery});

} // namespace

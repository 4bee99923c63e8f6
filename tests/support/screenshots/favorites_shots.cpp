// The favourites page with bubbles of every kind (a picture, a report, a PDF file, code and
// text), over the fake chat server.

#include "services/session/session_providers.h"
#include "shot_registry.h"

#include "core/time/server_clock.h"
#include "data/local/app_database_provider.h"
#include "data/ws/ws_client_presence.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_api_provider.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/qml_harness.h"

#include <QColor>
#include <QSize>

namespace {

// Seeds five messages between "eu" and "ana", marks them as favourites of "eu" and puts a
// repository over the fake server in the container. The server is wired first, then seeded, and
// the repository is built from the API and database that the container gives. This struct owns the
// server rig and the repository; its destructor disposes the repository while the rig is still
// alive.
struct FavoritesShotRig {
    ServerTestRig rig;
    std::shared_ptr<MessagesRepository> repo;
    ~FavoritesShotRig()
    {
        if (repo)
            repo->dispose();
    }
};

void seedFavoritesShot(FakeServerState& s, qint64 now)
{
    s.messages.currentUser = QStringLiteral("eu");
    const qint64 hour = 3600 * 1000;
    qint64 id = 801;
    // The fields arrive by value, so the common ones can be added to the copy. The id is captured
    // by reference and moves on with each call, giving 801 to 805.
    const auto favourite = [&](const QString& sender, QJsonObject fields, qint64 agoHours) {
        fields.insert("id", id);
        fields.insert("sender", sender);
        // The receiver is whichever of the two people is not the sender.
        fields.insert("receiver", sender == QLatin1String("eu") ? QStringLiteral("ana") : QStringLiteral("eu"));
        fields.insert("ts", now - agoHours * hour);
        if (!fields.contains("msg_type"))
            fields.insert("msg_type", "text");
        s.messages.messages.append(fields);
        // The id is raised in the last step, after the message and the favourite have both used
        // it.
        s.messages.favorites[QStringLiteral("eu")].insert(id++);
    };
    // The picture is stored while the id is still 801, the one the first call below takes. After
    // that call it would be filed under 802, and the image message would have no bytes.
    s.messages.filesById.insert(id, FakeStoredFile{demoGradientPng(QSize(320, 220), QColor("#5BC0EB"), QColor("#7B61FF")),
                                                   "image/png"});
    // Ages fall from 30 to 2 hours through the calls, so later ids are also newer messages.
    favourite("ana", {{"msg_type", "image"}, {"file_name", "vista.png"}, {"file_mime", "image/png"},
                      {"caption", "A vista da sala nova"}}, 30);
    favourite("ana", {{"msg_type", "html"}, {"message", "<h1>Vendas de maio</h1>"}, {"caption", "Vendas de maio"}}, 26);
    favourite("eu", {{"msg_type", "file"}, {"file_name", "orçamento 2026.pdf"}, {"file_mime", "application/pdf"},
                     {"file_size", 248000}}, 20);
    // The type is left out here and in the next call, so both become "text"; the code block is
    // just fenced text inside the message.
    favourite("ana", {{"message", "Consulta do relatório:\n```sql\nSELECT loja, SUM(total) FROM vendas GROUP BY loja\n```"}}, 8);
    favourite("eu", {{"message", "O endereço da reunião é Rua das Flores, 120 — 3º andar."}}, 2);
}

std::shared_ptr<void> prepareFavoritesGallery(QmlHarness& harness)
{
    auto shot = std::make_shared<FavoritesShotRig>();
    ProviderContainer& c = harness.container;
    shot->rig.wire(c);
    // Microseconds are turned into the milliseconds that the seeded "ts" values use.
    seedFavoritesShot(shot->rig.server->state(), shot->rig.clock->nowMicros() / 1000);
    c.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
    MessagesRepository::Options options;
    options.clock = shot->rig.clock;
    // The server clock is built on the rig's clock too, so the repository and the seeded times
    // share one time base.
    options.serverClock = std::make_shared<ServerClock>(shot->rig.clock);
    options.recoverInterruptedSends = false;
    shot->repo = MessagesRepository::create(c.read(messagesApiProvider), QStringLiteral("eu"), c.read(appDatabaseProvider),
                                            std::make_shared<WsClientPresence>(), options);
    c.overrideWithValue(messagesRepositoryProvider, shot->repo);
    return shot;
}

const PreparedGalleryRegistrar favoritesBubblesGallery({QStringLiteral("FavoritesBubblesGallery"), prepareFavoritesGallery});

} // namespace

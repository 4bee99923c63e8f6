// The own profile and settings hub, edit profile, the peer profile and the shared-media
// gallery, over profile APIs that answer at once.

#include "shot_registry.h"

#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/server_test_rig.h"
#include "features/auth/data/session_watch_provider.h"
#include "features/profile/data/profile_providers.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/platform/in_memory_key_value_store.h"
#include "support/harness/qml_harness.h"

#include <QColor>
#include <QJsonArray>
#include <QSize>
#include <QTest>
#include <QTimer>

namespace {

// Base address for the profiles and, by default, for shared media. galleryOn passes the fake
// server's own address instead, because its pictures are served from there.
const QString kShotBase = QStringLiteral("http://127.0.0.1:9");

// Builds the profile through the same JSON parser that real answers use. Empty notes leave the key
// out altogether, so getMine and the assistant show a profile without notes rather than one with
// an empty text.
Profile shotProfile(const QString& name, const QString& displayName, const QString& about, const QString& notes = {})
{
    QJsonObject json{{"name", name}, {"display_name", displayName}, {"about", about}};
    if (!notes.isEmpty())
        json.insert("notes", notes);
    return Profile::fromJson(json, kShotBase);
}

// Profiles answered at once, without a server.
class ShotProfileApi final : public ProfileApi {
public:
    // Both overrides answer from literals, so they never need the client that is passed as null
    // here.
    ShotProfileApi()
        : ProfileApi(nullptr)
    {
    }
    QCoro::Task<Profile> getMine() override { co_return shotProfile("demo", "Demo Kova", "Testando o Kova."); }
    QCoro::Task<Profile> getByName(QString username) override
    {
        // The assistant has an empty about text and no notes, which gives the sparse variant of
        // the page. Every other username gets the full Ana Souza profile, whatever name the route
        // asks for.
        if (username == u"qb7_assistente")
            co_return shotProfile(username, "Assistente", "");
        co_return shotProfile(username, "Ana Souza", "Produto e atendimento. Prefiro mensagens de manhã.",
                              "Aniversário em março. Prefere ligações curtas.");
    }
};

// Adds no behaviour of its own: it only puts the given ProfileApi behind the peer API, so that
// both read the same canned profiles.
class ShotPeerProfileApi final : public PeerProfileApi {
public:
    explicit ShotPeerProfileApi(std::shared_ptr<ProfileApi> api)
        : PeerProfileApi(nullptr, std::move(api))
    {
    }
};

class ShotSharedMediaApi final : public SharedMediaApi {
public:
    explicit ShotSharedMediaApi(QString base = kShotBase)
        : SharedMediaApi(nullptr)
        , m_base(std::move(base))
    {
    }
    QString serverBase() const override { return m_base; }
    // Only the tab decides the answer. The name and the last argument are ignored, so a repeated
    // call returns the same items again, and the page's other fields keep their defaults.
    QCoro::Task<SharedMediaPage> fetch(QString, SharedMediaTab tab, qint64) override
    {
        QJsonArray items;
        if (tab == SharedMediaTab::media) {
            // Ids 1 to 12 must match the files that galleryOn stores on the fake server; an id
            // without a file there would have no picture to load.
            for (int id = 1; id <= 12; ++id)
                items.append(QJsonObject{{"id", id}, {"msg_type", "image"}});
        } else if (tab == SharedMediaTab::links) {
            // One link comes with its message and the other with only a long address, so both
            // forms of the row appear in the picture.
            items.append(QJsonObject{{"id", 40}, {"sender", "ana"}, {"formatted_time", "03/06 09:15"},
                                     {"first_url", "https://kova.example/roteiro"},
                                     {"message", "Dá uma olhada no roteiro antes da reunião: https://kova.example/roteiro"}});
            items.append(QJsonObject{{"id", 41}, {"sender", "demo"}, {"formatted_time", "04/06 18:02"},
                                     {"first_url", "https://docs.example/planilha-de-custos-com-um-nome-bem-comprido"}});
        } else {
            items.append(QJsonObject{{"id", 50}, {"sender", "ana"}, {"formatted_time", "10/06 14:00"},
                                     {"file_name", "contrato.pdf"}, {"file_size", 248000}});
            items.append(QJsonObject{{"id", 51}, {"sender", "demo"}, {"formatted_time", "11/06 08:30"},
                                     {"file_name", "orçamento 2026.xlsx"}, {"file_size", 1536}});
        }
        SharedMediaPage page;
        page.items = SharedMediaRules::parseItems(items);
        co_return page;
    }

private:
    QString m_base;
};

// Overrides the session and the three profile APIs in the harness's container. Both profile
// providers share one ShotProfileApi. The null result does not bring back the default sidebar
// harness, since main.cpp chooses that by whether `prepare` is set, not by what it returns.
std::shared_ptr<void> answerProfilesAtOnce(QmlHarness& harness)
{
    // A signed-in session of its own, so the profile values need no sign-in.
    auto session = std::make_shared<SessionWatch>();
    session->set(SessionPhase::Authenticated, QStringLiteral("demo"));
    harness.container.overrideWithValue<SessionWatch>(sessionWatchProvider, session);
    auto api = std::make_shared<ShotProfileApi>();
    harness.container.overrideWithValue<ProfileApi>(profileApiProvider, api);
    harness.container.overrideWithValue<PeerProfileApi>(peerProfileApiProvider, std::make_shared<ShotPeerProfileApi>(api));
    harness.container.overrideWithValue<SharedMediaApi>(sharedMediaApiProvider, std::make_shared<ShotSharedMediaApi>());
    return nullptr;
}

// The peer profile with the gallery opened on tab `tab`, once the page is shown.
std::function<std::shared_ptr<void>(QmlHarness&)> galleryOn(int tab)
{
    return [tab](QmlHarness& harness) -> std::shared_ptr<void> {
        answerProfilesAtOnce(harness);
        // The pictures come from the fake chat server, as a session's would.
        auto rig = std::make_shared<ServerTestRig>();
        rig->wire(harness.container);
        // The remainder keeps each hue below 360, the limit of QColor::fromHsv, while the two
        // factors spread the colours. Id 7, for example, gives hues 203 and 11, the second from
        // 371 % 360.
        for (int id = 1; id <= 12; ++id)
            rig->server->state().messages.filesById.insert(
                id, {demoGradientPng(QSize(240, 240), QColor::fromHsv(id * 29 % 360, 150, 200),
                                     QColor::fromHsv(id * 53 % 360, 200, 110)),
                     "image/png"});
        // Replaces the override made by answerProfilesAtOnce, so this has to come after that call
        // and after the server exists to give its address.
        harness.container.overrideWithValue<SharedMediaApi>(
            sharedMediaApiProvider, std::make_shared<ShotSharedMediaApi>(rig->server->baseUrl().toString()));
        // The page does not exist yet, as `prepare` runs before the QML loads, so the call is
        // queued for the event loop. It is tried once: if the page is not found then, the gallery
        // stays closed. The lambda holds the harness by reference, so the harness must outlive the
        // timer.
        QTimer::singleShot(0, [&harness, tab] {
            if (QObject* page = harness.findObject(QStringLiteral("peerProfileScreen")))
                QMetaObject::invokeMethod(page, "openGallery", Q_ARG(QVariant, tab));
        });
        // The caller holds the rig until the picture is saved, which keeps the server there while
        // thumbnails load.
        return rig;
    };
}

// The peer profile over the demo server, whose cover and avatar pictures it serves.
std::shared_ptr<void> demoPeerProfile(QmlHarness& harness)
{
    // Sets up the session itself rather than through answerProfilesAtOnce, whose canned APIs would
    // hide the profiles seeded on the server.
    auto session = std::make_shared<SessionWatch>();
    session->set(SessionPhase::Authenticated, QStringLiteral("demo"));
    harness.container.overrideWithValue<SessionWatch>(sessionWatchProvider, session);
    auto rig = std::make_shared<ServerTestRig>();
    rig->wire(harness.container);
    rig->server->state().actingUser = QStringLiteral("demo");
    rig->server->state().users[QStringLiteral("ana")].insert(QStringLiteral("display_name"), QStringLiteral("Ana Souza"));
    seedDemoProfiles(rig->server->state());
    return rig;
}

// Taps the item with this name once it shows, then lets the viewer open and its picture load.
std::function<void(QmlHarness&)> tapAndView(const QString& name)
{
    return [name](QmlHarness& harness) {
        harness.waitUntilStill();
        // An item that never shows ends the action quietly. The picture is then still saved,
        // without the viewer open.
        if (!harness.waitUntilShown(name))
            return;
        harness.click(harness.find(name));
        harness.waitUntilStill();
    };
}

// The peer profile with the sidebar dragged to its widest, where the page has two columns.
std::shared_ptr<void> wideSidebar(QmlHarness& harness)
{
    answerProfilesAtOnce(harness);
    // `prepare` runs after main.cpp has put an empty store in the container, so this store takes
    // its place. The width is stored as text and must be there before the page loads.
    auto store = std::make_shared<InMemoryKeyValueStore>();
    store->values.insert(QStringLiteral("sidebar_width"), QStringLiteral("760"));
    harness.container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, store);
    return nullptr;
}

// Registered during static initialisation, before main reads the list. Each entry gives four
// pictures, two themes at two sizes, so the prefix "profile-gallery" picks four entries here and
// writes 16 files. The numbers given to galleryOn are tab positions: 0 media, 1 links, 2
// documents.
const ShotRegistrar profileShots({
    {"profile-hub", "/profile", RouterSessionState::Authenticated, answerProfilesAtOnce},
    {"profile-signout-dialog", "/profile", RouterSessionState::Authenticated, answerProfilesAtOnce,
     [](QmlHarness& h) {
         // The hub's last row, as its tap does it (the row may lie below the fold).
         if (!h.waitUntilShown(QStringLiteral("profileScreen")))
             return;
         // An untyped QML function takes its parameters as QVariant, so the argument has to be
         // wrapped as one for the call to match.
         QMetaObject::invokeMethod(h.find(QStringLiteral("profileScreen")), "open", Q_ARG(QVariant, QStringLiteral("signOut")));
         h.waitUntilStill();
     }},
    {"profile-edit", "/profile/edit", RouterSessionState::Authenticated, answerProfilesAtOnce},
    {"profile-peer", "/profile/ana", RouterSessionState::Authenticated, answerProfilesAtOnce},
    {"profile-peer-wide", "/profile/ana", RouterSessionState::Authenticated, wideSidebar},
    {"profile-peer-bot", "/profile/qb7_assistente", RouterSessionState::Authenticated, answerProfilesAtOnce},
    {"profile-gallery-media", "/profile/ana", RouterSessionState::Authenticated, galleryOn(0),
     [](QmlHarness& h) { h.waitUntilStill(); }}, // the pictures arrive over the fake server
    {"profile-peer-cover-viewer", "/profile/ana", RouterSessionState::Authenticated, demoPeerProfile,
     tapAndView(QStringLiteral("profileCover"))},
    {"profile-gallery-viewer", "/profile/ana", RouterSessionState::Authenticated, galleryOn(0),
     tapAndView(QStringLiteral("galleryThumb.4"))},
    {"profile-gallery-links", "/profile/ana", RouterSessionState::Authenticated, galleryOn(1)},
    {"profile-gallery-docs", "/profile/ana", RouterSessionState::Authenticated, galleryOn(2)},
});

} // namespace

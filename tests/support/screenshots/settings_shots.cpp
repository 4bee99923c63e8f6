// The offline data page, the notification and permission pages, help and the share page.

#include "shot_registry.h"

#include "core/time/clock.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/profile/data/offline_data.h"
#include "platform/permissions/desktop_runtime_permissions.h"
#include "platform/permissions/runtime_permissions_provider.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_known_folders.h"
#include "support/platform/fake_runtime_permissions.h"

#include <QQuickItem>
#include <QTest>

namespace {

// A cache of its own in temporary folders, with some messages and contacts.
std::shared_ptr<void> settingsShotCache(QmlHarness& harness)
{
    auto folders = std::make_shared<FakeKnownFolders>();
    // The clock main.cpp put in the container, so the database and the sync time below agree with
    // what the page reads as now.
    auto clock = std::static_pointer_cast<Clock>(harness.container.read(clockProvider));
    auto db = std::shared_ptr<AppDatabase>(abrirBancoDoApp(folders, clock));
    QList<QVariantMap> contacts;
    int id = 1;
    for (const char* name : {"ana", "bruno", "carla", "diego"})
        contacts << QVariantMap{{"id", id++}, {"owner_name", "demo"}, {"contact_name", name}};
    // Each write is awaited, so the rows are in place before the page loads and counts them.
    awaitTask(db->upsertContacts(CacheWriteMaps::contacts(contacts)));
    awaitTask(db->upsertConversation(
        CacheWriteMaps::conversation({{"id", 90}, {"type", "group"}, {"title", "Equipa de produto"}, {"updated_at", 1}})));
    // One recursive statement makes 1234 messages in conversation 90, with ids 1 to 1234 and
    // timestamps one millisecond apart. Every 50th is an image of 380000 bytes: ids 50 to 1200, so
    // 24 images and 9120000 bytes in total. The CASE without ELSE leaves file_size null for the
    // 1210 text messages.
    awaitTask(db->customStatement(
        QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1234) "
                       "INSERT INTO messages_cache (id, conversation_id, sender, body, msg_type, timestamp, status, file_size) "
                       "SELECT x, 90, 'ana', 'oi', CASE WHEN x % 50 = 0 THEN 'image' ELSE 'text' END, 1700000000000 + x, "
                       "'sent', CASE WHEN x % 50 = 0 THEN 380000 END FROM n"),
        {}, CacheTable::MessagesCache));
    // Places the last sync 7200000 ms, two hours, before the fake clock's present.
    awaitTask(OfflineData::recordSync(db, clock->nowMs() - 2 * 3600 * 1000LL));
    harness.container.overrideWithValue<AppDatabase>(appDatabaseProvider, db);
    // Members are destroyed in reverse order, so this hold on the database is released before the
    // one on the folders its files lie in.
    struct Holder {
        std::shared_ptr<FakeKnownFolders> folders;
        std::shared_ptr<AppDatabase> db;
    };
    return std::make_shared<Holder>(Holder{folders, db});
}

// Gives each of the three permissions a different status, so one picture shows the granted, denied
// and permanently denied rows.
std::shared_ptr<void> settingsShotPermissions(QmlHarness& harness)
{
    auto permissions = std::make_shared<FakeRuntimePermissions>();
    permissions->statuses = {{RuntimePermission::notification, PermissionStatus::granted},
                             {RuntimePermission::camera, PermissionStatus::permanentlyDenied},
                             {RuntimePermission::microphone, PermissionStatus::denied}};
    harness.container.overrideWithValue<RuntimePermissions>(runtimePermissionsProvider, permissions);
    return permissions;
}

// As this desktop reports them: notifications and the microphone there, no camera; the
// rows say what the desktop's own permissions would say.
std::shared_ptr<void> settingsShotDesktopPermissions(QmlHarness& harness)
{
    auto permissions = std::make_shared<FakeRuntimePermissions>();
    permissions->statuses = {{RuntimePermission::notification, PermissionStatus::granted},
                             {RuntimePermission::camera, PermissionStatus::denied},
                             {RuntimePermission::microphone, PermissionStatus::granted}};
    // No connection of this name exists, so the object is a disconnected one and the texts do not
    // depend on a running session bus.
    const DesktopRuntimePermissions desktop(QDBusConnection(QStringLiteral("kova-shots-no-bus")));
    // Asks the desktop class with the fake's own status for each permission, so the text of a row
    // matches the status it shows. The statuses must therefore be set first.
    for (auto it = permissions->statuses.cbegin(); it != permissions->statuses.cend(); ++it)
        permissions->manualChanges.insert(it.key(), desktop.howToChange(it.key(), it.value()));
    harness.container.overrideWithValue<RuntimePermissions>(runtimePermissionsProvider, permissions);
    return permissions;
}

// If the topic is not found, the page is pictured with it collapsed.
void settingsShotExpandHelp(QmlHarness& harness)
{
    if (QQuickItem* topic = harness.find(QStringLiteral("helpTopic.menu-mais")))
        topic->setProperty("expanded", true);
    harness.settle();
}

// The lower half of the offline data page: the statistics and the two actions.
void settingsShotScrollDown(QmlHarness& harness)
{
    // The list needs its final layout first, because the scroll position is worked out from its
    // heights.
    harness.settle();
    // The largest scroll offset is the content height less the visible height: 1000 of content in
    // a 720 high list scrolls to 280.
    if (QObject* list = harness.findObject(QStringLiteral("offlineSettingsList")))
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->property("height").toReal());
    harness.settle();
}

// Help has a null preparation, so main.cpp gives it the default sidebar harness; the other entries
// bring their own cache.
const ShotRegistrar settingsShots({
    {"settings-offline", "/settings/offline", RouterSessionState::Authenticated, settingsShotCache},
    {"settings-offline-stats", "/settings/offline", RouterSessionState::Authenticated, settingsShotCache,
     settingsShotScrollDown},
    {"settings-offline-clear-dialog", "/settings/offline", RouterSessionState::Authenticated, settingsShotCache,
     [](QmlHarness& harness) {
         // Brings the button into view before the click, as it sits at the lower end of the page.
         settingsShotScrollDown(harness);
         if (QQuickItem* clear = harness.find(QStringLiteral("clearOfflineButton")))
             harness.click(clear);
         harness.waitUntilStill();
     }},
    {"help", "/help", RouterSessionState::Authenticated, nullptr, settingsShotExpandHelp},
    {"share-target", "/share", RouterSessionState::Authenticated, settingsShotCache},
});

const GalleryRegistrar settingsGalleries({"NotificationSettingsGallery"});
// The names must match QML files in the galleries folder. No properties function is given, so
// these galleries load with an empty property map.
const PreparedGalleryRegistrar permissionsGallery({"PermissionsGallery", settingsShotPermissions});
const PreparedGalleryRegistrar desktopPermissionsGallery({"PermissionsDesktopGallery", settingsShotDesktopPermissions});

} // namespace

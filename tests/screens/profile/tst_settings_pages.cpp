/*
 * Runs the notification settings page and the permissions page in a QML harness over fakes for
 * storage, the native channel and runtime permissions, then compares what the pages show with what
 * the fakes recorded. init gives each test new fakes, and load builds a harness whose providers
 * are overridden with them, so whatever a page should find at its start is planted before load.
 * The fakes outlive the harness: a test can reset the harness, load the page again and see what
 * carried over. Two data-driven tests call static text functions of the view models and need no
 * page.
 */
#include "data/notifications/notification_prefs_notifier.h"
#include "data/notifications/notification_prefs_provider.h"
#include "data/notifications/ringtone_picker.h"
#include "screens/profile/notification_settings_view_model.h"
#include "screens/profile/permissions_view_model.h"
#include "platform/permissions/runtime_permissions_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_native_channel.h"
#include "support/platform/fake_runtime_permissions.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>
#include <QWindow>

// QTest keeps data columns as QVariant values, so this optional needs a metatype before chips_data
// can add a column of it and chips can fetch it.
Q_DECLARE_METATYPE(std::optional<PermissionStatus>)

// The notification settings and permissions pages of the settings hub.
class TestSettingsPages : public QObject {
    Q_OBJECT

    std::unique_ptr<QmlHarness> harness;
    // Shared with the container built in load, so a test can plant a value before the page exists
    // and read what the page wrote later.
    std::shared_ptr<InMemoryKeyValueStore> store;
    // Lies under a real RingtonePicker as its channel: calls records what was asked, and handler
    // decides the answer.
    std::shared_ptr<FakeNativeChannel> ringtones;
    std::shared_ptr<FakeRuntimePermissions> permissions;

    // Builds a new harness on each call and returns the loaded page, which callers check with
    // QVERIFY. Assigning over a live harness would construct the new one before destroying the
    // old, so the tests that load twice reset it first.
    QQuickItem* load(const QString& file)
    {
        harness = std::make_unique<QmlHarness>();
        // The overrides come before the load below because objects created by the page can read
        // these providers at once.
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, store);
        // Just the channel is faked, so the picker's own handling of arguments and replies takes
        // part in the tests.
        harness->container.overrideWithValue<RingtonePicker>(ringtonePickerProvider,
                                                             std::make_shared<RingtonePicker>(ringtones));
        harness->container.overrideWithValue<RuntimePermissions>(runtimePermissionsProvider, permissions);
        return harness->load(file, {}, QSize(700, 900));
    }
    // A missing item reads as an empty text instead of crashing. Under QTRY_COMPARE an item not
    // created yet is thus an ordinary mismatch that is polled again.
    QString text(const QString& objectName)
    {
        QQuickItem* item = harness->find(objectName);
        return item ? item->property("text").toString() : QString();
    }
    // An absent or unparsable entry becomes an empty object, so tests can poll this before the
    // first save. A missing key then yields the default given to toBool or toString.
    QJsonObject storedPrefs() const
    {
        return QJsonDocument::fromJson(store->values.value("notification_prefs_v1").toUtf8()).object();
    }

private slots:
    // QTest runs this before each test function and each data row, so recorded calls, requests and
    // checks start from nothing.
    void init()
    {
        store = std::make_shared<InMemoryKeyValueStore>();
        ringtones = std::make_shared<FakeNativeChannel>();
        permissions = std::make_shared<FakeRuntimePermissions>();
    }
    // Also runs after a failed test, so a page and its container never reach into the next one.
    void cleanup() { harness.reset(); }

    // --- Notifications ------------------------------------------------------------------

    void soundTexts_data()
    {
        QTest::addColumn<std::optional<RingtoneChoice>>("choice");
        QTest::addColumn<QString>("text");
        // Having no choice and having a silent one are different states: the first reads Padrão,
        // the second Silêncio in place of the choice's own title Nenhum. An ordinary sound shows
        // its title unchanged.
        QTest::newRow("no choice") << std::optional<RingtoneChoice>() << "Padrão";
        QTest::newRow("no sound") << std::optional<RingtoneChoice>(RingtoneChoice{"", "Nenhum"}) << "Silêncio";
        QTest::newRow("a sound") << std::optional<RingtoneChoice>(RingtoneChoice{"content://x/1", "Sino"}) << "Sino";
    }
    void soundTexts()
    {
        QFETCH(std::optional<RingtoneChoice>, choice);
        QFETCH(QString, text);
        NotificationPrefs prefs;
        prefs.videoSound = choice;
        // Index 3 reads the video sound set above. Index 0 reads another sound, left unset here,
        // so it stays Padrão in each row, even the one where the video sound is Sino.
        QCOMPARE(NotificationSettingsViewModel::soundText(prefs, 3), text);
        QCOMPARE(NotificationSettingsViewModel::soundText(prefs, 0), QStringLiteral("Padrão"));
    }

    // One switch saves the whole set of preferences again. Two other fields therefore start away
    // from their defaults, and the full struct is compared at the end: a save that began from
    // defaults would lose the groups setting or the Gota sound.
    void turningOffVideoCallsKeepsEverythingElse()
    {
        NotificationPrefs stored;
        stored.groupMessages = false;
        stored.messageSound = RingtoneChoice{"content://x/2", "Gota"};
        store->values.insert("notification_prefs_v1", stored.toJsonText());
        QVERIFY(load("screens/profile/NotificationSettingsScreen.qml"));
        // Gota can only come from the stored entry, so this wait shows that the preferences have
        // arrived. The plain compares after it rely on that.
        QTRY_COMPARE(text("soundText.messages"), QStringLiteral("Gota"));
        QCOMPARE(harness->find("notifySwitch.groups")->property("checked").toBool(), false);
        QCOMPARE(text("soundText.video"), QStringLiteral("Padrão"));

        harness->click(harness->find("notifySwitch.video"));
        // The default true makes an absent key count as still on, so the wait ends only when an
        // explicit false has been written.
        QTRY_COMPARE(storedPrefs().value("video_calls").toBool(true), false);
        NotificationPrefs expected = stored;
        expected.videoCalls = false;
        // Comparing parsed values keeps the check independent of key order and spacing in the
        // stored text.
        QCOMPARE(NotificationPrefsNotifier::parse(store->values.value("notification_prefs_v1")), expected);
        QCOMPARE(harness->find("notifySwitch.video")->property("checked").toBool(), false);
    }

    // Two picks on one page: the channel leaves the first unanswered, which must write nothing,
    // and answers the second, which must reach both the label and the store.
    void pickingASound()
    {
        QVERIFY(load("screens/profile/NotificationSettingsScreen.qml"));
        QTRY_COMPARE(text("soundText.calls"), QStringLiteral("Padrão"));

        // Nothing chosen (as on this desktop, where no picker answers): nothing changes.
        harness->click(harness->find("soundRow.calls"));
        // Waiting for the recorded call proves that the tap reached the picker. Otherwise the
        // store could be empty simply because nothing had happened yet.
        QTRY_COMPARE(ringtones->calls.size(), 1);
        QCOMPARE(ringtones->calls.first().arguments.value("kind").toString(), QStringLiteral("ringtone"));
        QVERIFY(!store->values.contains("notification_prefs_v1"));

        // From here on the channel answers with a uri and a title, and the title is what the row
        // shows.
        ringtones->handler = [](const QString&, const QVariantMap&) {
            return QVariant(QVariantMap{{"uri", "content://x/3"}, {"title", "Campainha"}});
        };
        harness->click(harness->find("soundRow.messages"));
        QTRY_COMPARE(text("soundText.messages"), QStringLiteral("Campainha"));
        // The unanswered pick is still the first record, so the new one is read with last(). The
        // calls row asked for the kind ringtone, while the messages row asks for notification.
        QCOMPARE(ringtones->calls.last().arguments.value("kind").toString(), QStringLiteral("notification"));
        // The store is polled separately because a changed label does not prove that the write has
        // finished.
        QTRY_COMPARE(storedPrefs().value("message_sound").toObject().value("title").toString(), QStringLiteral("Campainha"));
        // toBool without a default gives false for a missing key, so this passes only if the
        // messages switch was saved along with its sound.
        QCOMPARE(storedPrefs().value("messages").toBool(), true);
    }

    // --- Permissions --------------------------------------------------------------------

    void chips_data()
    {
        QTest::addColumn<std::optional<PermissionStatus>>("status");
        QTest::addColumn<QString>("chip");
        // A permission with no status and a denied one can both still be asked for, so they share
        // Solicitar. Restricted and permanently denied ones share Bloqueado.
        QTest::newRow("missing") << std::optional<PermissionStatus>() << "Solicitar";
        QTest::newRow("granted") << std::optional<PermissionStatus>(PermissionStatus::granted) << "Permitido";
        QTest::newRow("denied") << std::optional<PermissionStatus>(PermissionStatus::denied) << "Solicitar";
        QTest::newRow("restricted") << std::optional<PermissionStatus>(PermissionStatus::restricted) << "Bloqueado";
        QTest::newRow("permanently denied") << std::optional<PermissionStatus>(PermissionStatus::permanentlyDenied)
                                            << "Bloqueado";
    }
    void chips()
    {
        QFETCH(std::optional<PermissionStatus>, status);
        QFETCH(QString, chip);
        QCOMPARE(PermissionsViewModel::chipText(status), chip);
    }

    // No statuses are set, so all three permissions count as never asked, and opening the page
    // sends one request listing them together. The grant is arranged before load because the
    // request goes out without a tap.
    void openingAsksOnceForEveryPermissionNeverAsked()
    {
        permissions->grantOnRequest = true;
        QVERIFY(load("screens/profile/PermissionsScreen.qml"));
        QTRY_COMPARE(permissions->requests.size(), 1);
        // List equality covers the order too: notification, camera, microphone.
        QVERIFY(permissions->requests.first()
                == (QList<RuntimePermission>{RuntimePermission::notification, RuntimePermission::camera,
                                             RuntimePermission::microphone}));
        QTRY_COMPARE(text("permissionChip.camera"), QStringLiteral("Permitido"));
        QCOMPARE(text("permissionChip.notification"), QStringLiteral("Permitido"));

        // Opened again with all granted: no request.
        harness.reset();
        QVERIFY(load("screens/profile/PermissionsScreen.qml"));
        // The permissions fake survived the reset with its grants and its one recorded request.
        // Waiting for this chip lets the second opening read the statuses before the request count
        // is checked.
        QTRY_COMPARE(text("permissionChip.microphone"), QStringLiteral("Permitido"));
        QCOMPARE(permissions->requests.size(), 1);
    }

    // None of the three statuses is missing or plainly denied, so opening asks for nothing. A tap
    // on a blocked row and a tap on a granted row each open the settings, taking the counter to 1
    // and then 2.
    void blockedAndGrantedRowsOpenTheSettings()
    {
        permissions->statuses = {{RuntimePermission::notification, PermissionStatus::permanentlyDenied},
                                 {RuntimePermission::camera, PermissionStatus::granted},
                                 {RuntimePermission::microphone, PermissionStatus::restricted}};
        QVERIFY(load("screens/profile/PermissionsScreen.qml"));
        QTRY_COMPARE(text("permissionChip.notification"), QStringLiteral("Bloqueado"));
        QCOMPARE(text("permissionChip.camera"), QStringLiteral("Permitido"));
        QCOMPARE(text("permissionChip.microphone"), QStringLiteral("Bloqueado"));
        QVERIFY(permissions->requests.isEmpty());

        harness->click(harness->find("permission.notification"));
        QTRY_COMPARE(permissions->settingsOpened, 1);
        harness->click(harness->find("permission.camera"));
        QTRY_COMPARE(permissions->settingsOpened, 2);
        // Checked again after the taps: opening the settings must take the place of a request, not
        // come with one.
        QVERIFY(permissions->requests.isEmpty());
    }

    void aDeniedRowAsksForItself()
    {
        permissions->statuses = {{RuntimePermission::notification, PermissionStatus::granted},
                                 {RuntimePermission::camera, PermissionStatus::granted},
                                 {RuntimePermission::microphone, PermissionStatus::permanentlyDenied}};
        permissions->failRequests = true;
        QVERIFY(load("screens/profile/PermissionsScreen.qml"));
        QTRY_COMPARE(text("permissionChip.microphone"), QStringLiteral("Bloqueado"));
        // Changed only after the page is open. An opening that finds the camera denied asks for it
        // by itself, and that request could not be told from the one made by the tap.
        permissions->statuses.insert(RuntimePermission::camera, PermissionStatus::denied);
        permissions->failRequests = false;
        QObject* vm = nullptr;
        // Searches the whole object tree under the page for the view model, picking it by type. If
        // there were several, the last one found would be used.
        for (QObject* object : harness->root()->findChildren<QObject*>())
            if (qobject_cast<PermissionsViewModel*>(object))
                vm = object;
        QVERIFY(vm);
        // Called by name through the meta-object, so refresh has to stay a slot or an invokable
        // method. It makes the page read the changed status without asking for anything.
        QMetaObject::invokeMethod(vm, "refresh");
        QTRY_COMPARE(text("permissionChip.camera"), QStringLiteral("Solicitar"));
        permissions->grantOnRequest = true;
        harness->click(harness->find("permission.camera"));
        QTRY_COMPARE(text("permissionChip.camera"), QStringLiteral("Permitido"));
        // Exactly one request, holding the camera alone: neither the opening nor the refresh added
        // another.
        QVERIFY(permissions->requests == (QList<QList<RuntimePermission>>{{RuntimePermission::camera}}));
    }

    // A desktop that neither prompts nor has a settings page: every row says how to change
    // its permission instead of offering a button that does nothing, and nothing is asked.
    void withoutPromptsEachRowSaysHowToChangeIt()
    {
        // The microphone gets no status at all. With a manual change set below, it must read
        // Indisponível like the denied camera, not Solicitar like a permission never asked.
        permissions->statuses = {{RuntimePermission::notification, PermissionStatus::granted},
                                 {RuntimePermission::camera, PermissionStatus::denied}};
        // An entry here marks a permission that cannot be asked for, and its text becomes the
        // row's hint. A granted permission keeps its Permitido chip and still gets the hint.
        permissions->manualChanges = {{RuntimePermission::notification, QStringLiteral("Use a página Notificações.")},
                                      {RuntimePermission::camera, QStringLiteral("Conecte uma câmera.")},
                                      {RuntimePermission::microphone, QStringLiteral("Conecte um microfone.")}};
        QVERIFY(load("screens/profile/PermissionsScreen.qml"));
        QTRY_COMPARE(text("permissionChip.camera"), QStringLiteral("Indisponível"));
        QCOMPARE(text("permissionChip.microphone"), QStringLiteral("Indisponível")); // never reported
        QCOMPARE(text("permissionChip.notification"), QStringLiteral("Permitido"));
        QVERIFY(harness->shows("permissionHint.camera"));
        QCOMPARE(text("permissionHint.camera"), QStringLiteral("Conecte uma câmera."));
        QCOMPARE(text("permissionHint.microphone"), QStringLiteral("Conecte um microfone."));
        QCOMPARE(text("permissionHint.notification"), QStringLiteral("Use a página Notificações."));
        QCOMPARE(text("permissionsIntro"),
                 QStringLiteral("Este sistema não pede estas permissões aos aplicativos. Veja em cada item como ajustá-lo."));

        for (const char* row : {"permission.camera", "permission.notification", "permission.microphone"}) {
            // The rows are clicked although they are disabled, so the counters after the loop show
            // that a tap has no effect.
            QVERIFY(!harness->find(row)->isEnabled());
            harness->click(harness->find(row));
        }
        QCOMPARE(permissions->checks.size(), 3); // read once; no tap read them again
        QVERIFY(permissions->requests.isEmpty());
        QCOMPARE(permissions->settingsOpened, 0);

        // Where a permission can be asked for, its row stays a button.
        permissions->manualChanges.remove(RuntimePermission::camera);
        harness.reset();
        QVERIFY(load("screens/profile/PermissionsScreen.qml"));
        // Opening asks for a denied permission by itself. The notification is granted and the
        // microphone still has a manual change, so the request holds the camera alone.
        QTRY_VERIFY(permissions->requests == (QList<QList<RuntimePermission>>{{RuntimePermission::camera}}));
        // grantOnRequest is not set in this test, so the camera is still denied after the request
        // and the chip offers to ask again.
        QTRY_COMPARE(text("permissionChip.camera"), QStringLiteral("Solicitar"));
        QVERIFY(!harness->shows("permissionHint.camera"));
        QVERIFY(harness->find("permission.camera")->isEnabled());
    }

    // Where a row says to plug a device in and check again, the statuses are read again by
    // a pull of the list, by the wheel turned at its top (three notches: a shorter turn
    // reads nothing), and when the page comes back in front of the user.
    void statusesAreReadAgain_data()
    {
        // The value selects the branch in statusesAreReadAgain. A value other than pull, wheel or
        // page ends in the window branch, so a new way needs a branch of its own.
        QTest::addColumn<QString>("how");
        QTest::newRow("pulled down") << "pull";
        QTest::newRow("wheel at the top") << "wheel";
        QTest::newRow("page shown again") << "page";
        QTest::newRow("window in front again") << "window";
    }
    void statusesAreReadAgain()
    {
        QFETCH(QString, how);
        permissions->statuses = {{RuntimePermission::notification, PermissionStatus::granted},
                                 {RuntimePermission::camera, PermissionStatus::denied},
                                 {RuntimePermission::microphone, PermissionStatus::denied}};
        permissions->manualChanges = {{RuntimePermission::camera, QStringLiteral("Conecte uma câmera.")},
                                      {RuntimePermission::microphone, QStringLiteral("Conecte um microfone.")}};
        QVERIFY(load("screens/profile/PermissionsScreen.qml"));
        QTRY_COMPARE(text("permissionChip.camera"), QStringLiteral("Indisponível"));
        // The window case later waits for this view to stop being active, which means something
        // only if it was active before.
        QTRY_VERIFY(harness->view()->isActive());
        // One reading makes three checks, one for each permission: 3 after opening, 6 after
        // exactly one more reading.
        QCOMPARE(permissions->checks.size(), 3);
        QQuickItem* list = harness->find("permissionsList");

        permissions->statuses.insert(RuntimePermission::camera, PermissionStatus::granted); // a camera plugged in
        // Declared outside the branches so that it lives until the end of the test. Inside the
        // last branch it would be destroyed while the first window is still being brought back.
        QWindow other;
        if (how == "pull") {
            // Mouse events are sent to the view, so the starting point, 40 below the list's top
            // edge, is mapped to scene coordinates.
            const QPoint from = list->mapToScene({list->width() / 2, 40}).toPoint();
            QTest::mousePress(harness->view(), Qt::LeftButton, Qt::NoModifier, from);
            // Ten moves of 20 make a gradual drag of 200, ending at the point where the button is
            // released.
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(harness->view(), from + QPoint(0, 20 * step));
            QTest::mouseRelease(harness->view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 200));
        } else if (how == "wheel") {
            // A wheel notch is 120 units, so 240 is two notches and must read nothing. The later
            // 120 completes the third, which shows that separate turns add up.
            harness->wheel(list, {0, 240});
            // Gives a reading started too early the time to show up before the count is compared.
            harness->settle();
            QCOMPARE(permissions->checks.size(), 3);
            harness->wheel(list, {0, 120});
        } else if (how == "page") {
            harness->root()->setVisible(false);
            harness->settle();
            QCOMPARE(permissions->checks.size(), 3); // nothing is read while the page is away
            harness->root()->setVisible(true);
        } else {
            other.show();
            other.requestActivate();
            // The page has to lose the active window before it can get it back; activating it
            // again too soon would leave no return to react to.
            QTRY_VERIFY(!harness->view()->isActive());
            QCOMPARE(permissions->checks.size(), 3);
            harness->view()->requestActivate();
        }
        QTRY_COMPARE(text("permissionChip.camera"), QStringLiteral("Permitido"));
        QCOMPARE(permissions->checks.size(), 6);
    }
};

KOVA_TEST_MAIN(TestSettingsPages)
#include "tst_settings_pages.moc"

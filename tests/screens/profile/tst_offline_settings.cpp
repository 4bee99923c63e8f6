/*
 * Tests the offline data page in three layers: the pure formatting and option rules, the
 * statistics, sync record and clearing of the cache database, and the page itself in a QML
 * harness. Each test gets a new cache from init(), and page tests fill it before calling open(),
 * which wires database, settings store and clock into the harness container and loads the screen.
 * open(true) also brings up a fake chat server, so that the sync button runs a real sync against
 * it. Results are read from the page's texts and straight from the database.
 */
#include "app/app_theme.h"
#include "app/theme_mode_provider.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database_provider.h"
#include "data/local/cache_session.h"
#include "data/local/stores/cache_write_maps.h"
#include "data/settings/font_scale_provider.h"
#include "data/sync/sync_settings_providers.h"
#include "features/profile/data/offline_data.h"
#include "features/auth/data/auth_providers.h"
#include "features/profile/domain/offline_settings_rules.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "services/session/session_scope_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QQuickItem>
#include <QTest>

namespace {

// The conversation that offlineRow() messages belong to; the clearing test expects this one to
// survive.
constexpr qint64 kOfflineGroup = 7;

// Builds a cached message that differs only in what the statistics and clearing look at. A file
// size of zero leaves the column out, as for a plain text message.
QVariantMap offlineRow(qint64 id, const QString& status, qint64 fileSize = 0)
{
    // Timestamp and nonce are derived from the id, so rows with different ids never share either:
    // id -1 gives nonce "n-1".
    QVariantMap row{{"id", id},         {"conversation_id", kOfflineGroup}, {"sender", "eu"},
                    {"message", "oi"},  {"msg_type", "text"},               {"timestamp", 1700000000000LL + id},
                    {"status", status}, {"client_nonce", QStringLiteral("n%1").arg(id)}};
    if (fileSize > 0)
        row.insert("file_size", fileSize);
    return row;
}

} // namespace

// The offline data page: what it shows of the settings and the cache, and its two actions.
class TestOfflineSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCache> cache;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<QmlHarness> harness;
    std::shared_ptr<InMemoryKeyValueStore> store;
    // The fake chat server "Sincronizar agora" syncs against, signed in as "eu".
    std::unique_ptr<ServerTestRig> rig;

    // The page over a cache of its own; with `server`, its full sync runs the offline sync
    // service against the fake chat server (on the server's clock).
    void open(bool server = false)
    {
        // A new harness means a new container, so no override or cached provider value carries
        // over.
        harness = std::make_unique<QmlHarness>();
        store = std::make_shared<InMemoryKeyValueStore>();
        if (server) {
            rig = std::make_unique<ServerTestRig>();
            rig->wire(harness->container);
            auto connectivity = std::make_shared<FakeConnectivitySource>();
            // Reports wifi, so that the sync does not depend on the network of the machine running
            // the tests.
            connectivity->immediateAnswer = QStringList{"wifi"};
            harness->container.overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
            harness->container.overrideWithValue(currentUsernameProvider, std::make_shared<QString>(QStringLiteral("eu")));
        } else {
            // The page then tells time by the clock of the cache, and a test can place a sync
            // exactly three days back.
            harness->container.overrideWithValue<Clock>(clockProvider, cache->clock);
        }
        harness->container.overrideWithValue<KeyValueStore>(keyValueStoreProvider, store);
        // The page works on the very database the test fills and queries.
        harness->container.overrideWithValue<AppDatabase>(appDatabaseProvider, db);
        if (server)
            harness->container.read(sessionScopeProvider)->open(); // as start-up does once signed in
        QVERIFY(harness->load("screens/profile/OfflineSettingsScreen.qml", {}, QSize(900, 2400)));
    }
    // How many full syncs reached the server (each starts with the sidebar).
    qsizetype syncRuns() const { return rig ? rig->server->requestsTo(QStringLiteral("/api/conversations.php")).size() : 0; }
    QString text(const QString& objectName)
    {
        // A missing item reads as empty text, so QTRY_COMPARE can keep polling until the item
        // turns up.
        QQuickItem* item = harness->find(objectName);
        return item ? item->property("text").toString() : QString();
    }
    qint64 count(const QString& sql)
    {
        // Takes the first column of the first row, so the query must return at least one row. It
        // serves for single values as well as for COUNT(*).
        return awaitTask(db->customSelect(sql)).first().first().toLongLong();
    }
    void put(const QVariantMap& row) { awaitTask(db->insertMessage(CacheWriteMaps::message(row))); }

private slots:
    void init()
    {
        cache = std::make_unique<TestCache>();
        db = std::shared_ptr<AppDatabase>(cache->open());
    }
    void cleanup()
    {
        // Users go before what they use: the harness holds the database, and without a server the
        // clock of the cache too, so the cache goes last. Dropping the rig also brings syncRuns()
        // back to 0.
        harness.reset();
        rig.reset();
        db.reset();
        cache.reset();
    }

    // --- What the page shows -------------------------------------------------------------

    void fontOptions_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        // Scales outside the range take the nearest end. The stops are 0.85, 1.0, 1.15 and 1.3.
        QTest::newRow("0.8 below the smallest") << 0.8 << 0 << "Pequeno";
        QTest::newRow("0.85") << 0.85 << 0 << "Pequeno";
        // 0.07 away from 0.85 but 0.08 away from 1.0, so the smaller stop wins.
        QTest::newRow("0.92 nearer 0.85") << 0.92 << 0 << "Pequeno";
        QTest::newRow("1.0") << 1.0 << 1 << "Padrão";
        // Halfway between 1.0 and 1.15, so the order of the stops decides, and the lower one is
        // kept.
        QTest::newRow("1.075 tie keeps the smaller") << 1.075 << 1 << "Padrão";
        // Label and index belong to the nearest stop, 1.15, and not to the stored 1.1.
        QTest::newRow("1.1") << 1.1 << 2 << "Grande";
        QTest::newRow("1.3") << 1.3 << 3 << "Muito grande";
        QTest::newRow("1.4 above the largest") << 1.4 << 3 << "Muito grande";
    }
    void fontOptions()
    {
        QFETCH(double, scale);
        QFETCH(int, index);
        QFETCH(QString, label);
        QCOMPARE(OfflineSettingsRules::fontOptionIndex(scale), index);
        QCOMPARE(OfflineSettingsRules::fontOptionLabel(OfflineSettingsRules::nearestFontOption(scale)), label);
    }

    void sliderPositions_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("option");
        // Positions are stop numbers from 0 to 3: rounded to the nearest, then held within that
        // range.
        QTest::newRow("below the first stop") << -2.0 << 0.85;
        QTest::newRow("rounded down") << 1.4 << 1.0;
        // A half rounds up: 1.5 becomes stop 2, which is 1.15.
        QTest::newRow("rounded up") << 1.5 << 1.15;
        QTest::newRow("past the last stop") << 7.0 << 1.3;
    }
    void sliderPositions()
    {
        QFETCH(double, position);
        QFETCH(double, option);
        QCOMPARE(OfflineSettingsRules::fontOptionAt(position), option);
    }

    void pageSizeOptions_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("options");
        QTest::newRow("listed") << 20 << QList<int>{10, 20, 30, 50, 100};
        // A stored size that is not on the list is added in order, so the box can still show it as
        // the current choice.
        QTest::newRow("25 joins between 20 and 30") << 25 << QList<int>{10, 20, 25, 30, 50, 100};
        QTest::newRow("200 joins at the end") << 200 << QList<int>{10, 20, 30, 50, 100, 200};
    }
    void pageSizeOptions()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, options);
        QCOMPARE(OfflineSettingsRules::pageSizeOptions(current), options);
    }

    void syncWindowLabels_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1 << "1 mês";
        QTest::newRow("3") << 3 << "3 meses";
        QTest::newRow("6") << 6 << "6 meses";
        // The longest window is worded in years and marked as the maximum.
        QTest::newRow("12") << 12 << "1 ano (máximo)";
    }
    void syncWindowLabels()
    {
        QFETCH(int, months);
        QFETCH(QString, label);
        QCOMPARE(OfflineSettingsRules::syncWindowLabel(months), label);
    }

    void byteTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0 KB";
        // A negative size is shown as nothing at all, not with a minus sign.
        QTest::newRow("negative") << qint64(-5) << "0 KB";
        // Kilobytes are rounded to whole numbers: 511 / 1024 is just under a half and gives 0,
        // while 512 / 1024 is a half and gives 1.
        QTest::newRow("511 bytes") << qint64(511) << "0 KB";
        QTest::newRow("512 bytes") << qint64(512) << "1 KB";
        // The unit is chosen from the byte count before rounding, so one byte short of a mebibyte
        // stays in KB although it rounds to 1024.
        QTest::newRow("just under 1 MiB") << qint64(1048575) << "1024 KB";
        // Megabytes carry one decimal and gigabytes two: 1572864 / 1048576 is 1.5.
        QTest::newRow("1.5 MiB") << qint64(1572864) << "1.5 MB";
        QTest::newRow("1 GiB") << qint64(1073741824) << "1.00 GB";
        QTest::newRow("2.25 GiB") << qint64(2415919104LL) << "2.25 GB";
    }
    void byteTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(OfflineSettingsRules::formatBytes(bytes), text);
    }

    void countTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        // A dot separates the thousands, whatever the locale of the machine running the tests.
        QTest::newRow("1.234") << qint64(1234) << "1.234";
        QTest::newRow("12.345") << qint64(12345) << "12.345";
        QTest::newRow("1.234.567") << qint64(1234567) << "1.234.567";
    }
    void countTexts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(OfflineSettingsRules::formatCount(count), text);
    }

    void relativeSyncTimes_data()
    {
        const QDateTime now(QDate(2026, 3, 20), QTime(15, 30));
        QTest::addColumn<std::optional<QDateTime>>("last");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("never") << std::optional<QDateTime>() << now << "Nunca";
        // A sync time ahead of the clock is shown as a plain date and time, not as a negative age.
        QTest::newRow("in the future") << std::optional<QDateTime>(now.addSecs(120)) << now << "20/03/2026 15:32";
        QTest::newRow("59 s") << std::optional<QDateTime>(now.addSecs(-59)) << now << "Agora há pouco";
        QTest::newRow("1 min") << std::optional<QDateTime>(now.addSecs(-60)) << now << "Há 1 minuto";
        // Units are cut off, not rounded: 3599 seconds is 59 whole minutes, and one second more
        // makes an hour.
        QTest::newRow("59 min") << std::optional<QDateTime>(now.addSecs(-3599)) << now << "Há 59 minutos";
        QTest::newRow("1 h") << std::optional<QDateTime>(now.addSecs(-3600)) << now << "Há 1 hora";
        QTest::newRow("23 h") << std::optional<QDateTime>(now.addSecs(-23 * 3600)) << now << "Há 23 horas";
        // From 15:30 on the 20th, 36 hours back is 03:30 on the 19th.
        QTest::newRow("36 h") << std::optional<QDateTime>(now.addSecs(-36 * 3600)) << now << "Ontem";
        QTest::newRow("3 days") << std::optional<QDateTime>(now.addDays(-3)) << now << "Há 3 dias";
        // At eight days the relative form has given way to the date.
        QTest::newRow("8 days") << std::optional<QDateTime>(now.addDays(-8)) << now << "12/03/2026";
    }
    void relativeSyncTimes()
    {
        QFETCH(std::optional<QDateTime>, last);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(OfflineSettingsRules::relativeSyncTime(last, now), text);
    }

    // --- The cache ----------------------------------------------------------------------

    void statisticsOfAnEmptyAndAFilledCache()
    {
        OfflineStats empty = awaitTask(OfflineData::readStats(db));
        QVERIFY(!empty.lastSync);
        QCOMPARE(empty.messageCount, 0);
        QCOMPARE(empty.approximateBytes, 0);

        put(offlineRow(1, "sent", 1000));
        put(offlineRow(2, "read"));
        awaitTask(OfflineData::recordSync(db, 1700000000000LL));
        const OfflineStats filled = awaitTask(OfflineData::readStats(db));
        QCOMPARE(filled.messageCount, 2);
        // The stored file sizes plus a flat 256 bytes per message: 1000 + 512 = 1512. The second
        // row has no file size and adds only the flat part.
        QCOMPARE(filled.approximateBytes, 1000 + 2 * 256);
        QCOMPARE(filled.lastSync, std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::LocalTime)));
    }

    void recordingASyncKeepsTheSequenceNumber()
    {
        // The sequence number and the sync time share the "global" record, so writing the time
        // must leave the 42 alone.
        awaitTask(db->upsertSyncState(42));
        awaitTask(OfflineData::recordSync(db, 1700000000000LL));
        QCOMPARE(awaitTask(db->getGlobalWsSeq()), std::optional<qint64>(42));
        // A later sync replaces the time instead of adding a record.
        awaitTask(OfflineData::recordSync(db, 1700000500000LL));
        QCOMPARE(count("SELECT last_sync_ts FROM sync_state WHERE key = 'global'"), 1700000500000LL);
    }

    void clearingKeepsWhatTheServerHasNotConfirmed()
    {
        awaitTask(db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", kOfflineGroup}, {"type", "group"}, {"title", "Equipa"}, {"updated_at", 1}})));
        awaitTask(db->upsertConversation(
            CacheWriteMaps::conversation({{"id", 8}, {"type", "group"}, {"title", "Outra"}, {"updated_at", 1}})));
        awaitTask(db->upsertContacts(
            CacheWriteMaps::contacts(QList<QVariantMap>{{{"id", 1}, {"owner_name", "eu"}, {"contact_name", "ana"}}})));
        put(offlineRow(10, "sent"));
        put(offlineRow(11, "read"));
        put(offlineRow(-1, "queued"));
        put(offlineRow(-2, "sending"));
        put(offlineRow(-3, "failed"));
        // A failed message with an ordinary positive id. It has to survive, which shows that the
        // status decides and not the sign of the id.
        put(offlineRow(12, "failed"));
        awaitTask(CacheSession::open(db, "eu", false));
        awaitTask(OfflineData::recordSync(db, 1700000000000LL));

        awaitTask(OfflineData::clear(db));

        // Kept are -1, -2, -3 and 12; only "sent" and "read" go.
        QCOMPARE(count("SELECT COUNT(*) FROM messages_cache"), 4);
        QCOMPARE(count("SELECT COUNT(*) FROM messages_cache WHERE id IN (10, 11)"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM contacts_cache"), 1);
        // The conversation of the unsent messages stays, so they remain reachable.
        QCOMPARE(count("SELECT COUNT(*) FROM conversations_cache"), 1);
        QCOMPARE(count("SELECT id FROM conversations_cache"), kOfflineGroup);
        // The cache still belongs to the same user after clearing, while the time of the last sync
        // is forgotten.
        QCOMPARE(awaitTask(CacheSession::owner(db)), std::optional<QString>("eu"));
        QVERIFY(!awaitTask(OfflineData::readStats(db)).lastSync);
    }

    // --- The page -----------------------------------------------------------------------

    void clearOnThePageKeepsAnUnsentMessage()
    {
        put(offlineRow(10, "sent", 4096));
        put(offlineRow(-1, "queued"));
        // Counted from the clock the page uses, so the age comes out as exactly three days.
        awaitTask(OfflineData::recordSync(db, cache->nowMs() - 3 * 86400 * 1000LL));
        open();
        QTRY_COMPARE(text("statMessages"), QStringLiteral("2"));
        QCOMPARE(text("statLastSync"), QStringLiteral("Há 3 dias"));
        // 4096 plus 2 * 256 is 4608 bytes, or 4.5 KB, which rounds up to 5.
        QCOMPARE(text("statSize"), QStringLiteral("5 KB"));

        // Cancelled: nothing changes.
        harness->click(harness->find("clearOfflineButton"));
        QObject* dialog = harness->findObject("clearOfflineDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        harness->click(harness->find("clearOfflineCancel"));
        // Waits until the dialog is gone, since the same object is opened again below.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(count("SELECT COUNT(*) FROM messages_cache"), 2);

        harness->click(harness->find("clearOfflineButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        harness->click(harness->find("clearOfflineConfirm"));
        QTRY_COMPARE(text("profileSnackBarText"), QStringLiteral("Dados offline removidos."));
        // The statistics are read again after clearing, without the page being reopened.
        QTRY_COMPARE(text("statMessages"), QStringLiteral("1"));
        QCOMPARE(text("statLastSync"), QStringLiteral("Nunca"));
        QCOMPARE(count("SELECT COUNT(*) FROM messages_cache WHERE id = -1 AND status = 'queued'"), 1);
    }

    void syncNowThatFailsRecordsNoTime()
    {
        open(true);
        rig->server->handle(QStringLiteral("/api/conversations.php"), [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::failure(QStringLiteral("Sem ligação ao servidor"), 503);
        });
        // The page shows its starting value before the click, so the same text at the end means it
        // did not change.
        QTRY_COMPARE(text("statLastSync"), QStringLiteral("Nunca"));
        harness->click(harness->find("syncNowButton"));
        QTRY_VERIFY(harness->find("syncErrorBanner")->isVisible());
        // The reason is the sync's own: the sidebar's request failed.
        QVERIFY2(text("syncErrorText").startsWith(QStringLiteral("Falha ao sincronizar: "))
                     && text("syncErrorText").contains(QStringLiteral("/api/conversations.php"))
                     && text("syncErrorText").contains(QStringLiteral("status 503")),
                 qPrintable(text("syncErrorText")));
        // Both actions are available again after a failure, so the user can retry.
        QVERIFY(harness->find("syncNowButton")->isEnabled());
        QVERIFY(harness->find("clearOfflineButton")->isEnabled());
        // Looks for a time rather than a record, because the sync state can exist for the sequence
        // number alone.
        QCOMPARE(count("SELECT COUNT(*) FROM sync_state WHERE last_sync_ts IS NOT NULL"), 0);
        QCOMPARE(text("statLastSync"), QStringLiteral("Nunca"));
        // One click means one attempt: the failure is not retried by itself.
        QCOMPARE(syncRuns(), 1);
    }

    void syncNowRunsOnceAndRecordsTheTime()
    {
        open(true);
        // The sidebar answers once the test lets the server's time pass.
        FakeChatServer::Fault slow;
        // Measured on the server's clock, so the sync stays in flight until the test advances it
        // and the busy state can be checked without a race.
        slow.delay = std::chrono::seconds(5);
        slow.times = 1;
        rig->server->injectFault(QStringLiteral("/api/conversations.php"), slow);
        QTRY_COMPARE(text("statLastSync"), QStringLiteral("Nunca"));
        harness->click(harness->find("syncNowButton"));
        QTRY_VERIFY(harness->find("syncProgressBanner")->isVisible());
        QCOMPARE(text("syncNowText"), QStringLiteral("Sincronizando..."));
        QVERIFY(!harness->find("syncNowButton")->isEnabled());
        // Clearing is blocked as well while a sync is running.
        QVERIFY(!harness->find("clearOfflineButton")->isEnabled());
        // A second click during the sync must not start another run. The count below and the one
        // at the end both stay at 1.
        harness->click(harness->find("syncNowButton"));
        QTRY_COMPARE(syncRuns(), 1);

        // Releases the delayed reply, and the sync can finish.
        rig->clock->advance(std::chrono::seconds(5));
        QTRY_COMPARE(text("statLastSync"), QStringLiteral("Agora há pouco"));
        QVERIFY(!harness->find("syncProgressBanner")->isVisible());
        QVERIFY(!harness->find("syncErrorBanner")->isVisible());
        // The clock has not moved since the release, so the recorded time must match it to the
        // millisecond.
        QCOMPARE(count("SELECT last_sync_ts FROM sync_state WHERE key = 'global'"), rig->clock->nowMs());
        QCOMPARE(syncRuns(), 1);
    }

    void fontSizeChangesApply()
    {
        open();
        const std::shared_ptr<FontScaleNotifier> scale = harness->container.read(fontScaleProvider);
        // Connects the harness theme to the page's own providers; without this the scale would be
        // stored but the sample text would not grow.
        harness->theme.follow(harness->container.read(themeModeProvider).get(), scale.get());
        QTRY_COMPARE(text("fontSizeLabel"), QStringLiteral("Padrão"));
        // Taken before the change, because the test asks only for a larger size and not for a
        // certain one.
        const int before = harness->find("fontSizeSample")->property("font").value<QFont>().pixelSize();

        QQuickItem* slider = harness->find("fontSizeSlider");
        QMetaObject::invokeMethod(slider, "increase");
        // increase() moves the value by one step but does not emit "moved", which Qt keeps for
        // user interaction, so the test emits it to reach the page's handler.
        QMetaObject::invokeMethod(slider, "moved");
        // One step from stop 1 to stop 2, which is 1.0 to 1.15.
        QTRY_COMPARE(scale->value(), 1.15);
        QTRY_COMPARE(text("fontSizeLabel"), QStringLiteral("Grande"));
        QTRY_COMPARE(harness->theme.fontScale(), 1.15);
        QTRY_VERIFY(harness->find("fontSizeSample")->property("font").value<QFont>().pixelSize() > before);
        // The choice is also saved, as text, so it can outlast the page.
        QTRY_COMPARE(store->values.value("font_scale"), QStringLiteral("1.15"));
    }

    void storedSettingsShowAndChange()
    {
        open();
        store->values.insert("chat_page_size", "25");
        // The value went into the store behind the provider's back, so the provider has to be told
        // to read it again.
        harness->container.invalidate(pageSizeProvider);
        // The five standard sizes plus the stored 25.
        QTRY_COMPARE(harness->find("pageSizeBox")->property("count").toInt(), 6);
        QCOMPARE(harness->find("pageSizeBox")->property("currentText").toString(), QStringLiteral("25"));

        QQuickItem* images = harness->find("downloadMode.images");
        // Waits until the box accepts input before its index is read.
        QTRY_VERIFY(images->isEnabled());
        QCOMPARE(images->property("currentIndex").toInt(), 1);
        // "activated" is what a user's choice emits. Emitting it does not move the index by
        // itself, so the index checked at the end has to come back from the saved policy.
        QMetaObject::invokeMethod(images, "activated", Q_ARG(int, 2));
        QTRY_VERIFY(store->values.value("download_policy_v1").contains("\"image\":\"never\""));
        // Changing the mode for images leaves the one for files as it was.
        QVERIFY(store->values.value("download_policy_v1").contains("\"file\":\"wifiOnly\""));
        QTRY_COMPARE(images->property("currentIndex").toInt(), 2);
    }
};

KOVA_TEST_MAIN(TestOfflineSettings)
#include "tst_offline_settings.moc"

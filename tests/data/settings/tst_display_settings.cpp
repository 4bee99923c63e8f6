/*
 * Checks three display settings kept as text in a key-value store: theme mode, font scale and
 * sidebar width. A Fixture stands for one start of the application: the store is filled, reading a
 * provider makes its notifier load the value, and set publishes a new value and writes it back.
 * The tables pin down parsing, limits and the stored text. The later tests cover failing reads and
 * writes, values still loading behind a gated store, and a theme object that follows two of the
 * settings.
 */
#include "app/app_theme.h"
#include "app/theme_mode_provider.h"
#include "data/settings/font_scale_provider.h"
#include "data/settings/sidebar_width_provider.h"
#include "data/storage/secure_storage_service.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {

using Stored = std::optional<QString>;

// A store whose reads wait until the test opens it, to act while a setting is still loading.
class GatedStore : public QObject, public KeyValueStore {
    Q_OBJECT
public:
    // Each read waits for an opened() emitted after it has begun; an earlier signal is missed. The
    // key is taken by value because the coroutine goes on after the caller's arguments may be
    // gone.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await qCoro(this, &GatedStore::opened);
        co_return co_await inner.read(key);
    }
    // Writes and removals pass the gate at once, so a set can finish while a read still waits.
    QCoro::Task<void> write(QString key, QString value) override { return inner.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return inner.remove(key); }

    InMemoryKeyValueStore inner;

signals:
    void opened();
};

// Handing the store of one fixture to a second one plays a restart: the new container has no
// notifiers yet and has to load what was stored.
struct Fixture {
    explicit Fixture(std::shared_ptr<KeyValueStore> kv = std::make_shared<InMemoryKeyValueStore>())
        : store(kv)
    {
        container.overrideWithValue(secureStorageServiceProvider, std::make_shared<SecureStorageService>(kv));
    }
    // The cast is unchecked, so this may only be called when the store really is an
    // InMemoryKeyValueStore, not with a GatedStore.
    InMemoryKeyValueStore& memory() { return *std::static_pointer_cast<InMemoryKeyValueStore>(store); }
    // An empty optional leaves the key out, which differs from storing an empty text; the tables
    // have a row for each.
    void put(const QString& key, const Stored& value)
    {
        if (value)
            memory().values.insert(key, *value);
    }

    std::shared_ptr<KeyValueStore> store;
    ProviderContainer container;
};

} // namespace

// Has to stand at global scope, as it specializes a Qt template; the test tables hold Stored in a
// column.
Q_DECLARE_METATYPE(Stored)

class TestDisplaySettings : public QObject {
    Q_OBJECT
private slots:
    // Only the exact texts light, dark and system count. A different case or a leading space gives
    // System, like a missing value.
    void themeModeFromStore_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<ThemeMode>("mode");

        QTest::newRow("absent") << Stored() << ThemeMode::System;
        QTest::newRow("light") << Stored("light") << ThemeMode::Light;
        QTest::newRow("dark") << Stored("dark") << ThemeMode::Dark;
        QTest::newRow("system") << Stored("system") << ThemeMode::System;
        QTest::newRow("capital D") << Stored("Dark") << ThemeMode::System;
        QTest::newRow("upper case") << Stored("LIGHT") << ThemeMode::System;
        QTest::newRow("padded") << Stored(" dark") << ThemeMode::System;
        QTest::newRow("empty") << Stored("") << ThemeMode::System;
    }

    void themeModeFromStore()
    {
        QFETCH(Stored, stored);
        QFETCH(ThemeMode, mode);

        Fixture f;
        f.put("theme_mode", stored);
        auto notifier = f.container.read(themeModeProvider);
        // Checked without waiting: over the memory store, loading has ended by the time the
        // container returns the notifier.
        QCOMPARE(notifier->status(), StoredSettingNotifier::Status::Ready);
        QCOMPARE(notifier->value(), mode);
    }

    void themeModeIsStoredAsText_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("text");

        QTest::newRow("light") << ThemeMode::Light << "light";
        QTest::newRow("dark") << ThemeMode::Dark << "dark";
        QTest::newRow("system") << ThemeMode::System << "system";
    }

    void themeModeIsStoredAsText()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, text);

        Fixture f;
        // Starts from a different text than the expected one, so the check passes only if set
        // really wrote: for Dark the store holds light, for the others dark.
        f.put("theme_mode", mode == ThemeMode::Dark ? Stored("light") : Stored("dark"));
        auto notifier = f.container.read(themeModeProvider);
        awaitTask(notifier->set(mode));
        QCOMPARE(notifier->value(), mode);
        QCOMPARE(f.memory().values.value("theme_mode"), text);
    }

    // Numbers outside 0.8 to 1.4 are moved to the nearer limit, so 2 gives 1.4 and -3 gives 0.8.
    // Text that is no number is not clamped but gives the default 1.0.
    void fontScaleFromStore_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<double>("scale");

        QTest::newRow("absent") << Stored() << 1.0;
        QTest::newRow("1.0") << Stored("1.0") << 1.0;
        QTest::newRow("0.85") << Stored("0.85") << 0.85;
        QTest::newRow("1.15") << Stored("1.15") << 1.15;
        QTest::newRow("bounds kept 0.8") << Stored("0.8") << 0.8;
        QTest::newRow("bounds kept 1.4") << Stored("1.4") << 1.4;
        QTest::newRow("2 is clamped") << Stored("2") << 1.4;
        QTest::newRow("0.5 is clamped") << Stored("0.5") << 0.8;
        QTest::newRow("negative is clamped") << Stored("-3") << 0.8;
        QTest::newRow("exponent form") << Stored("1.2e0") << 1.2;
        QTest::newRow("abc") << Stored("abc") << 1.0;
        QTest::newRow("empty") << Stored("") << 1.0;
        QTest::newRow("decimal comma") << Stored("1,2") << 1.0;
        QTest::newRow("not a number") << Stored("nan") << 1.0;
    }

    void fontScaleFromStore()
    {
        QFETCH(Stored, stored);
        QFETCH(double, scale);

        Fixture f;
        f.put("font_scale", stored);
        QCOMPARE(f.container.read(fontScaleProvider)->value(), scale);
        QCOMPARE(FontScaleNotifier::parse(stored), scale);
    }

    // The value is clamped before it is published, so the notifier and the store agree: 0.5
    // becomes 0.8 in both. The text keeps the decimals it needs, and at least one, hence "1.0".
    void fontScaleSetClampsPublishesAndStores_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("published");
        QTest::addColumn<QString>("text");

        QTest::newRow("0.5") << 0.5 << 0.8 << "0.8";
        QTest::newRow("0.85") << 0.85 << 0.85 << "0.85";
        QTest::newRow("1.0 keeps one decimal") << 1.0 << 1.0 << "1.0";
        QTest::newRow("1.15") << 1.15 << 1.15 << "1.15";
        QTest::newRow("1.3") << 1.3 << 1.3 << "1.3";
        QTest::newRow("1.2345") << 1.2345 << 1.2345 << "1.2345";
        QTest::newRow("2") << 2.0 << 1.4 << "1.4";
    }

    void fontScaleSetClampsPublishesAndStores()
    {
        QFETCH(double, requested);
        QFETCH(double, published);
        QFETCH(QString, text);

        Fixture f;
        auto notifier = f.container.read(fontScaleProvider);
        awaitTask(notifier->set(requested));
        QCOMPARE(notifier->value(), published);
        QCOMPARE(f.memory().values.value("font_scale"), text);

        // The stored text reads back as the same number at the next start.
        Fixture next(f.store);
        QCOMPARE(next.container.read(fontScaleProvider)->value(), published);
    }

    // The limits are 280 and 760 and the default is 360; as with the font scale, unreadable text
    // gives the default.
    void sidebarWidthFromStore_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<double>("width");

        QTest::newRow("absent") << Stored() << 360.0;
        QTest::newRow("500") << Stored("500") << 500.0;
        QTest::newRow("fraction kept") << Stored("300.7") << 300.7;
        QTest::newRow("1000 is clamped") << Stored("1000") << 760.0;
        QTest::newRow("100 is clamped") << Stored("100") << 280.0;
        QTest::newRow("abc") << Stored("abc") << 360.0;
        QTest::newRow("empty") << Stored("") << 360.0;
    }

    void sidebarWidthFromStore()
    {
        QFETCH(Stored, stored);
        QFETCH(double, width);

        Fixture f;
        f.put("sidebar_width", stored);
        QCOMPARE(f.container.read(sidebarWidthProvider)->value(), width);
        QCOMPARE(SidebarWidthNotifier::parse(stored), width);
    }

    // Only the text is rounded, to whole numbers with halves going up; the published width keeps
    // its fraction. After 300.5 the notifier gives 300.5 and the store 301, so the next start
    // begins at 301.
    void sidebarWidthSetPublishesExactAndStoresRounded_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("published");
        QTest::addColumn<QString>("text");

        QTest::newRow("300.4") << 300.4 << 300.4 << "300";
        QTest::newRow("300.5 rounds up") << 300.5 << 300.5 << "301";
        QTest::newRow("500") << 500.0 << 500.0 << "500";
        QTest::newRow("100") << 100.0 << 280.0 << "280";
        QTest::newRow("1000") << 1000.0 << 760.0 << "760";
    }

    void sidebarWidthSetPublishesExactAndStoresRounded()
    {
        QFETCH(double, requested);
        QFETCH(double, published);
        QFETCH(QString, text);

        Fixture f;
        auto notifier = f.container.read(sidebarWidthProvider);
        awaitTask(notifier->set(requested));
        QCOMPARE(notifier->value(), published);
        QCOMPARE(f.memory().values.value("sidebar_width"), text);
    }

    void failedReadGivesTheDefaultsAndSetStillWorks()
    {
        Fixture f;
        f.memory().values = {{"theme_mode", "dark"}, {"font_scale", "1.3"}, {"sidebar_width", "500"}};
        // Set before the providers are first read, as that is when they load. The stored values
        // are valid and differ from the defaults, so getting the defaults shows that they were not
        // used.
        f.memory().failReads = true;

        auto theme = f.container.read(themeModeProvider);
        auto scale = f.container.read(fontScaleProvider);
        auto width = f.container.read(sidebarWidthProvider);
        QVERIFY(theme->hasFailed() && scale->hasFailed() && width->hasFailed());
        QVERIFY(theme->error());
        QCOMPARE(theme->value(), ThemeMode::System);
        QCOMPARE(scale->value(), 1.0);
        QCOMPARE(width->value(), 360.0);

        // Writes are not affected by failReads, and a successful set clears the failure.
        awaitTask(scale->set(1.15));
        QVERIFY(!scale->hasFailed());
        QCOMPARE(scale->value(), 1.15);
        QCOMPARE(f.memory().values.value("font_scale"), QStringLiteral("1.15"));
    }

    // set publishes the value even though the write fails. The error reaches the caller through
    // the task, but the new value is not taken back, which the single valueChanged confirms; the
    // store stays empty.
    void failedWriteFailsSetButKeepsTheNewValue()
    {
        Fixture f;
        f.memory().failWrites = true;
        auto theme = f.container.read(themeModeProvider);
        auto width = f.container.read(sidebarWidthProvider);
        QSignalSpy changed(theme.get(), &StoredSettingNotifier::valueChanged);

        QVERIFY_THROWS_EXCEPTION(KeyValueStoreError, awaitTask(theme->set(ThemeMode::Dark)));
        QCOMPARE(theme->value(), ThemeMode::Dark);
        QCOMPARE(changed.count(), 1);
        QVERIFY_THROWS_EXCEPTION(KeyValueStoreError, awaitTask(width->set(612.3)));
        QCOMPARE(width->value(), 612.3);
        QVERIFY(f.memory().values.isEmpty());
    }

    // The default can be read while loading; valueChanged then comes once, when the loaded 1.3
    // replaces 1.0.
    void defaultsWhileLoadingThenTheStoredValue()
    {
        auto gated = std::make_shared<GatedStore>();
        gated->inner.values = {{"font_scale", "1.3"}};
        Fixture f(gated);
        auto scale = f.container.read(fontScaleProvider);
        QSignalSpy changed(scale.get(), &StoredSettingNotifier::valueChanged);
        QVERIFY(scale->isLoading());
        QCOMPARE(scale->value(), 1.0);

        emit gated->opened();
        // Lets the resumed read run to its end before the checks.
        QCoreApplication::processEvents();
        QVERIFY(!scale->isLoading());
        QCOMPARE(scale->value(), 1.3);
        QCOMPARE(changed.count(), 1);
    }

    // The user's choice made while the stored value is still being read is not undone
    // when the read finishes.
    void setDuringLoadingWins()
    {
        auto gated = std::make_shared<GatedStore>();
        gated->inner.values = {{"theme_mode", "dark"}};
        Fixture f(gated);
        auto theme = f.container.read(themeModeProvider);
        QVERIFY(theme->isLoading());

        // The write passes the gate, so set ends and loading counts as over although the read is
        // still waiting.
        awaitTask(theme->set(ThemeMode::Light));
        QVERIFY(!theme->isLoading());
        QCOMPARE(theme->value(), ThemeMode::Light);

        emit gated->opened();
        QCoreApplication::processEvents();
        QCOMPARE(theme->value(), ThemeMode::Light);
        QCOMPARE(gated->inner.values.value("theme_mode"), QStringLiteral("light"));
    }

    void theThemeFollowsTheSettings()
    {
        Fixture f;
        f.memory().values = {{"theme_mode", "dark"}, {"font_scale", "1.3"}};
        auto mode = f.container.read(themeModeProvider);
        auto scale = f.container.read(fontScaleProvider);
        // follow gets raw pointers, so the notifiers held by mode and scale are declared before
        // the theme and outlive it.
        AppTheme theme(nullptr);
        theme.follow(mode.get(), scale.get());
        QVERIFY(theme.isDark());
        QCOMPARE(theme.fontScale(), 1.3);

        awaitTask(mode->set(ThemeMode::Light));
        // The theme gets the published value, so the requested 0.5 arrives as 0.8.
        awaitTask(scale->set(0.5));
        QVERIFY(!theme.isDark());
        QCOMPARE(theme.fontScale(), 0.8);
    }
};

KOVA_TEST_GUILESS_MAIN(TestDisplaySettings)
#include "tst_display_settings.moc"

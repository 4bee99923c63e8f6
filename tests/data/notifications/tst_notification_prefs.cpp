/*
 * Checks how notification settings are read, changed and stored as JSON text, and how a ringtone
 * is picked through native code. The settings tests build a Fixture, put text or failure flags
 * into the in-memory store, and only then read the provider, because that first read loads the
 * value. A save changes the value in memory, writes the text and then hands the call and video
 * sounds to the ringtone store, and the tests follow it along this path. The picker tests replace
 * the native channel with a fake and look at both the arguments sent and the answer returned.
 */
#include "data/notifications/notification_prefs_provider.h"
#include "data/notifications/ringtone_picker.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_keys.h"
#include "platform/storage/key_value_store_error.h"
#include "platform/channels/no_native_handler_exception.h"
#include "platform/channels/native_channel_provider.h"
#include "support/harness/await_task.h"
#include "support/platform/fake_native_channel.h"
#include "support/platform/in_memory_key_value_store.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Stored = std::optional<QString>;

// Remembers what the settings hand over to the call-ringtone store.
class RecordingRingtoneStore final : public CallRingtoneStore {
public:
    // Records the pair and completes at once, so a test can see both how often the sounds were
    // handed over and with which values.
    QCoro::Task<> mirror(std::optional<QString> callUri, std::optional<QString> videoUri) override
    {
        mirrored.append({callUri, videoUri});
        co_return;
    }
    QList<QPair<std::optional<QString>, std::optional<QString>>> mirrored;
};

// A container whose storage and ringtone store are replaced by fakes that the test can reach. The
// members are initialized before the constructor body runs, so the overrides receive finished
// objects.
struct Fixture {
    Fixture()
    {
        container.overrideWithValue(secureStorageServiceProvider, std::make_shared<SecureStorageService>(store));
        container.overrideWithValue<CallRingtoneStore>(callRingtoneStoreProvider, ringtones);
    }
    // The first call creates the notifier and reads the store, so stored text and failReads must
    // be set before it. Later calls return the same notifier.
    std::shared_ptr<NotificationPrefsNotifier> prefs() { return container.read(notificationPrefsProvider); }

    std::shared_ptr<InMemoryKeyValueStore> store = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<RecordingRingtoneStore> ringtones = std::make_shared<RecordingRingtoneStore>();
    ProviderContainer container;
};

RingtoneChoice sound(const char* uri, const char* title)
{
    return RingtoneChoice{QString::fromUtf8(uri), QString::fromUtf8(title)};
}

// The text is compared character by character after a save, so the order of the keys and the lack
// of blanks matter. With no sound set, no sound key appears.
const QString kDefaultText =
    QStringLiteral("{\"messages\":true,\"group_messages\":true,\"calls\":true,\"video_calls\":true}");

} // namespace

// Makes both types usable as table columns, which carry their values in QVariant.
Q_DECLARE_METATYPE(Stored)
Q_DECLARE_METATYPE(NotificationPrefs)

class TestNotificationPrefs : public QObject {
    Q_OBJECT
private slots:
    // What the settings read from the stored text.
    void load_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<NotificationPrefs>("prefs");

        const NotificationPrefs defaults;
        QTest::newRow("nothing stored") << Stored() << defaults;
        QTest::newRow("empty text") << Stored("") << defaults;
        // The unquoted key makes this invalid JSON, so the false in it has no effect.
        QTest::newRow("not JSON") << Stored("{messages: false") << defaults;
        QTest::newRow("not an object") << Stored("[false]") << defaults;
        QTest::newRow("a JSON text") << Stored("\"messages\"") << defaults;
        QTest::newRow("empty object") << Stored("{}") << defaults;
        QTest::newRow("only messages off") << Stored("{\"messages\":false}") << defaults.copyWith({.messages = false});
        // A null counts as a switch that was not given, so calls stays on while the valid false
        // beside it is applied.
        QTest::newRow("null switch reads as on") << Stored("{\"calls\":null,\"video_calls\":false}")
                                                 << defaults.copyWith({.videoCalls = false});
        // A switch of the wrong type discards the whole text, including the valid false for calls.
        // This is stricter than the rule for sounds further down.
        QTest::newRow("switch as text: whole default") << Stored("{\"messages\":\"false\",\"calls\":false}") << defaults;
        QTest::newRow("switch as number: whole default") << Stored("{\"group_messages\":0}") << defaults;
        // A sound of the wrong type costs only that sound: the messages switch and the group sound
        // from the same text are kept.
        QTest::newRow("sound as text is none")
            << Stored("{\"messages\":false,\"call_sound\":\"content://x\",\"group_sound\":{\"uri\":\"g\",\"title\":\"G\"}}")
            << defaults.copyWith({.messages = false, .groupSound = sound("g", "G")});
        // A missing title becomes an empty one, so the sound itself is not lost.
        QTest::newRow("sound without title")
            << Stored("{\"video_sound\":{\"uri\":\"content://v\"}}") << defaults.copyWith({.videoSound = sound("content://v", "")});
        // Number and boolean are turned into text, 5 into "5" and true into "true", instead of
        // being refused.
        QTest::newRow("sound values in text form")
            << Stored("{\"message_sound\":{\"uri\":5,\"title\":true}}") << defaults.copyWith({.messageSound = sound("5", "true")});
        // Every field differs from its default, so one that is skipped or mixed up with another
        // would be noticed. The unknown key at the end is ignored.
        QTest::newRow("everything")
            << Stored("{\"messages\":false,\"group_messages\":false,\"calls\":false,\"video_calls\":false,"
                      "\"message_sound\":{\"uri\":\"m\",\"title\":\"Bip\"},\"group_sound\":{\"uri\":\"g\",\"title\":\"Grupo\"},"
                      "\"call_sound\":{\"uri\":\"c\",\"title\":\"Toque\"},\"video_sound\":{\"uri\":\"v\",\"title\":\"Vídeo\"},\"extra\":1}")
            << NotificationPrefs{false, false, false, false, sound("m", "Bip"), sound("g", "Grupo"), sound("c", "Toque"),
                                 sound("v", "Vídeo")};
    }
    void load()
    {
        QFETCH(Stored, stored);
        Fixture f;
        if (stored)
            f.store->values.insert(StorageKeys::notificationPrefs, *stored);
        const auto prefs = f.prefs();
        // The in-memory store answers at once, so the value is there without awaiting anything.
        QVERIFY(!prefs->isLoading());
        QVERIFY(!prefs->hasFailed());
        // QTEST compares with the column of the given name in the current row, which is why prefs
        // is not fetched above.
        QTEST(prefs->value(), "prefs");
        QCOMPARE(f.store->writes, 0); // a bad text is left as it is
    }

    // The stored text: the switches in order, then only the sounds that are set.
    void save_data()
    {
        QTest::addColumn<NotificationPrefs>("prefs");
        QTest::addColumn<QString>("text");
        // The last two columns are the sound addresses expected at the ringtone store; message and
        // group sounds are not passed on to it.
        QTest::addColumn<Stored>("callUri");
        QTest::addColumn<Stored>("videoUri");

        const NotificationPrefs defaults;
        QTest::newRow("default") << defaults << kDefaultText << Stored() << Stored();
        QTest::newRow("only a video sound")
            << defaults.copyWith({.videoSound = sound("content://v", "Vídeo")})
            << QStringLiteral("{\"messages\":true,\"group_messages\":true,\"calls\":true,\"video_calls\":true,"
                              "\"video_sound\":{\"uri\":\"content://v\",\"title\":\"Vídeo\"}}")
            << Stored() << Stored("content://v");
        // Calls are switched off, yet the call sound is still handed over: the switches do not
        // hold a sound back.
        QTest::newRow("switches off, every sound")
            << NotificationPrefs{false, true, false, true, sound("m", "M"), sound("g", "G"), sound("c", "C"), sound("v", "V")}
            << QStringLiteral("{\"messages\":false,\"group_messages\":true,\"calls\":false,\"video_calls\":true,"
                              "\"message_sound\":{\"uri\":\"m\",\"title\":\"M\"},\"group_sound\":{\"uri\":\"g\",\"title\":\"G\"},"
                              "\"call_sound\":{\"uri\":\"c\",\"title\":\"C\"},\"video_sound\":{\"uri\":\"v\",\"title\":\"V\"}}")
            << Stored("c") << Stored("v");
        // Quotes, the backslash and the line break are escaped in the stored text, while the
        // ringtone store receives the address as it was given.
        QTest::newRow("texts that need escaping")
            << defaults.copyWith({.callSound = sound("file:///a \"b\"\\c", "Toque\n1")})
            << QStringLiteral("{\"messages\":true,\"group_messages\":true,\"calls\":true,\"video_calls\":true,"
                              "\"call_sound\":{\"uri\":\"file:///a \\\"b\\\"\\\\c\",\"title\":\"Toque\\n1\"}}")
            << Stored("file:///a \"b\"\\c") << Stored();
    }
    void save()
    {
        QFETCH(NotificationPrefs, prefs);
        QFETCH(Stored, callUri);
        QFETCH(Stored, videoUri);
        Fixture f;
        const auto notifier = f.prefs();
        awaitTask(notifier->save(prefs));
        QCOMPARE(notifier->value(), prefs);
        QTEST(f.store->values.value(StorageKeys::notificationPrefs), "text");
        // One save hands the sounds over exactly once, even if neither of them is set.
        QCOMPARE(f.ringtones->mirrored.size(), 1);
        QCOMPARE(f.ringtones->mirrored.first().first, callUri);
        QCOMPARE(f.ringtones->mirrored.first().second, videoUri);
        // What is stored reads back as the same value.
        QCOMPARE(NotificationPrefsNotifier::parse(f.store->values.value(StorageKeys::notificationPrefs)), prefs);
    }

    void aFailedWriteReachesTheCallerAndKeepsTheValue()
    {
        Fixture f;
        const auto notifier = f.prefs();
        // The spy is created after the first load, so it counts only the change made by the save.
        QSignalSpy changed(notifier.get(), &NotificationPrefsNotifier::valueChanged);
        f.store->failWrites = true;
        const NotificationPrefs off = NotificationPrefs().copyWith({.messages = false});
        // The error of the store comes out of the save task, so the caller can learn that nothing
        // was stored.
        QVERIFY_THROWS_EXCEPTION(KeyValueStoreError, awaitTask(notifier->save(off)));
        // The new value is taken over before the write and is not rolled back when the write
        // fails, so memory and store differ from here on.
        QCOMPARE(notifier->value(), off);
        QCOMPARE(changed.count(), 1);
        // The sounds are handed over after a successful write, so a failed one leaves the ringtone
        // store untouched.
        QVERIFY(f.ringtones->mirrored.isEmpty());
    }

    void twoSavesAreStoredInCallOrder()
    {
        Fixture f;
        const auto notifier = f.prefs();
        auto first = notifier->save(NotificationPrefs().copyWith({.messages = false}));
        // The second save is started before the first is awaited. It builds on the defaults and
        // not on the first save, so messages are on again in the final value.
        auto second = notifier->save(NotificationPrefs().copyWith({.calls = false}));
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(notifier->value(), NotificationPrefs().copyWith({.calls = false}));
        QCOMPARE(NotificationPrefsNotifier::parse(f.store->values.value(StorageKeys::notificationPrefs)),
                 NotificationPrefs().copyWith({.calls = false}));
        // Both saves reach the store, the first is not skipped; the text checked above shows that
        // the later one was written last.
        QCOMPARE(f.store->writes, 2);
    }

    void aFailedReadLeavesTheDefault()
    {
        Fixture f;
        f.store->values.insert(StorageKeys::notificationPrefs, QStringLiteral("{\"messages\":false}"));
        // Loading happens when the provider is first read, so the flag has to be set before that.
        f.store->failReads = true;
        const auto notifier = f.prefs();
        QVERIFY(notifier->hasFailed());
        QVERIFY(notifier->error());
        // The stored text would have switched messages off, so the defaults show that nothing of
        // it was used.
        QCOMPARE(notifier->value(), NotificationPrefs());
    }

    void theValueIsReadOnceAndKept()
    {
        Fixture f;
        f.store->values.insert(StorageKeys::notificationPrefs, QStringLiteral("{\"messages\":false}"));
        const auto notifier = f.prefs();
        // The store is changed behind the notifier's back. The value from the first read stays,
        // since asking the provider again does not load again.
        f.store->values.insert(StorageKeys::notificationPrefs, kDefaultText);
        QCOMPARE(f.prefs(), notifier);
        QVERIFY(!notifier->value().messages);
        QCOMPARE(f.store->reads, 1);
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        // The group and video sounds are left unset on purpose, so the copy also has to keep what
        // is absent.
        const NotificationPrefs full{true, true, false, true, sound("m", "M"), std::nullopt, sound("c", "C"), std::nullopt};
        const NotificationPrefs copy = full.copyWith({.groupMessages = false});
        NotificationPrefs expected = full;
        expected.groupMessages = false;
        QCOMPARE(copy, expected);
        // Replaces a sound that is already set, whereas the rows above set one where there was
        // none.
        QCOMPARE(full.copyWith({.callSound = sound("c2", "C2")}).callSound, std::optional(sound("c2", "C2")));
        QCOMPARE(full.copyWith({}), full);
        // The missing sounds must stay missing on the way through JSON, not come back as empty
        // ones.
        QCOMPARE(NotificationPrefs::fromJson(toJsonObject(full.toJson())), full);
    }

    // --- picking a sound ---------------------------------------------------------------

    void withoutNativeCodeNothingIsPickedQuietly_data()
    {
        QTest::addColumn<RingtoneKind>("kind");
        QTest::newRow("ringtone") << RingtoneKind::ringtone;
        QTest::newRow("notification") << RingtoneKind::notification;
    }
    void withoutNativeCodeNothingIsPickedQuietly()
    {
        QFETCH(RingtoneKind, kind);
        LogCapture log;
        // The channel is not overridden here, so the picker meets a platform without native code
        // for it.
        ProviderContainer container;
        const auto picker = container.read(ringtonePickerProvider);
        QVERIFY(!awaitTask(picker->pick(QStringLiteral("content://current"), kind)));
        // A missing native side is an expected case and leaves no log line, unlike the failing
        // picker in the table below.
        QVERIFY(log.lines().isEmpty());
        CallRingtoneStore hook;
        awaitTask(hook.mirror(QStringLiteral("content://c"), std::nullopt)); // completes, does nothing
    }

    void nativeAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<std::optional<RingtoneChoice>>("choice");
        QTest::addColumn<bool>("warns");

        using Choice = std::optional<RingtoneChoice>;
        // A null answer means that the user chose nothing, so no warning is logged.
        QTest::newRow("nothing chosen") << QVariant() << false << Choice() << false;
        QTest::newRow("a sound") << QVariant(QVariantMap{{"uri", "content://a"}, {"title", "Alarme"}}) << false
                                 << Choice(sound("content://a", "Alarme")) << false;
        QTest::newRow("no title") << QVariant(QVariantMap{{"uri", "content://a"}}) << false
                                  << Choice(sound("content://a", "")) << false;
        // An answer of the wrong shape gives the same empty result as choosing nothing, so the
        // warning is what tells the two apart.
        QTest::newRow("not an object") << QVariant(QStringLiteral("content://a")) << false << Choice() << true;
        // The exception from native code does not reach the caller; it ends as an empty choice
        // with a warning.
        QTest::newRow("native failure") << QVariant() << true << Choice() << true;
    }
    void nativeAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, throws);
        QFETCH(bool, warns);
        LogCapture log;
        auto channel = std::make_shared<FakeNativeChannel>();
        // The row's values are captured by copy, because the handler is stored in the channel and
        // called later by the picker.
        channel->handler = [answer, throws](const QString&, const QVariantMap&) -> QVariant {
            if (throws)
                throw std::runtime_error("native picker crashed");
            return answer;
        };
        ProviderContainer container;
        // The provider is chosen by channel name, so the fake is used only if the picker asks for
        // this same name.
        container.overrideWithValue<NativeChannel>(nativeChannelProvider(QStringLiteral("kova/ringtone")), channel);
        const auto picker = container.read(ringtonePickerProvider);

        QTEST(awaitTask(picker->pick(std::nullopt, RingtoneKind::ringtone)), "choice");
        QCOMPARE(channel->calls.size(), 1);
        QCOMPARE(channel->calls.first().method, QStringLiteral("pick"));
        const QVariantMap arguments = channel->calls.first().arguments;
        // QVariantMap keeps its keys sorted, so this order does not depend on how the picker fills
        // the map.
        QCOMPARE(arguments.keys(), QStringList({QStringLiteral("currentUri"), QStringLiteral("kind")}));
        // The key is sent even when there is no current sound, with a null value instead of being
        // left out.
        QVERIFY(arguments.value(QStringLiteral("currentUri")).isNull());
        QCOMPARE(arguments.value(QStringLiteral("kind")).toString(), QStringLiteral("ringtone"));
        // Compares in both directions: the rows without a warning also check that none was logged.
        QCOMPARE(log.has(QStringLiteral("[ringtone] pick failed")), warns);
    }

    void theCurrentSoundAndKindGoToNativeCode()
    {
        auto channel = std::make_shared<FakeNativeChannel>();
        // Built directly on the channel, as neither the provider nor the answer matters here, only
        // what is sent.
        RingtonePicker picker(channel);
        awaitTask(picker.pick(QStringLiteral("content://now"), RingtoneKind::notification));
        // value(0) gives an empty call if none was made, so the comparisons below fail cleanly
        // instead of reading past the end.
        const QVariantMap arguments = channel->calls.value(0).arguments;
        QCOMPARE(arguments.value(QStringLiteral("currentUri")).toString(), QStringLiteral("content://now"));
        QCOMPARE(arguments.value(QStringLiteral("kind")).toString(), QStringLiteral("notification"));
    }
};

KOVA_TEST_GUILESS_MAIN(TestNotificationPrefs)
#include "tst_notification_prefs.moc"

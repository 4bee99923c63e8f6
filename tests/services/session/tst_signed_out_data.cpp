#include "core/providers/provider_container.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/database_file.h"
#include "data/media/media_downloader.h"
#include "data/media/providers.h"
#include "data/ws/ws_client.h"
#include "data/ws/ws_client_provider.h"
#include "features/auth/data/auth_providers.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "platform/connectivity/connectivity_source_provider.h"
#include "platform/storage/key_value_store_provider.h"
#include "services/session/session_providers.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_ws_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/in_memory_key_value_store.h"

#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QTest>

using namespace std::chrono_literals;

namespace {

class SignedOutSilentAudio final : public AudioPlaybackService {
public:
    AudioPlaybackState state() const override { return {}; }
    QCoro::Task<> parar() override { co_return; }
    void dispose() override {}
};

constexpr qint64 kSignedOutGroup = 10;
constexpr qint64 kSignedOutVoiceId = 901;
constexpr qint64 kSignedOutSlowVoiceId = 902;
constexpr std::chrono::milliseconds kSignedOutSlowReply{5000};

// What only "demo"'s session ever sees: texts from the history and the live connection,
// and two voice messages (the second one's download is still running at the end).
const QStringList kSignedOutTexts{QStringLiteral("Reunião sigilosa às nove no galpão catorze"),
                                QStringLiteral("a senha do cofre é azul-marinho-8812"),
                                QStringLiteral("levar o contrato que a Vera assinou ontem")};
const QByteArray kSignedOutVoiceMark = QByteArrayLiteral("gravacao-particular-da-demo");

QByteArray signedOutVoiceBytes(qint64 id) { return kSignedOutVoiceMark + QByteArray::number(id) + QByteArray(6000, 'v') + kSignedOutVoiceMark; }

// "demo" signed in against the fake chat server, with one group whose history holds two
// of the texts.
struct SignedOutHarness {
    ServerTestRig rig;

    SignedOutHarness()
    {
        auto connectivity = std::make_shared<FakeConnectivitySource>();
        connectivity->immediateAnswer = QStringList{"wifi"};
        rig.container->overrideWithValue<ConnectivitySource>(connectivitySourceProvider, connectivity);
        rig.container->overrideWithValue<KeyValueStore>(keyValueStoreProvider, std::make_shared<InMemoryKeyValueStore>());
        rig.container->overrideWithValue<AudioPlaybackService>(audioPlaybackServiceProvider,
                                                               std::make_shared<SignedOutSilentAudio>());
        FakeServerState& state = rig.server->state();
        seedDemoAccounts(state);
        state.sidebar.addGroup(kSignedOutGroup, QStringLiteral("Obra"), 1'700'000'000'000LL);
        for (int i = 0; i < 2; ++i)
            state.messages.messages.append(QJsonObject{{"id", state.messages.nextMessageId++},
                                                       {"conversation_id", kSignedOutGroup},
                                                       {"sender", "ana"},
                                                       {"message", kSignedOutTexts.at(i)},
                                                       {"msg_type", "text"},
                                                       {"status", "sent"},
                                                       {"ts", 1'700'000'000'000LL + i}});
        for (qint64 id : {kSignedOutVoiceId, kSignedOutSlowVoiceId})
            state.messages.filesById.insert(id, {signedOutVoiceBytes(id), "audio/webm"});
    }

    ProviderContainer& container() { return *rig.container; }
    SessionController& session() { return *container().read(sessionControllerProvider); }
    QString mediaRoot() const { return QDir(rig.folders->applicationSupport()).filePath(MediaDownloader::kMediaFolder); }

    void pushMessage(QJsonObject data)
    {
        data.insert("conversation_id", kSignedOutGroup);
        data.insert("sender", "ana");
        data.insert("ts", 1'700'000'001'000LL + data.value("id").toInteger());
        pushWsEvent(*rig.server, QJsonObject{{"event", "message:new"}, {"data", data}});
    }

    std::optional<MessageCacheRow> row(qint64 id) { return awaitTask(container().read(appDatabaseProvider)->messageById(id)); }

    // A copy of a damaged cache file set aside at an earlier start (with its journal), still
    // within the week it is kept: it holds one of the user's texts.
    QStringList plantDamagedCopy()
    {
        const QString cache = QDir(rig.folders->applicationSupport()).filePath(QLatin1String(DatabaseFile::fileName));
        const QString copy = cache + QStringLiteral(".damaged-")
            + QDateTime::currentDateTimeUtc().addDays(-1).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QStringList files{copy, copy + QStringLiteral("-wal")};
        for (const QString& path : files) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArrayLiteral("SQLite format 3") + kSignedOutTexts.at(0).toUtf8());
        }
        return files;
    }
};

// Every file below a folder.
QStringList signedOutFilesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

/// The files below `folder` that hold any of the byte strings, with what they hold.
QStringList signedOutFilesHolding(const QString& folder, const QList<QByteArray>& needles)
{
    QStringList found;
    for (const QString& path : signedOutFilesBelow(folder)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (const QByteArray& needle : needles)
            if (bytes.contains(needle))
                found << path + QStringLiteral(": ") + QString::fromUtf8(needle);
    }
    return found;
}

} // namespace

// Nothing of a signed-out user stays on disk: neither the texts of their messages (in the
// cache file, its journal or free space, or a copy of a damaged cache file) nor the media
// fetched for them, and no download of their session lands afterwards.
class TestSignedOutData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    void nothingOfTheUserStaysOnDisk_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("sign-out") << "sign-out";
        QTest::newRow("expiry, then another user signs in") << "another user";
    }
    void nothingOfTheUserStaysOnDisk()
    {
        QFETCH(QString, how);
        SignedOutHarness h;
        QVERIFY(awaitTask(h.session().login("demo", "demo1234")).isOk());
        const std::shared_ptr<MessagesRepository> repository = h.container().read(messagesRepositoryProvider);
        awaitTask(repository->refresh(kSignedOutGroup));
        const std::shared_ptr<WsClient> ws = h.container().read(wsClientProvider);
        awaitTask(ws->connect());
        QTRY_VERIFY(ws->isConnected());

        h.pushMessage({{"id", 900}, {"msg_type", "text"}, {"message", kSignedOutTexts.at(2)}});
        h.pushMessage({{"id", kSignedOutVoiceId}, {"msg_type", "audio"}, {"file_name", "voz.webm"}});
        const QString voiceFile = QDir(h.mediaRoot()).filePath(QStringLiteral("voice/aud_%1.webm").arg(kSignedOutVoiceId));
        QTRY_VERIFY(QFile::exists(voiceFile));
        QTRY_VERIFY(h.row(900));
        QCOMPARE(signedOutFilesHolding(h.rig.folders->root(), {kSignedOutTexts.at(2).toUtf8()}).isEmpty(), false);

        // A voice message whose download is still running when the session ends.
        const std::shared_ptr<MediaDownloader> downloader = h.container().read(mediaDownloaderProvider);
        h.rig.server->injectFault("/api/serve_audio.php", {.delay = kSignedOutSlowReply, .times = 1});
        h.pushMessage({{"id", kSignedOutSlowVoiceId}, {"msg_type", "audio"}, {"file_name", "voz2.webm"}});
        QTRY_VERIFY(downloader->isAudioDownloading(kSignedOutSlowVoiceId));
        const QStringList damagedCopy = h.plantDamagedCopy();

        if (how == "sign-out") {
            awaitTask(h.session().logout());
        } else {
            h.session().markExpired();
            QTRY_VERIFY(!h.row(900));
            QVERIFY(QFile::exists(voiceFile)); // an expiry keeps the media for the same user's return
            for (const QString& file : damagedCopy)
                QVERIFY(QFile::exists(file)); // and the copies, with the messages they may hold
            QVERIFY(awaitTask(h.session().login("ana", "ana12345")).isOk());
        }
        h.rig.clock->advance(kSignedOutSlowReply); // the slow download's reply would come now
        QTRY_VERIFY(!downloader->isAudioDownloading(kSignedOutSlowVoiceId));

        QList<QByteArray> needles{kSignedOutVoiceMark};
        for (const QString& text : kSignedOutTexts)
            needles << text.toUtf8();
        QCOMPARE(signedOutFilesHolding(h.rig.folders->root(), needles), QStringList());
        QCOMPARE(signedOutFilesBelow(h.mediaRoot()), QStringList());
    }
};

KOVA_TEST_GUILESS_MAIN(TestSignedOutData)
#include "tst_signed_out_data.moc"

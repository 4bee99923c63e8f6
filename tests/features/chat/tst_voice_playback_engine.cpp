/*
 * Runs the playback service and the voice chain on real media decoding, to show that load, pause,
 * seek, speed, end of file and load errors reach the published state. The audio files are encoded
 * once into a temporary folder, and a test skips when a file it needs could not be made. Each test
 * makes its own service and disposes it at the end. The player reports in its own time, so states
 * that depend on it are polled with a limit, while values set by a request are compared at once.
 */
#include "features/chat/data/voice_chain.h"
#include "shared/audio/active_audio.h"
#include "shared/audio/audio_playback_service.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "support/harness/await_task.h"
#include "support/harness/encoded_audio_files.h"
#include "support/harness/test_main.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The real player (Qt Multimedia over GStreamer) on short files that the test encodes.
// Every wait is on a condition, with a generous limit: nothing here is timed.
class TestVoicePlaybackEngine : public QObject {
    Q_OBJECT

    static constexpr int kLimit = 30000;
    // Removed with its contents when the suite object goes, so the encoded files stay in place for
    // all the tests.
    QTemporaryDir m_folder;
    EncodedAudio m_m4a;
    EncodedAudio m_webm;

    // The application's own player factory, which loads the media plugin.
    static std::unique_ptr<AudioPlaybackService> realService()
    {
        // The container ends with this call. The service lives on without it, and the test that
        // asked for it has to dispose it.
        ProviderContainer container;
        return std::make_unique<AudioPlaybackService>(container.read(audioPlayerFactoryProvider)->make);
    }

    static PedidoDeAudio request(int id, const QString& path, double speed = 1.0)
    {
        PedidoDeAudio pedido;
        pedido.messageId = id;
        pedido.conversationId = 7;
        pedido.filePath = path;
        pedido.label = QStringLiteral("Ana");
        pedido.velocidade = speed;
        return pedido;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // A failed encoding does not fail the suite here: the tests check ok() and skip with the
        // skipReason. The m4a has to last over 1000 ms, as the first test checks that and seeks to
        // 700 ms.
        m_m4a = EncodedAudioFiles::m4a(m_folder.path(), QStringLiteral("voz.m4a"), 1500);
        m_webm = EncodedAudioFiles::webm(m_folder.path(), QStringLiteral("voz.webm"), 1200);
    }

    // Play, pause, seek and speed on an AAC voice message, then its end.
    void playsPausesSeeksAndEnds()
    {
        if (!m_m4a.ok())
            QSKIP(qPrintable(m_m4a.skipReason));
        auto service = realService();
        QSignalSpy completed(service.get(), &AudioPlaybackService::completed);
        awaitTask(service->tocar(request(1, m_m4a.path)));
        QVERIFY2(!service->state().erro, "the file did not load");
        QTRY_VERIFY_WITH_TIMEOUT(service->state().tocando, kLimit);
        // The player may give the length after it starts; until then value_or(0ms) keeps the wait
        // going.
        QTRY_VERIFY_WITH_TIMEOUT(service->state().duracaoDoPlayer.value_or(0ms) > 1000ms, kLimit);
        QCOMPARE(ActiveAudio::emReproducao(), 1);

        awaitTask(service->pausar());
        QTRY_VERIFY_WITH_TIMEOUT(!service->state().tocando, kLimit);
        QCOMPARE(ActiveAudio::emReproducao(), std::nullopt);

        awaitTask(service->irPara(700ms));
        QCOMPARE(service->state().posicao, 700ms);
        awaitTask(service->definirVelocidade(2.0));
        QCOMPARE(service->state().velocidade, 2.0);
        awaitTask(service->retomar());
        QTRY_VERIFY_WITH_TIMEOUT(service->state().tocando, kLimit);
        // At double speed the rest of the file can end between two polls, and the idle state then
        // no longer holds a late position. Either sight proves that playback went on from 700 ms.
        QTRY_VERIFY_WITH_TIMEOUT(service->state().posicao > 700ms || completed.count() == 1, kLimit);

        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, kLimit);
        QCOMPARE(completed.first().first().toInt(), 1);
        QCOMPARE(service->state(), AudioPlaybackState::idle());
        service->dispose();
    }

    // The end of one voice message starts the next (an Opus one); the end of that one,
    // the last voice message before a text, stops.
    void theEndChainsToTheNextVoiceMessageAndStopsAtTheLast()
    {
        if (!m_m4a.ok())
            QSKIP(qPrintable(m_m4a.skipReason));
        if (!m_webm.ok())
            QSKIP(qPrintable(m_webm.skipReason));
        std::shared_ptr<AudioPlaybackService> service = realService();
        auto message = [](qint64 id, MessageType type, const QString& name) {
            Message m;
            m.id = id;
            m.conversationId = 7;
            m.sender = QStringLiteral("ana");
            m.type = type;
            m.fileName = name;
            return m;
        };
        const QList<Message> conversation{message(1, MessageType::audio, "voz.m4a"),
                                          message(2, MessageType::audio, "voz.webm"),
                                          message(3, MessageType::text, "")};
        const QHash<qint64, QString> files{{1, m_m4a.path}, {2, m_webm.path}};
        VoiceChain::Services services;
        services.player = service;
        // Shared, because the lambda holds its own copy of the pointer and both sides have to see
        // the same counter.
        const auto reads = std::make_shared<int>(0); // the chain decides right after each read
        services.messagesFrom = [conversation, reads](qint64 id) -> QCoro::Task<QList<Message>> {
            QList<Message> from;
            for (const Message& m : conversation) {
                if (!from.isEmpty() || m.id == id)
                    from << m;
            }
            ++*reads;
            co_return from;
        };
        services.localAudio = [files](qint64 id, const QString&) -> std::optional<QString> {
            return files.contains(id) ? std::optional(files.value(id)) : std::nullopt;
        };
        VoiceChain chain(services);
        chain.setSpeedIndex(2, 2); // the second one at 2x
        QSignalSpy completed(service.get(), &AudioPlaybackService::completed);
        QSignalSpy chained(&chain, &VoiceChain::chained);

        PedidoDeAudio first = request(1, m_m4a.path, 2.0);
        awaitTask(chain.play(first, VoiceChain::Labels{QStringLiteral("Você"), QStringLiteral("Ana"), true}));
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 2, 2 * kLimit);
        QCOMPARE(completed.at(0).first().toInt(), 1);
        QCOMPARE(completed.at(1).first().toInt(), 2);
        QCOMPARE(chained.count(), 1);
        QTRY_COMPARE(*reads, 2); // the chain has looked past the second one (a wrong step starts here)
        // The second end reads messages 2 and 3. As 3 is a text nothing starts, so the service
        // goes idle and chained stays at the one step from 1 to 2.
        QTRY_COMPARE(service->state(), AudioPlaybackState::idle());
        QCOMPARE(chained.count(), 1);
        chain.dispose();
        service->dispose();
    }

    void aMissingFileEndsInTheErrorState()
    {
        auto service = realService();
        awaitTask(service->tocar(request(4, m_folder.filePath(QStringLiteral("nao_existe.m4a")))));
        // The error is expected as soon as the load task is done, and the loading flag has to be
        // cleared with it.
        QVERIFY(service->state().erro);
        QVERIFY(!service->state().carregando && !service->state().tocando);
        QCOMPARE(ActiveAudio::emReproducao(), std::nullopt);
        service->dispose();
    }

    void aCorruptFileEndsInTheErrorState()
    {
        const QString path = m_folder.filePath(QStringLiteral("corrompido.m4a"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray junk(4096, '\0');
        // A fixed pattern in place of random bytes, so each run decodes the same junk: it begins
        // 13, 252, 235. The largest product, 4095 * 7919, stays far inside int.
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 7919 + 13) & 0xff);
        file.write(junk);
        // Closing flushes the buffered bytes before the player opens the file.
        file.close();
        auto service = realService();
        awaitTask(service->tocar(request(5, path))); // the load settles: no hang
        // Unlike with the missing file, the decoder may find this out after the load task has
        // ended, so the error is polled.
        QTRY_VERIFY_WITH_TIMEOUT(service->state().erro, kLimit);
        QVERIFY(!service->state().tocando);
        service->dispose();
    }
};

KOVA_TEST_MAIN(TestVoicePlaybackEngine)
#include "tst_voice_playback_engine.moc"

/*
 * Checks the service that plays one audio message at a time, from rest to disposal. Most tests
 * build a ServiceRig, await calls such as tocar or pausar, fire events on the fake player, and
 * then compare the service's state, the ordered log of calls the player received and the
 * ActiveAudio registry. That registry is static and outlives each test, so the rig takes its
 * service out of it at the end. Two tests read the service from a ProviderContainer instead, to
 * check how it is made and ended there.
 */
#include "shared/audio/active_audio.h"
#include "shared/audio/audio_playback_service_provider.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_player_de_audio.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A service over fake players; `players` lists every player it made, the newest last.
struct ServiceRig {
    // The script and the list come before the service, so they are destroyed after it; the factory
    // lambda reaches both through this.
    FakePlayerDeAudio::Script script;
    // A deleted player leaves a null entry behind, so the size still counts how often the factory
    // ran.
    QList<QPointer<FakePlayerDeAudio>> players;
    std::unique_ptr<AudioPlaybackService> service;

    ServiceRig()
    {
        // The factory runs when a player is first needed, not here, so the list starts out empty.
        service = std::make_unique<AudioPlaybackService>([this] {
            auto player = std::make_unique<FakePlayerDeAudio>(&script);
            players << player.get();
            return player;
        });
    }
    ~ServiceRig()
    {
        service->dispose();
        // The registry knows an owner by its address; an entry left here would outlive the service
        // and leak into the next test.
        ActiveAudio::desregistrar(service.get());
    }
    // Null before the first play, and also once the newest player has been deleted.
    FakePlayerDeAudio* player() const { return players.isEmpty() ? nullptr : players.last().data(); }
    AudioPlaybackState state() const { return service->state(); }
};

// Id, path and speed are what tests vary; the other fields are fixed values that the state is
// compared with after a play.
PedidoDeAudio serviceRequest(int id, const QString& path = QStringLiteral("/tmp/a.m4a"), double speed = 1.0)
{
    PedidoDeAudio request;
    request.messageId = id;
    request.conversationId = 7;
    request.filePath = path;
    request.label = QStringLiteral("Ana");
    request.title = QStringLiteral("Equipe");
    request.audioDuration = 12;
    request.velocidade = speed;
    return request;
}

} // namespace

class TestAudioPlaybackService : public QObject {
    Q_OBJECT
private slots:
    void idleStateIsAtRest()
    {
        const AudioPlaybackState idle = AudioPlaybackState::idle();
        QCOMPARE(idle.messageId, 0);
        QCOMPARE(idle.conversationId, 0);
        QCOMPARE(idle.label, QString());
        // Unknown durations are empty optionals, not zeros, so a missing value can be told from a
        // reported zero.
        QVERIFY(!idle.title && !idle.duracaoDoPlayer && !idle.audioDuration);
        QVERIFY(!idle.tocando && !idle.carregando && !idle.erro);
        QCOMPARE(idle.posicao.count(), 0);
        // The resting speed is the normal factor 1.0, not zero.
        QCOMPARE(idle.velocidade, 1.0);
    }

    void effectiveDuration_data()
    {
        QTest::addColumn<qint64>("playerMs"); // -1: none
        QTest::addColumn<int>("knownSeconds"); // -1: none
        QTest::addColumn<qint64>("expectedMs");
        // The 12 s from the message give 12000 ms, although the player reports 9000.
        QTest::newRow("own seconds win") << qint64(9000) << 12 << qint64(12000);
        QTest::newRow("zero seconds fall back to the player") << qint64(9000) << 0 << qint64(9000);
        QTest::newRow("no seconds, player") << qint64(9000) << -1 << qint64(9000);
        QTest::newRow("nothing known") << qint64(-1) << -1 << qint64(0);
        QTest::newRow("player zero") << qint64(0) << -1 << qint64(0);
        // 24 * 3600 * 1000 = 86400000 ms is the first player value treated as unknown; the next
        // row, one millisecond less, is kept as it is.
        QTest::newRow("player a day long") << qint64(24 * 3600 * 1000) << -1 << qint64(0);
        QTest::newRow("player just under a day") << qint64(24 * 3600 * 1000 - 1) << -1 << qint64(24 * 3600 * 1000 - 1);
    }
    void effectiveDuration()
    {
        QFETCH(qint64, playerMs);
        QFETCH(int, knownSeconds);
        QFETCH(qint64, expectedMs);
        // Negative table values become empty optionals here; zero goes through as a real value, so
        // the zero rows test zero itself and not absence.
        const auto player = playerMs < 0 ? std::nullopt : std::optional(std::chrono::milliseconds(playerMs));
        const auto known = knownSeconds < 0 ? std::nullopt : std::optional(knownSeconds);
        QCOMPARE(duracaoEfetivaDeAudio(player, known).count(), expectedMs);
    }

    // Sign-out stops playback through the provider; without a player that only means the
    // idle state, and no platform player is made for it.
    void stopWithoutAPlayerLeavesTheServiceIdle()
    {
        ProviderContainer container;
        bool made = false;
        // The override is set before the first read, so the service is built with this factory.
        // The flag shows whether a player was asked for.
        container.overrideWithValue(audioPlayerFactoryProvider,
                                    std::make_shared<AudioPlayerFactory>(AudioPlayerFactory{[&made] {
                                        made = true;
                                        return std::unique_ptr<PlayerDeAudio>();
                                    }}));
        auto service = container.read(audioPlaybackServiceProvider);
        QSignalSpy changed(service.get(), &AudioPlaybackService::stateChanged);
        awaitTask(service->parar());
        QCOMPARE(service->state(), AudioPlaybackState::idle());
        // The state was idle already, so stopping publishes no change.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!made);
        QVERIFY(!service->hasPlayer());
    }

    void disposingTheProviderEndsTheService()
    {
        ProviderContainer container;
        auto service = container.read(audioPlaybackServiceProvider);
        // The container lets go of the service here, but the local pointer keeps the object alive
        // for the checks that follow.
        container.invalidate(audioPlaybackServiceProvider);
        QVERIFY(service->isDisposed());
        awaitTask(service->parar()); // does nothing, still completes
        // A play request after disposal completes like any other task, yet makes no player and
        // leaves the state idle.
        awaitTask(service->tocar(serviceRequest(1)));
        QCOMPARE(service->state(), AudioPlaybackState::idle());
        QVERIFY(!service->hasPlayer());
    }

    void playingLoadsRegistersAndFollowsThePlayer()
    {
        ServiceRig rig;
        awaitTask(rig.service->tocar(serviceRequest(5, QStringLiteral("/tmp/a.m4a"), 1.5)));
        // The log fixes the order: load, then speed, then play, so the sound starts at 1.5 and not
        // at the normal rate.
        QCOMPARE(rig.player()->calls, (QStringList{"carregar /tmp/a.m4a", "velocidade 1.5", "tocar"}));
        const AudioPlaybackState state = rig.state();
        QCOMPARE(state.messageId, 5);
        QCOMPARE(state.conversationId, 7);
        QCOMPARE(state.label, QStringLiteral("Ana"));
        QCOMPARE(state.title, QStringLiteral("Equipe"));
        QVERIFY(state.tocando && !state.carregando && !state.erro);
        QCOMPARE(state.velocidade, 1.5);
        // The registry gives the id of the message being played; after a pause or the end it gives
        // none.
        QCOMPARE(ActiveAudio::emReproducao(), 5);

        rig.player()->move(300);
        rig.player()->know(4000);
        QCOMPARE(rig.state().posicao, 300ms);
        QCOMPARE(rig.state().duracaoDoPlayer, 4000ms);
        // Created after the first move and know, so their signals are not counted.
        QSignalSpy changed(rig.service.get(), &AudioPlaybackService::stateChanged);
        rig.player()->move(300); // the same position publishes nothing
        rig.player()->know(-1);  // no duration publishes nothing
        QCOMPARE(changed.count(), 0);
    }

    // Play again on the paused message: the loaded file is reused and the position kept.
    void resumingThePausedMessageKeepsItsFileAndPosition()
    {
        ServiceRig rig;
        awaitTask(rig.service->tocar(serviceRequest(5)));
        rig.player()->move(1200);
        awaitTask(rig.service->pausar());
        QVERIFY(!rig.state().tocando);
        QCOMPARE(ActiveAudio::emReproducao(), std::nullopt);
        // Clearing the log here leaves just the calls made by the resume.
        rig.player()->calls.clear();
        awaitTask(rig.service->tocar(serviceRequest(5)));
        // A lone tocar: the file is still loaded and the speed is still 1.0, so neither is sent
        // again.
        QCOMPARE(rig.player()->calls, QStringList{"tocar"});
        QCOMPARE(rig.state().posicao, 1200ms);
        QVERIFY(rig.state().tocando);
        rig.player()->calls.clear();
        awaitTask(rig.service->pausar());
        // retomar takes no request; it continues the message that is already loaded.
        awaitTask(rig.service->retomar());
        QCOMPARE(rig.player()->calls, (QStringList{"pausar", "tocar"}));
    }

    void theEndGoesIdleRewindsAndAnnouncesOnce()
    {
        ServiceRig rig;
        QSignalSpy completed(rig.service.get(), &AudioPlaybackService::completed);
        awaitTask(rig.service->tocar(serviceRequest(5)));
        rig.player()->calls.clear();
        rig.player()->finish();
        QCOMPARE(rig.state(), AudioPlaybackState::idle());
        QCOMPARE(completed.count(), 1);
        // The signal carries the id itself, because the state is idle by now and its own id is 0.
        QCOMPARE(completed.first().first().toInt(), 5);
        // The player is rewound and paused but keeps its file, which is why the replay below needs
        // no load.
        QCOMPARE(rig.player()->calls, (QStringList{"irPara 0", "pausar"}));
        QCOMPARE(ActiveAudio::emReproducao(), std::nullopt);

        // Played again: from the start, without a new load, at the request's speed.
        rig.player()->calls.clear();
        // Same message and path but another speed, so the speed goes out before the play; the log
        // writes 2.0 as 2.
        awaitTask(rig.service->tocar(serviceRequest(5, QStringLiteral("/tmp/a.m4a"), 2.0)));
        QCOMPARE(rig.player()->calls, (QStringList{"velocidade 2", "tocar"}));
        QCOMPARE(rig.state().posicao, 0ms);
    }

    void aFailedLoadEndsInErrorAndTheNextPlayLoadsAgain()
    {
        ServiceRig rig;
        rig.script.failLoad = true;
        // tocar completes even though the load fails; the failure is read from the state's erro
        // flag.
        awaitTask(rig.service->tocar(serviceRequest(5)));
        QVERIFY(rig.state().erro);
        QVERIFY(!rig.state().carregando && !rig.state().tocando);
        QCOMPARE(ActiveAudio::emReproducao(), std::nullopt);

        rig.player()->calls.clear();
        awaitTask(rig.service->retomar()); // nothing happens in the error state
        QVERIFY(rig.player()->calls.isEmpty());
        QVERIFY(rig.state().erro);

        rig.script.failLoad = false;
        awaitTask(rig.service->tocar(serviceRequest(5)));
        // Id and path are the same as before, but a file that failed to load does not count as
        // loaded, so the first call is a new load.
        QCOMPARE(rig.player()->calls.first(), QStringLiteral("carregar /tmp/a.m4a"));
        QVERIFY(!rig.state().erro && rig.state().tocando);
    }

    void failuresOfPlayAndOfThePlayerEndInError()
    {
        ServiceRig rig;
        // Here the load succeeds and the play call fails, a later step than in the test above.
        rig.script.failPlay = true;
        awaitTask(rig.service->tocar(serviceRequest(5)));
        QVERIFY(rig.state().erro && !rig.state().tocando);

        // A second rig has a fresh script without failures: this time the error is an event from
        // the player after playback has begun, not the result of a call.
        ServiceRig second;
        awaitTask(second.service->tocar(serviceRequest(6)));
        second.player()->fail(QStringLiteral("decoder gone"));
        QVERIFY(second.state().erro && !second.state().tocando && !second.state().carregando);
        QCOMPARE(ActiveAudio::emReproducao(), std::nullopt);
    }

    void aSpeedFailureKeepsTheNewFactor()
    {
        ServiceRig rig;
        awaitTask(rig.service->tocar(serviceRequest(5)));
        // Switched on after the play, so that the first play is not affected.
        rig.script.failSpeed = true;
        awaitTask(rig.service->definirVelocidade(2.0));
        // The state shows the factor that was asked for, even though the player refused it;
        // playback does not turn into an error.
        QCOMPARE(rig.state().velocidade, 2.0);
        QVERIFY(!rig.state().erro);
    }

    void eventsWhileIdleChangeNothing()
    {
        ServiceRig rig;
        awaitTask(rig.service->tocar(serviceRequest(5)));
        // parar keeps the player, unlike descartarFaixa, so the same player can still send the
        // late events below.
        awaitTask(rig.service->parar());
        QCOMPARE(rig.state(), AudioPlaybackState::idle());
        QSignalSpy changed(rig.service.get(), &AudioPlaybackService::stateChanged);
        QSignalSpy completed(rig.service.get(), &AudioPlaybackService::completed);
        rig.player()->move(500);
        rig.player()->know(900);
        rig.player()->fail(QStringLiteral("late"));
        // The end of a track is announced when a message is loaded; at idle it must not emit
        // completed.
        rig.player()->finish();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(completed.count(), 0);
        awaitTask(rig.service->irPara(100ms)); // idle: no seek
        QVERIFY(!rig.player()->calls.contains(QStringLiteral("irPara 100")));
    }

    void seekingSetsThePositionFirst()
    {
        ServiceRig rig;
        awaitTask(rig.service->tocar(serviceRequest(5)));
        awaitTask(rig.service->irPara(2500ms));
        QCOMPARE(rig.state().posicao, 2500ms);
        // The position reaches the player as whole milliseconds.
        QCOMPARE(rig.player()->calls.last(), QStringLiteral("irPara 2500"));
    }

    void discardingATrack()
    {
        ServiceRig rig;
        awaitTask(rig.service->tocar(serviceRequest(5)));
        // The id guards the call: the loaded message is 5, so discarding 6 leaves the state and
        // the player alone.
        awaitTask(rig.service->descartarFaixa(6)); // another id: nothing
        QCOMPARE(rig.state().messageId, 5);
        QCOMPARE(rig.players.size(), 1);

        awaitTask(rig.service->descartarFaixa(5));
        QCOMPARE(rig.state(), AudioPlaybackState::idle());
        // Discarding drops the player as well as the state, so the player no longer holds the
        // file.
        QVERIFY(!rig.service->hasPlayer());
        awaitTask(rig.service->tocar(serviceRequest(5)));
        QCOMPARE(rig.players.size(), 2); // a new player, loading the file again
        QCOMPARE(rig.player()->calls.first(), QStringLiteral("carregar /tmp/a.m4a"));
    }

    // A stop or another request during a load wins; the earlier request ends silently.
    void whatComesInDuringALoadWins()
    {
        ServiceRig rig;
        // With this set, a load stays pending until releaseLoad() is called, which leaves room to
        // act in the middle of it.
        rig.script.holdLoads = true;
        // A QCoro task starts running at once and stops at its first wait, so carregando is
        // already set on the next line. The task is kept so that it can be awaited at the end.
        QCoro::Task<> first = rig.service->tocar(serviceRequest(5));
        QVERIFY(rig.state().carregando);
        awaitTask(rig.service->parar());
        QCOMPARE(rig.state(), AudioPlaybackState::idle());
        // The load finishes only after the stop. The first request then continues and has to
        // notice that it was overtaken; otherwise it would start playing a message that was
        // stopped.
        rig.player()->releaseLoad();
        // Awaiting the old request shows that it ends without hanging; tasks can be moved but not
        // copied.
        awaitTask(std::move(first));
        QCOMPARE(rig.state(), AudioPlaybackState::idle());
        QVERIFY(!rig.player()->calls.contains(QStringLiteral("tocar")));
        QCOMPARE(ActiveAudio::emReproducao(), std::nullopt);
    }

    void anotherSoundSourcePausesThePlayer()
    {
        // This relies on earlier tests having left the registry empty, which the rig's destructor
        // takes care of.
        awaitTask(ActiveAudio::pause()); // nothing registered: nothing happens
        ServiceRig rig;
        awaitTask(rig.service->tocar(serviceRequest(5)));
        QVERIFY(rig.state().tocando);
        // The pause goes through the registry, not the service, as it would from another source of
        // sound; tocar is what registered the service there.
        awaitTask(ActiveAudio::pause());
        QVERIFY(!rig.state().tocando);
        QVERIFY(!rig.player()->playing);
        QCOMPARE(ActiveAudio::emReproducao(), std::nullopt);
        QCOMPARE(rig.state().messageId, 5); // paused, still loaded
    }

    void onlyTheRegisteredOwnerLeavesTheRegistry()
    {
        // Its address serves as an owner that was never registered.
        int stranger = 0;
        ServiceRig rig;
        awaitTask(rig.service->tocar(serviceRequest(5)));
        // The entry goes away only when the caller's address matches the registered one, so a late
        // call from a former owner cannot remove the current one.
        ActiveAudio::desregistrar(&stranger);
        QCOMPARE(ActiveAudio::emReproducao(), 5);
        QVERIFY(ActiveAudio::isRegistered(rig.service.get()));
    }
};

KOVA_TEST_GUILESS_MAIN(TestAudioPlaybackService)
#include "tst_audio_playback_service.moc"

#include "shared/audio/audio_playback_service_provider.h"
#include "shared/audio/idle_audio_playback_service.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

class TestAudioPlaybackService : public QObject {
    Q_OBJECT
private slots:
    void idleStateIsAtRest()
    {
        const AudioPlaybackState idle = AudioPlaybackState::idle();
        QCOMPARE(idle.messageId, 0);
        QCOMPARE(idle.conversationId, 0);
        QCOMPARE(idle.label, QString());
        QVERIFY(!idle.title && !idle.duracaoDoPlayer && !idle.audioDuration);
        QVERIFY(!idle.tocando && !idle.carregando && !idle.erro);
        QCOMPARE(idle.posicao.count(), 0);
        QCOMPARE(idle.velocidade, 1.0);
    }

    // Sign-out stops playback through the provider; without a player that only means
    // the idle state, and it completes at once.
    void stopWithoutAPlayerLeavesTheServiceIdle()
    {
        ProviderContainer container;
        auto service = container.read(audioPlaybackServiceProvider);
        QSignalSpy changed(service.get(), &AudioPlaybackService::stateChanged);
        awaitTask(service->parar());
        QCOMPARE(service->state(), AudioPlaybackState::idle());
        QCOMPARE(changed.count(), 0);
    }

    void disposingTheProviderEndsTheService()
    {
        ProviderContainer container;
        auto service = std::dynamic_pointer_cast<IdleAudioPlaybackService>(container.read(audioPlaybackServiceProvider));
        QVERIFY(service);
        container.invalidate(audioPlaybackServiceProvider);
        QVERIFY(service->isDisposed());
        awaitTask(service->parar()); // does nothing, still completes
        QCOMPARE(service->state(), AudioPlaybackState::idle());
    }
};

KOVA_TEST_GUILESS_MAIN(TestAudioPlaybackService)
#include "tst_audio_playback_service.moc"

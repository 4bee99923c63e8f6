#include "core/plugins/engine_plugin.h"
#include "core/plugins/media_engine_plugin.h"
#include "platform/media/audio_recorder.h"
#include "platform/media/media_capture_engine.h"
#include "shared/audio/looped_sound.h"
#include "shared/audio/player_de_audio.h"
#include "shared/media/media_playback_engine.h"
#include "shared/video/video_player.h"
#include "support/harness/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <stdexcept>

// Engine plugins are found beside the module's own file, and the media plugin answers both
// of its interfaces from one loaded instance.
class TestEnginePlugin : public QObject {
    Q_OBJECT
private slots:
    // The module is build/data/app.so; the test programs are in build/tests.
    void pluginsAreLookedForBesideTheModule()
    {
        const QString data = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../data"));
        QCOMPARE(QFileInfo(EnginePlugin::moduleFolder()).canonicalFilePath(), QFileInfo(data).canonicalFilePath());
        QCOMPARE(QFileInfo(mediaEnginePlugin().path()).fileName(), QStringLiteral("kova_media.so"));
        QVERIFY2(QFileInfo::exists(mediaEnginePlugin().path()), qPrintable(mediaEnginePlugin().path()));
    }

    // A plugin that is not there fails with its path and the loader's reason, every time it
    // is asked for, and never counts as loaded.
    void aMissingPluginFailsClearlyEachTime()
    {
        EnginePlugin missing(QStringLiteral("kova_no_such_engine.so"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                missing.instance();
                QFAIL("a missing plugin loaded");
            } catch (const std::runtime_error& error) {
                QVERIFY2(QString::fromUtf8(error.what()).contains(missing.path()), error.what());
            }
        }
        QVERIFY(!missing.isLoaded());
    }

    void theMediaPluginMakesEveryPlayerAndTheRecorder()
    {
        MediaPlaybackEngine& playback = mediaPlaybackEngine();
        MediaCaptureEngine& capture = mediaCaptureEngine();
        QVERIFY(mediaEnginePlugin().isLoaded());
        QCOMPARE(dynamic_cast<QObject*>(&playback), mediaEnginePlugin().instance());
        QCOMPARE(dynamic_cast<QObject*>(&capture), mediaEnginePlugin().instance());
        QVERIFY(playback.makeAudioPlayer());
        QVERIFY(playback.makeVideoPlayer());
        QVERIFY(playback.makeLoopedSound());
        std::unique_ptr<AudioRecorder> recorder = capture.makeAudioRecorder();
        QVERIFY(recorder);
        recorder->dispose();
    }
};

KOVA_TEST_MAIN(TestEnginePlugin)
#include "tst_engine_plugin.moc"

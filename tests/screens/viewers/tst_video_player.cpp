/*
 * Cases put a file in a temporary folder, or fetch it from the fake server, and load the QML
 * screen over it with a container whose opener, downloader and, mostly, player are replaced. They
 * then read back the view model, the visible items and the calls the scripted player logged. The
 * script is shared by a case and the players made for it, so failure flags are set before the step
 * that makes a player, and its count spans every screen the case opens. Hiding the controls
 * depends on the rig's clock, which a case moves by hand.
 */
#include "core/time/clock_provider.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/media/media_downloader.h"
#include "data/media/providers.h"
#include "screens/viewers/video_player_model.h"
#include "platform/links/url_opener_provider.h"
#include "shared/audio/active_audio.h"
#include "shared/video/video_player_provider.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/encoded_audio_files.h"
#include "support/harness/log_capture.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"
#include "support/platform/fake_connectivity_source.h"
#include "support/platform/fake_video_player.h"
#include "support/platform/fake_url_opener.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <typeinfo>

// The video player screen: it opens a downloaded video and plays it at once, its controls
// hide while it plays, it pauses, seeks and starts again from the end, explains a file the
// engine refuses or fails on, downloads the attachment again once, and closes on Escape.
// Most cases script the engine; a few play real files made by GStreamer.
class TestVideoPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Owns the fake server, the clock and the folders that the screen and the downloader use, so
    // it is the last of the three to go in cleanup().
    std::unique_ptr<ServerTestRig> rig;
    std::shared_ptr<FakeUrlOpener> system;
    std::shared_ptr<MediaDownloader> downloader;
    // Its address goes to the player factory in open(), so a flag changed here after the screen is
    // loaded still governs the next player made.
    FakeVideoPlayer::Script script;
    // Null until open() runs; a second open() in one case replaces the first screen.
    std::unique_ptr<QmlHarness> harness;

    // Stands for a message the server knows. The case for a message without a server id passes 0
    // instead.
    static constexpr qint64 kVideoId = 81;

    // Returns an empty path when the file cannot be opened for writing. A name used twice keeps
    // just the latest bytes.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(bytes);
        return path;
    }

    // The screen over the fake server's downloads; `realEngine` leaves the player to Qt
    // Multimedia, otherwise the scripted one plays.
    QQuickItem* open(const QString& path, qint64 messageId, const QString& name, bool realEngine = false)
    {
        // The new harness is complete before the assignment destroys the old one, so for a moment
        // two exist when a case opens the screen twice.
        harness = std::make_unique<QmlHarness>();
        rig->wire(harness->container);
        // The overrides have to be in place before load(), since the screen may read its providers
        // while it is being created.
        harness->container.overrideWithValue<UrlOpener>(urlOpenerProvider, system);
        harness->container.overrideWithValue(mediaDownloaderProvider, downloader);
        if (!realEngine)
            harness->container.overrideWithValue(
                videoPlayerFactoryProvider, std::make_shared<VideoPlayerFactory>(VideoPlayerFactory{FakeVideoPlayer::factoryFor(&script)}));
        QQuickItem* root = harness->load(QStringLiteral("screens/viewers/VideoPlayerScreen.qml"),
                                         {{QStringLiteral("localPath"), path},
                                          {QStringLiteral("messageId"), messageId},
                                          {QStringLiteral("fileSize"), 4096},
                                          {QStringLiteral("fileName"), name}},
                                         {800, 600});
        // Key clicks are sent to the window and reach the item with active focus; without this
        // Space and Escape would not get to the screen. A failed load returns null, which the
        // callers' QVERIFY reports.
        if (root)
            root->forceActiveFocus();
        return root;
    }

    // Looked up by object name on each call, so it follows the current screen after a second
    // open(). Null before the first one.
    VideoPlayerModel* vm() const
    {
        return harness ? qobject_cast<VideoPlayerModel*>(harness->findObject(QStringLiteral("videoPlayerModel"))) : nullptr;
    }
    // The player made last, or null once that player has been destroyed, which is how the cases
    // check its release.
    FakeVideoPlayer* player() const { return script.last(); }
    // Null both for an item that is hidden and for one that does not exist. A hidden ancestor
    // counts too, because isVisible() gives the effective visibility.
    QQuickItem* shown(const char* name) const
    {
        QQuickItem* item = harness->find(QString::fromLatin1(name));
        return item && item->isVisible() ? item : nullptr;
    }
    // A hidden or absent item reads as an empty string, the same as a visible one without text.
    QString textOf(const char* name) const
    {
        QQuickItem* item = shown(name);
        return item ? item->property("text").toString() : QString();
    }
    void press(Qt::Key key) const { QTest::keyClick(harness->view(), key); }

    // A file the fake server holds for message `id`, fetched once as the bubble would.
    QString downloaded(qint64 id)
    {
        // 4096 bytes match the fileSize that open() gives the screen. The single repeated letter
        // lets a case tell this copy from a later one.
        rig->server->state().messages.filesById.insert(id, FakeStoredFile{QByteArray(4096, 'v'), "video/mp4"});
        // A failed download becomes an empty path, so the caller can check it with isEmpty().
        return awaitTask(downloader->ensureLocalFileById(QStringLiteral("mp4"), id)).value_or(QString());
    }

private slots:
    // Runs before each case and each data row, so no row sees the requests, the clock time or the
    // player count of another.
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        system = std::make_shared<FakeUrlOpener>();
        // One downloader serves both downloaded() and the screen, as open() puts this same object
        // into the harness's container. The file cached beforehand is therefore the one the screen
        // deletes and fetches again.
        downloader = std::make_shared<MediaDownloader>(rig->container->read(sessionlessApiClientProvider),
                                                       std::make_shared<FakeConnectivitySource>(), rig->folders);
        // Assigned in place, which clears the failure flags and the count while the address stays
        // the same.
        script = FakeVideoPlayer::Script{};
    }
    void cleanup()
    {
        // The screen goes first because it still uses the downloader and the rig; the downloader
        // goes before the rig whose API client it was built with.
        harness.reset();
        downloader.reset();
        rig.reset();
    }

    void opensPlaysAndHidesItsControlsWhilePlaying()
    {
        const QString path = writeFile(QStringLiteral("praia.mp4"), "video");
        QVERIFY(open(path, kVideoId, QStringLiteral("praia.mp4")));
        QTRY_VERIFY(shown("video_area"));
        // Compares the whole log, so a second open, a seek or a repeated play would fail here as
        // well.
        QCOMPARE(player()->calls, (QStringList{QStringLiteral("open ") + path, QStringLiteral("play")}));
        QVERIFY(player()->output); // the picture goes to the screen's video output
        QCOMPARE(textOf("video_player_title"), QStringLiteral("praia.mp4"));
        // The script is untouched, so its default duration is what shows as 0:12.
        QCOMPARE(textOf("video_tempo"), QStringLiteral("0:00 / 0:12"));
        QCOMPARE(harness->find(QStringLiteral("video_play_pause"))->property("shownIcon").toString(), QStringLiteral("pause"));
        QVERIFY(shown("video_abrir_no_sistema_appbar"));

        // hidden 3 s after playing started, back on a tap, hidden again 3 s later
        QVERIFY(vm()->controlsVisible());
        // One millisecond short of the limit the controls must still be there; the next single
        // millisecond reaches 3000 and hides them. Together the two steps pin the exact delay.
        rig->clock->advance(std::chrono::milliseconds(2999));
        QVERIFY(vm()->controlsVisible());
        rig->clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!vm()->controlsVisible());
        QVERIFY(!harness->find(QStringLiteral("video_controles"))->isEnabled()); // takes no input while hidden
        harness->click(harness->find(QStringLiteral("video_area")));
        QTRY_VERIFY(vm()->controlsVisible());
        // A full 3000 ms counted from the tap: showing the controls again starts a fresh delay.
        rig->clock->advance(std::chrono::milliseconds(3000));
        QVERIFY(!vm()->controlsVisible());

        // the position runs in the time text
        player()->move(7'400);
        // Milliseconds are cut down to whole seconds: 7400 gives 0:07.
        QCOMPARE(textOf("video_tempo"), QStringLiteral("0:07 / 0:12"));

        // Space pauses: the controls come back and stay, no timer runs
        press(Qt::Key_Space);
        QTRY_COMPARE(player()->calls.last(), QStringLiteral("pause"));
        QTRY_VERIFY(vm()->controlsVisible());
        QVERIFY(!vm()->hideScheduled());
        // More than three times the hiding delay, so a timer left running would have fired by now.
        rig->clock->advance(std::chrono::milliseconds(10'000));
        QVERIFY(vm()->controlsVisible());
        QCOMPARE(harness->find(QStringLiteral("video_play_pause"))->property("shownIcon").toString(), QStringLiteral("play"));

        // Space again plays and schedules the hiding
        press(Qt::Key_Space);
        QTRY_COMPARE(player()->calls.last(), QStringLiteral("play"));
        QTRY_VERIFY(vm()->hideScheduled());
    }

    void aPlayingVoiceMessageIsPausedBeforeTheVideoStarts()
    {
        // Stays at -1 if the pause callback is never called, which keeps that apart from the
        // expected 0.
        int madeWhenPaused = -1;
        int voice = 0;
        // The address of voice serves only as the key of this registration. The callback notes how
        // many players exist at the moment of the pause.
        ActiveAudio::registrar(&voice, [this, &madeWhenPaused]() -> QCoro::Task<> {
            madeWhenPaused = script.made;
            co_return;
        }, 12);
        const QString path = writeFile(QStringLiteral("v.mp4"), "video");
        QVERIFY(open(path, kVideoId, QString()));
        QTRY_VERIFY(shown("video_area"));
        // Zero players at the pause proves the order: voice first, then the video's engine. A
        // player made earlier would give 1.
        QCOMPARE(madeWhenPaused, 0);
        QVERIFY(!ActiveAudio::isRegistered(&voice));
        // Without a file name the title falls back to a general word.
        QCOMPARE(textOf("video_player_title"), QStringLiteral("Vídeo"));
    }

    void theEndShowsReplayWhichStartsAgainFromZero()
    {
        QVERIFY(open(writeFile(QStringLiteral("fim.mp4"), "video"), kVideoId, QString()));
        QTRY_VERIFY(shown("video_area"));
        player()->finish();
        // Checked without waiting, so the model must take the end of the video in the same turn as
        // the player reports it.
        QCOMPARE(harness->find(QStringLiteral("video_play_pause"))->property("shownIcon").toString(), QStringLiteral("replay"));
        QCOMPARE(textOf("video_tempo"), QStringLiteral("0:12 / 0:12"));
        // Drops the opening calls, leaving just what the replay button causes. The seek has to
        // precede the play.
        player()->calls.clear();
        harness->click(harness->find(QStringLiteral("video_play_pause")));
        QTRY_COMPARE(player()->calls, (QStringList{QStringLiteral("seek 0"), QStringLiteral("play")}));
        QTRY_COMPARE(harness->find(QStringLiteral("video_play_pause"))->property("shownIcon").toString(), QStringLiteral("pause"));
    }

    void dragPausesShowsTheDragValueAndSeeksOnRelease_data()
    {
        QTest::addColumn<bool>("playingBefore");
        QTest::addColumn<QStringList>("calls");
        // A drag that interrupts playback has to pause and later resume it. One that starts while
        // paused sends a lone seek, so the video does not start by itself.
        QTest::newRow("while playing") << true << QStringList{"pause", "seek 5400", "play"};
        QTest::newRow("while paused") << false << QStringList{"seek 5400"};
    }
    void dragPausesShowsTheDragValueAndSeeksOnRelease()
    {
        QFETCH(bool, playingBefore);
        QFETCH(QStringList, calls);
        QVERIFY(open(writeFile(QStringLiteral("d.mp4"), "video"), kVideoId, QString()));
        QTRY_VERIFY(shown("video_area"));
        if (!playingBefore) {
            // The screen always begins by playing, so the paused row gets there with Space and
            // waits until the model agrees.
            press(Qt::Key_Space);
            QTRY_VERIFY(!vm()->playing());
        }
        player()->calls.clear();
        // The drag goes through the model's own methods, which gives an exact value that a mouse
        // movement on the bar could not promise.
        vm()->dragStarted();
        QVERIFY(!vm()->hideScheduled());
        // The fraction shows what each side keeps: the bar holds 5400.4, the engine is asked for
        // 5400 and the text shows 0:05.
        vm()->dragMoved(5400.4);
        QCOMPARE(textOf("video_tempo"), QStringLiteral("0:05 / 0:12"));
        player()->move(1000); // the engine's position does not move the bar during a drag
        QCOMPARE(vm()->barValue(), 5400.4);
        vm()->dragEnded(5400.4);
        QTRY_COMPARE(player()->calls, calls);
        // After the release the controls are set to hide only if the video plays again; over a
        // paused video they stay.
        QCOMPARE(vm()->hideScheduled(), playingBefore);
        // The text keeps the released position and does not fall back to the 1000 reported during
        // the drag.
        QCOMPARE(textOf("video_tempo"), QStringLiteral("0:05 / 0:12"));
    }

    void anUnknownDurationLeavesTheBarWithoutInput()
    {
        script.duration = 0;
        QVERIFY(open(writeFile(QStringLiteral("z.mp4"), "video"), kVideoId, QString()));
        QTRY_VERIFY(shown("video_area"));
        // With duration 0 the bar still ends at 1.0, so its range is never empty. The 5000
        // reported below is then clamped to 1.0.
        QCOMPARE(vm()->barTo(), 1.0);
        QVERIFY(!harness->find(QStringLiteral("video_barra"))->isEnabled());
        player()->move(5000); // clamped to the bar's range
        QCOMPARE(vm()->barValue(), 1.0);
    }

    void engineFailuresAreExplained_data()
    {
        QTest::addColumn<bool>("failMake");
        QTest::addColumn<QString>("openError"); // "-": the file opens
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        // No player comes into being in this row, so the detail is the factory's own message, and
        // "-" keeps the open failure off.
        QTest::newRow("no player") << true << "-" << VideoPlayerModel::engineRefusedText() << "sem decodificador";
        // The spaces and the line break around the engine's message are trimmed before it is
        // shown.
        QTest::newRow("refused file") << false << "  codec desconhecido \n" << VideoPlayerModel::engineRefusedText()
                                      << "codec desconhecido";
        // The exception's type name takes the place of a missing message. It is computed here
        // because its spelling differs between compilers.
        QTest::newRow("refused without a message") << false << "" << VideoPlayerModel::engineRefusedText()
                                                   << QString::fromLatin1(typeid(std::runtime_error).name());
    }
    void engineFailuresAreExplained()
    {
        QFETCH(bool, failMake);
        QFETCH(QString, openError);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        script.failMake = failMake;
        script.failOpen = openError != QLatin1String("-");
        script.openError = openError;
        // Created before the screen opens, since the refusal is logged during opening.
        LogCapture log;
        const QString path = writeFile(QStringLiteral("ruim.mp4"), "video");
        QVERIFY(open(path, kVideoId, QString()));
        QTRY_COMPARE(textOf("viewerErrorText"), text);
        QCOMPARE(textOf("viewerErrorDetail"), detail);
        QVERIFY(log.has(QStringLiteral("VideoPlayer: motor recusou ") + path));
        QVERIFY(!vm()->hasPlayer());
        // A player that refuses its file was still made and counts as 1; a factory that fails
        // leaves 0.
        QCOMPARE(script.made, failMake ? 0 : 1);
        QTRY_VERIFY(!player()); // the refused player is released and gone
        // The error page carries its own button for another app, so the one in the top bar
        // disappears with the video.
        QVERIFY(shown("video_tentar_de_novo"));
        QVERIFY(shown("video_abrir_no_sistema"));
        QVERIFY(!shown("video_abrir_no_sistema_appbar"));
        QVERIFY(!shown("video_area"));
        QVERIFY(!shown("video_carregando"));

        // with no player Space does nothing, and Escape still closes
        QSignalSpy closed(harness->root(), SIGNAL(closeRequested()));
        press(Qt::Key_Space);
        QCOMPARE(textOf("viewerErrorText"), text);
        press(Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
    }

    void aLaterPlayerErrorIsShownOnceAndNotReplaced()
    {
        QVERIFY(open(writeFile(QStringLiteral("e.mp4"), "video"), kVideoId, QString()));
        QTRY_VERIFY(shown("video_area"));
        player()->fail(QStringLiteral("decodificação falhou"));
        // The file had opened, so this is the playback text and not the one for a refused file.
        QCOMPARE(textOf("viewerErrorText"), VideoPlayerModel::playbackFailedText());
        QCOMPARE(textOf("viewerErrorDetail"), QStringLiteral("decodificação falhou"));
        // The first failure is the one kept: a second report changes nothing on the page.
        player()->fail(QStringLiteral("outra falha"));
        QCOMPARE(textOf("viewerErrorDetail"), QStringLiteral("decodificação falhou"));
    }

    void downloadAgainRunsOnceAndOnlyForAServerMessage()
    {
        // a message without a server id never offers it
        script.failOpen = true;
        // Message id 0 means there is nothing on the server to fetch, so the error page comes
        // without the download button.
        QVERIFY(open(writeFile(QStringLiteral("local.mp4"), "video"), 0, QString()));
        QTRY_COMPARE(textOf("viewerErrorText"), VideoPlayerModel::engineRefusedText());
        QVERIFY(!shown("video_tentar_de_novo"));

        // a server message: the cached copy is deleted and fetched again, then played
        const QString path = downloaded(kVideoId);
        QVERIFY(!path.isEmpty());
        // The script still refuses files, so this second screen also ends on the error page, now
        // with the button.
        QVERIFY(open(path, kVideoId, QStringLiteral("clip.mp4")));
        QTRY_VERIFY(shown("video_tentar_de_novo"));
        // The server's copy changes from 'v' to 'w', so the bytes read at the end tell a real
        // download from a reused cached file.
        rig->server->state().messages.filesById.insert(kVideoId, FakeStoredFile{QByteArray(4096, 'w'), "video/mp4"});
        script.failOpen = false;
        // The count already includes the players of both screens, so only the difference is
        // meaningful.
        const int madeBefore = script.made;
        harness->click(shown("video_tentar_de_novo"));
        QTRY_VERIFY(shown("video_area"));
        QCOMPARE(script.made, madeBefore + 1);
        QCOMPARE(player()->calls.first(), QStringLiteral("open ") + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(4096, 'w')); // the new copy, in the same place

        // after one download again the button is gone, even when the player fails again
        player()->fail(QStringLiteral("falhou de novo"));
        QCOMPARE(textOf("viewerErrorText"), VideoPlayerModel::playbackFailedText());
        QVERIFY(!shown("video_tentar_de_novo"));
        QVERIFY(shown("video_abrir_no_sistema"));
    }

    void aFailedDownloadAgainSaysSo()
    {
        script.failOpen = true;
        const QString path = downloaded(kVideoId);
        QVERIFY(open(path, kVideoId, QString()));
        QTRY_VERIFY(shown("video_tentar_de_novo"));
        // With the file gone from the server, the download started by the next click has to fail.
        rig->server->state().messages.filesById.remove(kVideoId);
        harness->click(shown("video_tentar_de_novo"));
        QTRY_COMPARE(textOf("viewerErrorText"), VideoPlayerModel::downloadAgainFailedText());
        QCOMPARE(textOf("viewerErrorDetail"), QString());
        // A failed attempt also uses up the one download again.
        QVERIFY(!shown("video_tentar_de_novo"));
    }

    void openWithAnotherApp_data()
    {
        QTest::addColumn<bool>("fromErrorPage");
        QTest::addColumn<bool>("succeed");
        QTest::newRow("top bar, opened") << false << true;
        QTest::newRow("top bar, refused") << false << false;
        QTest::newRow("error page, refused") << true << false;
    }
    void openWithAnotherApp()
    {
        QFETCH(bool, fromErrorPage);
        QFETCH(bool, succeed);
        // Refusing the file brings up the error page, otherwise the video plays; this decides
        // which of the two buttons exists.
        script.failOpen = fromErrorPage;
        system->succeed = succeed;
        const QString path = writeFile(QStringLiteral("outro.webm"), QByteArray(64, 'v'));
        QVERIFY(open(path, kVideoId, QStringLiteral("outro.webm")));
        const char* button = fromErrorPage ? "video_abrir_no_sistema" : "video_abrir_no_sistema_appbar";
        // Waits for loading to finish too, so the click does not land on a screen that is about to
        // change.
        QTRY_VERIFY(shown(button) && !shown("video_carregando"));
        // Needs the loaded model, so it comes after open(), and before the click whose notices it
        // counts.
        QSignalSpy notices(vm(), &VideoPlayerModel::notice);
        harness->click(shown(button));
        // The fake records the request even when it answers with a refusal, so both outcomes
        // expect one entry.
        QTRY_COMPARE(system->opened.size(), 1);
        QCOMPARE(system->opened.first().toLocalFile(), path);
        if (succeed) {
            // The system's answer is taken in the turn it is given: a notice would be out.
            QCOMPARE(notices.count(), 0);
            QVERIFY(!shown("viewerSnackBar"));
        } else {
            QTRY_COMPARE(textOf("viewerSnackBarText"), VideoPlayerModel::noAppText());
        }
    }

    void closingReleasesThePlayerAndTheTimer()
    {
        QVERIFY(open(writeFile(QStringLiteral("c.mp4"), "video"), kVideoId, QString()));
        // A scheduled hiding means the video is playing, so there is both a player and a timer for
        // the close to release.
        QTRY_VERIFY(vm() && vm()->hideScheduled());
        // The signal belongs to the QML root, which C++ knows only as a QQuickItem, hence the
        // string form.
        QSignalSpy closed(harness->root(), SIGNAL(closeRequested()));
        harness->click(harness->find(QStringLiteral("viewerClose")));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!player()); // released and gone
        QCOMPARE(script.made, 1);
        // Closing only asks the host to remove the screen. Here nobody does, so the model can
        // still be inspected.
        QVERIFY(!vm()->hasPlayer());
        QVERIFY(!vm()->hideScheduled());
        // nothing starts again after the screen closed
        press(Qt::Key_Space);
        vm()->tapVideo();
        QVERIFY(!vm()->hideScheduled());
        QCOMPARE(script.made, 1);
    }

    void closingBeforeTheVoicePauseEndsMakesNoPlayer()
    {
        // the voice message takes a second of the clock to pause
        int voice = 0;
        const std::shared_ptr<FakeClock> clock = rig->clock;
        // Shared with the callback, so the flag outlives whichever of the two finishes first.
        const auto paused = std::make_shared<bool>(false);
        ActiveAudio::registrar(&voice, [clock, paused]() -> QCoro::Task<> {
            auto waiting = clock->sleep(std::chrono::milliseconds(1000));
            co_await waiting;
            *paused = true; // the screen goes on from here in the same turn
        }, 3);
        QVERIFY(open(writeFile(QStringLiteral("cedo.mp4"), "video"), kVideoId, QString()));
        // The clock has not moved, so the screen is held at the voice message's pause and has no
        // player yet.
        QVERIFY(vm()->loading());
        QMetaObject::invokeMethod(harness->root(), "close");
        // Ends the pause after the close, so the opening resumes on a closed screen and must stop
        // there.
        rig->clock->advance(std::chrono::milliseconds(1000));
        QTRY_VERIFY(*paused);
        QCOMPARE(script.made, 0);
        QVERIFY(!vm()->hasPlayer());
    }

    // The real engine on files made by GStreamer: few and short.
    void aRealVideoPlaysPausesSeeksAndCloses()
    {
        const EncodedAudio video = EncodedVideoFiles::webm(dir.path(), QStringLiteral("bola.webm"), 6000);
        // Without the means to encode the video the case is skipped, not failed.
        if (!video.ok())
            QSKIP(qPrintable(video.skipReason));
        QVERIFY(open(video.path, kVideoId, QStringLiteral("bola.webm"), true));
        // Decoding runs in real time on the machine's own speed, so these waits allow 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(shown("video_area"), 15'000);
        QTRY_VERIFY_WITH_TIMEOUT(vm()->seekable(), 15'000);
        // The encoded length need not be exactly 6000 ms; anything less than 300 ms off is
        // accepted.
        QVERIFY(std::abs(vm()->barTo() - 6000) < 300);
        QTRY_VERIFY_WITH_TIMEOUT(vm()->playing(), 15'000);

        press(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!vm()->playing(), 15'000);
        QVERIFY(!vm()->completed());
        vm()->dragStarted();
        vm()->dragMoved(4000);
        vm()->dragEnded(4000);
        // A seek may land near the target: 3900 passes, 4200 does not.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(vm()->barValue() - 4000) < 150, 15'000);
        QVERIFY(!vm()->playing());

        press(Qt::Key_Escape);
        QVERIFY(!vm()->hasPlayer());
        QCOMPARE(vm()->errorText(), QString());
    }

    void aRealEngineRefusesABadFile_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // "missing": no file at all
        QTest::newRow("missing") << QByteArray("missing");
        QTest::newRow("not a video") << QByteArray("isto não é um vídeo, só texto").repeated(40);
    }
    void aRealEngineRefusesABadFile()
    {
        QFETCH(QByteArray, bytes);
        // The missing file gets a path in the temporary folder that is never written.
        const QString path = bytes == "missing" ? dir.filePath(QStringLiteral("sumiu.webm"))
                                                : writeFile(QStringLiteral("falso.webm"), bytes);
        QVERIFY(open(path, kVideoId, QString(), true));
        QTRY_COMPARE_WITH_TIMEOUT(textOf("viewerErrorText"), VideoPlayerModel::engineRefusedText(), 25'000);
        // The wording comes from the real engine, so only its presence is checked.
        QVERIFY(!textOf("viewerErrorDetail").isEmpty());
        QVERIFY(shown("video_tentar_de_novo"));
    }
};

KOVA_TEST_MAIN(TestVideoPlayer)
#include "tst_video_player.moc"

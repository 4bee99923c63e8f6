/*
 * Exercises the chat controller from its pure draft rules up to sends that pass through the
 * message cache and reach a fake server. Rules that need no services run on a controller built
 * without them; the rest build a local ChatControllerRig, so its state is not carried from one
 * test to the next. A send changes the controller's state during the call, while rows and requests
 * follow later, which is why tests read the state directly but wait for the others. Server delays
 * and recording lengths pass by advancing the rig's clock by hand.
 */
#include "features/chat/data/message_not_stored_exception.h"
#include "features/chat/data/message_send_exception.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_draft_state.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/time/clock_provider.h"
#include "features/chat/data/media_upload_service.h"
#include "features/chat/data/messages_repository_provider.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "platform/media/media_platform_providers.h"
#include "platform/storage/known_folders_provider.h"
#include "services/session/session_providers.h"
#include "support/harness/full_cache.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_audio_recorder.h"
#include "support/platform/fake_file_picker.h"
#include "support/platform/fake_image_picker.h"

#include "chat_controller_rig.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <limits>

using namespace std::chrono_literals;

namespace {

// Builds the least a reply target needs and leaves the other fields at their defaults. Tests tell
// such messages apart by id, which later shows up as the reply id of a row or request.
Message chatTestMessage(qint64 id, const QString& sender = QStringLiteral("ana"))
{
    Message m;
    m.id = id;
    m.conversationId = ChatControllerRig::kGroup;
    m.sender = sender;
    m.body = QStringLiteral("texto");
    return m;
}

// No service is filled in, so use it just for calls that work on the state alone, as the draft,
// preview and near-bottom tests do. Anything that stores, sends or records needs the rig.
std::shared_ptr<ChatController> detachedController()
{
    return std::make_shared<ChatController>(ChatControllerRig::kGroup, std::nullopt, ChatController::Services{});
}

// A controller of the rig's conversation with a media service over a fake microphone.
struct RecordingController {
    // Not owned here: the recorder belongs to the platform handed to the media service, and this
    // pointer serves only to steer the fake. Do not use it after the controller is gone.
    FakeAudioRecorder* recorder = nullptr;
    std::shared_ptr<ChatController> controller;
    int pauses = 0;

    explicit RecordingController(ChatControllerRig& rig)
    {
        // The raw pointer has to be taken before the move into the platform, because the
        // unique_ptr is null afterwards.
        auto fake = std::make_unique<FakeAudioRecorder>();
        recorder = fake.get();
        MediaUploadService::Platform platform;
        platform.recorder = std::move(fake);
        platform.picker = std::make_shared<FakeImagePicker>();
        platform.files = std::make_shared<FakeFilePicker>();
        platform.clock = rig.rig.clock;
        platform.folders = rig.rig.folders;
        ChatController::Services services;
        services.repository = rig.repo;
        services.media = std::make_unique<MediaUploadService>(std::move(platform));
        // The lambda keeps this, so the object must stay at its address while the controller may
        // call it; the tests hold it as a local. QCoro tasks start eagerly, so the count rises at
        // the call itself.
        services.pauseAudio = [this]() -> QCoro::Task<> {
            ++pauses;
            co_return;
        };
        // This is a second controller for the same conversation, next to the rig's own. Both share
        // the rig's repository, so what this one sends can be read through the rig's rows().
        controller = std::make_shared<ChatController>(ChatControllerRig::kGroup, std::nullopt, std::move(services));
    }
};

} // namespace

// The per-conversation chat state and its commands: the draft and link-preview rules, the
// guards, and sends that reach the cache and the fake chat server.
class TestChatController : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    // --- The draft state ------------------------------------------------------------------

    void clearFlagsWinOverValues()
    {
        // The starting state has no dismissed address, so for that field the check fails only if
        // the new value beats its clear flag. The other three would also fail if the old value
        // survived.
        ChatDraftState state;
        state.replyTo = chatTestMessage(1);
        state.linkPreviewUrl = QStringLiteral("https://a");
        state.lastError = std::make_exception_ptr(MessageSendException(QStringLiteral("x")));
        const ChatDraftState next = state.copyWith({.replyTo = chatTestMessage(2),
                                                    .lastError = std::make_exception_ptr(std::runtime_error("y")),
                                                    .linkPreviewUrl = QStringLiteral("https://b"),
                                                    .linkPreviewDescartada = QStringLiteral("https://c"),
                                                    .clearReplyTo = true,
                                                    .clearError = true,
                                                    .clearLinkPreviewUrl = true,
                                                    .clearLinkPreviewDescartada = true});
        QVERIFY(!next.replyTo);
        QVERIFY(!next.lastError);
        QVERIFY(!next.linkPreviewUrl);
        QVERIFY(!next.linkPreviewDescartada);
        // Naming the draft alone must leave the rest as it was: the reply target stays equal and
        // the error still reads "x". An unset field in the change therefore means "keep", and
        // emptying one takes its clear flag.
        const ChatDraftState kept = state.copyWith({.draft = QStringLiteral("oi")});
        QCOMPARE(kept.draft, QStringLiteral("oi"));
        QCOMPARE(kept.replyTo, state.replyTo);
        QCOMPARE(kept.lastErrorText(), QStringLiteral("x"));
    }

    // Each step is "type:<text>" or "dismiss"; the expected preview address and dismissed
    // address after the last step ("" for none).
    void draftAndPreviewRules_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("dismissed");
        QTest::newRow("first address offered") << QStringList{"type:veja https://a.com/x e https://b.com"}
                                               << "https://a.com/x" << "";
        QTest::newRow("no address") << QStringList{"type:só texto"} << "" << "";
        QTest::newRow("dismissed stays hidden")
            << QStringList{"type:https://a.com", "dismiss", "type:https://a.com e mais"} << "" << "https://a.com";
        QTest::newRow("another first address is offered")
            << QStringList{"type:https://a.com", "dismiss", "type:https://b.com https://a.com"} << "https://b.com"
            << "https://a.com";
        QTest::newRow("removing every address forgets the dismissal")
            << QStringList{"type:https://a.com", "dismiss", "type:nada", "type:https://a.com"} << "https://a.com" << "";
        QTest::newRow("dismiss without a preview does nothing") << QStringList{"type:nada", "dismiss"} << "" << "";
        // The comparison is case-sensitive, so the upper-case scheme makes a different address: it
        // is offered exactly as typed while the lower-case one stays dismissed.
        QTest::newRow("dismissal compares exactly")
            << QStringList{"type:https://a.com", "dismiss", "type:HTTPS://a.com"} << "HTTPS://a.com" << "https://a.com";
    }
    void draftAndPreviewRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, preview);
        QFETCH(QString, dismissed);
        const auto controller = detachedController();
        for (const QString& step : steps) {
            // Any step other than "dismiss" is taken as typed text, and mid(5) cuts off the five
            // characters of "type:". A new kind of step needs its own branch, or its tail would
            // end up in the draft.
            if (step == QLatin1String("dismiss"))
                controller->descartarLinkPreview();
            else
                controller->updateDraft(step.mid(5));
        }
        QCOMPARE(controller->state().linkPreviewUrl.value_or(QString()), preview);
        QCOMPARE(controller->state().linkPreviewDescartada.value_or(QString()), dismissed);
    }

    void everyAssignmentNotifies()
    {
        const auto controller = detachedController();
        // Drafts notify even when the text is equal, while the near-bottom flag notifies only on a
        // change. That gives two for the drafts, none for setting true again and one for false: 3.
        QSignalSpy spy(controller.get(), &ChatController::stateChanged);
        controller->updateDraft(QStringLiteral("a"));
        controller->updateDraft(QStringLiteral("a"));
        controller->setNearBottom(true); // unchanged: no new state
        controller->setNearBottom(false);
        QCOMPARE(spy.count(), 3);
    }

    // The rows fit a straight line from -60 to 0 dBFS, (dbfs + 60) / 60, held within 0 to 1: -30
    // gives 30 / 60 = 0.5, while 6 would give 1.1 and is cut to 1.
    void amplitudeLevels_data()
    {
        QTest::addColumn<double>("dbfs");
        QTest::addColumn<double>("level");
        QTest::newRow("full scale") << 0.0 << 1.0;
        QTest::newRow("half") << -30.0 << 0.5;
        QTest::newRow("floor") << -60.0 << 0.0;
        QTest::newRow("below the floor") << -90.0 << 0.0;
        QTest::newRow("above full scale") << 6.0 << 1.0;
        // Comparisons with NaN are false, so a plain clamp would let it through as the level. It
        // has to come out as silence instead.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 0.0;
    }
    void amplitudeLevels()
    {
        QFETCH(double, dbfs);
        QFETCH(double, level);
        // QCOMPARE allows doubles a relative difference only, so where 0 is expected the level
        // must be exactly 0.
        QCOMPARE(ChatController::levelForDbfs(dbfs), level);
    }

    void oneControllerPerConversationWhileTheRepositoryLasts()
    {
        // Declared before the container so that it is destroyed after it: the repository factory
        // below holds a reference to the rig.
        ChatControllerRig h;
        ProviderContainer container;
        // A factory rather than a value, so that invalidating the provider runs it again. It
        // returns the same repository each time, which means the new controller at the end comes
        // from the invalidation and not from a different repository.
        container.overrideWithFactory(messagesRepositoryProvider, [&h](Ref&) { return h.repo; });
        container.overrideWithValue(audioRecorderFactoryProvider,
                                    std::make_shared<AudioRecorderFactory>(AudioRecorderFactory{
                                        [] { return std::unique_ptr<AudioRecorder>(std::make_unique<FakeAudioRecorder>()); }}));
        container.overrideWithValue<KnownFolders>(knownFoldersProvider, h.rig.folders);
        container.overrideWithValue<Clock>(clockProvider, h.rig.clock);
        // The conversation list remembers the peer of a direct conversation.
        h.rig.server->state().sidebar.addDm(QStringLiteral("ana"), QStringLiteral("Ana"));
        // The entry was added on the server only. Fetching it here, before the direct
        // conversation's controller is first read, lets that controller know its peer.
        h.refreshConversations();
        container.overrideWithValue(conversationsRepositoryProvider, h.conversations);

        const auto group = container.read(chatControllerProvider(ChatControllerRig::kGroup));
        QCOMPARE(container.read(chatControllerProvider(ChatControllerRig::kGroup)), group);
        QCOMPARE(group->peer(), std::optional<QString>());
        // The draft marks this controller: the one built after the invalidation must start with an
        // empty draft, which shows that no state was carried over.
        group->updateDraft(QStringLiteral("fica"));

        // A direct conversation is refreshed and addressed by its peer.
        const auto direct = container.read(chatControllerProvider(dmConversationId(QStringLiteral("ana"))));
        QVERIFY(direct != group);
        QCOMPARE(direct->peer(), std::optional<QString>(QStringLiteral("ana")));
        // The group's refresh goes to the same address, so counting requests would prove nothing.
        // Only one that carries the peer as "contact" shows how the direct conversation was asked
        // for.
        const auto byPeer = [&h] {
            for (const FakeRequest& r : h.rig.server->requestsTo("/api/get_messages.php"))
                if (r.queryValue("contact") == QLatin1String("ana"))
                    return true;
            return false;
        };
        QTRY_VERIFY(byPeer());

        // A new repository (another user signed in) brings a new controller.
        container.invalidate(messagesRepositoryProvider);
        const auto rebuilt = container.read(chatControllerProvider(ChatControllerRig::kGroup));
        QVERIFY(rebuilt != group);
        QCOMPARE(rebuilt->state().draft, QString());
    }

    // --- Sending against the fake server -----------------------------------------------------

    void sentTextAppearsInTheCacheAtOnce()
    {
        ChatControllerRig h;
        // Holds back the first answer for one second of the rig's clock. Until the clock is
        // advanced below, the row stays at "sending", so that status can be checked without a
        // race.
        h.rig.server->injectFault("/api/send.php", {.delay = 1000ms, .times = 1});
        h.controller->setReplyTo(chatTestMessage(42));
        // The outer spaces and the newline must be gone from the stored body. The address also has
        // to travel as the link preview, although sending clears the preview from the state.
        h.controller->updateDraft(QStringLiteral("  olá, https://a.com  \n"));
        h.controller->send();

        // The composer is empty before the server answers.
        QCOMPARE(h.controller->state().draft, QString());
        QVERIFY(!h.controller->state().replyTo);
        QVERIFY(!h.controller->state().linkPreviewUrl);
        QTRY_COMPARE(h.rows().size(), 1);
        QCOMPARE(h.rows().first().status, QStringLiteral("sending"));
        QCOMPARE(h.rows().first().body, std::optional<QString>(QStringLiteral("olá, https://a.com")));

        // Waiting for the count comes first, because first() on an empty list is not allowed.
        QTRY_COMPARE(h.requests("/api/send.php"), 1);
        const QJsonObject body = h.rig.server->requestsTo("/api/send.php").first().json();
        QCOMPARE(body.value("reply_to_id").toInteger(), 42);
        QCOMPARE(body.value("link_preview_url").toString(), QStringLiteral("https://a.com"));
        h.rig.clock->advance(1000ms);
        QTRY_COMPARE(h.rows().first().status, QStringLiteral("sent"));
    }

    void blankDraftSendsNothing()
    {
        ChatControllerRig h;
        h.controller->updateDraft(QStringLiteral(" \n\t "));
        // Created after the draft is typed, so that change is not counted and any signal seen
        // comes from send() alone.
        QSignalSpy spy(h.controller.get(), &ChatController::stateChanged);
        h.controller->send();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(h.controller->state().draft, QStringLiteral(" \n\t "));
        // A send works in later turns of the event loop. Without running them, the checks for no
        // row and no request would pass merely because nothing had had time to happen.
        kova::test::runQueuedTurns();
        QVERIFY(h.rows().isEmpty());
        QCOMPARE(h.requests("/api/send.php"), 0);
    }

    void offlineTextIsQueuedAndSentOnce()
    {
        ChatControllerRig h;
        h.setOnline(false);
        h.controller->updateDraft(QStringLiteral("sem rede"));
        h.controller->send();
        QTRY_COMPARE(h.rows().size(), 1);
        QCOMPARE(h.rows().first().status, QStringLiteral("queued"));
        QCOMPARE(h.requests("/api/send.php"), 0);

        // Going online is the only trigger: send() is not called again, so the queued row must
        // leave the outbox by itself. One request and one message on the server show that it went
        // once.
        h.setOnline(true);
        QTRY_COMPARE(h.rows().first().status, QStringLiteral("sent"));
        QCOMPARE(h.requests("/api/send.php"), 1);
        QCOMPARE(h.rig.server->state().messages.messages.size(), 1);
    }

    // --- A cache that cannot grow ---------------------------------------------------------

    void textTheCacheCannotTakeComesBackToTheComposer()
    {
        // Never accepted, so never lost: no bubble, nothing sent, the text and the reply
        // target back in the composer (before what was typed since) and the reason shown.
        ChatControllerRig h;
        FullCache::fill(*h.db);
        h.controller->setReplyTo(chatTestMessage(42));
        // A short text might still fit into free space of a page the database already has. One
        // longer than a page needs a new page, which the full cache cannot get.
        const QString text = FullCache::textLongerThanAPage(QStringLiteral("sem espaço "));
        h.controller->updateDraft(QStringLiteral("  ") + text + QStringLiteral("  "));
        h.controller->send();
        QCOMPARE(h.controller->state().draft, QString());
        // Typed between the send and its failure. The returned text must go in front, joined by a
        // line break, so neither piece overwrites the other.
        h.controller->updateDraft(QStringLiteral("depois"));

        QTRY_COMPARE(h.controller->state().lastErrorText(), MessageNotStoredException::diskFullText());
        // What comes back is the trimmed text that was to be sent, without the two spaces typed on
        // each side.
        QCOMPARE(h.controller->state().draft, text + QStringLiteral("\ndepois"));
        QVERIFY(h.controller->state().replyTo);
        QCOMPARE(h.controller->state().replyTo->id, std::optional<qint64>(42));
        QVERIFY(h.rows().isEmpty());
        QCOMPARE(h.requests("/api/send.php"), 0);

        // Room again: the same text goes, once.
        FullCache::makeRoom(*h.db);
        h.controller->send();
        QTRY_COMPARE(h.rows().size(), 1);
        QTRY_COMPARE(h.rows().first().status, QStringLiteral("sent"));
        QCOMPARE(h.rows().first().body, std::optional<QString>(text + QStringLiteral("\ndepois")));
        QCOMPARE(h.rig.server->state().messages.messages.size(), 1);
    }

    void mediaTheCacheCannotTakeGivesItsCaptionBack()
    {
        ChatControllerRig h;
        FullCache::fill(*h.db);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("img");
        // Puts the bytes on disk, since the controller is given only the file's name and would not
        // see what is still buffered. The temporary file is removed when the object goes, so it
        // must outlive the send.
        file.flush();
        const QString caption = FullCache::textLongerThanAPage(QStringLiteral("legenda "));
        h.controller->updateDraft(caption);
        h.controller->setReplyTo(chatTestMessage(7));
        awaitTask(h.controller->sendPickedImage(
            PickedMedia{file.fileName(), QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"), 3}));
        // The flag must fall after a failure too. Left set, it would have later media turned away
        // as if a send were still running.
        QVERIFY(!h.controller->state().sending);
        QCOMPARE(h.controller->state().lastErrorText(), MessageNotStoredException::diskFullText());
        QCOMPARE(h.controller->state().draft, caption);
        QVERIFY(h.controller->state().replyTo);
        QVERIFY(h.rows().isEmpty());
        QCOMPARE(h.requests("/api/upload_chunk.php"), 0);
    }

    void confirmationTheCacheRefusesWaitsInTheOutbox()
    {
        // The server took the message but the cache could not store its answer (a full
        // disk, for one): the row waits in the outbox instead of showing a failure, and the
        // next drain confirms it under the same nonce without a second copy on the server.
        ChatControllerRig h;
        // A TEMP trigger belongs to the connection that creates it, so it is made through the
        // cache's own execute. The condition lets in the local row, whose temporary id is
        // negative, and refuses only the confirmed one with the server's positive id. ABORT makes
        // that insert fail with the given text.
        awaitTask(h.db->execute([](CacheOperations& ops) {
            ops.database().exec("CREATE TEMP TRIGGER \"refuse_confirmed\" BEFORE INSERT ON \"messages_cache\" "
                                "WHEN NEW.\"id\" > 0 BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
        }));
        h.controller->updateDraft(QStringLiteral("confirmar depois"));
        h.controller->send();
        QTRY_COMPARE(h.requests("/api/send.php"), 1);
        QTRY_COMPARE(h.rows().first().status, QStringLiteral("queued"));
        // A negative id means the row is still the local one: the server's id has not been stored,
        // even though the server already has the message.
        QVERIFY(h.rows().first().id < 0);
        QVERIFY(!h.controller->state().lastError);

        // The trigger must go before the outbox is flushed, or the second confirmation would be
        // refused like the first.
        awaitTask(h.db->execute([](CacheOperations& ops) { ops.database().exec("DROP TRIGGER temp.\"refuse_confirmed\""); }));
        awaitTask(h.repo->flushOutbox());
        QTRY_COMPARE(h.rows().first().status, QStringLiteral("sent"));
        QCOMPARE(h.rows().size(), 1);
        QVERIFY(h.rows().first().id > 0);
        QCOMPARE(h.requests("/api/send.php"), 2);
        QCOMPARE(h.rig.server->state().messages.messages.size(), 1);
    }

    // --- Paging ------------------------------------------------------------------------------

    void olderPagesStopAtTheEnd()
    {
        ChatControllerRig h;
        // Waiting for this request gives a fixed starting count of 1. Otherwise it could arrive
        // during the checks below and be taken for an older page.
        QTRY_COMPARE(h.requests("/api/get_messages.php"), 1); // the refresh at creation
        awaitTask(h.controller->loadOlder(0));
        awaitTask(h.controller->loadOlder(-3)); // an unsent message's temporary id
        QCOMPARE(h.requests("/api/get_messages.php"), 1);

        awaitTask(h.controller->loadOlder(100)); // the server has nothing older
        QVERIFY(h.controller->state().reachedHistoryEnd);
        QVERIFY(!h.controller->state().loadingOlder);
        QCOMPARE(h.requests("/api/get_messages.php"), 2);
        // The end flag set by the empty page must stop this call before it reaches the network, so
        // the count stays at 2 even though 50 is a valid id.
        awaitTask(h.controller->loadOlder(50));
        QCOMPARE(h.requests("/api/get_messages.php"), 2);
    }

    // --- Voice ---------------------------------------------------------------------------------

    // A refused microphone and a machine without any say which it is; no recording starts.
    void missingMicrophoneIsReported_data()
    {
        QTest::addColumn<MicrophoneAccess>("access");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << MicrophoneAccess::refused << "Permissão de microfone negada.";
        QTest::newRow("no microphone") << MicrophoneAccess::noDevice << "Nenhum microfone encontrado.";
    }
    void missingMicrophoneIsReported()
    {
        QFETCH(MicrophoneAccess, access);
        QFETCH(QString, error);
        ChatControllerRig h;
        RecordingController r(h);
        // Set before the start, because the controller asks for access while starting.
        r.recorder->access = access;
        awaitTask(r.controller->startAudioRecording());
        QVERIFY(!r.controller->state().recording);
        QCOMPARE(r.controller->state().lastErrorText(), error);
        QCOMPARE(r.pauses, 1); // the voice message playing was paused first
    }

    void interruptedRecordingIsReportedAndKeepsTheReply()
    {
        ChatControllerRig h;
        RecordingController r(h);
        // Gives the fake something to write. Without these bytes no file appears, and the test
        // would follow the path of recordingWithoutAFileSendsNothing instead.
        r.recorder->recordedBytes = QByteArray(256, 'x');
        r.controller->setReplyTo(chatTestMessage(3));
        awaitTask(r.controller->startAudioRecording());
        QVERIFY(r.controller->state().recording);
        h.rig.clock->advance(3000ms);
        // Ends the recording from outside while the controller still counts it as running. The
        // stop that follows must notice this, report it and not send what was recorded so far.
        r.recorder->stopBySystem();
        awaitTask(r.controller->stopAndSendAudio());
        QVERIFY(!r.controller->state().recording);
        QVERIFY(r.controller->state().lastErrorText().startsWith(QStringLiteral("Gravação interrompida: ")));
        QVERIFY(r.controller->state().replyTo);
        kova::test::runQueuedTurns();
        QVERIFY(h.rows().isEmpty());
    }

    void recordingWithoutAFileSendsNothing()
    {
        ChatControllerRig h;
        RecordingController r(h);
        // No bytes are given to the fake here. A recording without a file ends quietly, with
        // neither an error nor a row, unlike an interrupted one.
        awaitTask(r.controller->startAudioRecording());
        awaitTask(r.controller->stopAndSendAudio()); // the fake wrote no file
        QVERIFY(!r.controller->state().recording);
        QVERIFY(!r.controller->state().lastError);
        kova::test::runQueuedTurns();
        QVERIFY(h.rows().isEmpty());
    }

    void finishedRecordingIsSentAsAReply()
    {
        ChatControllerRig h;
        RecordingController r(h);
        r.recorder->recordedBytes = QByteArray(256, 'x');
        // Media picked from a file takes the draft as its caption, but a voice message does not.
        // The text is there to show that it survives while the reply target is used up.
        r.controller->updateDraft(QStringLiteral("rascunho"));
        r.controller->setReplyTo(chatTestMessage(3));
        awaitTask(r.controller->startAudioRecording());
        h.rig.clock->advance(2000ms);
        awaitTask(r.controller->stopAndSendAudio());
        QVERIFY(!r.controller->state().replyTo);
        QCOMPARE(r.controller->state().draft, QStringLiteral("rascunho")); // a voice send leaves the draft
        QTRY_COMPARE(h.rows().size(), 1);
        QCOMPARE(h.rows().first().replyToId, std::optional<qint64>(3));
        QCOMPARE(h.rows().first().msgType, QStringLiteral("audio"));
    }

    // --- Media ---------------------------------------------------------------------------------

    void mediaWhileAnotherUploadsIsNotDroppedSilently()
    {
        ChatControllerRig h;
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("conteúdo");
        file.flush();
        // The size is in bytes: "conteúdo" has 8 characters, but its "ú" takes two in UTF-8, which
        // makes 9.
        const PickedMedia media{file.fileName(), QStringLiteral("a.txt"), QStringLiteral("text/plain"), 9};
        h.setOnline(false); // the first send is written to the outbox, which takes a moment

        h.controller->updateDraft(QStringLiteral("  legenda "));
        h.controller->setReplyTo(chatTestMessage(7));
        // Started but not yet awaited: the task runs up to its first suspension, so the flag and
        // the emptied composer can be checked at once. It is kept in a variable so that the second
        // send meets it halfway.
        QCoro::Task<> first = h.controller->sendPickedFile(media);
        QVERIFY(h.controller->state().sending);
        QCOMPARE(h.controller->state().draft, QString()); // the draft went as the caption
        QVERIFY(!h.controller->state().replyTo);

        awaitTask(h.controller->sendPickedImage(media));
        QCOMPARE(h.controller->state().lastErrorText(), ChatController::previousSendRunningText());
        // The flag still belongs to the first send, so the refused one must not clear it on its
        // way out.
        QVERIFY(h.controller->state().sending);

        // Tasks can only be moved, hence the std::move. Once this returns, the first send is
        // finished and the flag must be down.
        awaitTask(std::move(first));
        QVERIFY(!h.controller->state().sending);
        const QList<MessageCacheRow> rows = h.rows();
        // The refused image left no row of its own; the single one is the first send, with its
        // caption trimmed and its reply target kept.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().status, QStringLiteral("queued"));
        QCOMPARE(rows.first().caption, std::optional<QString>(QStringLiteral("legenda")));
        QCOMPARE(rows.first().replyToId, std::optional<qint64>(7));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the .moc include that follows has to stay
// after it: it supplies the meta-object through which Qt Test finds the slots.
KOVA_TEST_GUILESS_MAIN(TestChatController)
#include "tst_chat_controller.moc"

/*
 * Checks how playback goes from one voice message to the next, and the small helpers around it:
 * the next message, the file extension, the speed cycle and the label. The table tests call those
 * helpers directly. The run tests build a ChainRig, whose services answer from plain lists and
 * sets, start a message through the chain and end it by hand with the fake player's finish(). The
 * chain then reads the conversation, finds the next file and plays it, so the tests wait on the
 * read counter before they check that nothing more has started.
 */
#include "features/chat/data/voice_chain.h"
#include "features/chat/domain/voice_sequence.h"
#include "shared/audio/active_audio.h"
#include "shared/audio/audio_playback_service.h"
#include "shared/audio/audio_time_text.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_player_de_audio.h"

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

Message chainMessage(qint64 id, MessageType type, const QString& sender = QStringLiteral("ana"))
{
    Message message;
    message.id = id;
    message.conversationId = 7;
    message.sender = sender;
    message.type = type;
    message.fileName = QStringLiteral("voz_%1.m4a").arg(id);
    return message;
}

// A conversation given as its messages in time order, a fake player per service, and voice
// files that are either on disk or fetched.
struct ChainRig {
    QList<Message> conversation;
    QSet<qint64> cached;
    QSet<qint64> fetchable;
    QList<qint64> marked;
    /// Reads of the conversation answered so far (the chain decides right after each).
    int reads = 0;
    // Each fake player gets a pointer to this, so it is declared ahead of the service: members are
    // destroyed in reverse order, and the script outlives the players handed to the service.
    FakePlayerDeAudio::Script script;
    // Non-owning: the service takes the player itself, and a QPointer turns null once its player
    // is destroyed.
    QList<QPointer<FakePlayerDeAudio>> players;
    std::shared_ptr<AudioPlaybackService> service;
    std::shared_ptr<VoiceChain> chain;

    ChainRig()
    {
        // The factory and the service lambdas below capture this, so a rig has to stay where it
        // was constructed.
        service = std::make_shared<AudioPlaybackService>([this] {
            auto player = std::make_unique<FakePlayerDeAudio>(&script);
            players << player.get();
            return player;
        });
        VoiceChain::Services services;
        services.player = service;
        services.messagesFrom = [this](qint64 id) -> QCoro::Task<QList<Message>> {
            // Like the cache, answers on a later turn.
            QTimer later;
            later.setSingleShot(true);
            later.start(0);
            co_await later;
            QList<Message> from;
            for (const Message& message : conversation) {
                // Once the asked message is in, the later ones follow whatever their id. For ids 1
                // to 4 and a call with 2 this collects 2, 3, 4, of which 2 and 3 are returned. An
                // unknown id gives an empty list.
                if (!from.isEmpty() || message.id == id)
                    from << message;
            }
            // The count goes up and the chain resumes in the same turn of the event loop, so a
            // test polling the count sees it only after the chain has gone on from this answer.
            ++reads;
            co_return from.mid(0, 2);
        };
        services.localAudio = [this](qint64 id, const QString& ext) -> std::optional<QString> {
            if (!cached.contains(id))
                return std::nullopt;
            return QStringLiteral("/voice/aud_%1.%2").arg(id).arg(ext);
        };
        services.fetchAudio = [this](QString ext, qint64 id) -> QCoro::Task<std::optional<QString>> {
            if (!fetchable.contains(id))
                co_return std::nullopt;
            // A fetched id joins the cached set, as a real download would leave the file on disk.
            // An id in neither set gives no file either way.
            cached << id;
            co_return QStringLiteral("/voice/aud_%1.%2").arg(id).arg(ext);
        };
        services.markPlayed = [this](const Message& message) { marked << *message.id; };
        services.me = [] { return QStringLiteral("eu"); };
        chain = std::make_shared<VoiceChain>(services);
    }
    ~ChainRig()
    {
        // The chain holds the service as its player, so it is shut down while the service still
        // works.
        chain->dispose();
        service->dispose();
    }
    FakePlayerDeAudio* player() const { return players.last().data(); }

    // Starts a message in a group conversation, as the last label member is false. The label "Ana
    // Paula" is the one that a following message by the same sender would keep.
    void play(qint64 id)
    {
        PedidoDeAudio request;
        request.messageId = int(id);
        request.conversationId = 7;
        request.filePath = QStringLiteral("/voice/aud_%1.m4a").arg(id);
        request.label = QStringLiteral("Ana Paula");
        request.title = QStringLiteral("Equipe");
        awaitTask(chain->play(request, VoiceChain::Labels{QStringLiteral("Você"), QStringLiteral("Equipe"), false}));
    }
};

} // namespace

class TestVoiceChain : public QObject {
    Q_OBJECT
private slots:
    void nextVoice_data()
    {
        QTest::addColumn<QString>("conversation"); // a: voice, t: text, q: voice not yet sent; ids 1..n
        QTest::addColumn<qint64>("finished");
        QTest::addColumn<qint64>("expected"); // 0: none
        QTest::newRow("the next message is a voice message") << "aaa" << qint64(1) << qint64(2);
        QTest::newRow("the middle one goes on to the last") << "aaa" << qint64(2) << qint64(3);
        QTest::newRow("the last message has no next") << "aaa" << qint64(3) << qint64(0);
        QTest::newRow("a text in between stops the run") << "ata" << qint64(1) << qint64(0);
        QTest::newRow("the next voice message is not sent yet") << "aq" << qint64(1) << qint64(0);
        QTest::newRow("an id not in the conversation") << "aaa" << qint64(9) << qint64(0);
        QTest::newRow("id 0") << "aaa" << qint64(0) << qint64(0);
        QTest::newRow("negative id") << "aaa" << qint64(-1) << qint64(0);
        QTest::newRow("after a text message") << "taa" << qint64(1) << qint64(2);
        QTest::newRow("an empty conversation") << "" << qint64(1) << qint64(0);
    }
    void nextVoice()
    {
        QFETCH(QString, conversation);
        QFETCH(qint64, finished);
        QFETCH(qint64, expected);
        QList<Message> messages;
        for (int i = 0; i < conversation.size(); ++i) {
            const QChar kind = conversation[i];
            Message message = chainMessage(i + 1, kind == 't' ? MessageType::text : MessageType::audio);
            // Ids follow the position, from 1. An unsent message gets the negative one, so "aq"
            // becomes the ids 1 and -2, and the search from 1 must not return -2.
            if (kind == 'q')
                message.id = -(i + 1);
            messages << message;
        }
        const std::optional<Message> next = proximoAudioDaSequencia(messages, finished);
        QCOMPARE(next ? *next->id : 0, expected);
    }

    void extension_data()
    {
        QTest::addColumn<QVariant>("fileName");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("from the name") << QVariant("rec.m4a") << "" << "m4a";
        QTest::newRow("upper case") << QVariant("REC.OGG") << "" << "ogg";
        // A name of blanks counts as no name, and the body is trimmed before its ending is read:
        // "/uploads/x.opus " gives "opus".
        QTest::newRow("blank name: the body") << QVariant("  ") << "/uploads/x.opus " << "opus";
        QTest::newRow("no name: the body") << QVariant() << "a.webm" << "webm";
        QTest::newRow("no extension") << QVariant("voice") << "" << "webm";
        QTest::newRow("nine characters is too long") << QVariant("a.abcdefghi") << "" << "webm";
        QTest::newRow("eight is fine") << QVariant("a.abcdefgh") << "" << "abcdefgh";
        QTest::newRow("not letters or digits") << QVariant("a.m-4a") << "" << "webm";
    }
    void extension()
    {
        QFETCH(QVariant, fileName);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const std::optional<QString> name = fileName.isValid() ? std::optional(fileName.toString()) : std::nullopt;
        QCOMPARE(voiceFileExtension(name, body), expected);
    }

    void speedCycle_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("label");
        QTest::newRow("1x") << 0 << 1 << "1x";
        QTest::newRow("1.5x") << 1 << 2 << "1.5x";
        QTest::newRow("2x") << 2 << 3 << "2x";
        QTest::newRow("0.5x, back to 1x") << 3 << 0 << "0.5x";
        // The cycle has four speeds, so 7 is outside the list: the next index is 0, and value(7,
        // 1.0) falls back to the default, shown as "1x".
        QTest::newRow("out of range starts again") << 7 << 0 << "1x";
    }
    void speedCycle()
    {
        QFETCH(int, index);
        QFETCH(int, next);
        QFETCH(QString, label);
        QCOMPARE(AudioTimeText::nextSpeedIndex(index), next);
        QCOMPARE(AudioTimeText::speedLabel(AudioTimeText::speeds().value(index, 1.0)), label);
    }

    void label_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("previousSender");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own message") << "eu" << false << "ana" << "Você";
        QTest::newRow("same sender keeps the label") << "ana" << false << "ana" << "Ana Paula";
        QTest::newRow("direct conversation: the title") << "bia" << true << "eu" << "Equipe";
        QTest::newRow("group, another sender") << "bia" << false << "ana" << "bia";
    }
    // An own message takes the own label, a message by the previous sender keeps the label it had,
    // a direct conversation uses the title, and otherwise the user name is left. Each row meets at
    // most one of the first three conditions, so their precedence is not tested here.
    void label()
    {
        QFETCH(QString, sender);
        QFETCH(bool, direct);
        QFETCH(QString, previousSender);
        QFETCH(QString, expected);
        const VoiceChain::Labels labels{QStringLiteral("Você"), QStringLiteral("Equipe"), direct};
        QCOMPARE(VoiceChain::labelFor(chainMessage(2, MessageType::audio, sender), labels, QStringLiteral("eu"), previousSender,
                                      QStringLiteral("Ana Paula")),
                 expected);
    }

    // The end of a voice message starts the next one, fetched when needed, at its own speed;
    // the end of the last voice message of the run stops.
    void aRunPlaysThroughAndStopsAtItsLastVoiceMessage()
    {
        ChainRig rig;
        rig.conversation = {chainMessage(1, MessageType::audio), chainMessage(2, MessageType::audio, "bia"),
                            chainMessage(3, MessageType::audio, "eu"), chainMessage(4, MessageType::text)};
        // Messages 1 and 3 are on disk, 2 has to be fetched, and the text 4 ends the run.
        rig.cached = {1, 3};
        rig.fetchable = {2};
        rig.chain->setSpeedIndex(3, 2);
        QSignalSpy chained(rig.chain.get(), &VoiceChain::chained);
        QSignalSpy completed(rig.service.get(), &AudioPlaybackService::completed);

        rig.play(1);
        QCOMPARE(rig.service->state().messageId, 1);
        rig.player()->finish();
        // The chain reads the conversation on a later turn, so the state is polled. The id can be
        // in place before the sound runs, hence a separate wait for tocando.
        QTRY_COMPARE(rig.service->state().messageId, 2);
        QTRY_VERIFY(rig.service->state().tocando);
        QCOMPARE(rig.service->state().label, QStringLiteral("bia"));
        QCOMPARE(rig.service->state().title, QStringLiteral("Equipe"));
        // Message 2 is by "bia" and was started by the chain, so it is marked. Message 1 was
        // started through play() and is not.
        QCOMPARE(rig.marked, QList<qint64>{2});

        rig.player()->finish();
        QTRY_COMPARE(rig.service->state().messageId, 3);
        QTRY_VERIFY(rig.service->state().tocando);
        QCOMPARE(rig.service->state().label, QStringLiteral("Você"));
        QCOMPARE(rig.service->state().velocidade, 2.0);
        QCOMPARE(rig.marked, QList<qint64>{2}); // own messages are not marked

        rig.player()->finish();
        // Three ends but two steps: each end causes one read, and the third read returns 3 and the
        // text 4, which gives nothing to start.
        QTRY_COMPARE(completed.count(), 3);
        QTRY_COMPARE(rig.reads, 3); // the chain has looked for a fourth
        QCOMPARE(rig.service->state(), AudioPlaybackState::idle());
        QCOMPARE(chained.count(), 2);
    }

    void aNextFileThatCannotBeFetchedStopsTheRun()
    {
        ChainRig rig;
        rig.conversation = {chainMessage(1, MessageType::audio), chainMessage(2, MessageType::audio)};
        // Message 2 is in neither set, so both the local lookup and the fetch come back empty.
        rig.cached = {1};
        QSignalSpy chained(rig.chain.get(), &VoiceChain::chained);
        QSignalSpy completed(rig.service.get(), &AudioPlaybackService::completed);
        rig.play(1);
        rig.player()->finish();
        QTRY_COMPARE(completed.count(), 1);
        // The service can be idle before the chain has decided as well, so without this wait the
        // checks below could pass too early.
        QTRY_COMPARE(rig.reads, 1); // the chain has looked for the next
        QCOMPARE(rig.service->state(), AudioPlaybackState::idle());
        QCOMPARE(chained.count(), 0);
    }

    // The user started something else before the next message was ready: that wins.
    void aPlayStartedMeanwhileWins()
    {
        ChainRig rig;
        rig.conversation = {chainMessage(1, MessageType::audio), chainMessage(2, MessageType::audio),
                            chainMessage(9, MessageType::audio)};
        // Message 2 is ready on disk, so a missing file cannot be what keeps the chain from
        // starting it.
        rig.cached = {1, 2, 9};
        QSignalSpy chained(rig.chain.get(), &VoiceChain::chained);
        rig.play(1);
        rig.player()->finish();
        rig.play(9); // same turn: before the chain has read the conversation
        QTRY_COMPARE(rig.reads, 1); // the chain has read it and decided
        QCOMPARE(rig.service->state().messageId, 9);
        QCOMPARE(chained.count(), 0);
    }
};

KOVA_TEST_GUILESS_MAIN(TestVoiceChain)
#include "tst_voice_chain.moc"

/*
 * Tests the rules a chat send and its receipts go by, from the nonce and the retry pauses up to
 * the cache writes made by live events. Timed parts take a FakeClock, which a test advances by
 * hand to one millisecond short of a deadline and then onto it, so no real waiting is needed.
 * Coroutines are started first and awaited later through awaitTask, and failures are caught as
 * exception pointers or checked as thrown types. The cache tests write through a TestCache
 * database and read the rows back, using an SQL trigger or a closed database to force failures.
 * Each method stands alone and shares no state with the others; a slot whose name ends in _data
 * supplies the rows on which its partner runs.
 */
#include "core/errors/app_exception.h"
#include "core/errors/http_error.h"
#include "data/local/app_database.h"
#include "data/local/database_exception.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/chat/data/client_nonce.h"
#include "features/chat/data/delivered_receipt_batcher.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/message_event_writer.h"
#include "features/chat/data/message_rules.h"
#include "features/chat/data/receipt_status_writer.h"
#include "features/chat/data/send_recovery.h"
#include "features/chat/data/send_retry_policy.h"
#include "support/harness/await_task.h"
#include "support/harness/test_cache.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <system_error>

namespace {

using namespace std::chrono_literals;

// Gives a reply that carries a status and nothing else. Attached to an HttpError it also marks
// that the server did answer, which decides how the kind Other is classed.
HttpResponse response(int status)
{
    HttpResponse r;
    r.statusCode = status;
    return r;
}

// Runs a task to its end and turns its outcome into a value: the exception it threw, or null if it
// succeeded. A result is discarded, so QVERIFY on the returned pointer reads as "this had to
// fail". The task is taken by value, and callers holding one must move it in.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        (void)awaitTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// A message with every field set, as a confirmed outgoing row would hold it.
Message fullMessage()
{
    Message m;
    m.id = 42;
    m.conversationId = 7;
    m.sender = QStringLiteral("eu");
    m.body = QStringLiteral("olá");
    m.type = MessageType::image;
    m.fileName = QStringLiteral("foto.jpg");
    m.fileMime = QStringLiteral("image/jpeg");
    m.fileSize = 1234;
    m.audioDuration = 3;
    m.replyToId = 40;
    m.replyMissing = true;
    m.replySourceConversationId = 9;
    m.forwardedFrom = QStringLiteral("ana");
    m.forwardedFromDisplayName = QStringLiteral("Ana");
    m.caption = QStringLiteral("legenda");
    m.isRead = true;
    m.audioPlayed = true;
    // The odd 123 ms are there to tell the two cache writes apart: messageWrite cuts the time to
    // 1714557600000, while outgoingWrite keeps 1714557600123. A time on a whole second would let
    // both pass with either rule.
    m.timestamp = QDateTime::fromMSecsSinceEpoch(1714557600123LL, Qt::LocalTime);
    m.clientNonce = QStringLiteral("n-1");
    m.status = MessageStatus::delivered;
    m.integrationPayload = QJsonObject{{"bot", "x"}};
    m.linkPreview = LinkPreview{QStringLiteral("https://a.example"), QStringLiteral("A"), {}, {}, {}};
    m.editedFromId = 41;
    m.myReaction = QStringLiteral("👍");
    m.reactions = {MessageReaction{QStringLiteral("👍"), 2}, MessageReaction{QStringLiteral("❤"), 1}};
    m.isFavorite = true;
    // Set so that the round-trip test can show that messageWrite leaves the local path out even
    // when the message has one.
    m.localPath = QStringLiteral("/tmp/foto.jpg");
    return m;
}

} // namespace

// Qt Test keeps table cells as metatypes, so an exception_ptr must be declared as one before
// addColumn and QFETCH can carry it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::exception_ptr)

// The small rules a send is made of: the nonce, the retry policy and its failure
// classification, the delivered-receipt batch, and the message's cache form.
class TestMessageSendRules : public QObject {
    Q_OBJECT
private slots:
    void clientNonceIsARandomVersion4Uuid()
    {
        // The third group must begin with 4, the version, and the fourth with 8, 9, a or b, the
        // variant. The anchors also rule out surrounding braces, and the character classes rule
        // out upper-case digits.
        static const QRegularExpression form(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i) {
            const QString nonce = newClientNonce();
            QVERIFY2(form.match(nonce).hasMatch(), qPrintable(nonce));
            seen.insert(nonce);
        }
        // A set drops duplicates, so one repeated nonce among the thousand would leave 999 or
        // fewer.
        QCOMPARE(seen.size(), 1000);
    }

    // Each row pairs a failure with whether it counts as a transport failure, one in which the
    // request got no usable answer from the network. An HTTP error status, a refused certificate,
    // a cancellation and an application refusal all count as false.
    void transportFailures_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("transport");
        // The reply is optional and absent by default, so a row that passes none describes a
        // request to which no answer came.
        const auto http = [](HttpErrorKind kind, std::optional<HttpResponse> r = std::nullopt) {
            return std::make_exception_ptr(HttpError(kind, QStringLiteral("x"), "POST", QStringLiteral("/api/send.php"), r));
        };
        QTest::newRow("no network") << std::make_exception_ptr(NetworkException(QStringLiteral("x"))) << true;
        QTest::newRow("connection time-out") << http(HttpErrorKind::ConnectionTimeout) << true;
        QTest::newRow("send time-out") << http(HttpErrorKind::SendTimeout) << true;
        QTest::newRow("receive time-out") << http(HttpErrorKind::ReceiveTimeout) << true;
        QTest::newRow("connection error") << http(HttpErrorKind::ConnectionError) << true;
        // For the kind Other the reply decides: without one the failure is a transport failure,
        // and with one, here a 418, it is not.
        QTest::newRow("unknown without reply") << http(HttpErrorKind::Other) << true;
        QTest::newRow("unknown with reply") << http(HttpErrorKind::Other, response(418)) << false;
        QTest::newRow("server error") << http(HttpErrorKind::BadResponse, response(503)) << false;
        QTest::newRow("bad certificate") << http(HttpErrorKind::BadCertificate) << false;
        QTest::newRow("cancelled") << http(HttpErrorKind::Cancelled) << false;
        QTest::newRow("refusal") << std::make_exception_ptr(AppException(QStringLiteral("Cota excedida."))) << false;
        // A system_error is judged by its code and not by its type: a refused connection is a
        // transport failure, while the missing file in the next row is a local one.
        QTest::newRow("socket refused")
            << std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::connection_refused))) << true;
        QTest::newRow("missing file")
            << std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::no_such_file_or_directory)))
            << false;
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("x")) << false;
    }
    void transportFailures()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, transport);
        QCOMPARE(SendRetryPolicy::_falhaDeTransporte(error), transport);
    }

    // Three attempts in all: the first at once, the second after 2 s and the third 4 s after that,
    // at 0, 2000 and 6000 ms on the fake clock. When the third fails, its HttpError comes out of
    // the task and no timer is left running.
    void httpFailuresAreRetriedAfterTwoThenFourSeconds()
    {
        auto clock = std::make_shared<FakeClock>();
        QList<qint64> attemptsAt;
        const SendRetryPolicy policy(clock, [] { return false; });
        auto task = policy.run([&]() -> QCoro::Task<QJsonObject> {
            attemptsAt.append(clock->elapsedMs());
            throw HttpError(HttpErrorKind::BadResponse, QStringLiteral("503"), "POST", QStringLiteral("/api/send.php"),
                            response(503));
            // Not reached, but needed: co_return makes the lambda a coroutine, so the throw is
            // kept in the returned task and surfaces when the policy awaits it. Without it the
            // exception would leave the call itself.
            co_return QJsonObject{};
        });
        // The first attempt has run before the clock moves, because the task starts as soon as it
        // is created and not when it is awaited.
        QCOMPARE(attemptsAt, QList<qint64>{0});
        clock->advance(1999ms);
        QCOMPARE(attemptsAt.size(), 1);
        clock->advance(1ms);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. A list with one element, as above, does not need them.
        QCOMPARE(attemptsAt, (QList<qint64>{0, 2000}));
        clock->advance(3999ms);
        QCOMPARE(attemptsAt.size(), 2);
        clock->advance(1ms);
        QCOMPARE(attemptsAt, (QList<qint64>{0, 2000, 6000}));
        const std::exception_ptr error = failureOf(std::move(task));
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(HttpError, std::rethrow_exception(error));
        QCOMPARE(clock->activeTimers(), 0);
    }

    // The first attempt fails and the second, 2 s later, returns id 5. The earlier failure leaves
    // no trace in the result, and success ends the retries at two attempts.
    void aLaterAttemptMaySucceed()
    {
        auto clock = std::make_shared<FakeClock>();
        int attempts = 0;
        const SendRetryPolicy policy(clock, [] { return false; });
        auto task = policy.run([&]() -> QCoro::Task<QJsonObject> {
            if (++attempts == 1)
                throw HttpError(HttpErrorKind::ConnectionError, QStringLiteral("refused"));
            co_return QJsonObject{{"id", 5}};
        });
        clock->advance(2s);
        QCOMPARE(awaitTask(std::move(task)).value("id").toInt(), 5);
        QCOMPARE(attempts, 2);
    }

    // Two ways to end after a single attempt. This test does not advance the clock, so each
    // failure has to come back without a pause.
    void refusalsAndStoppedOwnersAreNotRetried()
    {
        auto clock = std::make_shared<FakeClock>();
        int attempts = 0;
        const SendRetryPolicy policy(clock, [] { return false; });
        QVERIFY(failureOf(policy.run([&]() -> QCoro::Task<QJsonObject> {
            ++attempts;
            throw AppException(QStringLiteral("Cota excedida."));
            co_return QJsonObject{};
        })));
        QCOMPARE(attempts, 1);

        attempts = 0;
        // The owner counts as stopped from the start, yet one attempt is still made: being stopped
        // prevents retries, not the first try. The error is one that would otherwise be retried,
        // so the stop alone accounts for the count of 1.
        const SendRetryPolicy stopped(clock, [] { return true; });
        QVERIFY(failureOf(stopped.run([&]() -> QCoro::Task<QJsonObject> {
            ++attempts;
            throw HttpError(HttpErrorKind::ConnectionError, QStringLiteral("refused"));
            co_return QJsonObject{};
        })));
        QCOMPARE(attempts, 1);
        QCOMPARE(clock->activeTimers(), 0);
    }

    // The owner stops while the policy waits to try again: the pause ends the send with the
    // last failure, and no other attempt is made.
    void anOwnerStoppedDuringThePauseGetsNoOtherAttempt()
    {
        auto clock = std::make_shared<FakeClock>();
        int attempts = 0;
        bool stopped = false;
        // The flag is captured by reference, so changing it later in the test changes the answer
        // the policy gets when it asks again.
        const SendRetryPolicy policy(clock, [&stopped] { return stopped; });
        auto task = policy.run([&]() -> QCoro::Task<QJsonObject> {
            ++attempts;
            throw HttpError(HttpErrorKind::BadResponse, QStringLiteral("500"), "POST", QStringLiteral("/api/send.php"),
                            response(500));
            co_return QJsonObject{};
        });
        QCOMPARE(attempts, 1);
        stopped = true; // the session ends during the 2 s pause
        clock->advance(2s);
        QCOMPARE(attempts, 1);
        const std::exception_ptr error = failureOf(std::move(task));
        QVERIFY(error);
        // The caller sees the error of the attempt that was made, not a separate error for having
        // been stopped.
        QVERIFY_THROWS_EXCEPTION(HttpError, std::rethrow_exception(error));
        QCOMPARE(clock->activeTimers(), 0);
    }

    // Ids gather for 500 ms from the first one and then go out in a single call. An id is
    // remembered as acknowledged once its batch has succeeded, and from then on it is not sent
    // again.
    void deliveredReceiptsGoOutInOneBatchPerWindow()
    {
        auto clock = std::make_shared<FakeClock>();
        QList<QList<qint64>> batches;
        bool fail = false;
        DeliveredReceiptBatcher batcher(clock, [&](QList<qint64> ids) -> QCoro::Task<> {
            // Recorded before the possible throw, so batches counts the failed calls too.
            batches.append(ids);
            if (fail)
                throw HttpError(HttpErrorKind::ConnectionError, QStringLiteral("refused"));
            co_return;
        });

        batcher.enqueue(7);
        clock->advance(100ms);
        batcher.enqueue(9);
        batcher.enqueue(7); // the same id joins once
        // Ids that are zero or negative are ignored: the batch below holds just 7 and 9.
        batcher.enqueue(0);
        batcher.enqueue(-3);
        // The window runs from the first id, and later ids do not extend it: 100 + 399 = 499 ms is
        // still too early, and one more millisecond sends the batch. If the id 9 had restarted the
        // wait, the batch would go at 600 ms.
        clock->advance(399ms);
        QVERIFY(batches.isEmpty());
        clock->advance(1ms);
        QCOMPARE(batches, (QList<QList<qint64>>{{7, 9}}));
        QVERIFY(batcher.isAcknowledged(7));

        batcher.enqueue(7); // acknowledged already
        clock->advance(1s);
        QCOMPARE(batches.size(), 1);

        fail = true;
        batcher.enqueue(11);
        clock->advance(500ms);
        QCOMPARE(batches.size(), 2);
        QVERIFY(!batcher.isAcknowledged(11)); // a failed batch is dropped, not remembered
        fail = false;
        // Since 11 was not remembered, it can be queued again and opens a new window. This gives
        // the third batch, the last one counted below.
        batcher.enqueue(11);
        clock->advance(500ms);
        QCOMPARE(batches.last(), QList<qint64>{11});

        batcher.enqueue(12);
        // Disposing cancels the open window and also clears the acknowledged ids, which is why 7,
        // delivered earlier, is no longer known at the end.
        batcher.dispose();
        clock->advance(1s);
        QCOMPARE(batches.size(), 3); // the waiting batch was dropped unsent
        QVERIFY(!batcher.isAcknowledged(7));
    }

    // The extension comes from the file name or, if that is absent or blank, from the body. It is
    // trimmed, lower-cased and accepted with at most 8 letters or digits; otherwise the caller's
    // fallback is used, written "fb" in these rows.
    void offlineCopyExtensions_data()
    {
        QTest::addColumn<QString>("fileName"); // "-": none
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("extension");
        QTest::newRow("from the file name, lower-cased") << "Nota.PDF" << "" << "pdf";
        QTest::newRow("the last extension") << "a.tar.gz" << "" << "gz";
        QTest::newRow("surrounding blanks") << "  voz.ogg  " << "" << "ogg";
        // "abcdefghi" has 9 characters, one over the limit.
        QTest::newRow("longer than 8: fallback") << "x.abcdefghi" << "" << "fb";
        QTest::newRow("not letters or digits: fallback") << "x.p-f" << "" << "fb";
        QTest::newRow("no extension: fallback") << "README" << "" << "fb";
        QTest::newRow("blank name: the body") << "   " << "foto.JPG" << "jpg";
        QTest::newRow("no name: the body") << "-" << "audio.m4a" << "m4a";
    }
    void offlineCopyExtensions()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, body);
        QFETCH(QString, extension);
        Message message;
        // The dash leaves fileName unset, which differs from setting it to blanks; both cases must
        // lead to the body.
        if (fileName != QLatin1String("-"))
            message.fileName = fileName;
        message.body = body;
        QCOMPARE(MessageRules::_extFor(message, QStringLiteral("fb")), extension);
    }

    // Each row starts from 👍:2 and ❤️:1 and gives the user's own reaction before and after. An
    // empty text means none, and the order of the counts is part of what is checked.
    void reactionsChangeByOne_data()
    {
        QTest::addColumn<QString>("mine"); // the user's reaction before
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("counts"); // emoji:count, in order
        QTest::newRow("a new one is added last") << "" << "🎉" << "👍:2,❤️:1,🎉:1";
        QTest::newRow("joining an existing one") << "" << "❤️" << "👍:2,❤️:2";
        // The old reaction loses one and the new one gains one: 👍 goes from 2 to 1 and ❤️ from 1
        // to 2, each keeping its place.
        QTest::newRow("changing moves one over") << "👍" << "❤️" << "👍:1,❤️:2";
        // Taking the one ❤️ away brings its count to 0, and the entry is removed instead of
        // staying as ❤️:0.
        QTest::newRow("the last one of a kind goes") << "❤️" << "" << "👍:2";
        QTest::newRow("removing one of several") << "👍" << "" << "👍:1,❤️:1";
    }
    void reactionsChangeByOne()
    {
        QFETCH(QString, mine);
        QFETCH(QString, next);
        QFETCH(QString, counts);
        Message message;
        message.reactions = {MessageReaction{QStringLiteral("👍"), 2}, MessageReaction{QStringLiteral("❤️"), 1}};
        if (!mine.isEmpty())
            message.myReaction = mine;
        const Message changed = MessageRules::_applyReactionLocally(message, next);
        QStringList got;
        for (const MessageReaction& r : changed.reactions)
            got << r.emoji + QLatin1Char(':') + QString::number(r.count);
        QCOMPARE(got.join(QLatin1Char(',')), counts);
        // After a removal myReaction holds an empty string, not an absent value: the expected
        // optional is built from next, so it is set even when next is empty.
        QCOMPARE(changed.myReaction, std::optional<QString>(next));
    }

    // The start-up work: the sweep first (sends wait for it), then, 2 s later, the resends in
    // the order found and one drain; an engine that does not recover only drains.
    void startUpRecoveryResendsThenDrains_data()
    {
        QTest::addColumn<bool>("recover");
        QTest::addColumn<bool>("sweepFails");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("recovering") << true << false << QStringList{"sweep", "retry -3", "retry -1", "drain"};
        QTest::newRow("a failed sweep recovers nothing") << true << true << QStringList{"sweep", "drain"};
        QTest::newRow("draining only") << false << false << QStringList{"drain"};
    }
    void startUpRecoveryResendsThenDrains()
    {
        QFETCH(bool, recover);
        QFETCH(bool, sweepFails);
        QFETCH(QStringList, steps);
        auto clock = std::make_shared<FakeClock>();
        QStringList done;
        SendRecovery::Steps parts;
        parts.markStale = [&]() -> QCoro::Task<QList<qint64>> {
            done << QStringLiteral("sweep");
            // With a failed sweep there are no ids to resend, but the drain must still take place.
            if (sweepFails)
                throw std::runtime_error("disk");
            co_return QList<qint64>{-3, -1};
        };
        parts.retry = [&](qint64 id) -> QCoro::Task<> {
            done << QStringLiteral("retry %1").arg(id);
            if (id == -3)
                throw std::runtime_error("refused"); // the next one still goes
            co_return;
        };
        parts.drain = [&]() -> QCoro::Task<> {
            done << QStringLiteral("drain");
            co_return;
        };
        parts.stopped = [] { return false; };
        SendRecovery recovery(clock, std::move(parts), recover);
        auto running = recovery.run();
        // The sweep must count as finished before the clock moves, in all three rows, including
        // the one that fails and the one that skips it. Otherwise sends waiting on it would be
        // held up.
        QVERIFY(recovery.sweep().isFinished());
        clock->advance(1999ms);
        // One millisecond before the pause ends, a recovering engine has done its sweep and
        // nothing else, while one that just drains has done nothing: the drain waits the 2 s too.
        QCOMPARE(done, steps.mid(0, recover ? 1 : 0));
        clock->advance(1ms);
        awaitTask(std::move(running));
        QCOMPARE(done, steps);
    }

    // The owner is asked again after each resend. It stops during the one for -1, so neither the
    // resend for -2 nor the final drain may follow.
    void startUpRecoveryStopsWithItsOwner()
    {
        auto clock = std::make_shared<FakeClock>();
        QStringList done;
        bool stopped = false;
        SendRecovery::Steps parts;
        parts.markStale = []() -> QCoro::Task<QList<qint64>> { co_return QList<qint64>{-1, -2}; };
        parts.retry = [&](qint64 id) -> QCoro::Task<> {
            done << QStringLiteral("retry %1").arg(id);
            stopped = true; // the owner goes while the first resend runs
            co_return;
        };
        parts.drain = [&]() -> QCoro::Task<> {
            done << QStringLiteral("drain");
            co_return;
        };
        parts.stopped = [&] { return stopped; };
        SendRecovery recovery(clock, std::move(parts), true);
        auto running = recovery.run();
        clock->advance(2s);
        awaitTask(std::move(running));
        QCOMPARE(done, QStringList{QStringLiteral("retry -1")});
    }

    // A number above 10^12 is read as milliseconds and one up to and including 10^12 as seconds.
    // So 1714557600123 stays as it is, while 1714557600 is multiplied by 1000.
    void serverTimes_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("ms"); // -1: nothing
        QTest::newRow("milliseconds") << QJsonValue(qint64(1714557600123LL)) << qint64(1714557600123LL);
        QTest::newRow("seconds") << QJsonValue(qint64(1714557600LL)) << qint64(1714557600000LL);
        QTest::newRow("exactly 10^12 is seconds") << QJsonValue(qint64(1000000000000LL)) << qint64(1000000000000000LL);
        // Zero is a valid time, the epoch itself, and must not be taken for a missing value. This
        // is why the table marks "nothing" with -1.
        QTest::newRow("zero") << QJsonValue(qint64(0)) << qint64(0);
        QTest::newRow("iso with zone") << QJsonValue(QStringLiteral("2024-05-01T10:00:00Z")) << qint64(1714557600000LL);
        QTest::newRow("garbage") << QJsonValue(QStringLiteral("ontem")) << qint64(-1);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << qint64(-1);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(-1);
    }
    void serverTimes()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, ms);
        const std::optional<QDateTime> t = MessageCacheMap::_parseTs(value);
        QCOMPARE(t.has_value(), ms >= 0);
        if (t)
            QCOMPARE(t->toMSecsSinceEpoch(), ms);
    }

    // The two writes differ on purpose: messageWrite drops the milliseconds and leaves out the
    // receiver and the local path, while outgoingWrite keeps the exact time and carries both when
    // they are given.
    void cacheWriteRoundTrip()
    {
        const Message message = fullMessage();
        const MessageWrite write = MessageCacheMap::messageWrite(message);
        QCOMPARE(write.timestamp.value(), 1714557600000LL); // whole seconds
        QCOMPARE(write.status.value(), QStringLiteral("delivered"));
        QVERIFY(!write.localPath.present());
        QVERIFY(!write.receiver.present());
        // A message without reactions yields no reactions value at all, as opposed to an empty
        // list.
        QVERIFY(!MessageCacheMap::messageWrite(Message{}).reactionsJson);

        const MessageWrite outgoing = MessageCacheMap::outgoingWrite(message, QStringLiteral("ana"), message.localPath);
        QCOMPARE(outgoing.timestamp.value(), 1714557600123LL); // exact
        QCOMPARE(outgoing.receiver.value(), QStringLiteral("ana"));
        QCOMPARE(outgoing.localPath.value(), QStringLiteral("/tmp/foto.jpg"));
        // Empty strings count as not given, so the column is left out of the write and not set to
        // an empty text.
        QVERIFY(!MessageCacheMap::outgoingWrite(message, QString(), QString()).receiver.present());
        QVERIFY(!MessageCacheMap::outgoingWrite(message, QString(), QString()).localPath.present());

        // Through the cache and back: the same message.
        TestCache cache;
        // The outgoing form is the one stored, because its exact time lets the message read back
        // equal the original, milliseconds included.
        awaitTask(cache.db->insertMessage(outgoing));
        const std::optional<MessageCacheRow> row = awaitTask(cache.db->messageById(42));
        QVERIFY(row);
        QCOMPARE(row->receiver, std::optional<QString>(QStringLiteral("ana")));
        QCOMPARE(MessageCacheMap::_rowToDomain(*row), message);
        // ...and its cache write is the one it was written from.
        QCOMPARE(MessageCacheMap::messageWrite(MessageCacheMap::_rowToDomain(*row)), write);
    }

    // The three writes are started before any is awaited, which puts them in the same turn. The
    // trigger's ABORT undoes just the statement that raised it, so the rows with ids 1 and -5 can
    // still be committed while the write of 2 reports its own failure.
    void eventWritesOfOneTurnShareATransactionButNotAFailure()
    {
        TestCache cache;
        std::shared_ptr<AppDatabase> db(cache.open());
        // The cache refuses the row with id 2.
        awaitTask(db->customStatement(QStringLiteral("CREATE TEMP TRIGGER refuse_two BEFORE INSERT ON messages_cache "
                                                     "WHEN NEW.id = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            {}, {}));
        QHash<QString, qint64> sending{{QStringLiteral("n-own"), -5}};
        // Maps a nonce to the local row of a message still being sent, or to nothing. Here n-own
        // leads to -5, so the echo with server id 3 is stored under -5 and no row 3 appears.
        MessageEventWriter writer(db, [&](const QString& nonce) -> std::optional<qint64> {
            return sending.contains(nonce) ? std::optional<qint64>(sending.value(nonce)) : std::nullopt;
        });
        const auto record = [](qint64 id, const QString& sender) {
            MessageWrite w;
            w.id = id;
            w.conversationId = 3;
            w.sender = sender;
            w.body = QStringLiteral("oi");
            w.msgType = QStringLiteral("text");
            w.timestamp = 1700000000000LL;
            // Set to "read" so that the check below means something: the stored row must say
            // "sent" although the event's record carries another status.
            w.status = QStringLiteral("read");
            return w;
        };
        const auto all = MessageEventWriter::Columns::fromInt(0xffff); // every column carried
        // Three events in one turn: the middle one cannot be stored.
        auto good = writer.write(record(1, "ana"), all, QString());
        auto bad = writer.write(record(2, "bia"), all, QString());
        // The echo of a message being sent lands on its local row, whatever id the server gave it.
        auto echo = writer.write(record(3, "eu"), all, QStringLiteral("n-own"));
        QCOMPARE(awaitTask(std::move(good)), std::optional<qint64>(1));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, awaitTask(std::move(bad)));
        QCOMPARE(awaitTask(std::move(echo)), std::optional<qint64>(-5));
        QCOMPARE(awaitTask(db->messageById(1))->status, QStringLiteral("sent")); // an event never sets a status
        QVERIFY(!awaitTask(db->messageById(2)));
        QVERIFY(!awaitTask(db->messageById(3)));
        QVERIFY(awaitTask(db->messageById(-5)));
    }

    // When the turn's transaction as a whole cannot be written (the cache closed before it
    // left, or went away with writes still waiting to leave), every write of the turn fails,
    // in the order they joined, and a receipt taken for one waits for its row again.
    void eventWritesOfATurnThatCannotBeWrittenAllFail_data()
    {
        QTest::addColumn<bool>("cacheGone"); // false: closed while the writes wait
        QTest::newRow("closed") << false;
        QTest::newRow("gone") << true;
    }
    void eventWritesOfATurnThatCannotBeWrittenAllFail()
    {
        QFETCH(bool, cacheGone);
        TestCache cache;
        std::shared_ptr<AppDatabase> db(cache.open());
        // Held by pointer, like the writer below, so that the test can destroy them halfway
        // through.
        auto receipts = std::make_unique<ReceiptStatusWriter>(db, SignedInUser(QStringLiteral("eu")), cache.clock);
        // No message 1 exists yet, so this receipt is kept waiting. The write of message 1 then
        // takes it, and must give it back on failure.
        awaitTask(receipts->apply(1, QStringLiteral("read"), false));
        auto writer = std::make_unique<MessageEventWriter>(db, [](const QString&) { return std::optional<qint64>(); },
                                                           receipts.get());
        const auto record = [](qint64 id) {
            MessageWrite w;
            w.id = id;
            w.conversationId = 3;
            w.sender = QStringLiteral("eu");
            w.body = QStringLiteral("oi");
            w.msgType = QStringLiteral("text");
            w.timestamp = 1700000000000LL;
            return w;
        };
        const auto all = MessageEventWriter::Columns::fromInt(0xffff);
        QList<int> failed;
        // The closure must be a named local that outlives its coroutines, since they reach the
        // captured list through it. It notes the index of each write that fails, so the list shows
        // the order in which failures are reported.
        const auto awaitWrite = [&failed](MessageEventWriter::Writing writing, int index) -> QCoro::Task<> {
            try {
                co_await writing;
            } catch (const DatabaseException&) {
                failed << index;
            }
        };
        auto first = awaitWrite(writer->write(record(1), all, QString()), 1);
        auto second = awaitWrite(writer->write(record(2), all, QString()), 2);
        if (cacheGone) {
            // The order matters: the writer holds a plain pointer to receipts and so goes first,
            // and both were given the database, so they must let go before db.reset() can release
            // the last hold.
            writer.reset();
            receipts.reset();
            db.reset(); // the last holder: the cache goes
        } else {
            db->close();
        }
        QVERIFY(failed.isEmpty()); // told at a later turn, not from inside the close
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(failed, (QList<int>{1, 2}));
        if (!cacheGone)
            QCOMPARE(receipts->pendingCount(), qsizetype(1)); // taken for the write, put back
        // Opening the same cache again shows what was really stored: neither message may have left
        // a row.
        const std::unique_ptr<AppDatabase> reopened = cache.open();
        QVERIFY(!awaitTask(reopened->messageById(1)));
        QVERIFY(!awaitTask(reopened->messageById(2)));
    }

    // A live message, the receipt that waited for it and its sidebar move are stored
    // together or not at all; the whole turn is one commit, announced once.
    void eventMessageItsReceiptAndSidebarRowShareOneSavepoint()
    {
        TestCache cache;
        std::shared_ptr<AppDatabase> db(cache.open());
        // The conversation starts with a last message time of 1 and no unread messages, so the
        // moves below, at 1700000000001 and 1700000000002, are both newer than what it holds.
        awaitTask(db->upsertConversation(CacheWriteMaps::conversation(
            {{"id", 3}, {"type", "group"}, {"title", "Turma"}, {"last_msg_ts", 1}, {"unread_count", 0}})));
        // The cache refuses the row with id 2.
        awaitTask(db->customStatement(QStringLiteral("CREATE TEMP TRIGGER refuse_two BEFORE INSERT ON messages_cache "
                                                     "WHEN NEW.id = 2 BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            {}, {}));
        ReceiptStatusWriter receipts(db, SignedInUser(QStringLiteral("eu")), cache.clock);
        // Receipts for both of the user's messages came before the messages.
        awaitTask(receipts.apply(1, QStringLiteral("read"), false));
        awaitTask(receipts.apply(2, QStringLiteral("delivered"), false));
        QCOMPARE(receipts.pendingCount(), qsizetype(2));
        MessageEventWriter writer(db, [](const QString&) { return std::optional<qint64>(); }, &receipts);
        const auto record = [](qint64 id) {
            MessageWrite w;
            w.id = id;
            w.conversationId = 3;
            w.sender = QStringLiteral("eu");
            w.body = QStringLiteral("oi %1").arg(id);
            w.msgType = QStringLiteral("text");
            w.timestamp = 1700000000000LL + id;
            return w;
        };
        // Describes the same message as record does, with the same id, text and time, so that the
        // two writes belong together.
        const auto move = [](qint64 id) {
            return ConversationLastMessage{3, true, id, QStringLiteral("oi %1").arg(id), QStringLiteral("eu"),
                                           1700000000000LL + id};
        };
        // Connected after the setup writes, so that the counters concern the turn that follows.
        int announcements = 0;
        QList<int> tables;
        QObject::connect(db->changes(), &CacheChangeHub::changed, [&](CacheTables) { ++announcements; });
        QObject::connect(db->changes(), &CacheChangeHub::tableChanged,
                         [&](CacheTable table, const CacheTableChanges&) { tables << int(table); });
        const auto all = MessageEventWriter::Columns::fromInt(0xffff);
        // One turn: the router's sidebar move may come before or after the engine's write.
        auto firstMove = db->applyIncomingMessageWithEvent(move(1));
        // Message 1 joins after its sidebar move and message 2 before its own, so both orders are
        // covered in one turn.
        auto first = writer.write(record(1), all, QString());
        auto second = writer.write(record(2), all, QString());
        auto secondMove = db->applyIncomingMessageWithEvent(move(2));

        QCOMPARE(awaitTask(std::move(first)), std::optional<qint64>(1));
        QCOMPARE(awaitTask(std::move(firstMove)), 1);
        QVERIFY_THROWS_EXCEPTION(DatabaseException, awaitTask(std::move(second)));
        // The move for message 2 is valid by itself, but it must fail along with the message it
        // belongs to.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, awaitTask(std::move(secondMove)));

        QCOMPARE(awaitTask(db->messageById(1))->status, QStringLiteral("read")); // its receipt landed with it
        QVERIFY(!awaitTask(db->messageById(2)));
        const std::optional<ConversationCacheRow> row = awaitTask(db->conversationById(3));
        QCOMPARE(row->lastMsgId, std::optional<qint64>(1)); // the refused message moved nothing
        QCOMPARE(row->lastPreview, std::optional<QString>(QStringLiteral("oi 1")));
        // One of the two moves went through, so the count goes from 0 to 1. A 2 would mean that
        // the refused message was still counted.
        QCOMPARE(row->unreadCount, qint64(1));
        QCOMPARE(receipts.pendingCount(), qsizetype(1)); // the refused message's receipt waits on
        // The announcement may arrive after the writes have been awaited, so this check keeps the
        // event loop running until it does.
        QTRY_COMPARE(announcements, 1);
        // Each table is named once although two messages and two moves were written in the turn.
        QCOMPARE(tables, (QList<int>{int(CacheTable::ConversationsCache), int(CacheTable::MessagesCache)}));
    }
};

// The class is declared in a source file, so the code moc generates for it has to be included
// after it, as the next line does.
KOVA_TEST_GUILESS_MAIN(TestMessageSendRules)
#include "tst_message_send_rules.moc"

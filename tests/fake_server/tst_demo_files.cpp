/*
 * Fills a fake server's state with the demo data, then walks the stored messages and checks that
 * each audio or PDF message has bytes filed under its own id and that those bytes have the format
 * the message claims.
 */
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/harness/test_main.h"

#include <QTest>

// The demo server's histories: every voice message and PDF has its file, so that they
// play and open in `scripts/run` (a missing one is fetched again at each refresh).
class TestDemoFiles : public QObject {
    Q_OBJECT

private slots:
    void voiceMessagesAndPdfsHaveTheirFiles()
    {
        // The server is not started: the seeding functions and the checks work on its state
        // directly, with no network involved.
        FakeChatServer server;
        FakeServerState& state = server.state();
        seedDemoAccounts(state);
        seedDemoContactsAndGroups(state);
        seedDemoProfiles(state);
        seedDemoConversations(state);
        seedDemoChatHistory(state);
        seedDemoFiles(state);
        int voices = 0;
        int pdfs = 0;
        for (const QJsonObject& message : std::as_const(state.messages.messages)) {
            const qint64 id = message.value(QStringLiteral("id")).toInteger();
            const QString type = message.value(QStringLiteral("msg_type")).toString();
            const QString mime = message.value(QStringLiteral("file_mime")).toString();
            if (type == QStringLiteral("audio")) {
                ++voices;
                // Checked before value() is called, because value() on an absent id would give an
                // empty entry and the later comparison would fail without naming the message.
                QVERIFY2(state.messages.filesById.contains(id), qPrintable(QString::number(id)));
                const QByteArray bytes = state.messages.filesById.value(id).bytes;
                // The first four bytes hold the length of the first box, so its type begins at
                // offset 4.
                QCOMPARE(bytes.mid(4, 4), QByteArray("ftyp")); // an MPEG-4 file
                QCOMPARE(message.value(QStringLiteral("audio_duration")).toInt(), 6);
                QCOMPARE(message.value(QStringLiteral("file_size")).toInteger(), bytes.size());
            } else if (type == QStringLiteral("file") && mime == QStringLiteral("application/pdf")) {
                ++pdfs;
                QVERIFY2(state.messages.filesById.contains(id), qPrintable(QString::number(id)));
                const QByteArray bytes = state.messages.filesById.value(id).bytes;
                QVERIFY(bytes.startsWith("%PDF-1.4\n") && bytes.endsWith("%%EOF\n"));
                // The cross-reference table points at each object.
                const qsizetype xref = bytes.mid(bytes.lastIndexOf("startxref\n") + 10).trimmed().split('\n').first().toLongLong();
                // The text "startxref\n" is 10 characters long, so the offset just read begins 10
                // bytes after its last occurrence.
                QVERIFY(bytes.mid(xref).startsWith("xref\n"));
                // Split by lines, the table gives "xref" at 0, the section header at 1, object 0
                // at 2 and object 1 at 3. The first 10 digits of an entry are the object's byte
                // offset.
                const qsizetype second = bytes.mid(xref).split('\n').at(3).left(10).toLongLong();
                QVERIFY(bytes.mid(second).startsWith("1 0 obj"));
            }
        }
        // Without these two counts the test would pass on a history that holds no voice message or
        // PDF.
        QVERIFY(voices > 0);
        QVERIFY(pdfs > 0);
    }
};

KOVA_TEST_GUILESS_MAIN(TestDemoFiles)
#include "tst_demo_files.moc"

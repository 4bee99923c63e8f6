/*
 * Runs the image copy service from end to end: a fake server answers the download with a chosen
 * status, type and body, and a fake clipboard records what is written or refuses it. Each row
 * gives one reply with the result and the clipboard type expected from it. The rows separate the
 * two ways to fail, a download that gave no picture and a clipboard that refused one. The result
 * texts shown to the user are checked apart, without a server.
 */
#include "features/viewers/data/image_clipboard_service.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clipboard.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QTest>

namespace {

// Encodes a real picture, so its leading bytes are those the service recognises the format by.
QByteArray clipboardTestPicture(const char* format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Declared before the buffer, which writes into it through a pointer and so must be destroyed
    // first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// Copying a server picture to the clipboard: downloaded with the session, put there
// unchanged under the type its bytes are; anything that is not a picture is a download
// failure and never reaches the clipboard.
class TestImageClipboardService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules("qt.httpserver.warning=false"); }

    void copy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("clipboardFails");
        QTest::addColumn<CopyImageResult>("result");
        QTest::addColumn<QString>("mime"); // what the clipboard holds afterwards; empty: nothing
        const QByteArray png = clipboardTestPicture("PNG");
        const QByteArray jpeg = clipboardTestPicture("JPEG");
        QTest::newRow("png") << 200 << QByteArray("image/png") << png << false << CopyImageResult::ok << "image/png";
        // The header says PNG but the bytes are JPEG: the clipboard type follows the bytes, so the
        // program that pastes isn't misled.
        QTest::newRow("jpeg served as png goes as jpeg")
            << 200 << QByteArray("image/png") << jpeg << false << CopyImageResult::ok << "image/jpeg";
        QTest::newRow("empty body") << 200 << QByteArray("image/png") << QByteArray() << false
                                    << CopyImageResult::falhaAoBaixar << "";
        // The body is a valid picture, so the status alone makes this a failure.
        QTest::newRow("not found") << 404 << QByteArray("image/png") << png << false
                                   << CopyImageResult::falhaAoBaixar << "";
        QTest::newRow("server error") << 503 << QByteArray("text/plain") << QByteArray("x") << false
                                      << CopyImageResult::falhaAoBaixar << "";
        // Status and header both look right here; only the bytes show that it is a page.
        QTest::newRow("a sign-in page with status 200")
            << 200 << QByteArray("image/png") << QByteArray("<html><body>Entrar</body></html>") << false
            << CopyImageResult::falhaAoBaixar << "";
        // The download succeeds and only the write fails, which must give the other error.
        QTest::newRow("clipboard refuses") << 200 << QByteArray("image/png") << png << true
                                           << CopyImageResult::falhaAoCopiar << "";
    }
    void copy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, clipboardFails);
        QFETCH(CopyImageResult, result);
        QFETCH(QString, mime);

        ServerTestRig rig;
        rig.server->handle(QStringLiteral("/api/serve_image.php"),
                           FakeChatServer::replyWith(FakeResponse::text(body, status, contentType)));
        auto clipboard = std::make_shared<FakeClipboard>();
        clipboard->failWrite = clipboardFails;
        // The rig owns the client, so this pointer has a deleter that does nothing; a normal one
        // would delete it twice. Being declared after the rig, it and the service are gone before
        // the rig is.
        std::shared_ptr<ApiClient> api(&rig.api(), [](ApiClient*) {});
        ImageClipboardService service(api, clipboard);

        const QString url = rig.server->baseUrl().toString() + QStringLiteral("/api/serve_image.php?id=9");
        QCOMPARE(awaitTask(service.copyImage(url)), result);
        if (mime.isEmpty()) {
            // After any failure the clipboard must not have been written at all, so what the user
            // had copied before stays.
            QVERIFY(!clipboard->written);
        } else {
            QVERIFY(clipboard->written);
            // Exactly one format is offered, not a list with others beside it.
            QCOMPARE(clipboard->written->formats(), QStringList{mime});
            QCOMPARE(clipboard->written->data(mime), body); // the bytes, unchanged
        }
    }

    void resultTexts_data()
    {
        QTest::addColumn<CopyImageResult>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("ok") << CopyImageResult::ok << "Imagem copiada";
        QTest::newRow("download") << CopyImageResult::falhaAoBaixar << "Não foi possível baixar a imagem";
        QTest::newRow("clipboard") << CopyImageResult::falhaAoCopiar << "Não foi possível copiar a imagem";
    }
    void resultTexts()
    {
        QFETCH(CopyImageResult, result);
        QFETCH(QString, text);
        QCOMPARE(ImageClipboardService::resultText(result), text);
    }
};

KOVA_TEST_MAIN(TestImageClipboardService)
#include "tst_image_clipboard_service.moc"

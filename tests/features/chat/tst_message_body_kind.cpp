/*
 * Checks which body kind a message gets and how its attachment is sorted by name and MIME type.
 * Rows built in each _data slot are handed by Qt Test, one at a time, to the slot of the same
 * name, which reads the columns back with QFETCH. The chooser test builds a Message from a row and
 * compares kinds by name. The attachment test puts the same name and MIME type to four functions
 * at once. Rows that need a file on disk share one temporary directory, removed with the test
 * object.
 */
#include "features/chat/domain/attachment_kinds.h"
#include "features/chat/domain/message_body_kind.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QTemporaryDir>
#include <QTest>

// The one choice of a message's body, and the attachment kinds it rests on.
class TestMessageBodyKind : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void chooser_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<std::optional<QString>>("fileName");
        QTest::addColumn<std::optional<QString>>("mime");
        QTest::addColumn<bool>("localFile");
        QTest::addColumn<QString>("kind");
        const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
        const auto none = std::optional<QString>();
        // A positive id marks a message the server holds, a negative one a message that exists
        // only on this side.
        const std::optional<qint64> sent(12);
        const std::optional<qint64> local(-2);
        QTest::newRow("text") << "text" << sent << none << none << false << "text";
        // The type name settles this before the attachment is looked at: an mp4 name and a video
        // MIME type do not change the result.
        QTest::newRow("unknown type reads as text") << "video" << sent << text("a.mp4") << text("video/mp4") << false << "text";
        QTest::newRow("html report") << "html" << sent << none << none << false << "html";
        QTest::newRow("voice") << "audio" << sent << text("a.m4a") << text("audio/mp4") << false << "voice";
        QTest::newRow("image") << "image" << sent << none << none << false << "image";
        // A message typed as image stays an image with no server id and no file, unlike one typed
        // as file.
        QTest::newRow("image without id") << "image" << local << none << none << false << "image";
        // This row and the next two share name and MIME type. A server id or a local copy gives
        // the image something to load from; with neither, it falls back to a file.
        QTest::newRow("png file on the server") << "file" << sent << text("a.png") << text("image/png") << false << "image";
        QTest::newRow("png file, own, local copy") << "file" << local << text("a.png") << text("image/png") << true << "image";
        QTest::newRow("png file, own, no local copy") << "file" << local << text("a.png") << text("image/png") << false << "file";
        // An image/ prefix is not enough, since SVG is left out of the types shown as pictures.
        QTest::newRow("svg file") << "file" << sent << text("a.svg") << text("image/svg+xml") << false << "file";
        QTest::newRow("video by name") << "file" << sent << text("clip.MOV") << none << false << "video";
        // A video MIME type needs a video extension beside it, so neither clip.exe nor a bare clip
        // passes.
        QTest::newRow("video type, program name") << "file" << sent << text("clip.exe") << text("video/mp4") << false << "file";
        QTest::newRow("video type, no extension") << "file" << sent << text("clip") << text("video/mp4") << false << "file";
        // The reverse also holds: a stated type that is not video overrules the mp4 extension.
        QTest::newRow("mp4 named audio") << "file" << sent << text("clip.mp4") << text("audio/mp4") << false << "file";
        QTest::newRow("pdf") << "file" << sent << text("a.pdf") << text("application/pdf") << false << "file";
    }
    void chooser()
    {
        QFETCH(QString, type);
        QFETCH(std::optional<qint64>, id);
        QFETCH(std::optional<QString>, fileName);
        QFETCH(std::optional<QString>, mime);
        QFETCH(bool, localFile);
        QFETCH(QString, kind);
        Message m;
        m.type = messageTypeFromName(type);
        m.id = id;
        m.fileName = fileName;
        m.fileMime = mime;
        // The file is really created because the path alone may not count as a local copy. It
        // closes when this block ends, before the kind is chosen.
        if (localFile) {
            QVERIFY(dir.isValid());
            const QString path = dir.filePath(QStringLiteral("picked.png"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("png");
            m.localPath = path;
        }
        QCOMPARE(messageBodyKindName(chooseMessageBodyKind(m)), kind);
    }

    void attachmentKinds_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("mime");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("html");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("extension");
        const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
        const auto none = std::optional<QString>();
        // The type alone decides here, whatever its case; the name has no dot, hence the empty
        // extension.
        QTest::newRow("pdf by type") << text("x") << text("APPLICATION/PDF") << true << false << false << "";
        QTest::newRow("pdf by name") << text("Nota.PDF") << none << true << false << false << "pdf";
        // Parameters after the semicolon are ignored and the type outweighs the name, yet the
        // extension still comes from the name.
        QTest::newRow("html type with charset") << text("r.txt") << text("TEXT/HTML; charset=utf-8") << false << true << false
                                                << "txt";
        QTest::newRow("htm name") << text("RELATORIO.HTM") << none << false << true << false << "htm";
        QTest::newRow("xhtml is not html") << text("page.xhtml") << none << false << false << false << "xhtml";
        QTest::newRow("mov without type") << text("clip.MOV") << none << false << false << true << "mov";
        QTest::newRow("mp4 as audio") << text("clip.mp4") << text("audio/mp4") << false << false << false << "mp4";
        // Spaces around both values and upper case in the type are dropped before matching.
        QTest::newRow("video type, mkv, spaces") << text(" filme.mkv ") << text(" Video/MP4 ") << false << false << true << "mkv";
        // Only the part after the last dot counts.
        QTest::newRow("tar.gz") << text("arquivo.tar.gz") << none << false << false << false << "gz";
        QTest::newRow("ends in a dot") << text("arquivo.") << none << false << false << false << "";
        // A suffix this long is not taken for an extension.
        QTest::newRow("nine letters") << text("a.abcdefghi") << none << false << false << false << "";
        QTest::newRow("nothing") << none << none << false << false << false << "";
    }
    void attachmentKinds()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, mime);
        QFETCH(bool, pdf);
        QFETCH(bool, html);
        QFETCH(bool, video);
        QFETCH(QString, extension);
        // Asking all the functions on each row also proves that no other kind claims the same
        // attachment.
        QCOMPARE(AttachmentKinds::isPdfLike(name, mime), pdf);
        QCOMPARE(AttachmentKinds::isHtmlAttachment(name, mime), html);
        QCOMPARE(AttachmentKinds::ehAnexoDeVideo(name, mime), video);
        QCOMPARE(AttachmentKinds::extensaoDoAnexo(name), extension);
    }
};

KOVA_TEST_APPLESS_MAIN(TestMessageBodyKind)
#include "tst_message_body_kind.moc"

/*
 * Checks how a message's media fields become addresses, captions, previews and size labels.
 * Address tests share one https base and a small Message builder, then set whatever further fields
 * the case needs. A positive id leads to a serving endpoint; otherwise the stored file name is
 * resolved against the base, or refused. Caption tests cover both the chosen text and the
 * file-name check that keeps camera names from showing as captions. Most slots are driven by
 * tables, while the local preview test changes one message step by step.
 */
#include "features/chat/domain/message_media.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Ends in a slash, while the base in the plain http test does not; expected addresses must come
// out with a single slash either way.
const QUrl kMediaBase(QStringLiteral("https://chat.example.com/"));

// Sets just the type, id and file name; other fields keep their defaults until a test assigns
// them.
Message mediaMessage(MessageType type, std::optional<qint64> id, std::optional<QString> fileName)
{
    Message m;
    m.type = type;
    m.id = id;
    m.fileName = std::move(fileName);
    return m;
}

} // namespace

// Where a message's media is fetched from, which captions are shown and how sizes read.
class TestMessageMedia : public QObject {
    Q_OBJECT

private slots:
    void uploadAddresses_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<std::optional<QString>>("fileName");
        QTest::addColumn<std::optional<QString>>("expected");
        // Enum values travel through the table as int, so the enum needs no metatype of its own,
        // and are cast back in the test body.
        const int images = int(MessageMedia::UploadKind::chatImages);
        const int voice = int(MessageMedia::UploadKind::voice);
        const int files = int(MessageMedia::UploadKind::files);
        const auto none = std::optional<QString>();
        const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
        QTest::newRow("image by id") << images << std::optional<qint64>(42) << none
                                     << text("https://chat.example.com/api/serve_image.php?id=42");
        // With a positive id the name is never consulted, so an address on another host stored
        // there cannot redirect the request.
        QTest::newRow("voice by id, name ignored") << voice << std::optional<qint64>(7) << text("https://evil.example/a.m4a")
                                                   << text("https://chat.example.com/api/serve_audio.php?id=7");
        QTest::newRow("file by id") << files << std::optional<qint64>(9) << none
                                    << text("https://chat.example.com/api/serve_file.php?id=9");
        // The name is trimmed first. As it already starts with /uploads/, it is joined to the base
        // without adding the kind's folder again.
        QTest::newRow("leading /uploads/") << images << std::optional<qint64>() << text(" /uploads/chat_images/a.jpg ")
                                           << text("https://chat.example.com/uploads/chat_images/a.jpg");
        // A negative id is not a server id, so the name is used: relatorio.pdf with the files kind
        // lands under uploads/files/.
        QTest::newRow("plain name in the kind's folder") << files << std::optional<qint64>(-3) << text("relatorio.pdf")
                                                         << text("https://chat.example.com/uploads/files/relatorio.pdf");
        QTest::newRow("absolute https kept") << images << std::optional<qint64>() << text("https://cdn.example.org/x.png")
                                             << text("https://cdn.example.org/x.png");
        // The base is https, so a plain http address gives no result at all rather than being
        // treated as a relative name.
        QTest::newRow("plain http elsewhere refused") << images << std::optional<qint64>() << text("http://cdn.example.org/x.png")
                                                      << none;
        // The scheme is matched in lower case only; anything else is a plain name and goes whole
        // into the kind's folder.
        QTest::newRow("upper-case scheme is no address") << images << std::optional<qint64>() << text("HTTPS://cdn.example.org/x.png")
                                                         << text("https://chat.example.com/uploads/chat_images/HTTPS://cdn.example.org/x.png");
        QTest::newRow("no name") << images << std::optional<qint64>() << none << none;
        // Id 0 does not count as stored on the server, and a name of spaces is empty once trimmed,
        // so nothing is left to build from.
        QTest::newRow("blank name") << images << std::optional<qint64>(0) << text("   ") << none;
        // The result is text with the space and at sign left as they are, not percent-encoded.
        QTest::newRow("name with a space and an at sign") << files << std::optional<qint64>() << text("minha foto@x.pdf")
                                                          << text("https://chat.example.com/uploads/files/minha foto@x.pdf");
    }
    void uploadAddresses()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<qint64>, id);
        QFETCH(std::optional<QString>, fileName);
        QFETCH(std::optional<QString>, expected);
        // The message is typed as file on every row, even for images and voice: the kind argument
        // alone picks endpoint and folder.
        const Message m = mediaMessage(MessageType::file, id, fileName);
        QCOMPARE(MessageMedia::absoluteUploadUrl(m, MessageMedia::UploadKind(kind), kMediaBase), expected);
    }

    void plainHttpOnlyOnTheServersOwnBase_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("used");
        // Plain http is accepted only where host and port both equal the base's; the next row
        // changes just the port and is refused.
        QTest::newRow("own host and port") << "http://127.0.0.1:8080/uploads/chat_images/a.png" << true;
        QTest::newRow("own host, other port") << "http://127.0.0.1:9999/a.png" << false;
        QTest::newRow("other host") << "http://10.0.0.1:8080/a.png" << false;
        QTest::newRow("relative name") << "a.png" << true;
    }
    void plainHttpOnlyOnTheServersOwnBase()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, used);
        const QUrl base(QStringLiteral("http://127.0.0.1:8080"));
        const Message m = mediaMessage(MessageType::image, std::nullopt, fileName);
        // Only the presence of an address is compared here, not its text.
        QCOMPARE(MessageMedia::imageUrlForMessage(m, base).has_value(), used);
    }

    void imageAndVideoAddressesByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("inlineFile");
        QTest::addColumn<QString>("thumb");
        // An empty string in the last three columns means that no address is expected.
        QTest::newRow("image") << int(MessageType::image) << "" << "" << "https://chat.example.com/api/serve_image.php?id=5"
                               << "" << "";
        // A picture sent as a file gets no image address; it goes through the file endpoint with
        // inline=1 instead.
        QTest::newRow("png file") << int(MessageType::file) << "image/png" << "a.png" << ""
                                  << "https://chat.example.com/api/serve_file.php?id=5&inline=1" << "";
        QTest::newRow("video file") << int(MessageType::file) << "video/mp4" << "a.mp4" << "" << ""
                                    << "https://chat.example.com/api/serve_video_thumb.php?id=5";
        // The thumbnail needs a video extension as well as the video type, the same agreement the
        // body chooser asks for.
        QTest::newRow("video type with another name") << int(MessageType::file) << "video/mp4" << "a.exe" << "" << "" << "";
        // The message type comes first: a text message yields nothing even with a png name and
        // type.
        QTest::newRow("text") << int(MessageType::text) << "image/png" << "a.png" << "" << "" << "";
    }
    void imageAndVideoAddressesByType()
    {
        QFETCH(int, type);
        QFETCH(QString, mime);
        QFETCH(QString, fileName);
        QFETCH(QString, image);
        QFETCH(QString, inlineFile);
        QFETCH(QString, thumb);
        Message m = mediaMessage(MessageType(type), 5, fileName);
        m.fileMime = mime;
        // QCOMPARE treats a null and an empty QString as equal, so an absent address matches the
        // "" in the table.
        QCOMPARE(MessageMedia::imageUrlForMessage(m, kMediaBase).value_or(QString()), image);
        QCOMPARE(MessageMedia::inlineImageFileUrl(m, kMediaBase).value_or(QString()), inlineFile);
        QCOMPARE(MessageMedia::videoThumbUrlForMessage(m, kMediaBase).value_or(QString()), thumb);
    }

    void imageCaptions_data()
    {
        QTest::addColumn<std::optional<QString>>("caption");
        QTest::addColumn<QString>("body");
        QTest::addColumn<std::optional<QString>>("expected");
        const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
        const auto none = std::optional<QString>();
        // The |gid: marker is cut from the end together with the spaces before it, leaving only
        // what the user should read.
        QTest::newRow("marker removed") << text("Praia |gid:123") << "" << text("Praia");
        QTest::newRow("marker any case, spaces") << text("Praia  |GID:7  ") << "" << text("Praia");
        // Removing the marker leaves nothing, so the body takes the caption's place.
        QTest::newRow("only the marker falls back to the body") << text("|gid:5") << "Olá mundo" << text("Olá mundo");
        // A body that looks like a file name is not shown as a caption, so the result is absent
        // rather than empty.
        QTest::newRow("camera name body") << none << "IMG_2024.JPG" << none;
        QTest::newRow("two-word body") << none << "foto nova" << text("foto nova");
        QTest::newRow("hex name body") << none << "0123456789abcdef0123456789abcdef.bin" << none;
        QTest::newRow("nothing") << text("  ") << "  " << none;
    }
    void imageCaptions()
    {
        QFETCH(std::optional<QString>, caption);
        QFETCH(QString, body);
        QFETCH(std::optional<QString>, expected);
        Message m = mediaMessage(MessageType::image, 1, std::nullopt);
        m.caption = caption;
        m.body = body;
        QCOMPARE(MessageMedia::imageCaptionForMessage(m), expected);
    }

    void fileNamesTakenForCaptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fileName");
        QTest::newRow("empty") << "" << false;
        // A space rules out a file name even when a picture extension follows.
        QTest::newRow("with a space") << "a b.jpg" << false;
        QTest::newRow("heic upper case") << "FOTO.HEIC" << true;
        // Fifteen hex digits before the dot are too few and sixteen are enough, which fixes the
        // boundary between this row and the next.
        QTest::newRow("hex stem of 15") << "0123456789abcde.dat" << false;
        QTest::newRow("hex stem of 16") << "0123456789abcdef.dat" << true;
        // Twenty hex digits pass the length but the dot is required too.
        QTest::newRow("hex without a dot") << "0123456789abcdef0123" << false;
        // An ordinary word before .pdf is not recognised, so such a text would remain as a
        // caption.
        QTest::newRow("word with a dot") << "relatorio.pdf" << false;
    }
    void fileNamesTakenForCaptions()
    {
        QFETCH(QString, text);
        QFETCH(bool, fileName);
        QCOMPARE(MessageMedia::looksLikeFileName(text), fileName);
    }

    void renderableImageTypes_data()
    {
        QTest::addColumn<std::optional<QString>>("mime");
        QTest::addColumn<bool>("renderable");
        const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
        QTest::newRow("png") << text("image/png") << true;
        QTest::newRow("upper case, trailing spaces") << text("IMAGE/JPEG  ") << true;
        // Anything from the semicolon on is dropped before the type is compared.
        QTest::newRow("with parameters") << text("image/webp; q=1") << true;
        QTest::newRow("svg") << text("image/svg+xml") << false;
        QTest::newRow("heic") << text("image/heic") << false;
        // The whole type must match; a prefix test would wrongly let image/pngx through.
        QTest::newRow("prefix of a longer word") << text("image/pngx") << false;
        QTest::newRow("absent") << std::optional<QString>() << false;
    }
    void renderableImageTypes()
    {
        QFETCH(std::optional<QString>, mime);
        QFETCH(bool, renderable);
        QCOMPARE(MessageMedia::isRenderableImageMime(mime), renderable);
    }

    void localPreviewOnlyBeforeTheServerHoldsIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("foto.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        // Closing flushes the buffered byte, so the file is complete on disk before the preview is
        // asked for.
        file.close();
        Message m = mediaMessage(MessageType::image, -4, std::nullopt);
        m.localPath = path;
        QCOMPARE(MessageMedia::localPreviewFile(m), std::optional<QString>(path));
        // The file still exists, so the positive id alone is what withholds the preview.
        m.id = 4;
        QCOMPARE(MessageMedia::localPreviewFile(m), std::optional<QString>());
        // Clearing the id makes the message local again, which leaves the missing file as the only
        // reason for an empty result.
        m.id.reset();
        m.localPath = dir.filePath(QStringLiteral("gone.png"));
        QCOMPARE(MessageMedia::localPreviewFile(m), std::optional<QString>());
    }

    void fileSizes_data()
    {
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::addColumn<QString>("label");
        QTest::newRow("absent") << std::optional<qint64>() << "";
        // Zero reads like an unknown size and gives an empty label, not "0 B".
        QTest::newRow("zero") << std::optional<qint64>(0) << "";
        QTest::newRow("500") << std::optional<qint64>(500) << "500 B";
        // Units step by 1024, so 1536 / 1024 gives 1.5; whole bytes carry no decimal, larger units
        // carry one.
        QTest::newRow("1536") << std::optional<qint64>(1536) << "1.5 KB";
        QTest::newRow("1 MiB") << std::optional<qint64>(1048576) << "1.0 MB";
        // GB is the largest unit: 5 TiB is 5 * 1024 = 5120 of them. The LL suffix matters, as
        // shifting a 32-bit int by 40 is undefined.
        QTest::newRow("5 TiB stays in GB") << std::optional<qint64>(5LL << 40) << "5120.0 GB";
    }
    void fileSizes()
    {
        QFETCH(std::optional<qint64>, size);
        QFETCH(QString, label);
        QCOMPARE(MessageMedia::fileSizeLabel(size), label);
    }
};

KOVA_TEST_APPLESS_MAIN(TestMessageMedia)
#include "tst_message_media.moc"

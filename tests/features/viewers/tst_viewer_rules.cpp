/*
 * Checks pure functions, with values in and values out and no window, network or clock. One group
 * decides what the picture viewer shows and when a drag closes it, another picks a picture kind
 * from a content type, an address or leading bytes, and the last writes a video position as text.
 * Most rows sit on a limit or just beside it, so a change from "greater than" to "at least" makes
 * one fail. Drags are replayed move by move, because each new offset depends on the one before.
 */
#include "features/viewers/domain/image_clipboard_kind.h"
#include "features/viewers/domain/image_viewer_rules.h"
#include "features/viewers/domain/video_time_text.h"
#include "support/harness/test_main.h"

#include <QTest>

using namespace ImageViewerRules;

// The picture viewer's decisions (first page, bar and caption texts, the swipe that
// closes it, the double-tap zoom), the picture kind used on the clipboard, and the video
// time format.
class TestViewerRules : public QObject {
    Q_OBJECT
private slots:
    void firstPageAndTexts_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVariant>("title");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("barTitle");
        // Index 7 of 3 pictures is brought back to 2, and the bar counts from one: 2 + 1 gives "3
        // de 3".
        QTest::newRow("index past the end opens the last") << 7 << 3 << QVariant() << 2 << "3 de 3";
        QTest::newRow("negative index opens the first") << -2 << 3 << QVariant() << 0 << "1 de 3";
        // A single picture gets no counter, so the bar is empty instead of "1 de 1".
        QTest::newRow("one picture without title") << 0 << 1 << QVariant() << 0 << "";
        QTest::newRow("given title wins") << 1 << 3 << QVariant(QStringLiteral("Equipa")) << 1 << "Equipa";
        // This QVariant is valid and holds an empty text, which means a title was given;
        // QVariant() above is invalid and means none was. Only the second falls back to the
        // counter.
        QTest::newRow("empty given title stays empty") << 0 << 3 << QVariant(QString()) << 0 << "";
    }
    void firstPageAndTexts()
    {
        QFETCH(int, initial);
        QFETCH(int, count);
        QFETCH(QVariant, title);
        QFETCH(int, index);
        QFETCH(QString, barTitle);
        QCOMPARE(clampIndex(initial, count), index);
        const std::optional<QString> given = title.isValid() ? std::optional<QString>(title.toString()) : std::nullopt;
        // The qualified name is needed: the fetched variable called title hides the function here.
        QCOMPARE(ImageViewerRules::title(given, index, count), barTitle);
    }

    void captions_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::newRow("trimmed") << QStringList{" praia "} << 0 << "praia";
        QTest::newRow("only spaces: none") << QStringList{"   "} << 0 << "";
        // An index past the end of the captions gives no text instead of reading out of range.
        QTest::newRow("list shorter than the gallery") << QStringList{"a"} << 2 << "";
        QTest::newRow("no list") << QStringList{} << 0 << "";
    }
    void captions()
    {
        QFETCH(QStringList, captions);
        QFETCH(int, index);
        QFETCH(QString, caption);
        QCOMPARE(captionAt(captions, index), caption);
    }

    void swipeToClose_data()
    {
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("closes");
        // 60 + 61 = 121, just over the limit of 120, so the distance closes it even at low speed.
        QTest::newRow("121 px released slowly closes") << QList<double>{60, 61} << 100.0 << 121.0 << true;
        QTest::newRow("119 px released slowly springs back") << QList<double>{119} << 100.0 << 119.0 << false;
        QTest::newRow("exactly 120 px springs back") << QList<double>{120} << 0.0 << 120.0 << false;
        // Speed is enough on its own: 801 is over 800, though 30 px is far below the distance
        // limit.
        QTest::newRow("fast flick of 30 px closes") << QList<double>{30} << 801.0 << 30.0 << true;
        QTest::newRow("flick of exactly 800 px/s springs back") << QList<double>{30} << 800.0 << 30.0 << false;
        // Above the start the offset is a fifth of the drag: -50 becomes -10. A fast upward
        // release doesn't close, whatever its speed.
        QTest::newRow("upward drag moves a fifth") << QList<double>{-50} << -900.0 << -10.0 << false;
        // 20 - 30 = -10 is above the start, and a fifth of it is -2.
        QTest::newRow("down then up past the start") << QList<double>{20, -30} << 0.0 << -2.0 << false;
    }
    void swipeToClose()
    {
        QFETCH(QList<double>, moves);
        QFETCH(double, speed);
        QFETCH(double, offset);
        QFETCH(bool, closes);
        double at = 0.0;
        // Each move starts from the offset the previous one returned, as it would during a real
        // drag.
        for (double dy : moves)
            at = dragOffset(at, dy);
        QCOMPARE(at, offset);
        QCOMPARE(releaseCloses(at, speed), closes);
    }

    void fadeAndChrome_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("chrome");
        QTest::newRow("at rest") << 0.0 << 1.0 << true;
        // The background fades over 240 px: 1 - 4/240 is about 0.983. The texts disappear
        // somewhere above 4 px and are gone at 5.
        QTest::newRow("4 px still shows the texts") << 4.0 << 1.0 - 4.0 / 240 << true;
        QTest::newRow("5 px hides them") << 5.0 << 1.0 - 5.0 / 240 << false;
        QTest::newRow("half way") << 120.0 << 0.5 << false;
        // 400/240 is more than 1, so the opacity is held at 0 and doesn't go negative.
        QTest::newRow("beyond 240 px") << 400.0 << 0.0 << false;
        // The fade uses the distance in either direction, but only a downward drag hides the
        // texts.
        QTest::newRow("upward keeps the title") << -10.0 << 1.0 - 10.0 / 240 << true;
    }
    void fadeAndChrome()
    {
        QFETCH(double, offset);
        QFETCH(double, opacity);
        QFETCH(bool, chrome);
        QCOMPARE(backgroundOpacity(offset), opacity);
        QCOMPARE(chromeVisible(offset), chrome);
    }

    void zoom_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("zoomed");
        QTest::newRow("identity") << 1.0 << false;
        // The limit itself is not zoomed, which leaves room for small rounding in a scale near 1.
        QTest::newRow("1.01 is not zoomed") << 1.01 << false;
        QTest::newRow("just above") << 1.0101 << true;
        QTest::newRow("double tap") << 2.5 << true;
    }
    void zoom()
    {
        QFETCH(double, scale);
        QFETCH(bool, zoomed);
        QCOMPARE(isZoomed(scale), zoomed);
    }

    void doubleTapKeepsThePointUnderTheFinger_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("origin") << 0.0 << 0.0;
        QTest::newRow("middle") << 200.0 << 300.0;
        QTest::newRow("corner") << 799.0 << 10.0;
    }
    void doubleTapKeepsThePointUnderTheFinger()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        const ZoomTarget target = doubleTapTarget(x, y);
        QCOMPARE(target.scale, 2.5);
        // The shift undoes what the scaling adds: x - 2.5x = -1.5x. For x = 200 it is -300, and
        // 200 * 2.5 - 300 is 200 again.
        QCOMPARE(target.x, -1.5 * x);
        QCOMPARE(x * target.scale + target.x, x);
        QCOMPARE(y * target.scale + target.y, y);
    }

    void imageKind_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("url");
        QTest::addColumn<ImageClipboardKind>("kind");
        const QString serve = QStringLiteral("https://chat.example/api/serve_image.php?id=4");
        // Letter case and the part after the semicolon are ignored, and "jpg" is taken as jpeg.
        QTest::newRow("jpg type with a charset") << "image/JPG; charset=binary" << serve << ImageClipboardKind::jpeg;
        QTest::newRow("png type") << "image/png" << serve << ImageClipboardKind::png;
        QTest::newRow("gif type beats the name") << "image/gif" << "https://x/a.png" << ImageClipboardKind::gif;
        QTest::newRow("webp by the path, query ignored") << "" << "https://x/FOTO.WEBP?v=2" << ImageClipboardKind::webp;
        // A type that names no picture doesn't decide, so the ending of the path does.
        QTest::newRow("jpeg by the path") << "application/octet-stream" << "https://x/a.jpeg" << ImageClipboardKind::jpeg;
        // Neither the type nor the .php path tells the kind, and PNG is the fallback.
        QTest::newRow("serve_image without type: png") << "" << serve << ImageClipboardKind::png;
    }
    void imageKind()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, url);
        QFETCH(ImageClipboardKind, kind);
        QCOMPARE(imageKindFor(contentType, url), kind);
    }

    void sniffing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind"); // -1: not a picture
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n....", 12) << int(ImageClipboardKind::png);
        QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0..") << int(ImageClipboardKind::jpeg);
        QTest::newRow("gif") << QByteArray("GIF89a..") << int(ImageClipboardKind::gif);
        // The length is given because the zeros inside would otherwise end the text: 4 + 4 + 4 + 4
        // = 16 bytes.
        QTest::newRow("webp") << QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) << int(ImageClipboardKind::webp);
        QTest::newRow("an html page") << QByteArray("<!doctype html><p>entre</p>") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        // RIFF is a container shared with other formats, so the four bytes at offset 8 must be
        // read too.
        QTest::newRow("riff that is no webp") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << -1;
        // Four bytes of the eight-byte signature are not enough, and short input must not be read
        // past its end.
        QTest::newRow("cut png signature") << QByteArray("\x89PNG") << -1;
    }
    void sniffing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        const std::optional<ImageClipboardKind> found = sniffImageKind(bytes);
        // Compared as numbers so that -1, which is no kind, can stand for an absent result.
        QCOMPARE(found ? int(*found) : -1, kind);
    }

    void videoTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        // Part of a second is cut off, not rounded: 59.9 s stays 0:59.
        QTest::newRow("59.9 s") << qint64(59900) << "0:59";
        // 754 s is 12 * 60 + 34.
        QTest::newRow("minutes unpadded") << qint64(754000) << "12:34";
        QTest::newRow("one hour") << qint64(3600000) << "1:00:00";
        // 3723 s is 3600 + 2 * 60 + 3. Once there are hours, the minutes take two digits.
        QTest::newRow("1:02:03") << qint64(3723000) << "1:02:03";
        // A negative position is shown as zero, with no minus sign.
        QTest::newRow("negative") << qint64(-5000) << "0:00";
    }
    void videoTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatarTempoDeVideo(ms), text);
    }
};

KOVA_TEST_APPLESS_MAIN(TestViewerRules)
#include "tst_viewer_rules.moc"

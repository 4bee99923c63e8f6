/*
 * Checks the static functions that decide how an avatar looks: initials, colours derived from the
 * name, conversion from HSL, the address of the picture, its circular cut and the measures. Nearly
 * all tests are tables of inputs with literal expected values, so a changed rule shows up as a
 * named row. The functions work on plain values, and no avatar item is created.
 */
#include "shared/avatar/avatar_style.h"
#include "shared/images/auth_image_source.h"
#include "support/harness/test_main.h"

#include <QTest>

class TestAvatarStyle : public QObject {
    Q_OBJECT

private slots:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // A single word gives its first two letters; with more words, the first letters of the
        // first and last are taken, and those between are skipped.
        QTest::newRow("one word gives two letters") << "ana" << "AN";
        QTest::newRow("one letter") << "a" << "A";
        QTest::newRow("first and last word") << "ana maria souza" << "AS";
        QTest::newRow("runs of spaces around and between") << "   Ana \t  Maria  " << "AM";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("only spaces") << "   " << "?";
        QTest::newRow("line breaks split words") << "ana\nmaria" << "AM";
        QTest::newRow("accented letters upper-cased") << QString::fromUtf8("élio ângelo") << QString::fromUtf8("ÉÂ");
        // An emoji outside the basic plane is two UTF-16 units: never half of one.
        QTest::newRow("emoji word") << QString::fromUtf8("😀x") << QString::fromUtf8("😀X");
        // With two words each gives one visible character, however many UTF-16 units it takes.
        QTest::newRow("emoji then a word") << QString::fromUtf8("😀 bia") << QString::fromUtf8("😀B");
        QTest::newRow("two emoji") << QString::fromUtf8("🙂🙃🙂") << QString::fromUtf8("🙂🙃");
        // A flag is two code points and four UTF-16 units, but counts as one character.
        QTest::newRow("flag stays whole") << QString::fromUtf8("🇧🇷 time") << QString::fromUtf8("🇧🇷T");
        // The skin tone is a code point of its own after the thumb; splitting there would change
        // the emoji.
        QTest::newRow("skin tone stays on its emoji") << QString::fromUtf8("👍🏽 ok") << QString::fromUtf8("👍🏽O");
        QTest::newRow("combining accent stays on its letter")
            << QString::fromUtf8("e\u0301va") << QString::fromUtf8("E\u0301V");
        // Upper-casing ignores the locale: a Turkish i is not dotted.
        QTest::newRow("locale-free upper case") << "ivo" << "IV";
        // The name is taken as plain text: its first two characters are the angle bracket and the
        // b, here upper-cased.
        QTest::newRow("markup is just letters") << "<b>x</b>" << "<B";
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(AvatarStyle::initials(name), expected);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("hash");
        QTest::addColumn<int>("hue");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Each UTF-16 unit is added to 31 times the hash so far: 65 * 961 + 110 * 31 + 97 = 65972.
        // The hue is the remainder by 360: 65972 - 183 * 360 = 92.
        QTest::newRow("Ana") << "Ana" << 65972u << 92 << "#88cb4d" << "#62a329";
        // An empty name is hashed as a question mark, whose code is 63, so it has the same colours
        // as the next row.
        QTest::newRow("empty falls back to ?") << "" << 63u << 63 << "#c5cb4d" << "#9da329";
        QTest::newRow("? itself") << "?" << 63u << 63 << "#c5cb4d" << "#9da329";
        // Not trimmed: three spaces have colours of their own, unlike the "?" they display.
        QTest::newRow("three spaces") << "   " << 31776u << 96 << "#80cb4d" << "#5aa329";
        // 668077876 leaves 316 when divided by 360.
        QTest::newRow("accents") << QString::fromUtf8("Zé Ninguém") << 668077876u << 316 << "#cb4daa" << "#a32983";
        QTest::newRow("emoji counts both halves") << QString::fromUtf8("😀 Smile") << 558239211u << 171 << "#4dcbb8"
                                                  << "#29a391";
        QTest::newRow("long name wraps at 31 bits") << "a very long name that overflows thirty-one bits" << 274378271u
                                                    << 311 << "#cb4db4" << "#a3298d";
    }

    void colours()
    {
        QFETCH(QString, name);
        QFETCH(quint32, hash);
        QFETCH(int, hue);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Hash, hue and colours are compared in the order they depend on each other. A failed
        // compare ends the row, so the first failure points at the step that changed.
        QCOMPARE(AvatarStyle::nameHash(name), hash);
        QCOMPARE(AvatarStyle::hueFor(name), hue);
        QCOMPARE(AvatarStyle::firstColor(name).name(), first);
        QCOMPARE(AvatarStyle::secondColor(name).name(), second);
        // name() leaves the alpha out of its text, so it is checked separately.
        QCOMPARE(AvatarStyle::firstColor(name).alpha(), 255);
        // The disc's gradient runs from the first colour to the second.
        QCOMPARE(AvatarStyle::gradientColor(name, 0).name(), first);
        QCOMPARE(AvatarStyle::gradientColor(name, 1).name(), second);
        const QColor a = AvatarStyle::firstColor(name), b = AvatarStyle::secondColor(name), mid = AvatarStyle::gradientColor(name, 0.5);
        // One step of tolerance per channel covers rounding: in the emoji row the blues 184 and
        // 145 average 164.5, while the integer division here gives 164.
        QVERIFY(qAbs(mid.red() - (a.red() + b.red()) / 2) <= 1 && qAbs(mid.green() - (a.green() + b.green()) / 2) <= 1
                && qAbs(mid.blue() - (a.blue() + b.blue()) / 2) <= 1);
    }

    void hslCorners_data()
    {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("lightness");
        QTest::addColumn<QString>("expected");
        QTest::newRow("red") << 0.0 << 1.0 << 0.5 << "#ff0000";
        QTest::newRow("green") << 120.0 << 1.0 << 0.5 << "#00ff00";
        QTest::newRow("blue") << 240.0 << 1.0 << 0.5 << "#0000ff";
        // One degree before red leaves a little blue: 255 / 60 = 4.25, rounded to 4.
        QTest::newRow("magenta edge") << 359.0 << 1.0 << 0.5 << "#ff0004";
        // Without saturation the hue has no effect, and half of 255, 127.5, rounds up to 128, or
        // 80 in hex.
        QTest::newRow("grey") << 200.0 << 0.0 << 0.5 << "#808080";
        // At full lightness the result is white, whatever the hue and saturation.
        QTest::newRow("white") << 10.0 << 0.7 << 1.0 << "#ffffff";
    }

    void hslCorners()
    {
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(double, lightness);
        QFETCH(QString, expected);
        QCOMPARE(AvatarStyle::fromHsl(hue, saturation, lightness).name(), expected);
    }

    // The avatar's image source carries the picture's address to the avatars' provider;
    // only http(s) addresses with a host get one.
    void pictureSource_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("source");
        QTest::newRow("a blank in a file name") << "http://127.0.0.1:8080/uploads/group_avatars/projeto atlas.png"
                                                << "http://127.0.0.1:8080/uploads/group_avatars/projeto%20atlas.png";
        // The escapes must come through unchanged: a decoded %26 would be an ampersand and start a
        // new query parameter.
        QTest::newRow("an escaped user name") << "https://chat.example/api/serve_avatar.php?user=ana+%26+c%C3%AA"
                                              << "https://chat.example/api/serve_avatar.php?user=ana+%26+c%C3%AA";
        // Blanks around the address are trimmed, while a blank inside it, as in the first row,
        // becomes %20.
        QTest::newRow("https") << " https://chat.example/api/serve_avatar.php?user=ana " << "https://chat.example/api/serve_avatar.php?user=ana";
        QTest::newRow("http") << "http://127.0.0.1:8080/a.png" << "http://127.0.0.1:8080/a.png";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("local file") << "file:///home/ana/.ssh/id_rsa" << "";
        QTest::newRow("resource") << "qrc:/qt/qml/Kova/assets/images/kova_icon.png" << "";
        QTest::newRow("relative") << "/api/serve_avatar.php?user=ana" << "";
    }

    void pictureSource()
    {
        QFETCH(QString, url);
        QFETCH(QString, source);
        const QUrl shown = AvatarStyle::pictureSource(url);
        // An empty expected source means the address is refused, so there is nothing to take apart
        // below.
        if (source.isEmpty()) {
            QVERIFY(shown.isEmpty());
            return;
        }
        QCOMPARE(shown.scheme(), QStringLiteral("image"));
        QCOMPARE(shown.host(), QLatin1String(AvatarStyle::kPictureProviderId));
        // The path begins with a slash; what follows it is the encoded address that targetOf turns
        // back into a URL.
        const auto target = AuthImageSource::targetOf(shown.path().mid(1));
        QVERIFY(target);
        // Compared fully encoded, because the default text form of a QUrl may show some escapes
        // decoded.
        QCOMPARE(target->toString(QUrl::FullyEncoded), source);
    }

    // The picture covers the square (the longer side cut about its centre) and is clipped to
    // a circle: transparent in the corners, smooth at the edge.
    void circlePicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<int>("edge");
        QTest::newRow("wide picture, requested square") << QSize(200, 100) << QSize(40, 40) << 40;
        // The result is always square, so a request of 60 by 30 gives an edge of 30.
        QTest::newRow("tall picture, smaller side of the request") << QSize(100, 200) << QSize(60, 30) << 30;
        // A default QSize is invalid and counts as no request; the edge is then the picture's
        // smaller side, 100.
        QTest::newRow("no request: the picture's smaller side") << QSize(200, 100) << QSize() << 100;
    }
    void circlePicture()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, requested);
        QFETCH(int, edge);
        // Red in the middle half of the longer side, green in the quarters at its ends.
        QImage source(picture, QImage::Format_RGB32);
        source.fill(Qt::green);
        const bool wide = picture.width() >= picture.height();
        const int longer = wide ? picture.width() : picture.height();
        // In a picture 200 wide, red fills columns 50 to 149, exactly the centred square of 100
        // that is kept. Any green in the result means the cut is off centre or the picture was
        // squeezed.
        for (int a = longer / 4; a < longer * 3 / 4; ++a)
            for (int b = 0; b < (wide ? picture.height() : picture.width()); ++b)
                source.setPixelColor(wide ? a : b, wide ? b : a, Qt::red);

        const QImage circle = AvatarStyle::circlePicture(source, requested);
        QCOMPARE(circle.size(), QSize(edge, edge));
        QVERIFY(circle.hasAlphaChannel());
        const QColor centre = circle.pixelColor(edge / 2, edge / 2);
        QCOMPARE(centre.alpha(), 255);
        QCOMPARE(centre.red(), 255);
        // The ends of the longer side are cut off: the circle's leftmost and topmost points
        // are red too.
        QCOMPARE(circle.pixelColor(2, edge / 2).green(), 0);
        // Two pixels inside the edge, to stay clear of the smoothed rim. This point catches a
        // wrong cut in the tall picture, and the one on the left does so in the wide ones.
        QCOMPARE(circle.pixelColor(edge / 2, 2).green(), 0);
        QCOMPARE(circle.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(circle.pixelColor(edge - 1, edge - 1).alpha(), 0);
        // Partly covered pixels on the edge: neither clear nor whole.
        const int rim = int(edge * 0.1464); // where the circle crosses the diagonal
        // The factor is (1 - 1 / sqrt(2)) / 2. With an edge of 40 it gives 5.86, so pixel 5 on the
        // diagonal, which the circle passes through.
        const int edgeAlpha = circle.pixelColor(rim, rim).alpha();
        QVERIFY2(edgeAlpha > 0 && edgeAlpha < 255, qPrintable(QString::number(edgeAlpha)));
    }

    void circlePictureOfNothingIsNothing()
    {
        // A null picture gives a null result even with a valid size, not an empty square of 40.
        QVERIFY(AvatarStyle::circlePicture(QImage(), QSize(40, 40)).isNull());
    }

    void measures_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("diameter");
        QTest::addColumn<qreal>("edge");
        QTest::addColumn<qreal>("fontSize");
        // A diameter of -1 stands for unset, so the named size decides both the edge and the font.
        QTest::newRow("small") << int(AvatarSizes::Small) << qreal(-1) << qreal(32) << qreal(12);
        QTest::newRow("medium") << int(AvatarSizes::Medium) << qreal(-1) << qreal(44) << qreal(16);
        QTest::newRow("large") << int(AvatarSizes::Large) << qreal(-1) << qreal(72) << qreal(28);
        // With a diameter the font is 0.4 of it: 50 * 0.4 = 20. The named sizes have fonts of
        // their own, since 0.4 * 32 would be 12.8 and not 12.
        QTest::newRow("diameter wins over size") << int(AvatarSizes::Large) << qreal(50) << qreal(50) << qreal(20);
        QTest::newRow("zero diameter is unset") << int(AvatarSizes::Small) << qreal(0) << qreal(32) << qreal(12);
    }

    void measures()
    {
        QFETCH(int, size);
        QFETCH(qreal, diameter);
        QFETCH(qreal, edge);
        QFETCH(qreal, fontSize);
        // Both functions take the same pair, so the edge and the font follow the same choice
        // between size and diameter.
        QCOMPARE(AvatarStyle::edgeFor(size, diameter), edge);
        QCOMPARE(AvatarStyle::initialsPixelSizeFor(size, diameter), fontSize);
    }
};

KOVA_TEST_APPLESS_MAIN(TestAvatarStyle)
#include "tst_avatar_style.moc"

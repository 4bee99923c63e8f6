#include "shared/avatar/avatar_face.h"
#include "shared/avatar/avatar_style.h"
#include "support/harness/test_main.h"

#include <QTest>

class TestAvatarFace : public QObject {
    Q_OBJECT

private slots:
    // The disc with the initials that every avatar of a look shares: the name's gradient
    // inside a circle, transparent outside it, the initials in white over the middle; the
    // edge smooth only where the renderer draws it smooth.
    void faceImage_data()
    {
        QTest::addColumn<bool>("antialiased");
        QTest::addColumn<qreal>("devicePixelRatio");
        QTest::newRow("software renderer") << false << qreal(1);
        QTest::newRow("graphics card") << true << qreal(1);
        QTest::newRow("graphics card, scaled screen") << true << qreal(2);
    }

    void faceImage()
    {
        QFETCH(bool, antialiased);
        QFETCH(qreal, devicePixelRatio);
        AvatarFace face;
        face.setName(QStringLiteral("Ana Souza"));
        face.setDiameter(32);
        const QImage image = face.faceImage(devicePixelRatio, antialiased);
        const int pixels = int(32 * devicePixelRatio);
        QCOMPARE(image.size(), QSize(pixels, pixels));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(pixels - 1, pixels - 1)), 0);
        // Near the top and the bottom of the disc: the two ends of the gradient, darker below.
        const QColor top = image.pixelColor(pixels / 2, int(3 * devicePixelRatio));
        const QColor bottom = image.pixelColor(pixels / 2, pixels - int(3 * devicePixelRatio));
        QCOMPARE(top.alpha(), 255);
        QCOMPARE(bottom.alpha(), 255);
        QVERIFY(top.lightness() > bottom.lightness());
        QCOMPARE(top.hue(), AvatarStyle::firstColor(QStringLiteral("Ana Souza")).hue());
        bool white = false;
        bool partlyCovered = false;
        for (int y = 0; y < pixels; ++y) {
            for (int x = 0; x < pixels; ++x) {
                const QColor c = image.pixelColor(x, y);
                white = white || (c.red() > 240 && c.green() > 240 && c.blue() > 240);
                partlyCovered = partlyCovered || (c.alpha() > 0 && c.alpha() < 255);
            }
        }
        QVERIFY(white);
        QCOMPARE(partlyCovered, antialiased);
    }

    void initialsAndFont()
    {
        AvatarFace face;
        QCOMPARE(face.initials(), QStringLiteral("?"));
        face.setName(QStringLiteral("<b>Bia</b> <i>Lu</i>"));
        QCOMPARE(face.initials(), QStringLiteral("<<"));
        face.setFontFamily(QStringLiteral("Nunito"));
        face.setSize(AvatarSizes::Small);
        QCOMPARE(face.edge(), 32.0);
        QCOMPARE(face.implicitWidth(), 32.0);
        QCOMPARE(face.initialsFont().pixelSize(), 12);
        QCOMPARE(face.initialsFont().family(), QStringLiteral("Nunito"));
        QCOMPARE(face.initialsFont().weight(), QFont::DemiBold);
        // A fraction of a pixel is rounded, as a QML font takes it.
        face.setDiameter(32);
        QCOMPARE(face.initialsFont().pixelSize(), 13);
    }

    void pictureSourceOnlyForAnAddress()
    {
        AvatarFace face;
        QVERIFY(face.pictureSource().isEmpty());
        face.setImageUrl(QStringLiteral("https://s.example/a.png"));
        QCOMPARE(face.pictureSource(), AvatarStyle::pictureSource(QStringLiteral("https://s.example/a.png")));
        face.setImageUrl(QStringLiteral("file:///etc/passwd"));
        QVERIFY(face.pictureSource().isEmpty());
    }
};

KOVA_TEST_MAIN(TestAvatarFace)
#include "tst_avatar_face.moc"

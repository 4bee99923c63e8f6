/*
 * Checks the image provider for the program's own pictures by registering it on a QML engine and
 * then calling requestImage on it directly, without loading any QML. Each row gives an id, the
 * size asked for and the size expected, where 0 by 0 stands for a refused or missing picture.
 */
#include "shared/images/asset_image_provider.h"
#include "support/harness/test_main.h"

#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QTest>

// The program's own pictures by file name: the PNGs of its image folder, at the size asked
// for, and nothing outside that folder or in another format.
class TestAssetImageProvider : public QObject {
    Q_OBJECT

private slots:
    void pictures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        // An invalid QSize asks for no scaling, so the picture keeps its own 256 by 256.
        QTest::newRow("the brand icon") << "kova_icon.png" << QSize() << QSize(256, 256);
        QTest::newRow("scaled as asked") << "kova_icon.png" << QSize(32, 32) << QSize(32, 32);
        QTest::newRow("missing") << "nothing_here.png" << QSize() << QSize(0, 0);
        // The path leads back to an existing picture, yet it is refused because an id must be a
        // bare file name.
        QTest::newRow("another folder") << "../images/kova_icon.png" << QSize() << QSize(0, 0);
        QTest::newRow("a path of the resources") << ":/qt/qml/Kova/assets/images/kova_icon.png" << QSize() << QSize(0, 0);
        QTest::newRow("not a PNG name") << "kova_icon.ico" << QSize() << QSize(0, 0);
        QTest::newRow("empty") << "" << QSize() << QSize(0, 0);
    }

    void pictures()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        QQmlEngine engine;
        AssetImages::install(&engine);
        // The engine owns the provider and returns it as its base type, hence the cast and no
        // delete.
        auto* provider = static_cast<QQuickImageProvider*>(engine.imageProvider(AssetImages::kProviderId));
        QVERIFY(provider);
        // An impossible starting value shows that the provider writes the size even when it finds
        // no picture.
        QSize size(-5, -5);
        const QImage image = provider->requestImage(id, &size, requested);
        // A null QImage reports 0 by 0, so the same comparison covers the failing rows.
        QCOMPARE(image.size(), expected);
        QCOMPARE(size, expected);
    }
};

KOVA_TEST_MAIN(TestAssetImageProvider)
#include "tst_asset_image_provider.moc"

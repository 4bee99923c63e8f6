#include "app/load_app_fonts.h"
#include "support/harness/test_main.h"

#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The bundled fonts as start-up registers them: into the host's window while it holds
// nothing yet. A class of its own, so that its process has registered no font before.
class TestFontRegistration : public QObject {
    Q_OBJECT
private slots:
    // The texts made after the registration use the bundled family, and the window's first
    // frame draws them as laid out: it does not drop the resolved fonts and lay out every
    // text again, as it does after a font database change it was told of.
    void textsOfAnEmptyWindowAreLaidOutOnce()
    {
        QQuickWindow window;
        window.resize(320, 120);
        QVERIFY(loadAppFonts());

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
Column {
    property int linesLaidOut: 0
    Text { text: "Regular"; font.pixelSize: 14; onLineLaidOut: parent.linesLaidOut++ }
    Text { text: "Bold"; font.pixelSize: 15; font.weight: Font.Bold; onLineLaidOut: parent.linesLaidOut++ }
    Text { text: "\ue0c9"; font.family: "Material Icons"; font.pixelSize: 24; onLineLaidOut: parent.linesLaidOut++ }
}
)",
                          QUrl(QStringLiteral("qrc:/font_registration/Texts.qml")));
        std::unique_ptr<QObject> made(component.create());
        auto* root = qobject_cast<QQuickItem*>(made.get());
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        QCOMPARE(root->property("linesLaidOut").toInt(), 3);

        const QList<QQuickItem*> texts = root->childItems();
        QCOMPARE(QFontInfo(texts.at(0)->property("font").value<QFont>()).family(), QStringLiteral("Nunito"));
        QCOMPARE(QFontInfo(texts.at(1)->property("font").value<QFont>()).family(), QStringLiteral("Nunito"));
        QCOMPARE(QFontInfo(texts.at(2)->property("font").value<QFont>()).family(), QStringLiteral("Material Icons"));

        const QImage frame = window.grabWindow();
        QVERIFY(!frame.isNull());
        QCOMPARE(root->property("linesLaidOut").toInt(), 3);
    }
};

KOVA_TEST_MAIN(TestFontRegistration)
#include "tst_font_registration.moc"

/*
 * Checks the theme's colours, its choice between light and dark, and its font sizes, first on
 * theme objects in C++ and then through QML bindings. The expected pixel sizes are a base size
 * times the font scale, rounded to the nearest pixel. The QML tests write a small component to a
 * temporary directory, attach the theme to the view's engine, load the component, and read back
 * from its items what the bindings produced. The theme is then changed under the loaded view, so
 * that the updates are tested and not just the first values.
 */
#include "app/app_theme.h"
#include "app/load_app_fonts.h"
#include "l10n/app_localizations_delegate.h"
#include "support/harness/test_main.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The tests that need a theme object make their own, so a mode or scale set in one does not reach
// another. The fonts registered by loadAppFonts() belong to the process and stay for the tests
// that follow.
class TestAppTheme : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. Qt Quick Controls settles on its style when it is first loaded,
    // so this has to come before a test creates a Button.
    void initTestCase()
    {
        // As the application: a Material control has a font weight of its own.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    void colourRoles_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("roles"); // in the order of the list below

        // primary, on primary, surface, on surface, surface container, surface container
        // highest, outline, on surface variant, page background, dividers
        QTest::newRow("light") << false
                               << QStringList{"#20a078", "#ffffff", "#ffffff", "#1a1e3a", "#f4f6fd",
                                              "#f0f3ff", "#9fa8c8", "#5b6380", "#eef1fb", "#dde3f5"};
        // Each row covers what the other cannot. Surface container highest and dividers share a
        // colour here, so swapping them shows up in the light row; on primary and surface are both
        // white there, so swapping those shows up here.
        QTest::newRow("dark") << true
                              << QStringList{"#20a078", "#ffffff", "#1a1d29", "#e8eaf6", "#20243a",
                                             "#2a2f45", "#6e7591", "#a5abc2", "#12141c", "#2a2f45"};
    }

    void colourRoles()
    {
        QFETCH(bool, dark);
        QFETCH(QStringList, roles);

        const AppThemeData t = dark ? AppTheme::dark() : AppTheme::light();
        QCOMPARE(t.dark, dark);
        // The order has to match the lists in the data function, as the roles are compared by
        // position.
        const QList<QColor> actual{t.primary,  t.onPrimary,        t.surface,    t.onSurface, t.surfaceContainer,
                                   t.surfaceContainerHighest, t.outline, t.onSurfaceVariant, t.background, t.divider};
        QStringList names;
        for (const QColor& c : actual) {
            // name() leaves out the alpha, so a translucent colour would pass the comparison of
            // names below if it were not caught here.
            QCOMPARE(c.alpha(), 255);
            names << c.name();
        }
        QCOMPARE(names, roles);
        QCOMPARE(t.fontFamily, QStringLiteral("Nunito"));
    }

    // The full table of mode and system setting. The system's value matters in the last two rows
    // alone; a fixed mode ignores it.
    void modeSelectsTheTheme_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");

        QTest::newRow("light, system light") << ThemeMode::Light << false << false;
        QTest::newRow("light, system dark") << ThemeMode::Light << true << false;
        QTest::newRow("dark, system light") << ThemeMode::Dark << false << true;
        QTest::newRow("dark, system dark") << ThemeMode::Dark << true << true;
        QTest::newRow("system, system light") << ThemeMode::System << false << false;
        QTest::newRow("system, system dark") << ThemeMode::System << true << true;
    }

    void modeSelectsTheTheme()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);

        AppTheme theme(nullptr);
        // The system's setting is known before the mode is chosen, so a fixed mode has to win over
        // a value already there.
        theme.setSystemDark(systemDark);
        theme.setThemeMode(mode);
        QCOMPARE(theme.isDark(), dark);
        QCOMPARE(theme.data(), dark ? AppTheme::dark() : AppTheme::light());
    }

    // The base sizes are 15 for a title and 13 for a subtitle. At 0.85 they give 12.75 and 11.05,
    // so 13 and 11; at 1.15 they give 17.25 and 14.95, so 17 and 15.
    void fontsCarryTheScale_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("titlePixels");
        QTest::addColumn<int>("subtitlePixels");

        QTest::newRow("0.85") << 0.85 << 13 << 11;
        QTest::newRow("1.0") << 1.0 << 15 << 13;
        QTest::newRow("1.15") << 1.15 << 17 << 15;
        // 15 × 1.3 = 19.5 rounds up to 20, and 13 × 1.3 = 16.9 gives 17.
        QTest::newRow("1.3") << 1.3 << 20 << 17;
    }

    void fontsCarryTheScale()
    {
        QFETCH(qreal, scale);
        QFETCH(int, titlePixels);
        QFETCH(int, subtitlePixels);

        AppTheme theme(nullptr);
        theme.setFontScale(scale);
        QCOMPARE(theme.listTitleFont().pixelSize(), titlePixels);
        // The weights are the same in each row: the scale changes the size alone.
        QCOMPARE(theme.listTitleFont().weight(), QFont::DemiBold);
        QCOMPARE(theme.listSubtitleFont().pixelSize(), subtitlePixels);
        QCOMPARE(theme.listSubtitleFont().weight(), QFont::Normal);
    }

    // Each text style is the theme's family at its size times the user's font scale,
    // rounded as the screens rounded by hand before the styles existed.
    void textStylesCarryTheScale_data()
    {
        // Holds the name of a theme property, which the test looks up at run time.
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("pixels");

        // The size of each style at scale 1.0, in pixels. The loop below makes one row of each
        // pair, and the rows after it pick scales where the product has to be rounded.
        const QList<std::pair<const char*, int>> sizes{
            {"headline", 26}, {"headlineSmall", 22}, {"titleLarge", 20}, {"title", 18},
            {"titleSmall", 16}, {"bodyLarge", 15}, {"body", 14},         {"bodySmall", 13},
            {"label", 12},    {"caption", 11},       {"captionSmall", 10},
        };
        for (const auto& [style, size] : sizes)
            QTest::addRow("%s at 1.0", style) << QByteArray(style) << 1.0 << size;
        QTest::newRow("headline at 1.15") << QByteArray("headline") << 1.15 << 30;   // 29.9
        QTest::newRow("title at 1.3") << QByteArray("title") << 1.3 << 23;           // 23.4
        QTest::newRow("bodyLarge at 0.85") << QByteArray("bodyLarge") << 0.85 << 13; // 12.75
        QTest::newRow("body at 0.85") << QByteArray("body") << 0.85 << 12;           // 11.9
        QTest::newRow("caption at 1.15") << QByteArray("caption") << 1.15 << 13;     // 12.65
        QTest::newRow("captionSmall at 1.3") << QByteArray("captionSmall") << 1.3 << 13;
        QTest::newRow("label at 0.85") << QByteArray("label") << 0.85 << 10;         // 10.2
        // 14 × 1.25 is exactly 17.5 in binary floating point, so this row tests the half itself
        // and not a value slightly beside it.
        QTest::newRow("half rounds up") << QByteArray("body") << 1.25 << 18;         // 17.5
    }

    void textStylesCarryTheScale()
    {
        QFETCH(QByteArray, style);
        QFETCH(qreal, scale);
        QFETCH(int, pixels);

        AppTheme theme(nullptr);
        theme.setFontScale(scale);
        // The lookup goes through the meta-object, as QML's does. An unknown name gives an invalid
        // value, which would turn into a default font, so it is checked first and the style is
        // named in the failure.
        const QVariant value = theme.property(style.constData());
        QVERIFY2(value.isValid(), style.constData());
        const QFont font = value.value<QFont>();
        QCOMPARE(font.pixelSize(), pixels);
        QCOMPARE(font.family(), QStringLiteral("Nunito"));
        // The weight is left to the text: a style never overrides a control's own.
        QVERIFY(!(font.resolveMask() & QFont::WeightResolved));
    }

    // A new theme starts in system mode at scale 1.0, so setting those values again must stay
    // silent.
    void changesAreAnnouncedOnce()
    {
        AppTheme theme(nullptr);
        QSignalSpy changed(&theme, &AppTheme::changed);
        theme.setThemeMode(ThemeMode::System); // unchanged
        theme.setFontScale(1.0);               // unchanged
        QCOMPARE(changed.count(), 0);
        theme.setThemeMode(ThemeMode::Dark);
        theme.setFontScale(1.3);
        // The theme is already dark by its mode, so the result does not change, yet the new system
        // setting is announced as well: three changes, three signals.
        theme.setSystemDark(true);
        QCOMPARE(changed.count(), 3);
    }

    void bundledFontIsTheApplicationDefault()
    {
        QVERIFY(loadAppFonts());
        QVERIFY(loadAppFonts()); // a second call changes nothing
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Nunito")));
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("Nunito"));
        // A QFont repeats the family it was asked for, even if that is not installed. QFontInfo
        // names the font really used, so a fallback at this weight would be noticed.
        QFont semiBold(QStringLiteral("Nunito"));
        semiBold.setWeight(QFont::DemiBold);
        QCOMPARE(QFontInfo(semiBold).family(), QStringLiteral("Nunito"));
        QCOMPARE(QFontDatabase::styles(QStringLiteral("Nunito")).size(), 5);
    }

    // QML texts follow their style's size when the font scale changes: a text in the style
    // as it is, a text that adds a weight and a decoration (which stay), and a control,
    // which keeps its own weight.
    void qmlTextStylesFollowTheScale()
    {
        // Needed before the texts are made; without the bundled font, the family check in the loop
        // could find a fallback.
        loadAppFonts();
        // The directory and its file are deleted at the end of the function. It is declared before
        // the view, so the view goes first.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("Styled.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "plain" takes over the whole style, while "link" binds just the family and the size and
        // sets its weight and underline itself. "reference" sets no font, which makes it the
        // measure of what a Material button looks like untouched.
        file.write(R"(
import QtQuick
import QtQuick.Controls
import Kova

Column {
    Text {
        objectName: "plain"
        text: "a"
        font: AppTheme.bodySmall
    }
    Text {
        objectName: "link"
        text: "b"
        font.family: AppTheme.body.family
        font.pixelSize: AppTheme.body.pixelSize
        font.weight: Font.Bold
        font.underline: true
    }
    Button {
        objectName: "button"
        text: "c"
        font: AppTheme.bodyLarge
    }
    Button {
        objectName: "reference"
        text: "d"
    }
}
)");
        // Writes the buffered text out; the engine opens the file on its own and could otherwise
        // find it empty or cut short.
        file.close();

        // Declared before the view and so destroyed after it: the bindings do not outlive the
        // theme they read.
        AppTheme theme(nullptr);
        QQuickView view;
        // The bindings are evaluated while the component loads, so the theme has to be attached
        // before setSource().
        AppTheme::attachTo(view.engine(), &theme);
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        QCOMPARE(view.status(), QQuickView::Ready);
        auto* root = view.rootObject();
        // A missing item gives a default font instead of a null access, so a wrong name ends in a
        // failed comparison and not in a crash.
        const auto fontOf = [root](const char* name) {
            auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(name));
            return item ? item->property("font").value<QFont>() : QFont();
        };

        // Without this the weight comparison in the loop could prove nothing: if the reference
        // were of normal weight, a style that forced normal weight on the button would go
        // unnoticed.
        QVERIFY(fontOf("reference").weight() != QFont::Normal); // Material's button weight

        // The sizes are 13, 14 and 15 times the scale. At 1.3 that is 16.9, 18.2 and 19.5, so 17,
        // 18 and 20; at 0.85 it is 11.05, 11.9 and 12.75, so 11, 12 and 13. The view is not
        // reloaded between the steps, so the texts have to both grow and shrink through their
        // bindings.
        for (const auto& [scale, small, body, large] :
             QList<std::tuple<qreal, int, int, int>>{{1.0, 13, 14, 15}, {1.3, 17, 18, 20}, {0.85, 11, 12, 13}}) {
            theme.setFontScale(scale);
            QCOMPARE(fontOf("plain").pixelSize(), small);
            QCOMPARE(fontOf("plain").weight(), QFont::Normal);
            QCOMPARE(QFontInfo(fontOf("plain")).family(), QStringLiteral("Nunito"));
            QCOMPARE(fontOf("link").pixelSize(), body);
            QCOMPARE(fontOf("link").weight(), QFont::Bold);
            QVERIFY(fontOf("link").underline());
            QCOMPARE(fontOf("button").pixelSize(), large);
            QCOMPARE(fontOf("button").weight(), fontOf("reference").weight());
        }
    }

    // QML reads the theme and the catalogue attached to its engine, and follows changes.
    void qmlBindsToTheThemeAndTheCatalogue()
    {
        loadAppFonts();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("Probe.qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The label joins a plain catalogue entry with one that takes an argument. Its two extra
        // properties bring the theme's state out to where the C++ side can read it.
        file.write(R"(
import QtQuick
import Kova

Rectangle {
    width: 200; height: 60
    color: AppTheme.background
    Text {
        objectName: "label"
        text: AppLocalizations.navChats + " " + AppLocalizations.updateReadyTitle("2.0")
        color: AppTheme.onSurface
        font.family: AppTheme.fontFamily
        font.pixelSize: Math.round(15 * AppTheme.fontScale)
        property bool dark: AppTheme.isDark
        property bool systemMode: AppTheme.themeMode === ThemeMode.System
    }
}
)");
        file.close();

        AppTheme theme(nullptr);
        // A fixed locale keeps the expected text independent of the machine's language. The engine
        // is given a bare pointer, so this owner has to outlive the view and is declared before
        // it.
        const auto catalogue = AppLocalizationsDelegate::load(QLocale(QStringLiteral("pt_BR")));
        QQuickView view;
        AppTheme::attachTo(view.engine(), &theme);
        AppLocalizations::attachTo(view.engine(), catalogue.get());
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        auto* root = view.rootObject();
        auto* label = root->findChild<QQuickItem*>(QStringLiteral("label"));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QString::fromUtf8("Conversas Atualização 2.0 pronta"));
        // The light row's "on surface", and below it the page background. Nothing has told this
        // theme that the system is dark, so system mode gives light.
        QCOMPARE(label->property("color").value<QColor>(), QColor(0x1A1E3A));
        QCOMPARE(root->property("color").value<QColor>(), QColor(0xEEF1FB));
        QCOMPARE(label->property("font").value<QFont>().pixelSize(), 15);
        QCOMPARE(QFontInfo(label->property("font").value<QFont>()).family(), QStringLiteral("Nunito"));
        QVERIFY(label->property("systemMode").toBool());

        // The checks follow without processing events, so both changes have to reach the bindings
        // within the setter calls. The label's size becomes 15 × 1.3 = 19.5, which Math.round()
        // takes to 20.
        theme.setThemeMode(ThemeMode::Dark);
        theme.setFontScale(1.3);
        QVERIFY(label->property("dark").toBool());
        QVERIFY(!label->property("systemMode").toBool());
        QCOMPARE(label->property("color").value<QColor>(), QColor(0xE8EAF6));
        QCOMPARE(root->property("color").value<QColor>(), QColor(0x12141C));
        QCOMPARE(label->property("font").value<QFont>().pixelSize(), 20);
    }
};

KOVA_TEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"

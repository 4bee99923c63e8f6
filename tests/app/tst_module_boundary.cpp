#include "app/app_theme.h"
#include "l10n/app_localizations.h"
#include "support/harness/test_main.h"

#include <QLocale>
#include <QMetaType>
#include <QSignalSpy>
#include <QTest>

// The application module binds its references to its own functions and data when it is
// linked (src/CMakeLists.txt). A program that links the module must still meet the same
// objects the module uses: a signal it connects to is the one the module emits, an object
// the module made casts to the module's class here, and a type of the module has one
// meta-type id on both sides.
class TestModuleBoundary : public QObject {
    Q_OBJECT
private slots:
    void aSignalConnectedHereIsTheOneTheModuleEmits()
    {
        AppTheme theme(nullptr);
        QSignalSpy changed(&theme, &AppTheme::changed);
        bool heard = false;
        connect(&theme, &AppTheme::changed, this, [&heard] { heard = true; });
        theme.setSystemDark(!theme.systemDark()); // emits inside the module
        QCOMPARE(changed.count(), 1);
        QVERIFY(heard);
    }

    void anObjectOfTheModuleHasItsMetaObjectHere()
    {
        AppTheme theme(nullptr);
        QObject* object = &theme;
        QCOMPARE(object->metaObject(), &AppTheme::staticMetaObject); // the module's override
        QCOMPARE(qobject_cast<AppTheme*>(object), &theme);
        // Made by the module, of a class of its own below the one asked for.
        const std::unique_ptr<AppLocalizations> texts = AppLocalizations::forLocale(QLocale(QStringLiteral("pt_BR")));
        QCOMPARE(qobject_cast<AppLocalizations*>(static_cast<QObject*>(texts.get())), texts.get());
    }

    void aTypeOfTheModuleHasOneMetaType()
    {
        AppTheme theme(nullptr);
        const QVariant mode = theme.property("themeMode"); // made by the module's meta-object code
        const QMetaType here = QMetaType::fromType<ThemeModes::ThemeMode>();
        // One type, one id: the interface objects behind it may be one per binary (clang
        // keeps a hidden copy in each), and Qt tells types apart by id, not by interface.
        QCOMPARE(mode.metaType(), here);
        QCOMPARE(mode.metaType().id(), here.id());
        QCOMPARE(mode.value<ThemeModes::ThemeMode>(), theme.themeMode());
    }
};

KOVA_TEST_MAIN(TestModuleBoundary)
#include "tst_module_boundary.moc"

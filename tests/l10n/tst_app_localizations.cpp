/*
 * Checks how a system locale leads to a text catalogue, and that the English and Portuguese
 * catalogues are complete. There are two ways in: forLocale gives English for a language it
 * doesn't have, while load accepts only supported languages and throws for the others. The
 * remaining cases check the texts themselves, first with a version number inserted and then over
 * every property the catalogue class declares.
 */
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "support/harness/test_main.h"

#include <QTest>

#include <stdexcept>

class TestAppLocalizations : public QObject {
    Q_OBJECT
private slots:
    void localeChoice_data()
    {
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("catalogue");

        QTest::newRow("Portuguese, Brazil") << "pt_BR" << true << "pt";
        // The country plays no part: both Portuguese locales get the one "pt" catalogue.
        QTest::newRow("Portuguese, Portugal") << "pt_PT" << true << "pt";
        QTest::newRow("Portuguese, no country") << "pt" << true << "pt";
        QTest::newRow("Portuguese, BCP 47 form") << "pt-BR" << true << "pt";
        QTest::newRow("English, United States") << "en_US" << true << "en";
        QTest::newRow("English, United Kingdom") << "en_GB" << true << "en";
        // Unsupported, yet the catalogue column says "en": that is the forLocale fallback, which
        // load doesn't have.
        QTest::newRow("German") << "de_DE" << false << "en";
        QTest::newRow("French") << "fr" << false << "en";
        QTest::newRow("Hebrew under its old code iw") << "iw" << false << "en";
        QTest::newRow("Hebrew") << "he_IL" << false << "en";
        QTest::newRow("C locale") << "C" << false << "en";
    }

    void localeChoice()
    {
        QFETCH(QString, systemLocale);
        QFETCH(bool, supported);
        QFETCH(QString, catalogue);

        const QLocale locale(systemLocale);
        QCOMPARE(AppLocalizationsDelegate::isSupported(locale), supported);
        QCOMPARE(AppLocalizations::forLocale(locale)->languageCode(), catalogue);
        // The caller must ask isSupported before load, since an unsupported locale makes it throw.
        if (supported)
            QCOMPARE(AppLocalizationsDelegate::load(locale)->languageCode(), catalogue);
        else
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AppLocalizationsDelegate::load(locale));
    }

    void oldHebrewCodeReadsAsHebrew()
    {
        // Explains the "iw" row above: QLocale knows the old code as Hebrew, so that row tests a
        // real unsupported language and not an unreadable name.
        QCOMPARE(QLocale(QStringLiteral("iw")).language(), QLocale::Hebrew);
    }

    void supportedLocalesAreEnglishThenPortuguese()
    {
        const QList<QLocale> locales = AppLocalizationsDelegate::supportedLocales();
        // A failed QCOMPARE leaves the function, so the two index reads below run only when both
        // entries exist.
        QCOMPARE(locales.size(), 2);
        QCOMPARE(locales[0].language(), QLocale::English);
        QCOMPARE(locales[1].language(), QLocale::Portuguese);
    }

    void versionIsInsertedInPlace_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("ready");

        QTest::newRow("en") << "en" << "Version 1.46.0+54 is available." << "Update 1.46.0+54 ready";
        QTest::newRow("pt") << "pt" << QString::fromUtf8("Está disponível a versão 1.46.0+54.")
                            << QString::fromUtf8("Atualização 1.46.0+54 pronta");
    }

    void versionIsInsertedInPlace()
    {
        QFETCH(QString, language);
        QFETCH(QString, available);
        QFETCH(QString, ready);

        const auto catalogue = AppLocalizationsDelegate::load(QLocale(language));
        QCOMPARE(catalogue->updateAvailableTitle(QStringLiteral("1.46.0+54")), available);
        QCOMPARE(catalogue->updateReadyTitle(QStringLiteral("1.46.0+54")), ready);
        // A version that looks like a placeholder is inserted as it is.
        QVERIFY(catalogue->updateReadyTitle(QStringLiteral("%1")).contains(QStringLiteral(" %1 ")));
    }

    void everyEntryIsTranslated()
    {
        const auto en = AppLocalizationsDelegate::load(QLocale(QLocale::English));
        const auto pt = AppLocalizationsDelegate::load(QLocale(QLocale::Portuguese));
        const QMetaObject* meta = &AppLocalizations::staticMetaObject;
        // Starting at propertyOffset skips what is inherited, such as QObject's objectName, which
        // would be empty. A property added to the catalogue is checked here with no change to the
        // test.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString english = property.read(en.get()).toString();
            const QString portuguese = property.read(pt.get()).toString();
            // The property name is the failure message, since the loop has no data rows to tell
            // which entry is wrong.
            QVERIFY2(!english.isEmpty() && !portuguese.isEmpty(), property.name());
            // Equal texts are taken as a forgotten translation, so an entry spelled alike in both
            // languages fails here too.
            QVERIFY2(english != portuguese, property.name());
        }
    }
};

KOVA_TEST_APPLESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"

/*
 * Drives the integrations hub screen in a QML harness against a fake server. The rig owns the
 * server and a provider container; loadHub() hands the rig's session, repository and company
 * selection to the harness container, so screen and test act on the same objects. The tests sign
 * in through that session, load the hub, click items by object name, then check the screen or the
 * requests the server recorded. init() has to build the rig before loadHub() can read from it.
 */
#include "features/auth/data/auth_providers.h"
#include "features/integrations/data/integrations_providers.h"
#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_integrations_endpoints.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/qml_harness.h"
#include "support/harness/queued_turns.h"
#include "support/harness/test_main.h"

#include <QQuickItem>
#include <QTest>

// The integrations panel as a user meets it: the hub's notice and tiles, the company in
// scope, and a key's secret shown once.
class TestIntegrationsScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> rig;
    // Declared after the rig, so plain destruction also drops the harness first.
    std::unique_ptr<QmlHarness> harness;

    SessionController& session() { return *rig->container->read(sessionControllerProvider); }

    QQuickItem* loadHub()
    {
        harness = std::make_unique<QmlHarness>();
        // The overrides come before load(), so the screen finds the rig's objects from its first
        // read on.
        harness->container.overrideWithValue(sessionControllerProvider, rig->container->read(sessionControllerProvider));
        harness->container.overrideWithValue(integrationsRepositoryProvider,
                                             rig->container->read(integrationsRepositoryProvider));
        harness->container.overrideWithValue(selectedCompanyIdProvider, rig->container->read(selectedCompanyIdProvider));
        return harness->load(QStringLiteral("screens/integrations/IntegrationsHubScreen.qml"));
    }
    /// An item anywhere, popups included.
    QQuickItem* item(const QString& objectName)
    {
        // The visual tree is tried first. The cast below turns a hit that is no item, such as a
        // Popup, into null.
        if (QQuickItem* found = harness->find(objectName))
            return found;
        return qobject_cast<QQuickItem*>(object(objectName));
    }
    /// Any object, popups of the pages pushed on the hub's own stack included.
    QObject* object(const QString& objectName)
    {
        if (QObject* found = harness->findObject(objectName))
            return found;
        if (QQuickItem* found = harness->find(objectName))
            return found;
        // Last resort: search below whichever of these pages is found. A popup on a page missing
        // from this list is not reached this way.
        for (const char* page : {"apiKeysScreen", "botsScreen", "webhooksScreen", "quotaScreen"})
            if (QQuickItem* shown = harness->find(QString::fromLatin1(page)))
                if (QObject* found = shown->findChild<QObject*>(objectName))
                    return found;
        return nullptr;
    }
    bool shows(const QString& objectName)
    {
        QQuickItem* item = this->item(objectName);
        // A missing item counts as not shown, so !shows() holds both for a hidden item and for one
        // never created.
        return item && item->isVisible();
    }
    void signIn(const char* name, const char* password)
    {
        QVERIFY(awaitTask(session().login(QString::fromLatin1(name), QString::fromLatin1(password))).isOk());
    }

private slots:
    void init()
    {
        rig = std::make_unique<ServerTestRig>();
        seedDemoAccounts(rig->server->state());
        // Gives demo the panel permission. ana stays as seeded, and the first test relies on that
        // difference.
        rig->server->state().auth.find("demo")->painelIntegracao = true;
        seedFakeIntegrationsCompany(rig->server->state(), 7);
    }
    void cleanup()
    {
        // The harness holds objects read from the rig's container, so it goes first.
        harness.reset();
        rig.reset();
    }

    void theTilesAppearOnceTheUserMayUseThePanel()
    {
        signIn("ana", "ana12345");
        QVERIFY(loadHub());
        QVERIFY(shows("integrations.restricted"));
        QCOMPARE(harness->countVisibleTexts(QStringLiteral("Acesso restrito")), 1);
        QVERIFY(!shows("integrations.tile.keys"));
        QCoro::waitFor(session().logout());
        signIn("demo", "demo1234");
        // The hub is not loaded again: it has to follow the shared session through logout and the
        // second login.
        QTRY_VERIFY(shows("integrations.tile.keys"));
        QVERIFY(!shows("integrations.restricted"));
        QCOMPARE(harness->countVisibleTexts(QStringLiteral("API")), 1);
    }

    void withoutACompanyEveryTileAsksForOne_data()
    {
        QTest::addColumn<QString>("tile");
        // Qt Test runs init() and cleanup() around each row, so no company is left over from the
        // tile before.
        for (const char* tile : {"keys", "bots", "webhooks", "quota"})
            QTest::newRow(tile) << QString::fromLatin1(tile);
    }
    void withoutACompanyEveryTileAsksForOne()
    {
        QFETCH(QString, tile);
        signIn("demo", "demo1234");
        QVERIFY(loadHub());
        harness->click(item("integrations.tile." + tile));
        QTRY_VERIFY(shows("integrations.snackBar"));
        QCOMPARE(item("integrations.snackText")->property("text").toString(),
                 QStringLiteral("Selecione uma empresa para continuar."));
        // Signing in may reach the server, so the check is about the key endpoint alone.
        QVERIFY(rig->server->requests().isEmpty() ||
                rig->server->requestsTo("/api/integration_keys.php").isEmpty());
    }

    void aNewKeysSecretIsShownOnceAndCleared()
    {
        signIn("demo", "demo1234");
        QVERIFY(loadHub());
        harness->type(item("integrations.company"), QStringLiteral("7"));
        // Typing in the field must reach the selection shared with the rig, not just the text box.
        QCOMPARE(rig->container->read(selectedCompanyIdProvider)->id(), std::optional<qint64>(7));
        harness->click(item("integrations.tile.keys"));
        QTRY_VERIFY(shows("apiKeyRow:11"));
        QVERIFY(shows("apiKeyRow:12"));
        // The page has slid into place.
        QTRY_COMPARE(item("apiKeysScreen")->mapToScene(QPointF(0, 0)).x(), 0.0);

        harness->click(item("integrations.fab"));
        // A popup's "opened" turns true only when its enter transition is over, hence the wait.
        QTRY_VERIFY(object("newKeyLabelDialog")->property("opened").toBool());
        QCOMPARE(object("newKeyLabelField")->property("text").toString(), QStringLiteral("produção"));
        harness->click(item("newKeyCreate"));

        QObject* created = object("apiKeyCreatedDialog");
        QTRY_VERIFY(created->property("opened").toBool());
        // The server's own record of the first token issued; the dialog must show exactly this
        // text.
        const QString token = rig->server->state().integrations.issuedTokens.value(0);
        QVERIFY(!token.isEmpty());
        QCOMPARE(object("bearer-once-text")->property("text").toString(), token);
        // A tap outside does not close it.
        QTest::mouseClick(harness->view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Lets a close triggered by the tap take effect before the dialog is checked.
        kova::test::runQueuedTurns();
        QVERIFY(created->property("opened").toBool());

        harness->click(item("integrations.secretSaved"));
        QTRY_VERIFY(!created->property("visible").toBool());
        QCOMPARE(object("bearer-once-text")->property("text").toString(), QString());
        QTRY_COMPARE(rig->server->requestsTo("/api/integration_keys.php").size(), 3); // list, create, reload
    }
};

KOVA_TEST_MAIN(TestIntegrationsScreens)
#include "tst_integrations_screens.moc"

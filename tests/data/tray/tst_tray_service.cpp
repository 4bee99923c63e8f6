/*
 * Drives the tray service through a fake tray and a fake window that note each call as a short
 * text, so the order of effects can be compared as a list. A test calls init on the service,
 * clears the window's notes to drop those of the setup, then plays the user by clicking close or
 * emitting a tray signal. What closing does depends on how init went: the window hides if the tray
 * icon is in place and is minimised otherwise.
 */
#include "data/tray/tray_service.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_system_tray.h"
#include "support/platform/fake_window_controller.h"

#include <QTest>

// Living in the tray: closing puts the window away, the icon brings it back, "Fechar" ends.
class TestTrayService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeSystemTray> tray;
    std::shared_ptr<FakeWindowController> window;
    std::unique_ptr<TrayService> service;

    // The service shares ownership of both fakes, so replacing them here does not pull them away
    // from the previous service, which lives until the last assignment.
    void start()
    {
        tray = std::make_shared<FakeSystemTray>();
        window = std::make_shared<FakeWindowController>();
        service = std::make_unique<TrayService>(tray, window, QStringLiteral("/app/data/assets/images/kova_tray.ico"));
    }

private slots:
    void init() { start(); }

    void initSetsTheIconTooltipAndMenuOnce()
    {
        service->init();
        // The repeated call must add nothing: no second menu, and no second listener.
        service->init();
        QCOMPARE(window->actions, QStringList{QStringLiteral("preventClose:on")});
        QCOMPARE(tray->actions, (QStringList{QStringLiteral("setIcon"), QStringLiteral("setToolTip"),
                                             QStringLiteral("setContextMenu")}));
        QCOMPARE(tray->icon, QStringLiteral("/app/data/assets/images/kova_tray.ico"));
        QCOMPARE(tray->toolTip, QStringLiteral("Kova Messenger"));
        QCOMPARE(tray->items.size(), 3);
        QCOMPARE(tray->items[0].key, QStringLiteral("show"));
        QCOMPARE(tray->items[0].label, QStringLiteral("Abrir Kova Messenger"));
        QVERIFY(tray->items[1].separator);
        QVERIFY(!tray->items[1].enabled);
        QCOMPARE(tray->items[2].key, QStringLiteral("exit"));
        QCOMPARE(tray->items[2].label, QStringLiteral("Fechar"));

        // One listener: one close request hides once.
        window->actions.clear();
        window->clickClose();
        QCOMPARE(window->actions, QStringList{QStringLiteral("hide")});
    }

    void closingHidesWhileTheIconIsShownElseMinimises_data()
    {
        // Hiding is allowed only when both conditions hold, a tray that is shown and an icon that
        // was set. Without an icon to click, a hidden window would leave the user no way back, so
        // it goes to the taskbar instead.
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("iconFails");
        QTest::addColumn<QString>("action");
        QTest::newRow("icon shown") << true << false << "hide";
        QTest::newRow("no tray on this desktop") << false << false << "minimize";
        QTest::newRow("icon could not be set") << true << true << "minimize";
    }
    void closingHidesWhileTheIconIsShownElseMinimises()
    {
        QFETCH(bool, shown);
        QFETCH(bool, iconFails);
        QFETCH(QString, action);
        tray->shown = shown;
        tray->failIcon = iconFails;
        if (iconFails)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("windows-tray: falha ao iniciar a bandeja")));
        service->init();
        // The failed attempt is still noted, and setup of the tray stops right there.
        if (iconFails)
            QCOMPARE(tray->actions, QStringList{QStringLiteral("setIcon")}); // no tooltip, no menu
        window->actions.clear();
        window->clickClose();
        QCOMPARE(window->actions, QStringList{action});
        QVERIFY(window->preventClose); // the program keeps running
    }

    void leftClickBringsTheWindowBack()
    {
        service->init();
        window->clickClose();
        // Set by hand so that the restore step is due; the "show" menu item below, used on a
        // window that is not minimised, goes straight from show to focus.
        window->minimized = true;
        window->actions.clear();
        emit tray->leftButtonDown();
        QCOMPARE(window->actions, (QStringList{QStringLiteral("show"), QStringLiteral("restore"), QStringLiteral("focus")}));
        window->actions.clear();
        // The press has already acted, so the release must do nothing, or one click would bring
        // the window up twice.
        emit tray->leftButtonUp();
        QVERIFY(window->actions.isEmpty());
    }

    void rightClickOpensTheMenu()
    {
        service->init();
        emit tray->rightButtonDown();
        emit tray->rightButtonUp();
        // Press and release together open the menu once.
        QCOMPARE(tray->actions.count(QStringLiteral("popUp")), 1);
    }

    void menuItems()
    {
        service->init();
        window->actions.clear();
        emit tray->menuItemClicked(tray->idOf(QStringLiteral("show")));
        QCOMPARE(window->actions, (QStringList{QStringLiteral("show"), QStringLiteral("focus")}));

        window->actions.clear();
        // Ids that belong to no action are ignored without touching the window.
        emit tray->menuItemClicked(999); // no such item
        emit tray->menuItemClicked(tray->items[1].id); // the separator
        QVERIFY(window->actions.isEmpty());

        emit tray->menuItemClicked(tray->idOf(QStringLiteral("exit")));
        // The close guard comes off before the window is destroyed, and the window is never hidden
        // on the way out.
        QCOMPARE(window->actions, (QStringList{QStringLiteral("preventClose:off"), QStringLiteral("destroy")}));
        QVERIFY(tray->actions.contains(QStringLiteral("destroy")));
        QVERIFY(!window->actions.contains(QStringLiteral("hide")));
    }

    void quitGoesOnWhenTheIconCannotBeRemoved()
    {
        service->init();
        // Removing the icon now fails, yet quit must not throw and must take the same two window
        // steps, or the program could not be ended.
        tray->failDestroy = true;
        window->actions.clear();
        service->quit();
        QCOMPARE(window->actions, (QStringList{QStringLiteral("preventClose:off"), QStringLiteral("destroy")}));
    }
};

KOVA_TEST_MAIN(TestTrayService)
#include "tst_tray_service.moc"

/*
 * Checks that FreedesktopScreenWakeLock keeps the display awake through whichever D-Bus service is
 * there. Fakes of the screen saver and of the portal are put on a private bus, one or both
 * according to the test row, and the lock connects as a separate client. The test holds twice and
 * releases twice, then looks at the state the fakes kept. The screen saver is preferred, and the
 * portal is used when it is absent.
 */
#include "platform/power/freedesktop_screen_wake_lock.h"
#include "support/harness/await_task.h"
#include "support/harness/private_session_bus.h"
#include "support/harness/test_main.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QTest>

// org.freedesktop.ScreenSaver's inhibitor list.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Keyed by the cookie handed out, so an inhibitor goes away only when the client returns the
    // right one.
    QHash<uint, QString> inhibitors;
    uint next = 40;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        // The counter is raised first, so the first cookie is 41, and the same value is then
        // returned.
        inhibitors.insert(++next, application + " / " + reason);
        return next;
    }
    void UnInhibit(uint cookie) { inhibitors.remove(cookie); }
};

// One inhibition of the desktop portal, closed through its request object.
class FakePortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    bool closed = false;
public slots:
    void Close() { closed = true; }
};

// The desktop portal's Inhibit.
class FakePortalInhibit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    // Not owned. It must be set before the first Inhibit call, which registers the request object
    // through it.
    QDBusConnection* bus = nullptr;
    FakePortalRequest request;
    uint flags = 0;
    QString reason;

public slots:
    QDBusObjectPath Inhibit(const QString&, uint flagsGiven, const QVariantMap& options)
    {
        flags = flagsGiven;
        reason = options.value("reason").toString();
        const QString path = "/org/freedesktop/portal/desktop/request/1/kova";
        // The request appears on the bus only now, and its path is the answer. The client ends the
        // inhibition by calling Close on that path, not on the portal object.
        bus->registerObject(path, &request, QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }
};

// The display wake lock over D-Bus: the screen saver's inhibitor, the portal's as fallback.
class TestFreedesktopScreenWakeLock : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> daemon;
    QDBusConnection serviceBus{QString()};
    std::unique_ptr<FakeScreenSaver> screenSaver;
    std::unique_ptr<FakePortalInhibit> portal;

private slots:
    void init()
    {
        // init runs before every data row, so a row starts on a new bus without the services of
        // the row before.
        daemon = std::make_unique<PrivateSessionBus>();
        if (!daemon->isRunning())
            QSKIP("dbus-daemon is not available");
        serviceBus = daemon->connect("services");
    }
    void cleanup()
    {
        // The fakes go before the daemon they are registered on, and the pointers are null again
        // for rows that create just one of them.
        screenSaver.reset();
        portal.reset();
        daemon.reset();
    }

    void heldAndReleased_data()
    {
        QTest::addColumn<bool>("withScreenSaver");
        QTest::addColumn<bool>("withPortal");
        QTest::newRow("screen saver") << true << false;
        QTest::newRow("screen saver preferred") << true << true;
        QTest::newRow("portal as fallback") << false << true;
    }
    void heldAndReleased()
    {
        QFETCH(bool, withScreenSaver);
        QFETCH(bool, withPortal);
        if (withScreenSaver) {
            screenSaver = std::make_unique<FakeScreenSaver>();
            QVERIFY(serviceBus.registerObject("/org/freedesktop/ScreenSaver", screenSaver.get(), QDBusConnection::ExportAllSlots));
            QVERIFY(serviceBus.registerService("org.freedesktop.ScreenSaver"));
        }
        if (withPortal) {
            portal = std::make_unique<FakePortalInhibit>();
            portal->bus = &serviceBus;
            QVERIFY(serviceBus.registerObject("/org/freedesktop/portal/desktop", portal.get(), QDBusConnection::ExportAllSlots));
            QVERIFY(serviceBus.registerService("org.freedesktop.portal.Desktop"));
        }
        FreedesktopScreenWakeLock lock(daemon->connect("client"), "Kova");
        awaitTask(lock.setHeld(true, "Chamada em curso"));
        // Holding again must not add a second inhibitor. The list compared below would then have
        // two entries, and one release would leave the screen inhibited.
        awaitTask(lock.setHeld(true, "Chamada em curso"));
        if (withScreenSaver) {
            QCOMPARE(screenSaver->inhibitors.values(), QStringList{"Kova / Chamada em curso"});
        } else {
            QCOMPARE(portal->flags, 8u);
            QCOMPARE(portal->reason, QString("Chamada em curso"));
        }
        // The reason is still empty, which shows the portal was not asked while the screen saver
        // was there.
        if (withPortal && withScreenSaver)
            QCOMPARE(portal->reason, QString());
        awaitTask(lock.setHeld(false, QString()));
        if (withScreenSaver)
            QVERIFY(screenSaver->inhibitors.isEmpty());
        else
            QVERIFY(portal->request.closed);
        // Nothing is held any more; a second release has to finish without throwing.
        awaitTask(lock.setHeld(false, QString()));
    }

    void noServiceFails()
    {
        // Neither fake is registered in this test, so the lock finds no service to ask.
        FreedesktopScreenWakeLock lock(daemon->connect("client"), "Kova");
        bool failed = false;
        try {
            awaitTask(lock.setHeld(true, "Chamada em curso"));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        // After a failed hold there is nothing to give back, so the release must not fail as well.
        awaitTask(lock.setHeld(false, QString()));
    }
};

KOVA_TEST_GUILESS_MAIN(TestFreedesktopScreenWakeLock)
#include "tst_freedesktop_screen_wake_lock.moc"

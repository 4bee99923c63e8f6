/*
 * Checks the advice DesktopRuntimePermissions gives for each permission and the status it reports
 * for notifications when there is no session bus.
 */
#include "platform/permissions/desktop_runtime_permissions.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QTest>

// Lets the enum be stored in a QVariant, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(RuntimePermission)

// The permissions of a Linux desktop: nothing asks, so every row says how to change it.
class TestDesktopRuntimePermissions : public QObject {
    Q_OBJECT

private slots:
    void everyPermissionSaysHowToChangeIt_data()
    {
        QTest::addColumn<RuntimePermission>("permission");
        QTest::newRow("notification") << RuntimePermission::notification;
        QTest::newRow("camera") << RuntimePermission::camera;
        QTest::newRow("microphone") << RuntimePermission::microphone;
    }
    void everyPermissionSaysHowToChangeIt()
    {
        QFETCH(RuntimePermission, permission);
        // No connection was opened under this name, so the object is not connected; the advice
        // must not depend on a bus.
        const DesktopRuntimePermissions desktop(QDBusConnection(QStringLiteral("kova-no-bus")));
        const QString granted = desktop.howToChange(permission, PermissionStatus::granted);
        const QString denied = desktop.howToChange(permission, PermissionStatus::denied);
        QVERIFY(!granted.isEmpty());
        QVERIFY(!denied.isEmpty());
        QVERIFY(granted != denied);
        // Both kinds of denial give the same text, so callers need not tell them apart.
        QCOMPARE(desktop.howToChange(permission, PermissionStatus::permanentlyDenied), denied);
    }

    void withoutASessionBusNotificationsAreDenied()
    {
        DesktopRuntimePermissions desktop(QDBusConnection(QStringLiteral("kova-no-bus")));
        QCOMPARE(awaitTask(desktop.status(RuntimePermission::notification)), PermissionStatus::denied);
    }
};

KOVA_TEST_GUILESS_MAIN(TestDesktopRuntimePermissions)
#include "tst_desktop_runtime_permissions.moc"

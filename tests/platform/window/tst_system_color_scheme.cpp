/*
 * Serves a fake settings portal on a private D-Bus daemon and checks how SystemColorScheme turns
 * its answers and change signals into prefersDark(). A test picks the stored value with
 * startPortal(), or starts no portal at all, then calls start() and waits for the first read. Of
 * the tested values only the unsigned 1 means dark; a missing portal or setting means light.
 */
#include "platform/window/system_color_scheme.h"
#include "support/harness/private_session_bus.h"
#include "support/harness/test_main.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

// The desktop portal's settings, as far as the colour scheme goes.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariant colorScheme; // invalid: the setting does not exist

public slots:
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message)
    {
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")
            || !colorScheme.isValid()) {
            // Marking the reply as delayed stops Qt from sending the return value, so the error
            // sent by hand is the one answer and the empty return below is ignored.
            message.setDelayedReply(true);
            bus->send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                               QStringLiteral("Requested setting not found")));
            return {};
        }
        // The value goes out in two variant layers, one made here and one from the return type, so
        // the reader has to unwrap twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

public:
    QDBusConnection* bus = nullptr;
};

class TestSystemColorScheme : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> daemon;
    std::unique_ptr<FakePortalSettings> portal;
    // Kept as a member because portal->bus points to it. QDBusConnection has no default
    // constructor, so it needs some name until startPortal() assigns the real connection.
    QDBusConnection portalBus{QString()};
    int round = 0;

    // Messages on one connection arrive in order: once a later call has been answered, the
    // answer to the scheme's first read has been delivered too.
    static void drain(QDBusConnection bus)
    {
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
        QCoreApplication::processEvents();
    }

    void startPortal(const QVariant& value)
    {
        portal = std::make_unique<FakePortalSettings>();
        portal->colorScheme = value;
        // The counter gives each portal a connection name of its own, as Qt finds connections by
        // name across the whole process.
        portalBus = daemon->connect(QStringLiteral("portal%1").arg(++round));
        portal->bus = &portalBus;
        // ExportAllSignals is what carries an emitted SettingChanged from the object onto the bus.
        QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal.get(),
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

private slots:
    void init()
    {
        daemon = std::make_unique<PrivateSessionBus>();
        if (!daemon->isRunning())
            QSKIP("dbus-daemon is not available");
    }
    void cleanup()
    {
        portal.reset();
        daemon.reset();
    }

    void valuesOfTheSetting_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << QVariant(1u) << true;
        QTest::newRow("light") << QVariant(2u) << false;
        QTest::newRow("no preference") << QVariant(0u) << false;
        // QVariant would convert the text "1" to the number 1, so this row demands a check of the
        // type as well as the value.
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << false;
    }
    void valuesOfTheSetting()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, dark);
        QCOMPARE(SystemColorScheme::isDarkValue(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))))),
                 dark);
    }

    void readsTheCurrentSchemeAndFollowsChanges()
    {
        startPortal(QVariant(1u));
        SystemColorScheme scheme(daemon->connect(QStringLiteral("client")));
        QSignalSpy changed(&scheme, &SystemColorScheme::prefersDarkChanged);
        scheme.start();
        QTRY_VERIFY(scheme.prefersDark());
        QCOMPARE(changed.count(), 1);

        // The signal has a single variant layer while Read() answers with two, and both forms must
        // be understood.
        emit portal->SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                    QDBusVariant(QVariant(2u)));
        QTRY_VERIFY(!scheme.prefersDark());
        emit portal->SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                                    QDBusVariant(QVariant(1u)));
        emit portal->SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                    QDBusVariant(QVariant(1u)));
        QTRY_VERIFY(scheme.prefersDark());
        // The three changes are dark from the first read, light from the 2, then dark again from
        // the 1.
        QCOMPARE(changed.count(), 3);
    }

    void noPortalMeansLight()
    {
        // The scheme and drain() need the same connection, since the order of messages that
        // drain() relies on holds only within one.
        const QDBusConnection bus = daemon->connect(QStringLiteral("lonely"));
        SystemColorScheme scheme(bus);
        QSignalSpy changed(&scheme, &SystemColorScheme::prefersDarkChanged);
        scheme.start();
        drain(bus);
        QVERIFY(!scheme.prefersDark());
        QCOMPARE(changed.count(), 0);
    }

    void missingSettingMeansLight()
    {
        startPortal(QVariant());
        const QDBusConnection bus = daemon->connect(QStringLiteral("client2"));
        SystemColorScheme scheme(bus);
        scheme.start();
        drain(bus);
        QVERIFY(!scheme.prefersDark());
    }
};

KOVA_TEST_MAIN(TestSystemColorScheme)
#include "tst_system_color_scheme.moc"

// The title bar follows the desktop's colour scheme, read from the desktop portal.

#include "platform/linux/title_bar_theme.h"
#include "support/harness/test_main.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>
#include <optional>

using namespace kova::host;

// Lets the optional travel in a QVariant, which the "expected" column of portalValueMapping needs.
// The macro specialises a Qt template, so it has to stand outside any namespace of the program.
Q_DECLARE_METATYPE(std::optional<kova::host::ColorScheme>)

namespace {

// The portal's settings interface, as much of it as the title bar uses.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Set it from an unsigned literal such as 1u, so that the number crosses the bus as an
    // unsigned one.
    QVariant colorScheme; // invalid: the desktop has no such setting

public slots:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")
            || !colorScheme.isValid()) {
            // Sending the error marks the call as answered, so the empty value returned next does
            // not go out as a second reply.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        // Read answers the setting's variant wrapped in one more variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }
};

// A D-Bus daemon of the test's own, so the developer's desktop is never touched.
class PrivateBus {
public:
    // --print-address=1 makes the daemon write its address to standard output, and --nofork keeps
    // it a direct child of m_daemon, so the destructor can end it. If it does not start, or prints
    // nothing within 10 seconds, the address stays empty.
    PrivateBus()
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_daemon.start();
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    // The cases declare their bus first, so the portal, the window and the theme are gone before
    // this runs. The connections leave Qt's list of names before the daemon is stopped.
    ~PrivateBus()
    {
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    QString address() const { return m_address; }

    // Qt keeps connections by name for the whole process, so the daemon's process id is appended:
    // "client" with process 4711 becomes "client4711", apart from the "client" of another daemon.
    // Asking for the same name again on one bus gives the connection that already exists.
    QDBusConnection connect(const QString& name)
    {
        const QString unique = name + QString::number(m_daemon.processId());
        m_names << unique;
        return QDBusConnection::connectToBus(m_address, unique);
    }

private:
    QStringList m_names;
    QProcess m_daemon;
    QString m_address;
};

void emitSettingChanged(QDBusConnection& bus, const QString& group, const QString& key, const QVariant& value)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    // One QDBusVariant makes the value a variant argument on the bus. The signal carries this
    // single layer, where the reply of Read has two.
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    bus.send(signal);
}

// Works only on the xcb platform, as it uses the X11 connection of the application without
// checking for it. An absent property gives an empty optional, so it can be told from a property
// that is set to empty text.
std::optional<QByteArray> readVariantProperty(QWindow& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const char name[] = "_GTK_THEME_VARIANT";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    // The length of 64 counts units of four bytes, so up to 256 bytes are fetched, far more than
    // "dark" or "light" takes.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr);
    std::free(atom);
    std::optional<QByteArray> value;
    // A window without the property still gets a reply, only with the type set to none. The bytes
    // are copied into value because they lie inside the reply, which is freed next.
    if (reply && reply->type != XCB_ATOM_NONE)
        value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

} // namespace

class TitleBarThemeTest : public QObject {
    Q_OBJECT

private slots:
    // An empty optional means that the value is no colour scheme at all, which differs from
    // NoPreference: any number gives a scheme in these rows, even the unknown 7, while text, a
    // boolean and an invalid value give none.
    void portalValueMapping_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<ColorScheme>>("expected");
        const auto wrapped = [](const QVariant& v) { return QVariant::fromValue(QDBusVariant(v)); };
        QTest::newRow("0: no preference") << QVariant(0u) << std::optional(ColorScheme::NoPreference);
        QTest::newRow("1: dark") << QVariant(1u) << std::optional(ColorScheme::Dark);
        QTest::newRow("2: light") << QVariant(2u) << std::optional(ColorScheme::Light);
        QTest::newRow("unknown number: no preference") << QVariant(7u) << std::optional(ColorScheme::NoPreference);
        QTest::newRow("signed 1: dark") << QVariant(1) << std::optional(ColorScheme::Dark);
        QTest::newRow("wrapped once") << wrapped(QVariant(1u)) << std::optional(ColorScheme::Dark);
        QTest::newRow("wrapped twice, as Read answers") << wrapped(wrapped(QVariant(2u))) << std::optional(ColorScheme::Light);
        QTest::newRow("text") << QVariant(QStringLiteral("dark")) << std::optional<ColorScheme>();
        // A QVariant holding true converts to 1 and would pass for dark, so the mapping has to
        // look at the type before it takes a number.
        QTest::newRow("boolean") << QVariant(true) << std::optional<ColorScheme>();
        QTest::newRow("nothing") << QVariant() << std::optional<ColorScheme>();
    }

    void portalValueMapping()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<ColorScheme>, expected);
        QCOMPARE(TitleBarTheme::fromPortalValue(value), expected);
    }

    void followsThePortal()
    {
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
        FakePortal portal;
        portal.colorScheme = 1u;
        // The object is in place before the service name is claimed, so no call to that name can
        // find the portal without it.
        QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        QWindow window;
        TitleBarTheme theme(bus.connect(QStringLiteral("client")), &window);
        QSignalSpy applied(&theme, &TitleBarTheme::applied);
        theme.start();
        // The portal and the title bar share this thread, so the first read can only be answered
        // while the event loop turns. Waiting here lets the call, the reply and the signal go
        // through.
        QTRY_COMPARE(applied.count(), 1);
        QCOMPARE(theme.current(), std::optional(ColorScheme::Dark));

        // A change of the desktop's scheme reaches the title bar while the program runs.
        emitSettingChanged(portalBus, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u);
        QTRY_COMPARE(applied.count(), 2);
        QCOMPARE(theme.current(), std::optional(ColorScheme::Light));

        // Other settings are none of its business; then back to no preference.
        emitSettingChanged(portalBus, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1u);
        // The right key under another group must be ignored, just as the right group with another
        // key was before it. Both signals carry 1u, which would turn the scheme to dark if either
        // were taken.
        emitSettingChanged(portalBus, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1u);
        emitSettingChanged(portalBus, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0u);
        QTRY_COMPARE(theme.current(), std::optional(ColorScheme::NoPreference));
        // Signals from one sender arrive in order, so once the 0 has taken effect the two foreign
        // ones have been dealt with. Three is the first read, the change to light and the change
        // back, with nothing from the foreign signals.
        QCOMPARE(applied.count(), 3);
        QCOMPARE(theme.current(), std::optional(ColorScheme::NoPreference));
    }

    void withoutTheSettingTheDefaultStays()
    {
        PrivateBus bus;
        QDBusConnection portalBus = bus.connect(QStringLiteral("portal"));
        // colorScheme stays invalid here, so Read answers with an error.
        FakePortal portal;
        QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        QWindow window;
        TitleBarTheme theme(bus.connect(QStringLiteral("client")), &window);
        QSignalSpy applied(&theme, &TitleBarTheme::applied);
        theme.start();
        // The portal answers in order: once a later call has come back, so has the failed read.
        QDBusConnection client = bus.connect(QStringLiteral("client"));
        // The order of answers only helps if both calls use one connection. Asking the bus for
        // "client" again gives the very connection the theme has, so this call queues behind the
        // theme's read.
        QDBusMessage later = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                            QStringLiteral("/org/freedesktop/portal/desktop"),
                                                            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        later << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        QDBusPendingCallWatcher watcher(client.asyncCall(later));
        QSignalSpy answered(&watcher, &QDBusPendingCallWatcher::finished);
        QVERIFY(answered.wait());
        QVERIFY(watcher.isError());
        // One more turn of the loop lets a handler still queued for the failed read run before the
        // count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(applied.count(), 0);
        QVERIFY(!theme.current());
    }

    void withoutAnyBusNothingHappens()
    {
        QWindow window;
        // A connection object made from a name that was never connected is valid to hold but not
        // connected, so start() has to cope with it.
        TitleBarTheme theme(QDBusConnection(QStringLiteral("not connected")), &window);
        theme.start();
        QVERIFY(!theme.current());
    }

    void x11Property()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run as the title_bar_theme_x11 test)");
        QWindow window;
        // create() makes the native window without showing it, which gives the property a window
        // to sit on.
        window.create();
        QVERIFY(TitleBarTheme::applyToWindow(&window, ColorScheme::Dark));
        QCOMPARE(readVariantProperty(window), std::optional(QByteArray("dark")));
        QVERIFY(TitleBarTheme::applyToWindow(&window, ColorScheme::Light));
        QCOMPARE(readVariantProperty(window), std::optional(QByteArray("light")));
        // No preference has to remove the property, not set it to empty text. This comes last,
        // while "light" is still set, so that there is something to remove.
        QVERIFY(TitleBarTheme::applyToWindow(&window, ColorScheme::NoPreference));
        QCOMPARE(readVariantProperty(window), std::optional<QByteArray>());
    }

    void offX11NothingIsSet()
    {
        // The opposite condition to the one in x11Property, so on any platform one of the two
        // cases runs and the other is skipped.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QSKIP("X11 sets the property");
        QWindow window;
        QVERIFY(!TitleBarTheme::applyToWindow(&window, ColorScheme::Dark));
    }
};

KOVA_TEST_MAIN(TitleBarThemeTest)
#include "tst_title_bar_theme.moc"

/*
 * Plays the desktop's part against a StatusNotifierTray on a private D-Bus daemon: a fake watcher
 * accepts the registration, then another connection reads the item's properties, clicks it and
 * walks its menu. The tray, the watcher and the desktop side share one thread, so calls to the
 * tray are sent asynchronously and waited for with a running event loop. init() starts a new
 * daemon for each test, while the icon file is made once. The last test leaves the tray aside and
 * drives QuickWindowController through closing, minimizing and destruction.
 */
#include "platform/tray/dbus_tray_types.h"
#include "platform/tray/status_notifier_tray.h"
#include "platform/window/quick_window_controller.h"
#include "support/harness/private_session_bus.h"
#include "support/harness/test_main.h"

#include <QBuffer>
#include <QDBusMessage>
#include <QDataStream>
#include <QFile>
#include <QDBusReply>
#include <QImage>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The desktop's tray watcher, as far as an item registers with it.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    QStringList items;
    // Read through the exported property, so a test that wants no host must clear it before the
    // tray asks.
    bool host = true;
    bool hostRegistered() const { return host; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) { items << service; }
};

class TestStatusNotifierTray : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> daemon;
    QTemporaryDir dir;
    QString iconPath;

    void startWatcher(FakeStatusNotifierWatcher& watcher, const QString& connectionName)
    {
        QDBusConnection bus = daemon->connect(connectionName);
        QVERIFY(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    }

    // Reads a property of an object served by this same thread, without blocking it.
    static QVariant readProperty(QDBusConnection bus, const QString& service, const QString& path,
                                 const QString& interface, const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << interface << name;
        QDBusPendingCall pending = bus.asyncCall(get);
        // qWaitFor keeps processing events, which lets the tray answer in this very thread; a
        // blocking call would hold up the answer it waits for. After 5 seconds, or on an error
        // reply, the caller gets an invalid QVariant.
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
            return {};
        const QDBusMessage reply = pending.reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        // Get wraps its result in a D-Bus variant, so one layer comes off here. Arrays and
        // structures stay a QDBusArgument that the caller must demarshal.
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(QColor(0x20, 0xA0, 0x78));
        iconPath = dir.filePath(QStringLiteral("tray.png"));
        QVERIFY(icon.save(iconPath));
    }
    void init()
    {
        daemon = std::make_unique<PrivateSessionBus>();
        if (!daemon->isRunning())
            QSKIP("dbus-daemon is not available");
    }
    void cleanup() { daemon.reset(); }

    void registersAndReportsClicks()
    {
        FakeStatusNotifierWatcher watcher;
        startWatcher(watcher, QStringLiteral("watcher"));

        StatusNotifierTray tray(daemon->connect(QStringLiteral("app")));
        tray.setIcon(iconPath);
        tray.setToolTip(QStringLiteral("Kova Messenger"));
        tray.setContextMenu({{0, QStringLiteral("show"), QStringLiteral("Abrir Kova Messenger"), false, true},
                             {0, QString(), QString(), true, false},
                             {0, QStringLiteral("exit"), QStringLiteral("Fechar"), false, true}});
        // Registration is an exchange over the bus, so the icon counts as shown only after the
        // event loop has run.
        QTRY_VERIFY(tray.isShown());
        QCOMPARE(watcher.items, QStringList{tray.serviceName()});

        // The desktop's side.
        QDBusConnection desktop = daemon->connect(QStringLiteral("desktop"));
        const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
        QCOMPARE(readProperty(desktop, tray.serviceName(), QStringLiteral("/StatusNotifierItem"), itemInterface,
                              QStringLiteral("Title")).toString(),
                 QStringLiteral("Kova Messenger"));
        QCOMPARE(readProperty(desktop, tray.serviceName(), QStringLiteral("/StatusNotifierItem"), itemInterface,
                              QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
                 QStringLiteral("/MenuBar"));
        const QVariant pixmaps = readProperty(desktop, tray.serviceName(), QStringLiteral("/StatusNotifierItem"),
                                              itemInterface, QStringLiteral("IconPixmap"));
        DBusTrayImageList images;
        pixmaps.value<QDBusArgument>() >> images;
        QVERIFY(!images.isEmpty());
        // Four bytes per pixel with no row padding: a 16 by 16 image must carry 1024 bytes.
        QCOMPARE(images.first().pixels.size(), images.first().width * images.first().height * 4);

        QSignalSpy left(&tray, &SystemTray::leftButtonDown);
        QSignalSpy right(&tray, &SystemTray::rightButtonDown);
        QSignalSpy clicked(&tray, &SystemTray::menuItemClicked);
        const auto callItem = [&](const QString& method) {
            QDBusMessage call = QDBusMessage::createMethodCall(tray.serviceName(), QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"), method);
            call << 10 << 10;
            desktop.asyncCall(call);
        };
        callItem(QStringLiteral("Activate"));
        QTRY_COMPARE(left.count(), 1);
        callItem(QStringLiteral("ContextMenu"));
        QTRY_COMPARE(right.count(), 1);

        QDBusMessage layoutCall = QDBusMessage::createMethodCall(
            tray.serviceName(), QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"));
        // Parent 0 is the menu's root, depth -1 asks for all levels, and the empty list of names
        // asks for all properties.
        layoutCall << 0 << -1 << QStringList();
        QDBusPendingCall pending = desktop.asyncCall(layoutCall);
        QTRY_VERIFY(pending.isFinished());
        const QDBusMessage reply = pending.reply();
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        DBusMenuLayoutItem root;
        // Argument 0 is the layout's revision; the tree itself is argument 1.
        reply.arguments().at(1).value<QDBusArgument>() >> root;
        QCOMPARE(root.children.size(), 3);
        QCOMPARE(root.children[0].properties.value(QStringLiteral("label")).toString(),
                 QStringLiteral("Abrir Kova Messenger"));
        QCOMPARE(root.children[1].properties.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
        // The separator counts as a child, so the exit entry is at index 2. Its id is taken from
        // the layout and compared with the tray's own menu, because a click comes back as that id
        // alone.
        const int exitId = root.children[2].id;
        QCOMPARE(tray.menu().at(2).id, exitId);

        QDBusMessage event = QDBusMessage::createMethodCall(tray.serviceName(), QStringLiteral("/MenuBar"),
                                                            QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        // Event takes the id, the event's name, a variant with extra data and an unsigned
        // timestamp. QDBusVariant and 0u keep the types of the last two; a plain string or a
        // signed 0 would change the call's signature.
        event << exitId << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString())) << 0u;
        desktop.asyncCall(event);
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toInt(), exitId);

        tray.destroy();
        QVERIFY(!tray.isShown());
    }

    void aWatcherWithoutHostShowsNothing()
    {
        FakeStatusNotifierWatcher watcher;
        watcher.host = false;
        startWatcher(watcher, QStringLiteral("watcher2"));
        StatusNotifierTray tray(daemon->connect(QStringLiteral("app2")));
        tray.setIcon(iconPath);
        // A recorded registration shows that the tray did reach the watcher, so staying hidden
        // below comes from the missing host and not from a failed contact.
        QTRY_COMPARE(watcher.items.size(), 1);
        QDBusConnection(daemon->connect(QStringLiteral("probe2")))
            .call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
        QCoreApplication::processEvents();
        QVERIFY(!tray.isShown());
    }

    // The program's icon is an ICO holding PNG images: it is read as PNG, without loading
    // every image plugin (one of them loads the PDF renderer); a damaged ICO still fails.
    void anIcoOfPngImagesIsReadWithoutProbingThePlugins()
    {
        // One flat colour keeps the PNG far smaller than 4000 bytes, which the damaged file at the
        // end relies on, and gives known bytes for the pixel check.
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(QColor(0x20, 0xA0, 0x78));
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(picture.save(&buffer, "PNG"));
        }
        // Builds an ICO with a single entry. The header is 3 * 2 = 6 bytes and the entry 4 * 1 + 2
        // * 2 + 2 * 4 = 16, so the PNG starts at byte 22 and that is the offset of an intact file;
        // another value makes the entry point elsewhere. ICO numbers are little endian, whereas
        // QDataStream writes big endian by default.
        const auto icoOf = [&png](quint32 offset) {
            QByteArray ico;
            QDataStream out(&ico, QIODevice::WriteOnly);
            out.setByteOrder(QDataStream::LittleEndian);
            out << quint16(0) << quint16(1) << quint16(1);
            out << quint8(48) << quint8(48) << quint8(0) << quint8(0) << quint16(1) << quint16(32)
                << quint32(png.size()) << offset;
            ico.append(png);
            return ico;
        };
        const auto write = [this](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return file.fileName();
        };
        const auto pdfPluginLoaded = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("imageformats/libqpdf");
        };
        // A library loaded by an earlier test may still be mapped, in which case its presence
        // afterwards says nothing about this icon.
        const bool loadedBefore = pdfPluginLoaded();

        FakeStatusNotifierWatcher watcher;
        startWatcher(watcher, QStringLiteral("watcher4"));
        StatusNotifierTray tray(daemon->connect(QStringLiteral("app4")));
        tray.setIcon(write(QStringLiteral("kova.ico"), icoOf(22)));
        QTRY_VERIFY(tray.isShown());
        QDBusConnection desktop = daemon->connect(QStringLiteral("desktop4"));
        DBusTrayImageList images;
        readProperty(desktop, tray.serviceName(), QStringLiteral("/StatusNotifierItem"),
                     QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap"))
                .value<QDBusArgument>()
            >> images;
        QList<int> widths;
        for (const DBusTrayImage& image : images)
            widths << image.width;
        QCOMPARE(widths, (QList<int>{16, 22, 32, 48}));
        // The fill 0x20, 0xA0, 0x78 with full alpha must arrive as ff 20 a0 78. QImage's ARGB32
        // keeps a pixel as one 32-bit number, which a little-endian machine stores as 78 a0 20 ff,
        // so the bytes cannot be passed on as they lie in memory there.
        QCOMPARE(images.last().pixels.mid(0, 4), QByteArray("\xff\x20\xa0\x78", 4)); // ARGB, big endian
        if (!loadedBefore)
            QVERIFY(!pdfPluginLoaded());

        // the directory names bytes past the end of the file
        StatusNotifierTray other(daemon->connect(QStringLiteral("app5")));
        QVERIFY_THROWS_EXCEPTION(SystemTrayError, other.setIcon(write(QStringLiteral("cut.ico"), icoOf(4000))));
    }

    void noWatcherShowsNothingAndABadIconFails()
    {
        StatusNotifierTray tray(daemon->connect(QStringLiteral("app3")));
        QVERIFY_THROWS_EXCEPTION(SystemTrayError, tray.setIcon(dir.filePath(QStringLiteral("missing.ico"))));
        // The failed setIcon() leaves the tray usable: a good icon is accepted afterwards, and
        // with no watcher on the bus it just stays hidden.
        tray.setIcon(iconPath);
        QCoreApplication::processEvents();
        QVERIFY(!tray.isShown());
    }

    // The window's close button only asks while prevent-close is on.
    void closeButtonAsksWhilePreventCloseIsOn()
    {
        QQuickWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool quit = false;
        QuickWindowController controller(&window, [&quit] { quit = true; });
        QSignalSpy asked(&controller, &WindowController::closeRequested);
        controller.setPreventClose(true);
        // close() sends the window a close event, as the close button does. The controller turns
        // it into one closeRequested, and the window stays open.
        window.close();
        QCOMPARE(asked.count(), 1);
        QVERIFY(window.isVisible());
        controller.minimize();
        QTRY_VERIFY(controller.isMinimized());
        controller.show();
        controller.restore();
        QVERIFY(!controller.isMinimized());
        // Prevent-close is still on here, yet destroy() closes the window and runs the quit
        // callback without another closeRequested, so the count stays 1.
        controller.destroy();
        QVERIFY(!window.isVisible());
        QVERIFY(quit);
        QCOMPARE(asked.count(), 1);
    }
};

KOVA_TEST_MAIN(TestStatusNotifierTray)
#include "tst_status_notifier_tray.moc"

/*
 * Checks FreedesktopNotifier against a fake notification service over a private session bus, so
 * calls and signals really cross D-Bus. The bus lives for the whole class, while init gives each
 * test a new server and a new notifier on separate connections. A test shows notifications through
 * the notifier, reads what the server recorded, and plays the user by sending signals back.
 * Payloads and server numbers are tied together by the order of the calls: the first notification
 * is 101, the second 102.
 */
#include "platform/notifications/freedesktop_notifier.h"
#include "support/harness/await_task.h"
#include "support/harness/private_session_bus.h"
#include "support/harness/test_main.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

// The desktop's notification service as the tests need it: records every Notify call and
// sends the signals a desktop sends when the user acts on a notification.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The fields stand in the order of Notify's parameters, because Notify fills them by position.
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    // Copies of a QDBusConnection share one connection, so signals leave from the same one that
    // owns the service name.
    explicit FakeNotificationServer(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    void sendSignal(const QString& name, const QVariantList& arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(FreedesktopNotifier::kPath, FreedesktopNotifier::kInterface, name);
        signal.setArguments(arguments);
        m_bus.send(signal);
    }

    // Tests that need other capabilities must change this before the first notification, since the
    // notifier asks just once.
    QStringList capabilities{"actions", "body", "body-markup"};
    QList<Call> calls;
    QList<uint> closed;
    int capabilityCalls = 0;
    bool refuse = false;

public slots:
    // ExportAllSlots publishes the slots under their C++ names, so names and parameter types here
    // have to match what the notifier calls.
    QStringList GetCapabilities()
    {
        ++capabilityCalls;
        return capabilities;
    }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        if (refuse) {
            // Once an error reply is sent, Qt ignores the slot's return value, so the 0 below
            // never reaches the caller. The refused call is not recorded either.
            sendErrorReply(QDBusError::Failed, "too many notifications");
            return 0;
        }
        calls << Call{appName, replacesId, icon, summary, body, actions, hints, timeout};
        // Counted after the call was added, so the numbers start at 101. The test's show() repeats
        // this sum and must change with it.
        return static_cast<uint>(calls.size()) + 100;
    }
    void CloseNotification(uint id) { closed << id; }
    // Qt sends the non-const reference parameters back as further output values after the returned
    // name.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = "test";
        version = "1";
        specVersion = "1.2";
        return "fake";
    }

private:
    QDBusConnection m_bus;
};

class TestFreedesktopNotifier : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> m_bus;
    // Qt keeps connections by name, so the count runs on through all tests and a name is never
    // used twice: kova-test-1, kova-test-2 and so on.
    int m_connections = 0;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<QDBusConnection> m_serverBus;
    std::unique_ptr<FreedesktopNotifier> m_notifier;

    QDBusConnection connectToBus()
    {
        return m_bus->connect(QString("kova-test-%1").arg(++m_connections));
    }

    /// Shows a notification and answers the number the server gave it.
    uint show(const QString& payload)
    {
        // The number worked out below is right only if this call was recorded; after a refusal it
        // would be that of the notification before.
        awaitTask(m_notifier->show(DesktopNotification{"t", "b", false, payload}));
        return static_cast<uint>(m_server->calls.size()) + 100;
    }

private slots:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY(m_bus->isRunning());
        // The name the notifier is expected to send as long as setUp has not given it another.
        QCoreApplication::setApplicationName("Kova Messenger");
    }
    void cleanupTestCase() { m_bus.reset(); }

    void init()
    {
        m_serverBus = std::make_unique<QDBusConnection>(connectToBus());
        QVERIFY(m_serverBus->isConnected());
        m_server = std::make_unique<FakeNotificationServer>(*m_serverBus);
        // The object is registered before the service name, so whoever finds the name on the bus
        // also finds the object behind it.
        QVERIFY(m_serverBus->registerObject(FreedesktopNotifier::kPath, m_server.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(m_serverBus->registerService(FreedesktopNotifier::kService));
        m_notifier = std::make_unique<FreedesktopNotifier>(connectToBus());
    }
    void cleanup()
    {
        // The notifier goes first, while its server is still there. The server object is taken off
        // the bus before it is destroyed, and m_serverBus goes last because its name is needed to
        // disconnect.
        m_notifier.reset();
        if (m_serverBus) {
            m_serverBus->unregisterService(FreedesktopNotifier::kService);
            m_serverBus->unregisterObject(FreedesktopNotifier::kPath);
            QDBusConnection::disconnectFromBus(m_serverBus->name());
        }
        m_server.reset();
        m_serverBus.reset();
    }

    void textReachesTheServerAsPlainText_data()
    {
        QTest::addColumn<bool>("bodyMarkup");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expectedSummary");
        QTest::addColumn<QString>("expectedBody");
        const QString markup = "<b>oi</b> & <a href=\"https://x.example\">link</a>";
        // Only the body is escaped: the title keeps its tags and its ampersand as typed. Quotes in
        // the body stay as they are.
        QTest::newRow("server reads markup") << true << "Ana & <i>Bia</i>" << markup << "Ana & <i>Bia</i>"
                                             << "&lt;b&gt;oi&lt;/b&gt; &amp; &lt;a href=\"https://x.example\"&gt;link&lt;/a&gt;";
        QTest::newRow("server shows text as it is") << false << "Ana" << markup << "Ana" << markup;
        // A null character and a lone surrogate cannot travel in a D-Bus string. They are dropped
        // and the text around them closes up, so "An", null, "a" becomes "Ana"; the "<" is still
        // escaped.
        QTest::newRow("unshowable text removed")
            << true << QString("An") + QChar(0) + "a" << QString("ok") + QChar(0xD800) + " <3" << "Ana" << "ok &lt;3";
    }
    void textReachesTheServerAsPlainText()
    {
        QFETCH(bool, bodyMarkup);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, expectedSummary);
        QFETCH(QString, expectedBody);
        if (!bodyMarkup)
            m_server->capabilities = QStringList{"actions", "body"};
        awaitTask(m_notifier->show(DesktopNotification{title, body, false, "1"}));
        QCOMPARE(m_server->calls.size(), 1);
        const FakeNotificationServer::Call& call = m_server->calls.first();
        QCOMPARE(call.summary, expectedSummary);
        QCOMPARE(call.body, expectedBody);
        QCOMPARE(call.appName, QString("Kova Messenger"));
        QCOMPARE(call.replacesId, 0u);
        // Actions go in pairs of key and label. This is the one pair "default" with an empty
        // label, the key that the click tests send back.
        QCOMPARE(call.actions, (QStringList{"default", ""}));
        QCOMPARE(call.timeout, -1);
        QVERIFY(call.hints.isEmpty());
    }

    void setUpNamesTheProgram()
    {
        m_notifier->setUp("Kova", "requireCreate");
        show("1");
        QCOMPARE(m_server->calls.first().appName, QString("Kova"));

        // Nothing listens at this path, so the connection is never made. setUp is not a task here:
        // it has to throw during the call itself.
        FreedesktopNotifier unreachable(QDBusConnection::connectToBus("unix:path=/nonexistent/kova-bus", "kova-no-bus"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, unreachable.setUp("Kova", "requireCreate"));
        QDBusConnection::disconnectFromBus("kova-no-bus");
    }

    void silentNotificationsAskForNoSound()
    {
        awaitTask(m_notifier->show(DesktopNotification{"t", "b", true, "1"}));
        // The hint is there only for silent notifications; the plain-text test expects no hints at
        // all.
        QCOMPARE(m_server->calls.first().hints.value("suppress-sound"), QVariant(true));
    }

    void capabilitiesAreAskedOnce()
    {
        show("1");
        show("2");
        QCOMPARE(m_server->capabilityCalls, 1);
        QCOMPARE(m_server->calls.size(), 2);
    }

    void aClickOnTheNotificationCarriesItsPayload()
    {
        // The spy must exist before the signals are sent, as it records nothing from earlier.
        QSignalSpy activated(m_notifier.get(), &DesktopNotifier::activated);
        const uint first = show("conversation 42");
        const uint second = show("conversation 7");

        // Signals arrive in the order sent: the last one shows the earlier ones were handled.
        m_server->sendSignal("ActionInvoked", {first, QString("reply")});
        // Neither the "reply" action before this nor the unknown number 999 may count as a click,
        // so exactly one activation is left, from the second notification.
        m_server->sendSignal("ActionInvoked", {999u, QString("default")});
        m_server->sendSignal("ActionInvoked", {second, QString("default")});
        QVERIFY(activated.wait(10000));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QString("conversation 7"));

        // Once the desktop reports 101 closed, a click on it is ignored. 102 answers a second
        // time, so a click alone does not make the notifier forget the payload.
        m_server->sendSignal("NotificationClosed", {first, 2u});
        m_server->sendSignal("ActionInvoked", {first, QString("default")});
        m_server->sendSignal("ActionInvoked", {second, QString("default")});
        QVERIFY(activated.wait(10000));
        QCOMPARE(activated.size(), 2);
        QCOMPARE(activated.last().first().toString(), QString("conversation 7"));
    }

    void closingTakesTheNotificationBack()
    {
        QSignalSpy activated(m_notifier.get(), &DesktopNotifier::activated);
        const uint first = show("conversation 42");
        const uint second = show("conversation 7");

        awaitTask(m_notifier->close("conversation 42"));
        // The caller closes by payload and the notifier turns that into the server's number, here
        // 101.
        QCOMPARE(m_server->closed, QList<uint>{first});
        awaitTask(m_notifier->close("conversation 42")); // gone already: nothing more to ask
        awaitTask(m_notifier->close("never shown"));
        QCOMPARE(m_server->closed, QList<uint>{first});

        // A click the desktop sent before it closed the notification opens nothing.
        m_server->sendSignal("ActionInvoked", {first, QString("default")});
        m_server->sendSignal("ActionInvoked", {second, QString("default")});
        QVERIFY(activated.wait(10000));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QString("conversation 7"));

        // Without a notification service on the bus.
        QVERIFY(m_serverBus->unregisterService(FreedesktopNotifier::kService));
        // This payload is still known even after its click, so the notifier has to call the
        // service and the failure surfaces. Unknown payloads, as above, end without an error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(m_notifier->close("conversation 7")));
    }

    void failuresReachTheCaller()
    {
        m_server->refuse = true;
        // The server is there but answers with a D-Bus error, which must arrive as an exception
        // and not as a notification that seems shown.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(m_notifier->show(DesktopNotification{"t", "b", false, "1"})));

        // Without a notification service on the bus.
        QVERIFY(m_serverBus->unregisterService(FreedesktopNotifier::kService));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(m_notifier->show(DesktopNotification{"t", "b", false, "1"})));
        // Still empty after both failures: the first was refused before it was recorded, the
        // second never got to the server.
        QVERIFY(m_server->calls.isEmpty());
    }
};

KOVA_TEST_GUILESS_MAIN(TestFreedesktopNotifier)
#include "tst_freedesktop_notifier.moc"

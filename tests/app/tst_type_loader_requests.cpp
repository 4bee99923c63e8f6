#include "app/type_loader_requests.h"
#include "support/harness/test_main.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// Start-up runs before the host's event loop: what the engine's loader thread waits for must
// run from serveTypeLoaderRequests alone, and nothing else queued may run with it.
class TestTypeLoaderRequests : public QObject {
    Q_OBJECT
private slots:
    void anAsynchronousLoadCompletesWithoutTheEventLoop_data()
    {
        QTest::addColumn<QByteArray>("imports");
        QTest::newRow("QtQuick") << QByteArray("import QtQuick\n");
        // Modules whose plugins have a per-engine set-up that runs on this thread.
        QTest::newRow("Controls in the start-up's style")
            << QByteArray("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                          "import QtQuick.Layouts\n");
    }

    void anAsynchronousLoadCompletesWithoutTheEventLoop()
    {
        QFETCH(QByteArray, imports);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile view(dir.filePath(QStringLiteral("View.qml")));
        QVERIFY(view.open(QIODevice::WriteOnly));
        view.write(imports + "Item { property int answer: 42 }\n");
        view.close();

        QQmlEngine engine;
        bool otherEventRan = false;
        QMetaObject::invokeMethod(&engine, [&otherEventRan] { otherEventRan = true; }, Qt::QueuedConnection);
        QQmlComponent component(&engine, QUrl::fromLocalFile(view.fileName()), QQmlComponent::Asynchronous);

        // The component only learns of the load's end from a call queued to this thread, so
        // without that call being run it stays loading whatever the loader thread did.
        const QDeadlineTimer deadline(60000);
        while (component.isLoading() && !deadline.hasExpired()) {
            serveTypeLoaderRequests();
            QThread::yieldCurrentThread();
        }
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> made(component.create());
        QVERIFY(made);
        QCOMPARE(made->property("answer").toInt(), 42);
        QVERIFY(!otherEventRan);

        QCoreApplication::sendPostedEvents(&engine);
        QVERIFY(otherEventRan);
    }
};

KOVA_TEST_MAIN(TestTypeLoaderRequests)
#include "tst_type_loader_requests.moc"

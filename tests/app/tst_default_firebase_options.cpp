/*
 * Asks for the push settings on the desktop and passes only if the call throws
 * UnsupportedOperationError with exactly the expected text.
 */
#include "app/default_firebase_options.h"
#include "core/errors/unsupported_operation_error.h"
#include "support/harness/test_main.h"

#include <QTest>

class TestDefaultFirebaseOptions : public QObject {
    Q_OBJECT
private slots:
    void desktopHasNoPushSettings()
    {
        try {
            DefaultFirebaseOptions::currentPlatform();
            // Reached only when nothing was thrown; without it a call that returned normally would
            // pass the test unnoticed.
            QFAIL("settings given on the desktop");
        } catch (const UnsupportedOperationError& error) {
            QCOMPARE(QString::fromStdString(error.what()),
                     QStringLiteral("DefaultFirebaseOptions não suportado para linux. O Firebase só é inicializado em "
                                    "Android/iOS (ver main)."));
        }
    }
};

KOVA_TEST_GUILESS_MAIN(TestDefaultFirebaseOptions)
#include "tst_default_firebase_options.moc"

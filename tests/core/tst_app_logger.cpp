/*
 * Checks what the application logger prints and what it passes to its observer. Log calls go
 * through Qt's message system to a handler that stores each line in the running test's list, while
 * an observer receives lines straight from the logger. The two paths are separate: printing
 * depends on the build and on the category filter, observing on neither. The logger and the
 * handler belong to the whole process, so `init` takes them over before each test and `cleanup`
 * hands them back.
 */
#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "support/harness/test_main.h"

#include <QTest>

namespace {

struct Line {
    QtMsgType type;
    QString category;
    QString text;
};
// Qt's message handler is a plain function and cannot carry a pointer to the test object, so the
// list is reached through this global. It is null outside a running test, and lines are then
// dropped.
QList<Line>* g_lines = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_lines)
        g_lines->append({type, QString::fromLatin1(context.category), text});
}

} // namespace

class TestAppLogger : public QObject {
    Q_OBJECT
private slots:
    // `setObserver` returns the observer it replaces, which is kept for `cleanup`. The list is
    // emptied and published before the handler goes in, so no line arrives without a place to go.
    void init()
    {
        // What the logger itself prints is checked here, so no observer forwards lines.
        m_observer = AppLogger::instance().setObserver({});
        m_lines.clear();
        g_lines = &m_lines;
        m_previous = qInstallMessageHandler(capture);
        // Debug lines are turned on explicitly, which also undoes the filter that another test may
        // have left.
        QLoggingCategory::setFilterRules(QStringLiteral("kova.debug=true"));
    }
    // The handler goes back before the list is withdrawn. Restoring the observer also removes one
    // that a test left in place.
    void cleanup()
    {
        qInstallMessageHandler(m_previous);
        g_lines = nullptr;
        AppLogger::instance().setObserver(m_observer);
    }

    void oneLoggerForTheProcess() { QCOMPARE(&AppLogger::instance(), &AppLogger::instance()); }

    void everyLevelPrintsInDevelopmentBuilds()
    {
        auto& log = AppLogger::instance();
        log.d(QStringLiteral("[rede] checkConnectivity falhou (ignorado)"),
              std::make_exception_ptr(NetworkException(QStringLiteral("sem rede"))));
        log.i(QStringLiteral("[rede] agora OFFLINE"));
        log.w(QStringLiteral("[ws] aviso"));
        log.e(QStringLiteral("[chat] erro"), std::runtime_error("boom"));

        // In a build with logging disabled the same four calls must print nothing at all.
        if (!AppLogger::enabled()) {
            QVERIFY(m_lines.isEmpty());
            return;
        }
        QCOMPARE(m_lines.size(), 4);
        QCOMPARE(m_lines[0].type, QtDebugMsg);
        // Only the start is compared, because the error's description follows the message in the
        // same line.
        QVERIFY(m_lines[0].text.startsWith(QStringLiteral("[rede] checkConnectivity falhou (ignorado)")));
        QVERIFY(m_lines[0].text.contains(QStringLiteral("NetworkException(sem rede)")));
        QCOMPARE(m_lines[1].type, QtInfoMsg);
        QCOMPARE(m_lines[1].text, QStringLiteral("[rede] agora OFFLINE"));
        QCOMPARE(m_lines[2].type, QtWarningMsg);
        QCOMPARE(m_lines[2].text, QStringLiteral("[ws] aviso"));
        QCOMPARE(m_lines[3].type, QtCriticalMsg);
        QVERIFY(m_lines[3].text.contains(QStringLiteral("boom")));
        for (const Line& line : m_lines)
            QCOMPARE(line.category, QStringLiteral("kova"));
    }

    // The causes are a QString, a literal, a wrapped int, a null exception pointer and a pointer
    // to a thrown int. Each must give one line without the call itself throwing.
    void errorsOfEveryShapeAreAccepted()
    {
        auto& log = AppLogger::instance();
        log.w(QStringLiteral("a"), QStringLiteral("texto"));
        log.w(QStringLiteral("b"), "literal");
        log.w(QStringLiteral("c"), ErrorCause::ofValue(7));
        log.w(QStringLiteral("d"), std::exception_ptr());
        log.w(QStringLiteral("e"), std::make_exception_ptr(42));
        if (!AppLogger::enabled())
            return;
        QCOMPARE(m_lines.size(), 5);
        QVERIFY(m_lines[0].text.contains(QStringLiteral("texto")));
        QVERIFY(m_lines[2].text.contains(QStringLiteral("7")));
        // An int is not a std::exception and has no `what()`, so a fixed text stands in for it.
        QVERIFY(m_lines[4].text.contains(QStringLiteral("unknown exception")));
    }

    void anObserverSeesEveryLineInEveryBuildType()
    {
        QList<Line> observed;
        auto& log = AppLogger::instance();
        // No observer was set before this one, since `init` removed it, so the returned value is
        // empty.
        QVERIFY(!log.setObserver([&observed](QtMsgType type, const QString& line) {
            // An observer is given no category, so that field stays empty.
            observed.append({type, QString(), line});
        }));
        QLoggingCategory::setFilterRules(QStringLiteral("kova.debug=false"));
        log.d(QStringLiteral("[rede] checkConnectivity falhou (ignorado)"), QStringLiteral("timed out"));
        log.i(QStringLiteral("[rede] agora OFFLINE"));
        log.w(QStringLiteral("[ws] aviso"));
        log.e(QStringLiteral("[chat] erro"), std::runtime_error("boom"));
        // The returned observer is the one set above, which shows it was still in place after four
        // lines.
        QVERIFY(log.setObserver({}));
        log.i(QStringLiteral("[rede] agora ONLINE"));

        // Debug, info, warning and error were observed, although the filter hides the debug line
        // from printing. The printed count below is also 4 but covers other lines: info, warning,
        // error and the later ONLINE line.
        QCOMPARE(observed.size(), 4);
        QCOMPARE(observed[0].type, QtDebugMsg);
        QCOMPARE(observed[0].text, QStringLiteral("[rede] checkConnectivity falhou (ignorado)\n  error: timed out"));
        QCOMPARE(observed[1].type, QtInfoMsg);
        QCOMPARE(observed[1].text, QStringLiteral("[rede] agora OFFLINE"));
        QCOMPARE(observed[2].type, QtWarningMsg);
        QCOMPARE(observed[2].text, QStringLiteral("[ws] aviso"));
        QCOMPARE(observed[3].type, QtCriticalMsg);
        QVERIFY(observed[3].text.startsWith(QStringLiteral("[chat] erro\n  error: ")));
        QVERIFY(observed[3].text.contains(QStringLiteral("boom")));
        // Printing is unchanged by the observer: the filtered debug line was left out, the
        // line logged after the observer went away was not.
        QCOMPARE(m_lines.size(), AppLogger::enabled() ? 4 : 0);
    }

    // The exception must not reach the code that logs, and the observer must stay installed: the
    // second warning calls it again, so `calls` reaches 2, and both lines are still printed.
    void aThrowingObserverLosesOnlyItsLine()
    {
        auto& log = AppLogger::instance();
        int calls = 0;
        log.setObserver([&calls](QtMsgType, const QString&) {
            ++calls;
            throw std::runtime_error("observer failed");
        });
        log.w(QStringLiteral("[ws] um"));
        log.w(QStringLiteral("[ws] dois"));
        log.setObserver({});
        QCOMPARE(calls, 2);
        QCOMPARE(m_lines.size(), AppLogger::enabled() ? 2 : 0);
    }

private:
    // Filled by `capture` through `g_lines`, which points here from `init` to `cleanup`.
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
    AppLogger::Observer m_observer;
};

KOVA_TEST_GUILESS_MAIN(TestAppLogger)
#include "tst_app_logger.moc"

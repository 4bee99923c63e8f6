/*
 * Checks the recording bar from its parts up to the loaded QML. Static functions for the time
 * text, the bar geometry and the idle wave are tested with plain numbers, then the stopwatch and
 * the level window as objects. Time comes from a FakeClock that the tests advance by hand, so
 * nothing waits for real seconds. The last test loads the bar in a harness with that clock and
 * drives it by time, pushed levels and clicks.
 */
#include "core/time/clock_provider.h"
#include "screens/chat/composer/recording_level_strip.h"
#include "screens/chat/composer/recording_stopwatch.h"
#include "support/harness/qml_harness.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_clock.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// The voice recording bar: its clock, its level strip and its two actions.
class TestRecordingBar : public QObject {
    Q_OBJECT
private slots:
    void elapsed_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00:00";
        // Part seconds are cut off, not rounded: 999 ms is still 00:00.
        QTest::newRow("just under a second") << qint64(999) << "00:00";
        QTest::newRow("75 s") << qint64(75000) << "01:15";
        QTest::newRow("59:59") << qint64(3599000) << "59:59";
        // There is no hours field, so 60 minutes wrap to 00 and the text keeps its five
        // characters.
        QTest::newRow("an hour wraps") << qint64(3600000) << "00:00";
    }
    void elapsed()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(RecordingStopwatch::formatElapsed(std::chrono::milliseconds(ms)), text);
    }

    // The clock changes once a second, at most one tick (200 ms) late.
    void theClockTicksOnTheWholeSeconds()
    {
        auto clock = std::make_shared<FakeClock>();
        RecordingStopwatch stopwatch;
        QSignalSpy changed(&stopwatch, &RecordingStopwatch::textChanged);
        stopwatch.start(clock);
        QCOMPARE(stopwatch.text(), QStringLiteral("00:00"));
        // Drops whatever start() may have signalled, so the counts below cover later changes only.
        changed.clear();
        // 800 ms is four ticks within the same second. The text stays 00:00, so a tick alone must
        // not signal.
        clock->advance(800ms);
        QCOMPARE(changed.count(), 0);
        clock->advance(200ms);
        QCOMPARE(stopwatch.text(), QStringLiteral("00:01"));
        QCOMPARE(changed.count(), 1);
        clock->advance(1000ms);
        QCOMPARE(stopwatch.text(), QStringLiteral("00:02"));
        QCOMPARE(changed.count(), 2);
    }

    void bars_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("height"); // of every bar, in a 280 × 32 strip
        // A level of 0 would give a bar of no height; the 3 px minimum keeps it visible.
        QTest::newRow("silence draws 3 px bars") << 0.0 << 3.0;
        QTest::newRow("full scale draws full bars") << 1.0 << 32.0;
        QTest::newRow("half") << 0.5 << 16.0;
        QTest::newRow("above 1 is kept at 1") << 4.0 << 32.0;
        QTest::newRow("below 0 is kept at 0") << -1.0 << 3.0;
    }
    void bars()
    {
        QFETCH(double, level);
        QFETCH(double, height);
        const QList<double> levels(RecordingLevelStrip::kBars, level);
        // 280 px shared by 28 bars gives slots of 10 px, from which the widths and positions below
        // follow.
        const auto bars = RecordingLevelStrip::bars(levels, 0.3, false, 280, 32);
        QCOMPARE(bars.size(), 28);
        for (const auto& bar : bars) {
            QCOMPARE(bar.bottom - bar.top, height);
            QCOMPARE(bar.top + bar.bottom, 32.0); // centred vertically
            QCOMPARE(bar.lineWidth, 4.0); // half of a 10 px slot, kept within 2 and 4
        }
        // Bars stand in the middle of their slots: 10 / 2 = 5 for the first and 27 * 10 + 5 = 275
        // for the last.
        QCOMPARE(bars.first().x, 5.0);
        QCOMPARE(bars.last().x, 275.0);
    }

    void idleWaveStaysInRange()
    {
        for (double phase : {0.0, 0.25, 0.5, 0.99}) {
            for (int i = 0; i < RecordingLevelStrip::kBars; ++i) {
                const double value = RecordingLevelStrip::waveValue(i, RecordingLevelStrip::kBars, phase);
                // The lower bound is above zero, so the idle wave never goes quite flat at these
                // phases.
                QVERIFY(value >= 0.05 && value <= 1.0);
            }
        }
        // The wave moves with the phase.
        QVERIFY(RecordingLevelStrip::waveValue(3, 28, 0.0) != RecordingLevelStrip::waveValue(3, 28, 0.5));
        const auto narrow = RecordingLevelStrip::bars(QList<double>(28, 0.0), 0.0, true, 28, 32);
        // Half of a 1 px slot would be 0.5 px, which the lower limit raises to 2.
        QCOMPARE(narrow.first().lineWidth, 2.0); // 1 px slots still draw 2 px lines
    }

    // The window keeps the last 28 levels, the newest at the right.
    void theWindowScrollsFromTheRight()
    {
        RecordingLevelStrip strip;
        QVERIFY(strip.idle());
        // The window starts full of zeros, so its length is 28 before the first push as well as
        // after it.
        QCOMPARE(strip.levels(), QList<double>(28, 0.0));
        strip.pushLevel(0.7);
        QVERIFY(!strip.idle());
        QCOMPARE(strip.levels().last(), 0.7);
        // These 28 pushes replace the whole window with 0.01 to 0.28, which forces the earlier 0.7
        // out.
        for (int i = 1; i <= 28; ++i)
            strip.pushLevel(i / 100.0);
        QCOMPARE(strip.levels().size(), 28);
        QCOMPARE(strip.levels().first(), 0.01); // 0.7 has scrolled off the left end
        QCOMPARE(strip.levels().last(), 0.28);
    }

    void theBarShowsItsClockLevelsAndActions()
    {
        QmlHarness harness;
        auto clock = std::make_shared<FakeClock>();
        // The override goes in before load, so the bar finds the fake clock when it is created.
        harness.container.overrideWithValue<Clock>(clockProvider, clock);
        QQuickItem* bar = harness.load(QStringLiteral("screens/chat/composer/RecordingBar.qml"), {},
                                       QSize(420, 60));
        QVERIFY(bar);
        harness.settle();
        QQuickItem* time = harness.find(QStringLiteral("recordingBar.clock"));
        QCOMPARE(time->property("text").toString(), QStringLiteral("00:00"));
        clock->advance(1000ms);
        QCOMPARE(time->property("text").toString(), QStringLiteral("00:01"));

        auto* strip = qobject_cast<RecordingLevelStrip*>(harness.find(QStringLiteral("recordingBar.levels")));
        QVERIFY(strip);
        QVERIFY(strip->idle());
        // Untyped parameters of a QML function arrive as QVariant, so the argument must be wrapped
        // as one for the call to match.
        QMetaObject::invokeMethod(bar, "pushLevel", Q_ARG(QVariant, 0.5));
        QVERIFY(!strip->idle());
        QCOMPARE(strip->levels().last(), 0.5);

        // Signals declared in QML have no C++ member pointer, hence the string form of SIGNAL.
        QSignalSpy cancelled(bar, SIGNAL(cancelRequested()));
        QSignalSpy sent(bar, SIGNAL(sendRequested()));
        harness.click(harness.find(QStringLiteral("recordingBar.cancel")));
        harness.click(harness.find(QStringLiteral("recordingBar.send")));
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(sent.count(), 1);
    }
};

KOVA_TEST_MAIN(TestRecordingBar)
#include "tst_recording_bar.moc"

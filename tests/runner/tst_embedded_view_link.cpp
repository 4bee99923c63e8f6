// The engine's Qt window embedded in the platform's top-level window (the Win32 frame): the
// frame's close button goes through the application's close guard, the application's showing,
// hiding, minimising, restoring and bringing forward of its window reaches the frame, and the
// frame minimised by the user is minimised for the application.

#include "data/tray/tray_service.h"
#include "embedded_view_link.h"
#include "engine_project.h"
#include "platform/top_level_window.h"
#include "platform/window/quick_window_controller.h"
#include "quick_engine_view.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_system_tray.h"

#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QWindow>

using namespace kova::host;

namespace {

// Windows' message numbers, as the frame passes them on.
constexpr unsigned kWmSize = 0x0005;
constexpr unsigned kWmClose = 0x0010;
constexpr unsigned kWmShowWindow = 0x0018;
constexpr unsigned kWmFontChange = 0x001D;
constexpr std::uintptr_t kSizeRestored = 0;
constexpr std::uintptr_t kSizeMinimized = 1;
constexpr std::uintptr_t kSizeMaximized = 2;

// The frame as the engine drives it: records what it was asked.
class RecordingTopLevel final : public TopLevelWindow {
public:
    QStringList calls;
    void showTopLevel() override { calls << QStringLiteral("show"); }
    void hideTopLevel() override { calls << QStringLiteral("hide"); }
    void minimizeTopLevel() override { calls << QStringLiteral("minimize"); }
    void restoreTopLevel() override { calls << QStringLiteral("restore"); }
    void bringTopLevelForward() override { calls << QStringLiteral("bring forward"); }
};

} // namespace

class EmbeddedViewLinkTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(300, 200);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_controller = std::make_shared<QuickWindowController>(m_window.get());
    }

    void cleanup()
    {
        m_tray.reset();
        m_systemTray.reset();
        m_controller.reset();
        m_window.reset();
    }

    // With the tray on, the frame's close button hides the frame; the program goes on.
    void closeOfTheFrameOnlyHidesItWhileTheCloseGuardIsOn()
    {
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);
        startTray();
        QVERIFY(m_controller->isPreventClose());

        const std::optional<std::intptr_t> answer = link.handleTopLevelMessage(kWmClose, 0);
        QVERIFY(answer.has_value());
        QCOMPARE(*answer, std::intptr_t(0));
        QCOMPARE(frame.calls, QStringList{QStringLiteral("hide")});
        QVERIFY(!m_controller->isVisible());
    }

    void closeOfTheFrameGoesOnWithTheCloseGuardOff()
    {
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);
        QVERIFY(!m_controller->isPreventClose());
        QVERIFY(!link.handleTopLevelMessage(kWmClose, 0).has_value());
    }

    // The tray's "open" after a close shows the frame again and brings it forward.
    void theApplicationShowingAndHidingItsWindowShowsAndHidesTheFrame()
    {
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);
        startTray();
        m_controller->hide();
        QCOMPARE(frame.calls, QStringList{QStringLiteral("hide")});
        emit m_systemTray->leftButtonDown();
        QCOMPARE(frame.calls,
                 (QStringList{QStringLiteral("hide"), QStringLiteral("show"), QStringLiteral("bring forward")}));
        QVERIFY(m_controller->isVisible());
    }

    // A second start of the program shows the hidden frame: the application's window in it
    // is shown with it, and nothing goes back to the frame.
    void theFrameShownFromOutsideShowsTheHiddenView()
    {
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);
        m_controller->hide();
        frame.calls.clear();

        QVERIFY(!link.handleTopLevelMessage(kWmShowWindow, 0).has_value());
        QVERIFY(!m_controller->isVisible());
        QVERIFY(!link.handleTopLevelMessage(kWmShowWindow, 1).has_value());
        QVERIFY(m_controller->isVisible());
        QVERIFY(frame.calls.isEmpty());
    }

    // Without a tray to hide in, the frame's close button minimises the frame.
    void closeOfTheFrameMinimisesItWhenTheTrayIsNotShown()
    {
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);
        startTray();
        m_systemTray->shown = false;

        const std::optional<std::intptr_t> answer = link.handleTopLevelMessage(kWmClose, 0);
        QVERIFY(answer.has_value());
        QCOMPARE(frame.calls, QStringList{QStringLiteral("minimize")});
        QVERIFY(m_controller->isMinimized());
    }

    void theApplicationMinimisingAndRestoringItsWindowMinimisesAndRestoresTheFrame()
    {
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);
        m_controller->minimize();
        QCOMPARE(frame.calls, QStringList{QStringLiteral("minimize")});
        QVERIFY(m_controller->isMinimized());
        m_controller->restore();
        QCOMPARE(frame.calls, (QStringList{QStringLiteral("minimize"), QStringLiteral("restore")}));
        QVERIFY(!m_controller->isMinimized());
    }

    // The frame minimised and restored from its title bar or the task bar: the application
    // reads it in its window's state, and nothing goes back to the frame.
    void theFrameMinimisedAndRestoredFromOutsideIsSoForTheApplication_data()
    {
        QTest::addColumn<std::uintptr_t>("restoredAs");
        QTest::newRow("restored") << kSizeRestored;
        QTest::newRow("maximised") << kSizeMaximized;
    }

    void theFrameMinimisedAndRestoredFromOutsideIsSoForTheApplication()
    {
        QFETCH(std::uintptr_t, restoredAs);
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);

        QVERIFY(!link.handleTopLevelMessage(kWmSize, kSizeMinimized).has_value());
        QVERIFY(m_controller->isMinimized());
        QVERIFY(!link.handleTopLevelMessage(kWmSize, restoredAs).has_value());
        QVERIFY(!m_controller->isMinimized());
        QVERIFY(frame.calls.isEmpty());
    }

    // The tray icon (as a notification or an incoming call) brings back the frame the user
    // minimised: restored, then forward.
    void theTrayBringsBackTheFrameTheUserMinimised()
    {
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);
        startTray();
        link.handleTopLevelMessage(kWmSize, kSizeMinimized);

        emit m_systemTray->leftButtonDown();
        QCOMPARE(frame.calls, (QStringList{QStringLiteral("restore"), QStringLiteral("bring forward")}));
        QVERIFY(!m_controller->isMinimized());
        QVERIFY(m_controller->isVisible());
    }

    void theApplicationBringingItsWindowForwardBringsTheFrameForward()
    {
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);
        m_controller->focus();
        QCOMPARE(frame.calls, QStringList{QStringLiteral("bring forward")});
    }

    // Once the link is gone (the engine's window going away), nothing reaches the frame.
    void aLinkThatIsGoneRelaysNothing()
    {
        RecordingTopLevel frame;
        {
            EmbeddedViewLink link(*m_window, frame);
        }
        m_controller->focus();
        m_controller->minimize();
        m_controller->hide();
        QVERIFY(frame.calls.isEmpty());
    }

    void otherMessagesOfTheFrameGoOn()
    {
        RecordingTopLevel frame;
        EmbeddedViewLink link(*m_window, frame);
        QVERIFY(!link.handleTopLevelMessage(kWmFontChange, 0).has_value());
        QVERIFY(frame.calls.isEmpty());
        QVERIFY(m_controller->isVisible());
    }

    // Where the engine's window is the top level itself (Linux), its view takes no message.
    void aViewThatIsNotEmbeddedTakesNoMessage()
    {
        QuickEngineView view(EngineProject{});
        QVERIFY(!view.handleTopLevelMessage(1, kWmClose, 0, 0).has_value());
    }

    // The engine's view embedded in the frame, as the Windows program does it: the frame's
    // close button reaches the application's close guard through the view.
    void closeOfTheFrameReachesTheCloseGuardThroughTheEmbeddedView_data()
    {
        QTest::addColumn<bool>("guardOn");
        QTest::newRow("close guard on") << true;
        QTest::newRow("close guard off") << false;
    }

    void closeOfTheFrameReachesTheCloseGuardThroughTheEmbeddedView()
    {
        QFETCH(bool, guardOn);
        // Any native window will do as the parent: where the platform cannot take a foreign
        // window (offscreen), the view stays a window of its own, still linked to the frame.
        // Both outlive the view, as the frame does in the program.
        QWindow parent;
        RecordingTopLevel frame;
        EngineProject project;
        project.modulePath = KOVA_FAKE_MODULE;
        QuickEngineView view(project);
        QVERIFY2(view.create(300, 200), qPrintable(view.errorString()));
        QVERIFY(view.run());
        // The application's window controller is the one on the engine's window.
        m_controller = std::make_shared<QuickWindowController>(view.window());
        if (guardOn)
            startTray();
        QCOMPARE(m_controller->isPreventClose(), guardOn);

        view.embedInto(static_cast<std::uintptr_t>(parent.winId()), frame);
        QVERIFY(view.window()->isVisible());

        const std::optional<std::intptr_t> answer =
            view.handleTopLevelMessage(static_cast<std::uintptr_t>(parent.winId()), kWmClose, 0, 0);
        if (guardOn) {
            QVERIFY(answer.has_value());
            QCOMPARE(*answer, std::intptr_t(0));
            QCOMPARE(frame.calls, QStringList{QStringLiteral("hide")});
        } else {
            // The frame goes on to close itself.
            QVERIFY(!answer.has_value());
        }
        QVERIFY(!view.window()->isVisible());
    }

private:
    void startTray()
    {
        m_systemTray = std::make_shared<FakeSystemTray>();
        m_tray = std::make_unique<TrayService>(m_systemTray, m_controller, QStringLiteral("icon.ico"));
        m_tray->init();
    }

    std::unique_ptr<QQuickWindow> m_window;
    std::shared_ptr<QuickWindowController> m_controller;
    std::shared_ptr<FakeSystemTray> m_systemTray;
    std::unique_ptr<TrayService> m_tray;
};

KOVA_TEST_MAIN(EmbeddedViewLinkTest)
#include "tst_embedded_view_link.moc"

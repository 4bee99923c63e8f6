#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <QUrl>

#include <memory>
#include <vector>

class AppController;
class AppLocalizations;
class AppTheme;
class DesktopNotifier;
class ProviderContainer;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QtConnectivitySource;
class QuickWindowController;
class SystemColorScheme;
class TrayService;

/// Starts the application inside the host's window, in this order: the window's size,
/// place and title; the tray; the desktop notifications; the persistent cookie jar; then
/// the user interface inside the provider container. Once the first frame of the
/// interface is drawn, the application controller takes over.
class AppStartup : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 720;
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 600;
    /// How long after the first frame the platform's network backend may load.
    static constexpr int kConnectivityDelayMs = 250;

    AppStartup(QQuickWindow* window, QQmlEngine* engine, QString assetsDir, QObject* parent = nullptr);
    ~AppStartup() override;

    /// Gives the engine the container, the theme and the texts. Before any QML loads.
    void attachToEngine();
    /// The start-up steps that need no view: the window, the tray, the notifications and the
    /// reads the interface waits for. Run before the root view is made, they go on while
    /// the engine loads its types; start() runs them when they were not run.
    void prepare();
    /// Runs the start-up steps; the interface appears in `rootView` once the cookie jar is
    /// ready. Answers false when a step that the program cannot run without failed.
    bool start(QQuickItem* rootView);

    ProviderContainer& container() { return *m_container; }
    AppController* controller() const { return m_controller.get(); }

signals:
    /// The interface has drawn its first frame.
    void firstFrame();
    /// start() has given the root view.
    void rootViewGiven();

private:
    void preloadView(const QUrl& view);
    void warmUpTls();
    void prepareWindow();
    void startTray();
    void setUpNotifications();
    QCoro::Task<> startInterface();
    void wireSession();
    void wireUpdateDialogs();
    void wireRealtime();

    QPointer<QQuickWindow> m_window;
    QQmlEngine* m_engine;
    QString m_assetsDir;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<AppTheme> m_theme;
    std::unique_ptr<AppLocalizations> m_texts;
    std::unique_ptr<SystemColorScheme> m_colorScheme;
    std::shared_ptr<QuickWindowController> m_windowController;
    std::unique_ptr<TrayService> m_tray;
    std::shared_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<AppController> m_controller;
    std::vector<std::unique_ptr<QQmlComponent>> m_preloads;
    std::shared_ptr<QtConnectivitySource> m_heldConnectivity;
    QPointer<QQuickItem> m_rootView;
    bool m_prepared = false;
};

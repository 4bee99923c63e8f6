/*
 * Declares a window controller that watches a Qt Quick window through an event filter and holds
 * the prevent-close flag the filter consults. The window belongs to someone else and may be
 * destroyed before the controller.
 */
#pragma once

#include "platform/window/window_controller.h"

#include <QPointer>
#include <QQuickWindow>

#include <functional>

/// The window controller of a QQuickWindow. `destroy` closes the window and then calls
/// `onDestroyed` (start-up passes the application's quit).
class QuickWindowController final : public WindowController {
    Q_OBJECT
public:
    explicit QuickWindowController(QQuickWindow* window, std::function<void()> onDestroyed = {},
                                   QObject* parent = nullptr);

    void show() override;
    void hide() override;
    void focus() override;
    void restore() override;
    void minimize() override;
    bool isMinimized() const override;
    bool isVisible() const override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return m_preventClose; }
    void destroy() override;

    QQuickWindow* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Becomes null by itself when the window is destroyed, hence the null checks before each use.
    QPointer<QQuickWindow> m_window;
    // May be empty; destroy() then only closes the window.
    std::function<void()> m_onDestroyed;
    bool m_preventClose = false;
};

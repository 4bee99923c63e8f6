/*
 * Keeps a window's state in plain flags for tests. Calls that ask for a change are added to
 * `actions` even when the flag already has that value, so repeats show as well. `clickClose` plays
 * the user's side and follows what `setPreventClose` last set.
 */
#pragma once

#include "platform/window/window_controller.h"

#include <QStringList>

// A window that records what was done to it, in order.
class FakeWindowController final : public WindowController {
    Q_OBJECT
public:
    QStringList actions;
    bool minimized = false;
    bool visible = true;
    bool preventClose = false;

    void show() override { actions << QStringLiteral("show"); visible = true; }
    void hide() override { actions << QStringLiteral("hide"); visible = false; }
    void focus() override { actions << QStringLiteral("focus"); }
    void restore() override { actions << QStringLiteral("restore"); minimized = false; }
    void minimize() override { actions << QStringLiteral("minimize"); minimized = true; }
    bool isMinimized() const override { return minimized; }
    bool isVisible() const override { return visible; }
    void setPreventClose(bool prevent) override
    {
        actions << (prevent ? QStringLiteral("preventClose:on") : QStringLiteral("preventClose:off"));
        preventClose = prevent;
    }
    bool isPreventClose() const override { return preventClose; }
    void destroy() override { actions << QStringLiteral("destroy"); visible = false; }

    /// The user clicks the close button.
    void clickClose()
    {
        // With prevention on, the window stays visible and only the signal goes out; otherwise the
        // click is recorded as "destroy", like a direct call.
        if (preventClose)
            emit closeRequested();
        else
            destroy();
    }
};

#pragma once

#include "app/app_theme.h"
#include "core/providers/provider_container.h"
#include "l10n/app_localizations.h"

#include <QQuickItem>
#include <QQuickView>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQuickWindow;

// Loads QML views of the module into an offscreen window, with a provider container,
// the theme and the Portuguese catalogue attached to the engine. Tests add their
// overrides to `container` before `load`.
class QmlHarness {
public:
    QmlHarness();
    ~QmlHarness();

    /// Loads `url` (for example "screens/auth/LoginScreen.qml" inside the
    /// module, or a full URL), shows it at `size` and answers its root item; null on error.
    QQuickItem* load(const QString& moduleFile, const QVariantMap& initialProperties = {}, QSize size = {1100, 720});

    QQuickView* view() const { return m_view.get(); }
    QQuickItem* root() const { return m_view ? m_view->rootObject() : nullptr; }

    /// The item with this object name anywhere under the root; null when absent.
    QQuickItem* find(const QString& objectName) const;
    /// The item with this object name at or below `item` through the visual tree (a view's
    /// delegates have no QObject parent); null when absent or when `item` is null.
    static QQuickItem* findUnder(QQuickItem* item, const QString& objectName);
    /// True when the item with this object name is there and visible.
    bool shows(const QString& objectName) const;
    /// Waits (up to `timeoutMs`) until the item with this object name is there and visible.
    bool waitUntilShown(const QString& objectName, int timeoutMs = 5000) const;
    /// Waits until the item with this object name has a non-zero `count` that then holds
    /// still for `pauseMs` (a list whose first fetch writes its rows one at a time).
    void waitForSteadyCount(const QString& objectName, int pauseMs = 300) const;
    /// Any object (popups included) with this object name under the root; null when absent.
    QObject* findObject(const QString& objectName) const;
    /// Visible items under the root whose "text" property equals `text`.
    int countVisibleTexts(const QString& text) const;

    /// Waits until the window has drawn a frame, so that layouts are up to date.
    void settle() const;
    /// Waits until two frames drawn 120 ms apart are the same picture (transitions finished,
    /// pictures arrived), at most `timeoutMs` (a running spinner never stills).
    /// For pictures of screens, not for tests: a test waits on the state it checks.
    void waitUntilStill(int timeoutMs = 3000) const;
    /// Clicks the middle of an item.
    void click(QQuickItem* item) const;
    /// Clicks the middle of the item with this name once it shows with its middle inside the
    /// window (a sheet may still be sliding in, a list still placing its rows); the item is
    /// found again on every try, as views make their delegates anew. False when it never is.
    bool clickWhenInside(const QString& objectName, int timeoutMs = 30000) const;
    /// The same for any window, with the item found by `find` on every try.
    static bool clickWhenInside(QQuickWindow* window, const std::function<QQuickItem*()>& find, int timeoutMs = 30000);
    /// Turns the mouse wheel over the middle of an item by `angleDelta` (120 a notch; a
    /// positive y turns towards the top).
    void wheel(QQuickItem* item, QPoint angleDelta) const;
    /// Gives the keyboard focus to an item and types `text` into it.
    void type(QQuickItem* item, const QString& text) const;
    /// Types `text` into whatever has the focus of `window`, one key at a time.
    static void typeText(QWindow* window, const QString& text);

    ProviderContainer container;
    AppTheme theme{nullptr};
    std::unique_ptr<AppLocalizations> catalogue;

private:
    std::unique_ptr<QQuickView> m_view;
};

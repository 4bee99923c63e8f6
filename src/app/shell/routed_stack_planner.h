#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class NavigationHost;

/// The decisions of a `RoutedStackView`: which of its views stay, which receive new
/// arguments, and what to build, for one of the navigation host's stacks (see
/// `StackReconciler`). The view applies the plan to its `StackView`.
class RoutedStackPlanner : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(NavigationHost* navigation READ navigation WRITE setNavigation NOTIFY navigationChanged)
    /// Follows the host's shell stack rather than its root stack.
    Q_PROPERTY(bool shellStack READ shellStack WRITE setShellStack NOTIFY shellStackChanged)
    /// Selects the entries' desktop page kinds rather than the narrow ones.
    Q_PROPERTY(bool desktop READ desktop WRITE setDesktop NOTIFY desktopChanged)

public:
    using QObject::QObject;

    NavigationHost* navigation() const { return m_navigation; }
    void setNavigation(NavigationHost* navigation);
    bool shellStack() const { return m_shellStack; }
    void setShellStack(bool shellStack);
    bool desktop() const { return m_desktop; }
    void setDesktop(bool desktop);

    /// Plans the way from the stack's views to the host's entries. `shown` holds one
    /// element per view, bottom first: null for a view not built yet, else a map with the
    /// view's "key", "arguments" and "location". The answer is a map:
    ///
    /// - "keep": how many views at the bottom stay;
    /// - "refreshed": for each kept view whose arguments or location changed, a map with
    ///   its "index" and the new "arguments" and "location";
    /// - "change": "none", "push", "replace" (the views above the kept ones), "pop" (to
    ///   the top kept view) or "clear";
    /// - "immediate": true for a change without a transition;
    /// - "build": the views to push or to replace with, as the StackView takes them: each
    ///   entry's view URL followed by its initial properties ("routeKey", "routeArguments",
    ///   "routeLocation", "navigation", and "screenName" for a screen shown by the
    ///   placeholder).
    ///
    /// The planner remembers the page kinds of the views the plan leaves, so the caller
    /// must apply every plan it asks for.
    Q_INVOKABLE QVariantMap plan(const QVariantList& shown);

signals:
    void navigationChanged();
    void shellStackChanged();
    void desktopChanged();

private:
    QVariantList entries() const;

    QPointer<NavigationHost> m_navigation;
    bool m_shellStack = false;
    bool m_desktop = true;
    QStringList m_pageKinds; // of the stack's views, bottom first, as they were built
};

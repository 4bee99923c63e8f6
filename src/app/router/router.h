#pragma once

#include "app/router/compute_redirect.h"
#include "app/router/route_navigation.h"
#include "app/router/route_page.h"
#include "app/router/router_refresh_stream.h"
#include "app/router/router_session_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

/// The application's one router: a stack of pages driven by locations.
///
/// - `go` replaces the stack with a location's pages (a nested route brings its parent's
///   page below its own); `push` adds one page above the current one; `pop` removes it.
/// - Before every navigation the redirect is asked about the matched location with the
///   session state of that moment; it may send the navigation on up to five times. A
///   location that matches no route, or a sixth redirect, logs
///   "[router] rota desconhecida ignorada: <location>" and goes to "/".
/// - Every change of the session state re-runs the redirect for the current location only.
/// - The router starts at "/" (redirected for the session state it is created with).
///
/// The UI follows `navigated`: each navigation carries the whole stack and how many
/// bottom pages keep their shown screen (see `RouteNavigation::keptPages`).
class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
public:
    static constexpr int kRedirectLimit = 5;

    using RedirectFunction = std::function<std::optional<QString>(const QString& matchedLocation,
                                                                  RouterSessionState session)>;

    explicit Router(RouterSessionState session = RouterSessionState::Unknown,
                    RedirectFunction redirect = computeRedirect, QObject* parent = nullptr);

    /// The current location with its query.
    QString location() const { return m_pages.last().location; }
    /// The stack, bottom first; never empty.
    const QList<RoutePage>& pages() const { return m_pages; }
    const RoutePage& currentPage() const { return m_pages.last(); }
    RouterSessionState sessionState() const { return m_session; }

    /// Replaces the stack with the pages of `location`. `extra` reaches the top page.
    RouteNavigation go(const QString& location, const QVariant& extra = {});
    /// Adds the page of `location` above the current one.
    RouteNavigation push(const QString& location, const QVariant& extra = {});
    bool canPop() const { return m_pages.size() > 1; }
    /// Removes the top page when there is one below it; otherwise does nothing.
    std::optional<RouteNavigation> pop();

    /// Records the session state and re-runs the redirect for the current location;
    /// `sessionStateChanged` follows that navigation when the state is a new one.
    void setSessionState(RouterSessionState session);

    /// Follows a session source: reads `current()` now and again at every `signal` of
    /// `sender`. The sender must outlive the router, or be destroyed with it.
    template <typename Sender, typename Signal, typename Getter>
    void listenToSession(Sender* sender, Signal signal, Getter current)
    {
        delete m_refresh;
        m_refresh = new RouterRefreshStream(sender, signal, this);
        connect(m_refresh, &RouterRefreshStream::refreshRequested, this,
                [this, current] { setSessionState(current()); });
        setSessionState(current());
    }

signals:
    void locationChanged(const QString& location);
    /// The stack changed (go, push, pop, or a redirect after a session change).
    void navigated(const RouteNavigation& navigation);
    /// The session state changed; the redirect it caused, if any, has been navigated.
    void sessionStateChanged(RouterSessionState session);

private:
    struct Resolved {
        QList<RoutePage> pages;
        QStringList redirects;
    };
    enum class Mode { Go, Push };

    std::optional<Resolved> resolve(const QString& location, const QVariant& extra) const;
    RouteNavigation navigate(const QString& location, const QVariant& extra, Mode mode);
    RouteNavigation recoverFromUnknown(const QString& location);
    RouteNavigation apply(QList<RoutePage> pages, const QString& requested, const QStringList& redirects,
                          bool unknown);

    RouterSessionState m_session;
    RedirectFunction m_redirect;
    QList<RoutePage> m_pages;
    RouterRefreshStream* m_refresh = nullptr;
    quint64 m_pushCounter = 0;
};

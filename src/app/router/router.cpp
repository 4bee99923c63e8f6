/*
 * Owns the page stack and changes it for go, push, pop and session changes. A request is resolved
 * through the route table and the redirect function until no redirect applies; the resulting stack
 * goes to apply, which replaces the old one, counts the screens that stay and emits the signals. A
 * request that cannot be resolved ends at home, itself subject to redirects. Redirects read the
 * stored session state, so that is updated before navigating.
 */
#include "app/router/router.h"

#include "app/router/route_table.h"
#include "core/logger/app_logger.h"

Router::Router(RouterSessionState session, RedirectFunction redirect, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_redirect(std::move(redirect))
{
    // Runs after the session and redirect members are set, since resolving reads both.
    navigate(QStringLiteral("/"), {}, Mode::Go);
}

RouteNavigation Router::go(const QString& location, const QVariant& extra)
{
    return navigate(location, extra, Mode::Go);
}

RouteNavigation Router::push(const QString& location, const QVariant& extra)
{
    return navigate(location, extra, Mode::Push);
}

std::optional<RouteNavigation> Router::pop()
{
    if (!canPop())
        return std::nullopt;
    // The remaining pages were resolved earlier, so they are reused without another redirect
    // check.
    QList<RoutePage> pages = m_pages;
    pages.removeLast();
    return apply(pages, QString(), {}, false);
}

void Router::setSessionState(RouterSessionState session)
{
    const bool changed = session != m_session;
    m_session = session;
    // Refers into m_pages, which navigate replaces; location and extra are therefore copied before
    // that call.
    const RoutePage& top = currentPage();
    const auto target = m_redirect ? m_redirect(top.matchedLocation, m_session) : std::nullopt;
    if (target && *target != top.matchedLocation) {
        // Navigate from the current location so that the whole redirect chain is counted.
        const QString location = top.location;
        const QVariant extra = top.extra;
        navigate(location, extra, Mode::Go);
    }
    // Emitted after any redirect, so listeners find the router already at its new location.
    if (changed)
        emit sessionStateChanged(m_session);
}

std::optional<Router::Resolved> Router::resolve(const QString& location, const QVariant& extra) const
{
    Resolved resolved;
    QString current = location;
    for (;;) {
        auto pages = RouteTable::resolve(current, extra);
        if (!pages)
            return std::nullopt;
        const QString matched = pages->last().matchedLocation;
        const auto target = m_redirect ? m_redirect(matched, m_session) : std::nullopt;
        // A redirect to the path already reached counts as settled; otherwise it would repeat up
        // to the limit.
        if (!target || *target == matched) {
            resolved.pages = *pages;
            return resolved;
        }
        if (resolved.redirects.size() >= kRedirectLimit)
            return std::nullopt;
        // Only the target is followed: an anonymous "/chat/12?peer=ana" continues as "/login"
        // without its query, though the extra goes along.
        resolved.redirects << *target;
        current = *target;
    }
}

RouteNavigation Router::navigate(const QString& location, const QVariant& extra, Mode mode)
{
    const auto resolved = resolve(location, extra);
    if (!resolved)
        return recoverFromUnknown(location);

    QList<RoutePage> pages;
    if (mode == Mode::Push) {
        pages = m_pages;
        // Only the top page is pushed; a nested route's parent is dropped because the current
        // stack already lies below.
        RoutePage top = resolved->pages.last();
        // A pushed page is always a screen of its own, even over the same location.
        top.pageKey = QStringLiteral("push:%1").arg(++m_pushCounter);
        pages << top;
    } else {
        pages = resolved->pages;
    }
    return apply(pages, location, resolved->redirects, false);
}

RouteNavigation Router::recoverFromUnknown(const QString& location)
{
    AppLogger::instance().d(QStringLiteral("[router] rota desconhecida ignorada: ") + location);

    // When signed out this settles on "/login", still reported as an unknown location.
    const auto home = resolve(QStringLiteral("/"), {});
    if (home)
        return apply(home->pages, location, home->redirects, true);
    // Only a redirect that never settles gets here; "/" itself is always a route.
    return apply(*RouteTable::resolve(QStringLiteral("/")), location, {}, true);
}

RouteNavigation Router::apply(QList<RoutePage> pages, const QString& requested, const QStringList& redirects,
                              bool unknown)
{
    int kept = 0;
    const qsizetype common = std::min(m_pages.size(), pages.size());
    // Counts from the bottom and stops at the first difference. From "/chat/12" to "/chat/15" by
    // go keeps both pages, but a pushed chat has a key like "push:1", so only home is kept.
    while (kept < common) {
        const RoutePage& before = m_pages[kept];
        const RoutePage& after = pages[kept];
        if (before.route != after.route || before.screen != after.screen || before.pageKey != after.pageKey)
            break;
        ++kept;
    }

    const QString previousLocation = m_pages.isEmpty() ? QString() : location();
    m_pages = std::move(pages);

    RouteNavigation navigation;
    navigation.requestedLocation = requested;
    navigation.location = location();
    navigation.pages = m_pages;
    navigation.keptPages = kept;
    navigation.redirects = redirects;
    navigation.unknownLocation = unknown;

    // The stack is already replaced here, so a slot that navigates again starts from the new one.
    // The second signal also reports navigations that end at the same location.
    if (navigation.location != previousLocation)
        emit locationChanged(navigation.location);
    emit navigated(navigation);
    return navigation;
}

/*
 * Splits the router's single list of pages into a root stack and a shell stack of entry maps for
 * QML. Once a router is set, each of its navigations runs a full rebuild, which replaces both
 * stacks and then announces them together. The go, push and pop calls only forward to the router;
 * their effect comes back through that same signal. Session changes take a separate path and drive
 * only the flag that says whether the user's screens are wanted.
 */
#include "app/shell/navigation_host.h"

#include "app/router/router.h"
#include "app/router/router_provider.h"
#include "app/shell/screen_registry.h"
#include "app/shell/stored_session_hint.h"
#include "core/providers/qml_services.h"

namespace {

QString pageKindName(PageKind kind)
{
    switch (kind) {
    case PageKind::NoTransition:
        return QStringLiteral("none");
    case PageKind::Default:
        return QStringLiteral("default");
    case PageKind::FullScreenDialog:
        return QStringLiteral("dialog");
    }
    // Catches a value that none of the cases handles, so an entry still carries a usable kind
    // name.
    return QStringLiteral("default");
}

// Both page kinds are worked out here, so the planner can choose between desktop and narrow later
// without another rebuild. The key joins screen and page key with a bar, so two pages with equal
// page keys but different screens still count as different views.
QVariantMap entryFor(const RoutePage& page)
{
    return {
        {QStringLiteral("key"), page.screen + QLatin1Char('|') + page.pageKey},
        {QStringLiteral("screen"), page.screen},
        {QStringLiteral("view"), ScreenRegistry::viewFor(page.screen)},
        {QStringLiteral("arguments"), page.arguments},
        {QStringLiteral("location"), page.location},
        {QStringLiteral("matchedLocation"), page.matchedLocation},
        {QStringLiteral("desktopPageKind"), pageKindName(page.pageKind(true))},
        {QStringLiteral("narrowPageKind"), pageKindName(page.pageKind(false))},
    };
}

// The key depends only on the run's number, "AdaptiveShell|0" for the first, and not on the pages
// inside. Moving between shell pages therefore leaves the shell's own entry unchanged in the root
// stack.
QVariantMap shellEntry(int index)
{
    const QString screen = QStringLiteral("AdaptiveShell");
    return {
        {QStringLiteral("key"), screen + QLatin1Char('|') + QString::number(index)},
        {QStringLiteral("screen"), screen},
        {QStringLiteral("view"), ScreenRegistry::viewFor(screen)},
        {QStringLiteral("arguments"), QVariantMap()},
        {QStringLiteral("location"), QString()},
        {QStringLiteral("matchedLocation"), QString()},
        {QStringLiteral("desktopPageKind"), pageKindName(PageKind::NoTransition)},
        {QStringLiteral("narrowPageKind"), pageKindName(PageKind::NoTransition)},
    };
}

} // namespace

NavigationHost::NavigationHost(QObject* parent)
    : QObject(parent)
{
}

NavigationHost::~NavigationHost()
{
    disconnect(m_connection);
    disconnect(m_sessionConnection);
}

void NavigationHost::componentComplete()
{
    // A router handed over before completion wins, and the container is then not consulted.
    if (m_router)
        return;
    if (ProviderContainer* container = QmlServices::container(this)) {
        // The hint has to be stored before setRouter, which ends by working out userExpected and
        // needs the hint while the session is still Unknown.
        m_sessionStoredAtStart = container->read(storedSessionHintProvider)->sessionStored;
        setRouter(container->read(routerProvider));
    }
}

void NavigationHost::setRouter(std::shared_ptr<Router> router)
{
    // The old router is shared and may outlive this call, so its connections are dropped first;
    // otherwise its navigations would go on triggering rebuilds here.
    disconnect(m_connection);
    disconnect(m_sessionConnection);
    m_router = std::move(router);
    if (m_router) {
        m_connection = connect(m_router.get(), &Router::navigated, this, [this] { rebuild(); });
        m_sessionConnection =
            connect(m_router.get(), &Router::sessionStateChanged, this, [this] { followSession(); });
    }
    // Runs for a null router too: both stacks become empty and userExpected turns false. The flag
    // is set directly here, without the queued step a later sign-in takes.
    rebuild();
    setUserExpected(userExpectedNow());
}

bool NavigationHost::userExpectedNow() const
{
    // Having no router counts as Anonymous. In the Unknown state the stored hint decides, and it
    // stays true when the router came through setRouter without the container being read.
    const RouterSessionState session = m_router ? m_router->sessionState() : RouterSessionState::Anonymous;
    return session == RouterSessionState::Authenticated
        || (session == RouterSessionState::Unknown && m_sessionStoredAtStart);
}

void NavigationHost::followSession()
{
    // Only a change from not expected to expected is delayed; the others take effect at once. The
    // queued call asks userExpectedNow again when it runs, so a session that ends in between
    // leaves the flag false.
    if (m_userExpected || !userExpectedNow()) {
        setUserExpected(userExpectedNow());
        return;
    }
    // A sign-in: the router hears of it from the session's own signal, before the signal's
    // other listeners (the provider container learns the user's name there). The user's
    // screens are built once they all have, so they read the signed-in user's services.
    QMetaObject::invokeMethod(this, [this] { setUserExpected(userExpectedNow()); }, Qt::QueuedConnection);
}

void NavigationHost::setUserExpected(bool expected)
{
    if (expected == m_userExpected)
        return;
    m_userExpected = expected;
    emit userExpectedChanged();
}

QString NavigationHost::location() const
{
    return m_router ? m_router->location() : QString();
}

bool NavigationHost::canPop() const
{
    return m_router && m_router->canPop();
}

void NavigationHost::go(const QString& location, const QVariant& extra)
{
    if (m_router)
        m_router->go(location, extra);
}

void NavigationHost::push(const QString& location, const QVariant& extra)
{
    if (m_router)
        m_router->push(location, extra);
}

void NavigationHost::pop()
{
    if (m_router)
        m_router->pop();
}

// For the pages shell A, shell B, root C, shell D, the root stack becomes "AdaptiveShell|0", C,
// "AdaptiveShell|1", the shell stack becomes A, B, and the shell location is B's.
void NavigationHost::rebuild()
{
    QVariantList root;
    QVariantList shell;
    QString shellLocation;
    bool inShellRun = false;
    int shellRuns = 0;
    if (m_router) {
        for (const RoutePage& page : m_router->pages()) {
            if (page.navigator() == RouteNavigator::Shell) {
                if (!inShellRun) {
                    // The entry takes the number before the increment, so the count is 1
                    // throughout the first run and 2 from the second run on.
                    root << shellEntry(shellRuns++);
                    inShellRun = true;
                }
                // The shell shows its own navigator's pages; a later run of shell pages
                // (above a root page) gets a frame of its own but no stack here.
                if (shellRuns == 1) {
                    shell << entryFor(page);
                    shellLocation = page.matchedLocation;
                }
            } else {
                inShellRun = false;
                root << entryFor(page);
            }
        }
    }
    // All three members are assigned before the signal, because the properties share it and a
    // handler may read any of them.
    m_rootEntries = root;
    m_shellEntries = shell;
    m_shellLocation = shellLocation;
    emit changed();
}

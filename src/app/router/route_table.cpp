/*
 * Turns a location text into the stack of pages to show by trying a fixed list of patterns in
 * order. The text is first cut into a canonical path and a raw query; the first pattern that
 * matches then supplies a page, whose screen and arguments come from the path parameters, the
 * query and the extra. A nested route resolves its parent the same way and puts that page
 * underneath. Pages hold pointers into the one list built on first use, so its entries must stay
 * in place.
 */
#include "app/router/route_table.h"

#include "app/router/route_extra.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Gives both window widths the same page kind. The default fallback "" becomes an empty string,
// which means the route has none.
RouteDefinition rootRoute(const char* pattern, const char* screen, PageKind kind = PageKind::Default,
                          RouteExtraKind extra = RouteExtraKind::None, const char* fallback = "")
{
    RouteDefinition r;
    r.pattern = QString::fromLatin1(pattern);
    r.screen = QString::fromLatin1(screen);
    r.fallbackScreen = QString::fromLatin1(fallback);
    r.desktopPageKind = kind;
    r.narrowPageKind = kind;
    r.navigator = RouteNavigator::Root;
    r.extraKind = extra;
    return r;
}

RouteDefinition shellRoute(const char* pattern, const char* screen, PageKind kind = PageKind::NoTransition)
{
    RouteDefinition r;
    r.pattern = QString::fromLatin1(pattern);
    r.screen = QString::fromLatin1(screen);
    r.desktopPageKind = kind;
    r.narrowPageKind = kind;
    r.navigator = RouteNavigator::Shell;
    return r;
}

QList<RouteDefinition> buildRoutes()
{
    // Order decides between patterns that match the same path, since resolve stops at the first
    // match; a literal route must precede a parameter route of the same length.
    QList<RouteDefinition> routes;
    routes << rootRoute("/login", "LoginScreen") //
           << rootRoute("/register", "RegisterScreen") //
           << rootRoute("/forgot", "ForgotPasswordScreen")
           << rootRoute("/call/active/:callId", "ActiveCallScreen", PageKind::Default, RouteExtraKind::Call,
                        "_CallNotFound")
           << rootRoute("/call/incoming/:callId", "IncomingCallScreen", PageKind::Default, RouteExtraKind::TextMap)
           << rootRoute("/group/:id/info", "GroupInfoScreen")
           << rootRoute("/group/:id/settings", "GroupSettingsScreen")
           << rootRoute("/group/:id/invite", "InviteLinkScreen", PageKind::Default, RouteExtraKind::Text)
           << rootRoute("/share", "ShareTargetScreen", PageKind::FullScreenDialog, RouteExtraKind::SharedItemList);

    // The shell's routes, in the order they are tried: "/profile/edit" must come before
    // "/profile/:peer" so that the user name "edit" never reaches the peer profile.
    routes << shellRoute("/", "_ConversationsHomePane");
    // The one route here whose page kind depends on the window width, so the helper's single kind
    // is replaced below.
    RouteDefinition chat = shellRoute("/chat/:conversationId", "ChatScreen");
    chat.desktopPageKind = PageKind::NoTransition;
    chat.narrowPageKind = PageKind::FullScreenDialog;
    chat.parentPattern = QStringLiteral("/");
    // The page key becomes the pattern, so "/chat/12" and "/chat/15" share the key
    // "/chat/:conversationId".
    chat.ownPageKey = false; // another conversation's chat updates the shown chat screen in place
    chat.extraKind = RouteExtraKind::Text; // a notice the chat shows as it opens
    routes << chat;
    routes << shellRoute("/contacts", "ContactsScreen") //
           << shellRoute("/calls", "CallsScreen") //
           << shellRoute("/groups/new", "CreateGroupStepMembersScreen")
           << shellRoute("/groups/new/details", "CreateGroupStepDetailsScreen", PageKind::Default)
           << shellRoute("/groups/new/details/permissions", "CreateGroupStepPermissionsScreen", PageKind::Default)
           << shellRoute("/profile", "ProfileScreen") //
           << shellRoute("/profile/edit", "EditProfileScreen", PageKind::Default)
           << shellRoute("/profile/:peer", "PeerProfileScreen") //
           << shellRoute("/archived", "ArchivedScreen") //
           << shellRoute("/broadcasts", "BroadcastListsScreen") //
           << shellRoute("/api", "IntegrationsHubScreen") //
           << shellRoute("/help", "HelpScreen") //
           << shellRoute("/settings/offline", "OfflineSettingsScreen");
    return routes;
}

struct ParsedLocation {
    QString path;  // canonical: starts with "/", no trailing "/" unless it is "/"
    QString query; // raw, without "?"
};

// Example: "/chat/12/?peer=ana#x" gives path "/chat/12" and query "peer=ana".
std::optional<ParsedLocation> parseLocation(const QString& location)
{
    QString rest = location;
    // The fragment goes first, so a "?" after the "#" is not taken for the start of a query.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);
    ParsedLocation parsed;
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        parsed.query = rest.mid(question + 1);
        rest.truncate(question);
    }
    // A location with only a query, such as "?a=1", means home.
    if (rest.isEmpty())
        rest = QStringLiteral("/");
    if (!rest.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // The size check keeps the root slash: "//" ends as "/", not as an empty path.
    while (rest.size() > 1 && rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    parsed.path = rest;
    return parsed;
}

QStringList segmentsOf(const QString& path)
{
    // Splitting the empty text after the slash would give one empty segment; home must have none,
    // or "/:name" patterns would have the same length as it.
    if (path == QLatin1String("/"))
        return {};
    return path.mid(1).split(QLatin1Char('/'));
}

/// Matches `path` against `pattern`; fills the percent-decoded parameters.
bool matchPattern(const QString& pattern, const QString& path, QHash<QString, QString>& parameters)
{
    const QStringList want = segmentsOf(pattern);
    const QStringList have = segmentsOf(path);
    // A parameter stands for exactly one segment, so "/profile/a/b" does not match
    // "/profile/:peer".
    if (want.size() != have.size())
        return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            // An inner double slash leaves an empty segment: "/group//info" must not open a group
            // without an id.
            if (have[i].isEmpty())
                return false;
            // Decoding comes after splitting, so "%2F" in a user name becomes a slash in the value
            // without adding a segment.
            found.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    // Written only on a full match; a failed attempt leaves the caller's parameters untouched.
    parameters = found;
    return true;
}

/// A decimal integer with an optional sign, nothing else.
std::optional<qint64> parseDecimal(const QString& text)
{
    // toLongLong on its own would accept surrounding blanks. "\z" rather than "$" also refuses a
    // trailing newline.
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Digits alone are not enough: 9223372036854775808 passes the pattern but is one too large for
    // qint64.
    if (!ok)
        return std::nullopt;
    return value;
}

/// The last value of a query parameter ("+" stands for a blank), or none.
std::optional<QString> queryParameter(const QString& query, const QString& name)
{
    QString normalised = query;
    // QUrlQuery leaves "+" as it is, so it is turned into an encoded blank before parsing: "a+b"
    // reads as "a b", while an encoded plus, "%2B", still gives "+".
    normalised.replace(QLatin1Char('+'), QLatin1String("%20"));
    const QUrlQuery parsed(normalised);
    const QStringList values = parsed.allQueryItemValues(name, QUrl::FullyDecoded);
    if (values.isEmpty())
        return std::nullopt;
    // With "peer=a&peer=b" the result is "b".
    return values.last();
}

/// Builds the screen and its arguments; false when the location cannot open the screen.
bool buildArguments(RoutePage& page, const QString& query)
{
    const RouteDefinition& route = *page.route;
    // Checked here once, so each branch below needs only isValid() to tell a usable extra from a
    // missing or wrong one.
    const QVariant extra = routeExtraValue(page.extra, route.extraKind);
    page.screen = route.screen;

    if (route.screen == QLatin1String("ChatScreen")) {
        const auto id = parseDecimal(page.pathParameters.value(QStringLiteral("conversationId")));
        // Unlike the group screens, which take 0, a chat with a bad id makes the whole location
        // unresolvable.
        if (!id)
            return false;
        page.arguments.insert(QStringLiteral("conversationId"), *id);
        const auto peer = queryParameter(query, QStringLiteral("peer"));
        // The argument is present even without a query value, so a kept chat screen can tell that
        // the new location has no peer. The notice is left out instead.
        page.arguments.insert(QStringLiteral("peer"), peer ? QVariant(*peer) : QVariant());
        if (extra.isValid())
            page.arguments.insert(QStringLiteral("notice"), extra);
    } else if (route.screen == QLatin1String("GroupInfoScreen") || route.screen == QLatin1String("GroupSettingsScreen")
               || route.screen == QLatin1String("InviteLinkScreen")) {
        const auto id = parseDecimal(page.pathParameters.value(QStringLiteral("id")));
        page.arguments.insert(QStringLiteral("conversationId"), id.value_or(0));
        if (route.screen == QLatin1String("InviteLinkScreen"))
            page.arguments.insert(QStringLiteral("inviteToken"), extra);
    } else if (route.screen == QLatin1String("IncomingCallScreen")) {
        page.arguments.insert(QStringLiteral("callId"), page.pathParameters.value(QStringLiteral("callId")));
        page.arguments.insert(QStringLiteral("extra"), extra);
    } else if (route.screen == QLatin1String("ActiveCallScreen")) {
        // The fallback changes the page's screen while its route and key stay the same; the router
        // compares screens too, so it does not keep one in place of the other.
        if (extra.isValid())
            page.arguments.insert(QStringLiteral("call"), extra);
        else
            page.screen = route.fallbackScreen;
    } else if (route.screen == QLatin1String("PeerProfileScreen")) {
        page.arguments.insert(QStringLiteral("peer"), page.pathParameters.value(QStringLiteral("peer")));
    } else if (route.screen == QLatin1String("ShareTargetScreen")) {
        page.arguments.insert(QStringLiteral("items"), extra.isValid() ? extra : QVariant(QVariantList()));
    }
    return true;
}

} // namespace

const QList<RouteDefinition>& RouteTable::routes()
{
    // Built on the first call and const from then on, which keeps the pointers held by pages and
    // returned by find valid.
    static const QList<RouteDefinition> table = buildRoutes();
    return table;
}

const RouteDefinition* RouteTable::find(const QString& pattern)
{
    // Compares pattern texts, not locations: "/chat/:conversationId" is found, "/chat/12" is not.
    for (const RouteDefinition& route : routes())
        if (route.pattern == pattern)
            return &route;
    return nullptr;
}

std::optional<QList<RoutePage>> RouteTable::resolve(const QString& location, const QVariant& extra)
{
    const auto parsed = parseLocation(location);
    if (!parsed)
        return std::nullopt;

    for (const RouteDefinition& route : routes()) {
        QHash<QString, QString> parameters;
        if (!matchPattern(route.pattern, parsed->path, parameters))
            continue;

        RoutePage page;
        page.route = &route;
        // The path keeps its percent-encoding here; only the parameters are decoded.
        page.matchedLocation = parsed->path;
        page.location = parsed->query.isEmpty() ? parsed->path : parsed->path + QLatin1Char('?') + parsed->query;
        page.pathParameters = parameters;
        page.extra = extra;
        page.pageKey = route.ownPageKey ? page.matchedLocation : route.pattern;
        // Ends the search rather than trying later routes.
        if (!buildArguments(page, parsed->query))
            return std::nullopt;

        QList<RoutePage> pages;
        if (!route.parentPattern.isEmpty()) {
            // The parent's pattern is used as a location, so it must have no parameters. The extra
            // is not handed down. "/chat/12" thus gives two pages, "/" below and the chat on top.
            auto parent = resolve(route.parentPattern);
            if (!parent)
                return std::nullopt;
            pages = *parent;
        }
        pages << page;
        return pages;
    }
    return std::nullopt;
}

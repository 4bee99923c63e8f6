/*
 * Translates between locations and the selected items of two menus, the rail and the nav, and
 * answers two layout questions about a location. Locations are matched by their beginning, so a
 * page deeper under a section selects the same item as the section itself.
 */
#include "app/shell/shell_destinations.h"

#include <QStringList>

namespace ShellDestinations {

namespace {

// Compares characters and not path segments, and is case-sensitive.
bool startsWithAny(const QString& location, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes)
        if (location.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

} // namespace

// No value means that no item is selected, which differs from 0, the first item: "/help" gives no
// value, while "/chat/7" falls through to 0.
std::optional<int> railIndex(const QString& location)
{
    if (location.startsWith(QLatin1String("/contacts")))
        return 1;
    if (location.startsWith(QLatin1String("/calls")))
        return 2;
    if (location.startsWith(QLatin1String("/archived")))
        return 3;
    if (location.startsWith(QLatin1String("/groups")))
        return 4;
    if (startsWithAny(location, {"/profile", "/api", "/settings", "/help"}))
        return std::nullopt;
    return 0;
}

QString railLocation(int index)
{
    static const QStringList locations{QStringLiteral("/"), QStringLiteral("/contacts"), QStringLiteral("/calls"),
                                       QStringLiteral("/archived"), QStringLiteral("/groups/new")};
    // Any index outside the list gives an empty string.
    return index >= 0 && index < locations.size() ? locations.at(index) : QString();
}

int navIndex(const QString& path)
{
    if (path.startsWith(QLatin1String("/contacts")))
        return 1;
    if (path.startsWith(QLatin1String("/calls")))
        return 2;
    if (path.startsWith(QLatin1String("/archived")))
        return 3;
    // Item 4 gathers several sections and has no location of its own, so navLocation(4) is empty.
    if (startsWithAny(path, {"/groups", "/profile", "/broadcasts", "/api", "/help"}))
        return 4;
    return 0;
}

QString navLocation(int index)
{
    static const QStringList locations{QStringLiteral("/"), QStringLiteral("/contacts"), QStringLiteral("/calls"),
                                       QStringLiteral("/archived")};
    return index >= 0 && index < locations.size() ? locations.at(index) : QString();
}

bool routedScreenInMainPane(const QString& location)
{
    // "/" is compared whole because every location begins with it.
    return location == QLatin1String("/") || location.startsWith(QLatin1String("/chat"));
}

bool narrowChromeVisible(const QString& path)
{
    // The closing slash matters: "/chat/7" hides the chrome, "/chat" keeps it.
    return !path.startsWith(QLatin1String("/chat/"));
}

} // namespace ShellDestinations

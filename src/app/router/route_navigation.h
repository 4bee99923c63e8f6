#pragma once

#include "app/router/route_page.h"

#include <QList>
#include <QString>
#include <QStringList>

/// The outcome of one navigation (go, push, pop or a session change).
struct RouteNavigation {
    QString requestedLocation; // what the caller asked for (empty for pop)
    QString location;          // where the router is now
    QList<RoutePage> pages;    // the whole stack, bottom first
    /// How many pages at the bottom of the stack keep their shown screen: same position,
    /// same screen and same page key as before. Going from one conversation's chat to
    /// another's keeps the chat screen, which then receives the new arguments.
    int keptPages = 0;
    QStringList redirects;     // each location a redirect sent the navigation to, in order
    bool unknownLocation = false; // the request matched no route (or redirected too often) and went to "/"

    /// True when the page at `index` is the same screen as before the navigation.
    bool keepsScreen(int index) const { return index >= 0 && index < keptPages; }
    /// True when the top screen stays and only receives new arguments.
    bool keepsTopScreen() const { return !pages.isEmpty() && keepsScreen(int(pages.size()) - 1); }
};

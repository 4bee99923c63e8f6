#pragma once

#include "app/router/route_definition.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

/// One page of the router's stack: which screen to show and what to give it.
struct RoutePage {
    const RouteDefinition* route = nullptr;
    QString location;        // as navigated to, with its query ("/chat/12?peer=ana")
    QString matchedLocation; // the route's path with its parameters filled in, no query ("/chat/12")
    QString screen;          // the route's screen, or its fallback when the extra does not fit
    QHash<QString, QString> pathParameters; // percent-decoded
    QVariant extra;          // as handed to go/push, unchecked
    QVariantMap arguments;   // the screen's arguments by name, already type-checked
    QString pageKey;         // equal keys at the same stack position keep the shown screen

    RouteNavigator navigator() const { return route ? route->navigator : RouteNavigator::Root; }
    /// The page kind for the current window width class.
    PageKind pageKind(bool isDesktop) const
    {
        if (!route)
            return PageKind::Default;
        return isDesktop ? route->desktopPageKind : route->narrowPageKind;
    }
};

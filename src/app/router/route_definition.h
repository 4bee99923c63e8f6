#pragma once

#include <QString>

/// How a page enters and leaves its navigator.
enum class PageKind {
    NoTransition,     // shown and removed without animation
    Default,          // the standard page with the standard transition
    FullScreenDialog, // enters as a dialog; its app bar offers a close button
};

/// Which navigator shows a route's page: the root one, or the one inside the adaptive
/// shell (whose pages are all wrapped in the shell's frame).
enum class RouteNavigator {
    Root,
    Shell,
};

/// The type a route expects of the extra value handed to go/push. A value of any other
/// type is treated as no extra at all, and the screen falls back as its route says.
enum class RouteExtraKind {
    None,           // the extra is not read
    Call,           // a `Call` value
    TextMap,        // a map from text keys to values (QVariantMap or QVariantHash)
    Text,           // a QString
    SharedItemList, // a QList<SharedItem>
};

/// One entry of the route table.
struct RouteDefinition {
    QString pattern;        // "/chat/:conversationId"; ":name" is a path parameter
    QString screen;         // the screen built for a match
    QString fallbackScreen; // built instead when the extra is missing or of the wrong type; empty = none
    PageKind desktopPageKind = PageKind::Default;
    PageKind narrowPageKind = PageKind::Default;
    RouteNavigator navigator = RouteNavigator::Root;
    RouteExtraKind extraKind = RouteExtraKind::None;
    QString parentPattern; // a nested route's parent, whose page sits below it after go
    bool ownPageKey = true; // false: a new match of this route updates the shown screen in place
};

#pragma once

#include "app/router/route_definition.h"
#include "app/router/route_page.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

/// The application's locations: each one's screen, page kind and navigator, in the order
/// they are tried. Screens are named by their class names; the UI maps a name to its view.
///
/// Screen arguments (`RoutePage::arguments`):
///   ChatScreen            conversationId (qint64), peer (QString, or invalid when the location has no "peer" query)
///   GroupInfoScreen,
///   GroupSettingsScreen   conversationId (qint64; 0 when the segment is not a decimal integer)
///   InviteLinkScreen      conversationId (as above), inviteToken (QString extra, or invalid)
///   IncomingCallScreen    callId (QString, the path text unchanged), extra (QVariantMap extra, or invalid)
///   ActiveCallScreen      call (the `Call` extra); without one the page shows `_CallNotFound` instead
///   PeerProfileScreen     peer (QString, a user name)
///   ShareTargetScreen     items (the QList<SharedItem> extra, or an empty QVariantList)
/// Every other screen takes no arguments.
class RouteTable {
public:
    static const QList<RouteDefinition>& routes();

    /// The route with exactly this pattern, or null.
    static const RouteDefinition* find(const QString& pattern);

    /// The pages that going to `location` shows, bottom first: a nested route brings its
    /// parent's page below its own. None when no route matches, or when the chat
    /// location's conversation id is not a decimal integer.
    static std::optional<QList<RoutePage>> resolve(const QString& location, const QVariant& extra = {});
};

/*
 * Resolves screen names to the URLs of their QML files through one fixed table. Finding a view and
 * asking whether one exists both read that table, so the two answers cannot disagree. A name
 * missing from it resolves to the placeholder instead of failing. The list of screens still on the
 * placeholder is worked out by checking the route table's names against the same table.
 */
#include "app/shell/screen_registry.h"

#include "app/router/route_table.h"

#include <QHash>

namespace {

// Takes a path relative to the QML module's root, without a leading slash, since the prefix
// already ends in one. Nothing checks that the file exists, so a misspelt path shows up only when
// the view is loaded.
QUrl moduleFile(const char* path)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kova/") + QString::fromLatin1(path));
}

// The table is built on the first call and then shared by reference. Being local to the function,
// it is ready even for a caller that runs during static initialisation.
const QHash<QString, QUrl>& views()
{
    // Keys must match the requested screen names exactly, including case and any leading
    // underscore. Key and file name may differ: "ConversationsList" is shown by
    // ConversationsListScreen.qml.
    static const QHash<QString, QUrl> table{
        {QStringLiteral("LoginScreen"), moduleFile("screens/auth/LoginScreen.qml")},
        {QStringLiteral("RegisterScreen"), moduleFile("screens/auth/RegisterScreen.qml")},
        {QStringLiteral("ForgotPasswordScreen"), moduleFile("screens/auth/ForgotPasswordScreen.qml")},
        {QStringLiteral("AdaptiveShell"), moduleFile("app/shell/AdaptiveShell.qml")},
        {QStringLiteral("_ConversationsHomePane"), moduleFile("app/shell/ConversationsHomePane.qml")},
        {QStringLiteral("_CallNotFound"), moduleFile("app/shell/CallNotFound.qml")},
        {QStringLiteral("ContactsScreen"), moduleFile("screens/contacts/ContactsScreen.qml")},
        {QStringLiteral("FriendRequestsScreen"), moduleFile("screens/contacts/FriendRequestsScreen.qml")},
        {QStringLiteral("ProfileScreen"), moduleFile("screens/profile/ProfileScreen.qml")},
        {QStringLiteral("EditProfileScreen"), moduleFile("screens/profile/EditProfileScreen.qml")},
        {QStringLiteral("PeerProfileScreen"), moduleFile("screens/profile/PeerProfileScreen.qml")},
        {QStringLiteral("MediaGalleryScreen"), moduleFile("screens/profile/MediaGalleryScreen.qml")},
        {QStringLiteral("ConversationsList"), moduleFile("screens/conversations/ConversationsListScreen.qml")},
        {QStringLiteral("ArchivedScreen"), moduleFile("screens/conversations/ArchivedScreen.qml")},
        {QStringLiteral("OfflineSettingsScreen"), moduleFile("screens/profile/OfflineSettingsScreen.qml")},
        {QStringLiteral("NotificationSettingsScreen"), moduleFile("screens/profile/NotificationSettingsScreen.qml")},
        {QStringLiteral("PermissionsScreen"), moduleFile("screens/profile/PermissionsScreen.qml")},
        {QStringLiteral("HelpScreen"), moduleFile("screens/help/HelpScreen.qml")},
        {QStringLiteral("ShareTargetScreen"), moduleFile("screens/share/ShareTargetScreen.qml")},
        {QStringLiteral("IntegrationsHubScreen"), moduleFile("screens/integrations/IntegrationsHubScreen.qml")},
        {QStringLiteral("IncomingCallScreen"), moduleFile("screens/calls/IncomingCallScreen.qml")},
        {QStringLiteral("ActiveCallScreen"), moduleFile("screens/calls/ActiveCallScreen.qml")},
        {QStringLiteral("CallsScreen"), moduleFile("screens/calls/CallsScreen.qml")},
        {QStringLiteral("FavoritesScreen"), moduleFile("screens/chat/favorites/FavoritesScreen.qml")},
        {QStringLiteral("ChatScreen"), moduleFile("screens/chat/screen/ChatScreen.qml")},
        {QStringLiteral("CreateGroupStepMembersScreen"), moduleFile("screens/groups/CreateGroupStepMembersScreen.qml")},
        {QStringLiteral("CreateGroupStepDetailsScreen"), moduleFile("screens/groups/CreateGroupStepDetailsScreen.qml")},
        {QStringLiteral("CreateGroupStepPermissionsScreen"), moduleFile("screens/groups/CreateGroupStepPermissionsScreen.qml")},
        {QStringLiteral("GroupInfoScreen"), moduleFile("screens/groups/GroupInfoScreen.qml")},
        {QStringLiteral("GroupSettingsScreen"), moduleFile("screens/groups/GroupSettingsScreen.qml")},
        {QStringLiteral("InviteLinkScreen"), moduleFile("screens/groups/InviteLinkScreen.qml")},
        {QStringLiteral("BroadcastListsScreen"), moduleFile("screens/broadcast/BroadcastListsScreen.qml")},
    };
    return table;
}

} // namespace

QUrl ScreenRegistry::viewFor(const QString& screen)
{
    // An empty name is not in the table either, so it also gets the placeholder, and the answer is
    // never an empty URL.
    return views().value(screen, placeholderView());
}

bool ScreenRegistry::hasView(const QString& screen)
{
    // Tests for the key rather than comparing URLs, so the answer does not depend on which file
    // serves as placeholder.
    return views().contains(screen);
}

QUrl ScreenRegistry::placeholderView()
{
    // The placeholder has no key in the table, so it does not count as a view of its own.
    return moduleFile("app/shell/PlaceholderScreen.qml");
}

// Names come out in the order the route table first mentions them, followed by the shells' own
// list.
QStringList ScreenRegistry::placeholderScreens()
{
    QStringList names;
    // A route can contribute two names, its screen and its fallback. An empty name is skipped, and
    // one already collected is not repeated: if two routes name the same screen without a view, it
    // is listed once. The search through the collected names is linear, which suits a short list.
    for (const RouteDefinition& route : RouteTable::routes()) {
        for (const QString& screen : {route.screen, route.fallbackScreen})
            if (!screen.isEmpty() && !hasView(screen) && !names.contains(screen))
                names << screen;
    }
    // Shown by the shells outside the route table.
    if (!hasView(QStringLiteral("ConversationsList")))
        names << QStringLiteral("ConversationsList");
    return names;
}

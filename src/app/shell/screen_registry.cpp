#include "app/shell/screen_registry.h"

#include "app/router/route_table.h"

#include <QHash>

namespace {

QUrl moduleFile(const char* path)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kova/") + QString::fromLatin1(path));
}

const QHash<QString, QUrl>& views()
{
    static const QHash<QString, QUrl> table{
        {QStringLiteral("LoginScreen"), moduleFile("features/auth/presentation/LoginScreen.qml")},
        {QStringLiteral("RegisterScreen"), moduleFile("features/auth/presentation/RegisterScreen.qml")},
        {QStringLiteral("ForgotPasswordScreen"), moduleFile("features/auth/presentation/ForgotPasswordScreen.qml")},
        {QStringLiteral("AdaptiveShell"), moduleFile("app/shell/AdaptiveShell.qml")},
        {QStringLiteral("_ConversationsHomePane"), moduleFile("app/shell/ConversationsHomePane.qml")},
        {QStringLiteral("_CallNotFound"), moduleFile("app/shell/CallNotFound.qml")},
        {QStringLiteral("ContactsScreen"), moduleFile("features/contacts/presentation/ContactsScreen.qml")},
        {QStringLiteral("ProfileScreen"), moduleFile("features/profile/presentation/ProfileScreen.qml")},
        {QStringLiteral("EditProfileScreen"), moduleFile("features/profile/presentation/EditProfileScreen.qml")},
        {QStringLiteral("PeerProfileScreen"), moduleFile("features/profile/presentation/PeerProfileScreen.qml")},
        {QStringLiteral("MediaGalleryScreen"), moduleFile("features/profile/presentation/MediaGalleryScreen.qml")},
        {QStringLiteral("ConversationsList"), moduleFile("features/conversations/presentation/ConversationsListScreen.qml")},
        {QStringLiteral("ArchivedScreen"), moduleFile("features/conversations/presentation/ArchivedScreen.qml")},
        {QStringLiteral("OfflineSettingsScreen"), moduleFile("features/profile/presentation/OfflineSettingsScreen.qml")},
        {QStringLiteral("NotificationSettingsScreen"), moduleFile("features/profile/presentation/NotificationSettingsScreen.qml")},
        {QStringLiteral("PermissionsScreen"), moduleFile("features/profile/presentation/PermissionsScreen.qml")},
        {QStringLiteral("HelpScreen"), moduleFile("features/help/presentation/HelpScreen.qml")},
        {QStringLiteral("ShareTargetScreen"), moduleFile("features/share/presentation/ShareTargetScreen.qml")},
        {QStringLiteral("IntegrationsHubScreen"), moduleFile("features/integrations/presentation/IntegrationsHubScreen.qml")},
        {QStringLiteral("IncomingCallScreen"), moduleFile("features/calls/presentation/IncomingCallScreen.qml")},
        {QStringLiteral("ActiveCallScreen"), moduleFile("features/calls/presentation/ActiveCallScreen.qml")},
        {QStringLiteral("CallsScreen"), moduleFile("features/calls/presentation/CallsScreen.qml")},
        {QStringLiteral("FavoritesScreen"), moduleFile("features/chat/presentation/favorites/FavoritesScreen.qml")},
        {QStringLiteral("ChatScreen"), moduleFile("features/chat/presentation/screen/ChatScreen.qml")},
        {QStringLiteral("CreateGroupStepMembersScreen"), moduleFile("features/groups/presentation/CreateGroupStepMembersScreen.qml")},
        {QStringLiteral("CreateGroupStepDetailsScreen"), moduleFile("features/groups/presentation/CreateGroupStepDetailsScreen.qml")},
        {QStringLiteral("CreateGroupStepPermissionsScreen"), moduleFile("features/groups/presentation/CreateGroupStepPermissionsScreen.qml")},
        {QStringLiteral("GroupInfoScreen"), moduleFile("features/groups/presentation/GroupInfoScreen.qml")},
        {QStringLiteral("GroupSettingsScreen"), moduleFile("features/groups/presentation/GroupSettingsScreen.qml")},
        {QStringLiteral("InviteLinkScreen"), moduleFile("features/groups/presentation/InviteLinkScreen.qml")},
        {QStringLiteral("BroadcastListsScreen"), moduleFile("features/broadcast/presentation/BroadcastListsScreen.qml")},
    };
    return table;
}

} // namespace

QUrl ScreenRegistry::viewFor(const QString& screen)
{
    return views().value(screen, placeholderView());
}

bool ScreenRegistry::hasView(const QString& screen)
{
    return views().contains(screen);
}

QUrl ScreenRegistry::placeholderView()
{
    return moduleFile("app/shell/PlaceholderScreen.qml");
}

QStringList ScreenRegistry::placeholderScreens()
{
    QStringList names;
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

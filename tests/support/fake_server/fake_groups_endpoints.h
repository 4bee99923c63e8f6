#pragma once

class FakeChatServer;

// The group endpoints: "/api/groups.php" (create), "/api/group_info.php" (read),
// "/api/group_update.php", "/api/group_permissions.php", "/api/group_member.php" (member
// actions and leaving), "/api/group_members_add.php" and "/api/group_invite_rotate.php".
void installFakeGroupsEndpoints(FakeChatServer& server);

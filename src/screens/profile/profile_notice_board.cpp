/*
 * Supplies the board on which profile pages leave messages.
 */
#include "screens/profile/profile_notice_board.h"

const Provider<ProfileNoticeBoard> profileNoticeBoardProvider(
    "profileNoticeBoardProvider", [](Ref&) { return std::make_shared<ProfileNoticeBoard>(); });

#pragma once

#include "features/conversations/domain/custom_list.h"

#include <QJsonObject>
#include <QList>

/// What one sidebar fetch gives: the conversation rows as the server sent them (direct
/// conversations, groups, archived direct conversations, archived groups, in this order)
/// and the user's custom lists.
struct SidebarSnapshot {
    QList<QJsonObject> rows;
    QList<CustomList> customLists;
};

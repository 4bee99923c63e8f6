#pragma once

#include "features/chat/domain/message.h"
#include "features/chat/domain/message_status.h"
#include "features/chat/domain/message_type.h"
#include "features/groups/domain/group_permissions.h"

#include <QMetaType>
#include <QString>

#include <optional>

// Value types that several tests put in QtTest data tables, declared once.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(MessageStatus)
Q_DECLARE_METATYPE(MessageType)
Q_DECLARE_METATYPE(Message)
Q_DECLARE_METATYPE(GroupPermissions)

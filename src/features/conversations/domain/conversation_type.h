#pragma once

#include <QString>
#include <QStringView>

/// A direct conversation or a group. Stored and sent as "dm" or "group".
enum class ConversationType { dm, group };

/// "dm" or "group".
QString conversationTypeName(ConversationType type);

/// "ConversationType." followed by the name.
QString textForm(ConversationType type);

/// "group" is a group; every other text is a direct conversation.
ConversationType conversationTypeFromText(QStringView text);

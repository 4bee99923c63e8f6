#pragma once

#include <QStringView>

/// Local id of the direct conversation with a user: 32-bit FNV-1a over the user name's
/// UTF-16 code units (a unit above 255 feeds its low byte, then its high byte), masked to
/// 31 bits. The name is hashed exactly as given; "abc" gives 440920331. Every part of the
/// client that addresses a direct conversation by id uses this.
qint64 dmConversationId(QStringView username);

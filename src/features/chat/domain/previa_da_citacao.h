#pragma once

#include "features/chat/domain/message.h"

#include <QString>

/// The one-line preview of a message shown by quotes, the reply bar and the sidebar:
/// the trimmed text, or the caption or a fixed label for media.
QString previaDaCitacao(const Message& message);

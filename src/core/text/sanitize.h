#pragma once

#include <QString>

#include <optional>

// Cleans server text before it is shown: removes U+0000 and broken UTF-16 (a high
// surrogate without its low half, a low surrogate on its own), which would otherwise
// trip text layout. Everything else passes unchanged, invisible characters included;
// nothing is trimmed. A null text gives the empty text.
QString sanitizeForText(const QString& text);
QString sanitizeForText(const std::optional<QString>& text);

#pragma once

#include <QString>
#include <QStringList>

/// The list of recently used emoji: newest first, each once, at most 28.
namespace EmojiRecents {

inline constexpr int kMaximum = 28;
/// The longest stored item kept (UTF-16 units); the longest emoji sequence is far shorter.
inline constexpr int kMaxItemLength = 32;

/// `list` with `emoji` moved (or added) to the front and trimmed to the maximum. A blank
/// or overlong emoji changes nothing.
QStringList remember(const QStringList& list, const QString& emoji);

/// The stored form: a JSON array of texts. Anything else reads as an empty list; blank,
/// repeated and surplus items are dropped.
QStringList parse(const QString& stored);
QString format(const QStringList& list);

} // namespace EmojiRecents

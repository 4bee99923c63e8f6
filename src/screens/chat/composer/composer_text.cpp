/*
 * Edits one range in a copy of the field's text and returns the copy with a caret just past what
 * was inserted, so no state is kept between calls.
 */
#include "screens/chat/composer/composer_text.h"

#include <algorithm>

namespace ComposerText {

Edit insertAtCaret(const QString& text, qsizetype start, qsizetype end, const QString& inserted)
{
    qsizetype from = std::min(start, end);
    qsizetype to = std::max(start, end);
    if (from < 0 || to > text.size())
        from = to = text.size();
    QString next = text;
    next.replace(from, to - from, inserted);
    return {next, from + inserted.size()};
}

std::optional<Edit> completeMention(const QString& text, qsizetype at, qsizetype caret, const QString& username)
{
    if (caret < 0 || caret > text.size())
        caret = text.size();
    if (at < 0 || at >= text.size() || at > caret || text.at(at) != u'@')
        return std::nullopt;
    const QString inserted = QStringLiteral("@") + username + QStringLiteral(" ");
    QString next = text;
    // "hi @an" with the "@" at 3, the caret at 6 and the name "ana" becomes "hi @ana ", caret 8.
    next.replace(at, caret - at, inserted);
    return Edit{next, at + inserted.size()};
}

} // namespace ComposerText

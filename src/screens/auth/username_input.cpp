/*
 * Reduces edited text to lower-case ASCII letters and digits, moves the caret to match, and offers
 * a separate final check that also enforces a minimum length.
 */
#include "screens/auth/username_input.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isAsciiAlphanumeric(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

} // namespace

UsernameEdit UsernameInput::apply(const QString& oldText, int oldCursor, const QString& newText, int newCursor)
{
    const int caret = std::clamp(newCursor, 0, int(newText.size()));
    UsernameEdit edit;
    edit.text.reserve(newText.size());
    for (int i = 0; i < newText.size(); ++i) {
        const QChar c = newText.at(i);
        if (!isAsciiAlphanumeric(c))
            continue;
        edit.text.append(c.toLower());
        // Counts kept characters before the caret: "a-Bc" with the caret at 3 becomes "abc" with
        // it at 2.
        if (i < caret)
            ++edit.cursor;
    }
    if (edit.text.size() > kMaxLength) {
        // A full field refuses the whole edit, so typing in the middle cannot push out its last
        // character; otherwise the end of the new text is cut off.
        if (oldText.size() == kMaxLength)
            return UsernameEdit{oldText, std::clamp(oldCursor, 0, int(oldText.size()))};
        edit.text.truncate(kMaxLength);
        edit.cursor = std::min(edit.cursor, kMaxLength);
    }
    return edit;
}

QVariantMap UsernameInput::edit(const QString& oldText, int oldCursor, const QString& newText, int newCursor) const
{
    const UsernameEdit result = apply(oldText, oldCursor, newText, newCursor);
    return {{QStringLiteral("text"), result.text}, {QStringLiteral("cursor"), result.cursor}};
}

bool UsernameInput::isValidUsername(const QString& name)
{
    // \z, unlike $, does not accept a trailing newline.
    static const QRegularExpression pattern(QStringLiteral("\\A[a-z0-9]{2,10}\\z"));
    return pattern.match(name).hasMatch();
}

/*
 * Filters the user-name field while it is edited and checks the form before a send; the checks
 * only report a problem and leave its wording to the caller.
 */
#include "screens/contacts/add_contact_rules.h"

#include "core/text/ecma_text.h"

#include <QRegularExpression>

namespace AddContactRules {

namespace {

bool keptInUsername(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

} // namespace

AddContactNameEdit filterUsername(const QString& edited, int cursor)
{
    AddContactNameEdit result;
    for (qsizetype i = 0; i < edited.size(); ++i) {
        if (!keptInUsername(edited.at(i)))
            continue;
        if (result.text.size() == kMaxUsernameLength)
            break;
        result.text.append(edited.at(i));
        // Counts the kept characters before the caret: "aB1" with the caret at 2 gives "a1" and
        // caret 1, since B is dropped and the 1 lies after the caret.
        if (i < cursor)
            result.cursor = static_cast<int>(result.text.size());
    }
    return result;
}

UsernameProblem checkUsername(const QString& text)
{
    static const QRegularExpression rule(QStringLiteral("\\A[a-z0-9]{2,10}\\z"));
    const QString trimmed = EcmaText::trim(text);
    if (trimmed.isEmpty())
        return UsernameProblem::Empty;
    return rule.match(trimmed).hasMatch() ? UsernameProblem::None : UsernameProblem::Invalid;
}

bool messageTooLong(const QString& text)
{
    return text.size() > kMaxMessageLength;
}

} // namespace AddContactRules

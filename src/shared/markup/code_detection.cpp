/*
 * Decides whether a message holds code, splits it into plain and code segments, and guesses the
 * language of code without a fence. A text with a triple backtick is judged by its fences alone;
 * other text is tested for SQL, then for Visual Basic pairs, and then by a score over many weak
 * signs. The patterns are compiled once and shared by these tests; those written in lower case
 * need the lowerAscii() copy of the text. messageHasCode() and parseMessageSegments() branch
 * alike, so they agree on whether a text has code.
 */
#include "shared/markup/code_detection.h"

#include "core/text/ecma_text.h"

#include <QHash>
#include <QRegularExpression>

#include <array>

// The patterns are ECMAScript's, written for PCRE2 so that they mean the same: "\w" and "\b"
// stay ASCII (no Unicode properties), white space is ECMAScript's class (WS below), a line
// start is the start of the text or the place after "\n", "\r", U+2028 or U+2029 (BOL), and
// patterns that ignore case run in lower case over a copy of the text with only A-Z
// lowered, so that no non-ASCII letter folds onto an ASCII one. A line start followed by
// white space ("^\s*" with multi-line) is written BOL and HWS* (white space that ends no
// line): a match that crosses lines also matches from the last line start it crosses,
// and this form cannot rescan runs of blank lines.
namespace {

QRegularExpression codePattern(QString pattern)
{
    static const QString ws = QStringLiteral(
        "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");
    static const QString hws = QStringLiteral(
        "[\\t\\x{0B}\\f \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");
    // Multi-line mode is not set, so "^" holds only at the start of the text; the lookbehind adds
    // the place after each line end.
    static const QString bol = QStringLiteral("(?:^|(?<=[\\n\\r\\x{2028}\\x{2029}]))");
    // HWS must be replaced before WS: the other way round, the WS inside HWS would be expanded and
    // leave a stray "H". A pattern cannot use these three capital names as literal text.
    pattern.replace(QLatin1String("HWS"), hws).replace(QLatin1String("WS"), ws).replace(QLatin1String("BOL"), bol);
    QRegularExpression re(pattern);
    // Compiles the pattern now, so that the first match does not have to.
    re.optimize();
    return re;
}

struct CodePatterns {
    // SQL, in lower case.
    QRegularExpression selectFrom = codePattern(QStringLiteral("\\bselect\\w*WS+from\\b"));
    QRegularExpression select = codePattern(QStringLiteral("\\bselect\\b"));
    QRegularExpression from = codePattern(QStringLiteral("\\bfrom\\b"));
    QRegularExpression insertInto = codePattern(QStringLiteral("\\binsertWS+into\\b"));
    QRegularExpression update = codePattern(QStringLiteral("\\bupdate\\b"));
    QRegularExpression set = codePattern(QStringLiteral("\\bset\\b"));
    QRegularExpression deleteFrom = codePattern(QStringLiteral("\\bdeleteWS+from\\b"));
    QRegularExpression with = codePattern(QStringLiteral("\\bwith\\b"));
    QRegularExpression asParen = codePattern(QStringLiteral("\\basWS*\\("));
    QRegularExpression tableStatement = codePattern(QStringLiteral("\\b(?:create|alter|drop)WS+table\\b"));
    QRegularExpression keyClause = codePattern(QStringLiteral("\\b(?:primary|foreign)WS+key\\b"));
    QRegularExpression references = codePattern(QStringLiteral("\\breferences\\b"));
    // A table option, as in "engine=innodb"; white space may stand around the sign.
    QRegularExpression engine = codePattern(QStringLiteral("\\bengineWS*=WS*\\w+\\b"));
    // Visual Basic, in lower case.
    QRegularExpression endIf = codePattern(QStringLiteral("\\bendWS+if\\b"));
    QRegularExpression then = codePattern(QStringLiteral("\\bthen\\b"));
    QRegularExpression elseIf = codePattern(QStringLiteral("\\belse(?:if)?\\b"));
    QRegularExpression ifSpace = codePattern(QStringLiteral("\\bifWS+"));
    // Also matches the start of a JavaScript function, so it counts only together with subEnd.
    QRegularExpression subOpen = codePattern(QStringLiteral("\\b(?:sub|function)WS+\\w+WS*\\("));
    QRegularExpression subEnd = codePattern(QStringLiteral("\\bendWS+(?:sub|function)\\b"));
    QRegularExpression optionExplicit = codePattern(QStringLiteral("\\boptionWS+explicit\\b"));
    QRegularExpression dimAs = codePattern(QStringLiteral("\\bdimWS+\\w+WS+asWS+"));
    // Case-sensitive.
    QRegularExpression memberAssign = codePattern(QStringLiteral("\\.\\w+WS*=WS*"));
    QRegularExpression phpOpen = codePattern(QStringLiteral("\\b<\\?php\\b"));
    QRegularExpression phpSuperGlobal = codePattern(QStringLiteral("\\$_(?:FILES|GET|POST|SESSION|SERVER|REQUEST)\\b"));
    // Leaves out REQUEST, which adds to the score but does not settle the language as PHP by
    // itself.
    QRegularExpression phpSuperGlobalForGuess = codePattern(QStringLiteral("\\$_(?:FILES|GET|POST|SESSION|SERVER)\\b"));
    QRegularExpression dollarWord = codePattern(QStringLiteral("\\$\\w+"));
    QRegularExpression declarationWord = codePattern(
        QStringLiteral("\\b(?:function|class|namespace|return|public|private|protected|static)\\b"));
    QRegularExpression brace = codePattern(QStringLiteral("[{}]"));
    QRegularExpression controlCall = codePattern(QStringLiteral(
        "\\b(?:if|else|elseif|for|foreach|while|switch|echo|print|isset|empty|exit|die)WS*\\("));
    QRegularExpression phpCall =
        codePattern(QStringLiteral("\\b(?:move_uploaded_file|http_response_code|basename|trim)WS*\\("));
    QRegularExpression phpWord = codePattern(QStringLiteral("\\b(?:echo|isset|array\\(|move_uploaded_file)\\b"));
    QRegularExpression includeLoose = codePattern(QStringLiteral("BOLHWS*#WS*include\\b"));
    // Stricter than includeLoose: "# include" adds to the score but does not by itself name the
    // language.
    QRegularExpression includeTight = codePattern(QStringLiteral("BOLHWS*#include\\b"));
    QRegularExpression stdScope = codePattern(QStringLiteral("\\bstd::"));
    QRegularExpression importExport = codePattern(QStringLiteral("BOLHWS*(?:import|export)WS+"));
    QRegularExpression fromQuote = codePattern(QStringLiteral("fromWS+['\"]"));
    QRegularExpression pythonDef = codePattern(QStringLiteral("BOLHWS*defWS+\\w+WS*\\("));
    QRegularExpression backtickSpan = codePattern(QStringLiteral("`[^`\\r\\n]+`"));
    QRegularExpression scriptSign =
        codePattern(QStringLiteral("\\bconsole\\.(?:log|error|warn)\\b|=>|\\basyncWS+function\\b"));
    QRegularExpression goPackage = codePattern(QStringLiteral("BOLHWS*packageWS+\\w+"));
    QRegularExpression goFunc = codePattern(QStringLiteral("\\bfuncWS+"));
};

const CodePatterns& codePatterns()
{
    // Built at the first call, once even when several threads arrive together, and only read
    // afterwards.
    static const CodePatterns patterns;
    return patterns;
}

bool found(const QRegularExpression& pattern, const QString& text)
{
    return pattern.match(text).hasMatch();
}

QString lowerAscii(QStringView text)
{
    QString lower = text.toString();
    for (QChar& c : lower)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return lower;
}

// The same ASCII set as "\w" in the patterns, so that hasIfThen() finds the same word borders: an
// "if" right after "é" still starts a word.
bool codeIsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool codeIsSpace(QChar c)
{
    return EcmaText::isWhiteSpace(c.unicode());
}

bool codeIsLineEnd(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

// The first index at or after `from` where `accepts` holds, or the text's size. The calls
// of one finder must not go backwards; together they scan the text once.
template<typename Accepts>
class ForwardFinder {
public:
    ForwardFinder(QStringView text, Accepts accepts) : m_text(text), m_accepts(accepts) {}
    qsizetype next(qsizetype from)
    {
        // The last hit holds for every start up to it: after a hit at 40, next(12) and next(40)
        // return 40 at once, and next(41) scans on from 41. A miss is kept as the text's size, so
        // the rest is not scanned again.
        if (m_found >= from)
            return m_found;
        m_found = from;
        while (m_found < m_text.size() && !m_accepts(m_found))
            ++m_found;
        return m_found;
    }

private:
    // Only a view: the text must outlive the finder.
    QStringView m_text;
    Accepts m_accepts;
    qsizetype m_found = -1;
};

// "\bif\s+.+\s+then\b" over lower-cased text, where "." is any character that ends no
// line. Between "if" and "then" stand white space, a middle that ends no line, and white
// space: either the middle's first and last characters that are not white space lie on one
// line, or the whole stretch is white space of at least three characters with one inside
// that ends no line.
bool hasIfThen(QStringView lower)
{
    const qsizetype size = lower.size();
    // Asks for white space before "then" and no word character after it, so "then" at the very end
    // counts and "thenar" does not.
    const auto isThenAt = [lower, size](qsizetype at) {
        return at >= 1 && at + 4 <= size && lower.mid(at, 4) == u"then" && codeIsSpace(lower[at - 1]) &&
               (at + 4 == size || !codeIsWordChar(lower[at + 4]));
    };
    ForwardFinder thens(lower, isThenAt);
    ForwardFinder lineEnds(lower, [lower](qsizetype at) { return codeIsLineEnd(lower[at]); });
    ForwardFinder nonSpaces(lower, [lower](qsizetype at) { return !codeIsSpace(lower[at]); });

    for (qsizetype at = lower.indexOf(u"if"); at >= 0; at = lower.indexOf(u"if", at + 1)) {
        // "if" must start a word and be followed by white space: "elif x" and "iffy" are passed
        // over.
        if ((at > 0 && codeIsWordChar(lower[at - 1])) || at + 2 >= size || !codeIsSpace(lower[at + 2]))
            continue;
        qsizetype middle = at + 2;
        while (middle < size && codeIsSpace(lower[middle]))
            ++middle;
        // Only white space is left, so no later "if" can match either.
        if (middle == size)
            return false;
        // The case where nothing but white space stands between the two words. In "if   then" the
        // middle is at 5, the gap is three characters, and the one at index 3 ends no line, so it
        // matches; with two spaces the gap is too short.
        if (isThenAt(middle) && middle - at - 2 >= 3) {
            for (qsizetype i = at + 3; i < middle - 1; ++i)
                if (!codeIsLineEnd(lower[i]))
                    return true;
        }
        // Starts one past the middle's first character, because the middle needs at least one. As
        // `middle` grows with every "if", the finders are never asked to go backwards.
        const qsizetype then = thens.next(middle + 1);
        // No "then" follows this "if", so none follows a later one.
        if (then >= size)
            return false;
        const qsizetype lineEnd = lineEnds.next(middle);
        // "then" must be on the middle's line or be the first thing after that line's end. "if
        // x\nthen" matches: the line ends at 4 and the next character that is not white space is
        // at 5, where "then" starts. "if x\ny then" does not, as "y" stands at 5 and "then" at 7.
        // The first "then" is enough to test, since later ones lie farther away.
        if (then < lineEnd || (lineEnd < size && then == nonSpaces.next(lineEnd)))
            return true;
    }
    return false;
}

// The first complete fence pair at or after `from`.
struct FenceMatch {
    // The fields are offsets into the searched text, with exclusive ends. start and end take in
    // both fences; the language and body ranges leave them out.
    qsizetype start = -1;
    qsizetype end = -1;
    qsizetype langStart = 0;
    qsizetype langEnd = 0;
    qsizetype bodyStart = 0;
    qsizetype bodyEnd = 0;
};

// For "a ", a fence, "js", a line feed, "x" and a fence, start is 2, the language runs from 5 to
// 7, the body from 8 to 9, and end is 12. Without a closing fence there is no match.
std::optional<FenceMatch> findFence(QStringView text, qsizetype from)
{
    static const QString fence = QStringLiteral("```");
    const qsizetype start = text.indexOf(fence, from);
    if (start < 0)
        return std::nullopt;
    FenceMatch match;
    match.start = start;
    match.langStart = start + 3;
    qsizetype langEnd = match.langStart;
    while (langEnd < text.size() && text[langEnd] != QLatin1Char('\n') && text[langEnd] != QLatin1Char('`'))
        ++langEnd;
    match.langEnd = langEnd;
    // The line feed after the language belongs to neither range. When a backtick or the end of the
    // text stops the language, there is none to skip and the body starts right there.
    match.bodyStart = langEnd < text.size() && text[langEnd] == QLatin1Char('\n') ? langEnd + 1 : langEnd;
    const qsizetype close = text.indexOf(fence, match.bodyStart);
    if (close < 0)
        return std::nullopt; // a later opening would find no closing fence either
    match.bodyEnd = close;
    match.end = close + 3;
    return match;
}

// Counts the lines that are not blank, split at "\n" only: "a\n\nb" gives 2.
qsizetype codeLineCount(QStringView text)
{
    qsizetype count = 0;
    qsizetype lineStart = 0;
    // "<=" lets the piece after a final "\n" be looked at too; the step past the text's size then
    // ends the loop.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (!EcmaText::isBlank(text.mid(lineStart, lineEnd - lineStart)))
            ++count;
        lineStart = lineEnd + 1;
    }
    return count;
}

// Adds up the signs of code, each counted once however often it occurs. `lower` must be the
// lowerAscii() copy of `text`. One piece of text can feed several signs: "$_POST" gives 5 as a
// superglobal and 2 as a dollar word, 7 in all.
int unfencedCodeScore(const QString& text, const QString& lower)
{
    const CodePatterns& p = codePatterns();
    int score = 0;
    if (found(p.phpOpen, text))
        score += 6;
    if (found(p.phpSuperGlobal, text))
        score += 5;
    if (found(p.dollarWord, text))
        score += 2;
    if (found(p.declarationWord, text))
        score += 2;
    // Braces alone are not enough; a semicolon must occur somewhere too.
    if (found(p.brace, text) && text.contains(QLatin1Char(';')))
        score += 2;
    if (found(p.controlCall, text))
        score += 2;
    if (found(p.phpCall, text))
        score += 3;
    if (found(p.includeLoose, text) || found(p.stdScope, text))
        score += 3;
    if (found(p.importExport, text) && found(p.fromQuote, text))
        score += 3;
    if (found(p.pythonDef, text))
        score += 3;
    if (found(p.backtickSpan, text) && text.contains(QLatin1Char('(')) && text.contains(QLatin1Char(')')))
        score += 2;
    if (found(p.scriptSign, text))
        score += 2;
    if (found(p.endIf, lower))
        score += 6;
    // Prose can say "if ... then" as well: its 5 points alone do not pass the first limit in
    // looksLikeUnfencedCode() and need at least four lines.
    if (hasIfThen(lower))
        score += 5;
    if (found(p.elseIf, lower) && found(p.ifSpace, lower))
        score += 2;
    if (found(p.optionExplicit, lower))
        score += 5;
    if (found(p.dimAs, lower))
        score += 4;
    return score;
}

// Both the opening and the "end" must occur, but their order and their kinds are not compared.
bool hasVisualBasicSubPair(const QString& lower)
{
    return found(codePatterns().subOpen, lower) && found(codePatterns().subEnd, lower);
}

} // namespace

bool looksLikeSqlQueryLine(QStringView text)
{
    const QString trimmed = EcmaText::trim(text);
    // Counted after trimming, in UTF-16 units.
    if (trimmed.size() < 10)
        return false;
    const QString lower = lowerAscii(trimmed);
    const CodePatterns& p = codePatterns();
    // Words joined by "&&" are searched for separately, so they may stand on different lines and
    // in either order: "update t\nset x = 1" matches through "update" and "set".
    return found(p.selectFrom, lower) || (found(p.select, lower) && found(p.from, lower)) ||
           found(p.insertInto, lower) || (found(p.update, lower) && found(p.set, lower)) ||
           found(p.deleteFrom, lower) || (found(p.with, lower) && found(p.asParen, lower)) ||
           found(p.tableStatement, lower) || found(p.keyClause, lower) || found(p.references, lower) ||
           found(p.engine, lower);
}

bool looksLikeUnfencedCode(QStringView text)
{
    const QString trimmed = EcmaText::trim(text);
    const QString lower = lowerAscii(trimmed);
    const CodePatterns& p = codePatterns();
    // This test and the Visual Basic ones below settle the matter without the length, line and
    // score limits, so a one-line query counts as code.
    if (looksLikeSqlQueryLine(trimmed))
        return true;
    if (found(p.endIf, lower) && found(p.then, lower))
        return true;
    // "if ... then" needs a second sign: an "else", or an assignment to a member such as ".Text =
    // ".
    if (hasIfThen(lower) && (found(p.elseIf, lower) || found(p.memberAssign, trimmed)))
        return true;
    if (hasVisualBasicSubPair(lower))
        return true;
    if (trimmed.size() < 45)
        return false;
    const qsizetype lines = codeLineCount(trimmed);
    if (lines < 2)
        return false;
    const int score = unfencedCodeScore(trimmed, lower);
    // The fewer the points, the more lines are needed: 6 points pass with two lines, 4 or 5 with
    // four, and 3 with eight. Lines here are those that are not blank.
    return score > 5 || (score > 3 && lines > 3) || (score > 2 && lines > 7);
}

QString guessCodeLangFromPlainText(QStringView input)
{
    const QString text = input.toString();
    const QString lower = lowerAscii(text);
    const CodePatterns& p = codePatterns();
    // The first test that matches wins, so the order matters: a C++ piece that also holds "select
    // a from t" is given as "sql".
    if (looksLikeSqlQueryLine(text))
        return QStringLiteral("sql");
    if (found(p.endIf, lower) || hasIfThen(lower) || hasVisualBasicSubPair(lower) || found(p.optionExplicit, lower) ||
        found(p.dimAs, lower))
        return QStringLiteral("vbnet");
    // A dollar word alone is not taken as PHP, since shell scripts use it too; it needs a PHP word
    // beside it.
    if (found(p.phpOpen, text) || found(p.phpSuperGlobalForGuess, text) ||
        (found(p.dollarWord, text) && found(p.phpWord, text)))
        return QStringLiteral("php");
    if (found(p.includeTight, text) || found(p.stdScope, text))
        return QStringLiteral("cpp");
    if (found(p.importExport, text) && found(p.fromQuote, text))
        return QStringLiteral("javascript");
    if (found(p.pythonDef, text))
        return QStringLiteral("python");
    // "package" also opens Java files, so "func" must occur as well. When this fails too, the
    // result is empty: the text may be code, but of no known language.
    if (found(p.goPackage, text) && found(p.goFunc, text))
        return QStringLiteral("go");
    return {};
}

QString normalizeCodeLang(QStringView language)
{
    const QString name = EcmaText::toLowerCase(EcmaText::trim(language));
    if (name.isEmpty())
        return {};
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("js"), QStringLiteral("javascript")},  {QStringLiteral("mjs"), QStringLiteral("javascript")},
        {QStringLiteral("cjs"), QStringLiteral("javascript")}, {QStringLiteral("ts"), QStringLiteral("typescript")},
        {QStringLiteral("tsx"), QStringLiteral("typescript")}, {QStringLiteral("py"), QStringLiteral("python")},
        {QStringLiteral("rb"), QStringLiteral("ruby")},        {QStringLiteral("sh"), QStringLiteral("bash")},
        {QStringLiteral("shell"), QStringLiteral("bash")},     {QStringLiteral("zsh"), QStringLiteral("bash")},
        {QStringLiteral("yml"), QStringLiteral("yaml")},       {QStringLiteral("md"), QStringLiteral("markdown")},
        {QStringLiteral("html"), QStringLiteral("xml")},       {QStringLiteral("htm"), QStringLiteral("xml")},
        {QStringLiteral("cs"), QStringLiteral("csharp")},      {QStringLiteral("fs"), QStringLiteral("fsharp")},
        {QStringLiteral("kt"), QStringLiteral("kotlin")},      {QStringLiteral("kts"), QStringLiteral("kotlin")},
        {QStringLiteral("vb"), QStringLiteral("vbnet")},       {QStringLiteral("vba"), QStringLiteral("vbnet")},
        {QStringLiteral("vbs"), QStringLiteral("vbnet")},      {QStringLiteral("vb.net"), QStringLiteral("vbnet")},
    };
    // A name without an alias comes back trimmed and in lower case: " JS " gives "javascript" and
    // "Rust" gives "rust".
    return aliases.value(name, name);
}

bool messageHasCode(QStringView text)
{
    if (text.isEmpty())
        return false;
    // A text with a triple backtick never reaches the scoring: if that fence is not closed, the
    // answer is no, whatever the rest looks like.
    if (!text.contains(QLatin1String("```")))
        return looksLikeUnfencedCode(text);
    return findFence(text, 0).has_value();
}

QList<MessageSegment> parseMessageSegments(const QString& text)
{
    QList<MessageSegment> segments;
    if (text.isEmpty())
        return segments;
    // Without a fence the text is not split: it becomes one segment, untrimmed, either code or
    // plain.
    if (!text.contains(QLatin1String("```"))) {
        if (looksLikeUnfencedCode(text))
            segments.append({text, true, guessCodeLangFromPlainText(text)});
        else
            segments.append({text, false, {}});
        return segments;
    }
    // Blank stretches around and between fences give no segment; other text keeps its white space.
    const auto appendPlain = [&segments](QStringView plain) {
        if (!EcmaText::isBlank(plain))
            segments.append({plain.toString(), false, {}});
    };
    const QStringView view(text);
    qsizetype position = 0;
    for (auto fence = findFence(view, 0); fence; fence = findFence(view, position)) {
        appendPlain(view.mid(position, fence->start - position));
        // A fenced body is kept as code even when it is empty. The language is only trimmed here,
        // not passed through normalizeCodeLang().
        segments.append({view.mid(fence->bodyStart, fence->bodyEnd - fence->bodyStart).toString(), true,
                         EcmaText::trim(view.mid(fence->langStart, fence->langEnd - fence->langStart))});
        // Going on after the closing fence keeps it from being taken as the next opening one.
        position = fence->end;
    }
    // The rest after the last pair, or the whole text when there was none; an opening fence that
    // is never closed stays in it as plain text.
    appendPlain(view.mid(position));
    return segments;
}

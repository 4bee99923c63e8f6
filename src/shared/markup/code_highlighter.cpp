/*
 * Splits source text into coloured stretches in one left-to-right scan driven by a table of
 * language rules. highlightCode looks the rules up and hands them to a CodeLexer, which runs one
 * of two loops, one for program code and one for tags. Both loops try the token forms in a fixed
 * order at the current position, append what they recognise to a shared list and jump to its end.
 * Text that fits no form gets no token, so callers must treat the gaps as plain text. The order of
 * the tests decides which form wins, so a new one has to be placed with care.
 */
#include "shared/markup/code_highlighter.h"

#include "shared/markup/code_language_rules.h"

namespace {

bool lexIsIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
}

bool lexIsIdentChar(QChar c)
{
    return lexIsIdentStart(c) || (c.unicode() >= u'0' && c.unicode() <= u'9');
}

bool lexIsDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The line feed does not count as blank: runCode must see it to know that a new line begins.
bool lexIsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// The extra characters keep markup names such as xml:lang or data-id in one piece.
bool lexIsNameChar(QChar c)
{
    return lexIsIdentChar(c) || c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char('.');
}

// One pass over the code. Every branch consumes what it read, so the position only moves
// forward and each character is read a bounded number of times.
class CodeLexer {
public:
    // Keeps a view and a reference, not copies, so the text and the rules must both outlive the
    // lexer.
    CodeLexer(QStringView code, const CodeLanguageRules& rules) : m_code(code), m_rules(rules) {}

    QList<CodeToken> run()
    {
        if (m_rules.markupTags)
            runMarkup();
        else
            runCode();
        return m_tokens;
    }

private:
    void emitToken(qsizetype start, qsizetype end, CodeTokenKind kind)
    {
        if (end > start)
            m_tokens.append({start, end - start, kind});
    }

    // The line feed itself stays outside the result, so the main loop still meets it and sets
    // lineStart again.
    qsizetype lineEnd(qsizetype from) const
    {
        const qsizetype end = m_code.indexOf(QLatin1Char('\n'), from);
        return end < 0 ? m_code.size() : end;
    }

    // The end of a string opened by `quote` at `at` (its closing quote included, or the
    // line's or the code's end when it never closes).
    qsizetype stringEnd(qsizetype at, QChar quote) const
    {
        const bool multiLine = m_rules.multiLineQuotes.contains(quote);
        qsizetype i = at + 1;
        while (i < m_code.size()) {
            const QChar c = m_code[i];
            // Tested before the closing quote: in "a\"b" the backslash at index 2 moves the scan
            // to index 4, so the inner quote does not close the string. An escaped line feed is
            // stepped over too, which carries a single-line string onto the next line. The jump
            // may pass the end of the text; the loop then stops and the size is returned.
            if (!m_rules.escape.isNull() && c == m_rules.escape) {
                i += 2;
                continue;
            }
            if (c == quote)
                return i + 1;
            if (c == QLatin1Char('\n') && !multiLine)
                return i;
            ++i;
        }
        return m_code.size();
    }

    qsizetype closedBy(qsizetype from, QStringView close) const
    {
        const qsizetype at = m_code.indexOf(close, from);
        return at < 0 ? m_code.size() : at + close.size();
    }

    bool keywordAt(qsizetype start, qsizetype end) const
    {
        const QStringView word = m_code.mid(start, end - start);
        if (!m_rules.keywordsIgnoreCase)
            return m_rules.keywords.contains(word.toString());
        return m_rules.keywords.contains(word.toString().toLower());
    }

    void runCode()
    {
        bool lineStart = true;
        qsizetype i = 0;
        while (i < m_code.size()) {
            const QChar c = m_code[i];
            if (c == QLatin1Char('\n')) {
                lineStart = true;
                ++i;
                continue;
            }
            if (lexIsBlank(c)) {
                ++i;
                continue;
            }
            // Blanks leave lineStart set, so an indented "#" is still first on its line, while one
            // that follows a comment or other code is not.
            const bool firstOnLine = lineStart;
            lineStart = false;
            const QStringView rest = m_code.mid(i);
            if (const qsizetype end = commentEnd(i, rest); end > i) {
                emitToken(i, end, CodeTokenKind::Comment);
                i = end;
                continue;
            }
            if (m_rules.hashDirectives && firstOnLine && c == QLatin1Char('#')) {
                const qsizetype end = lineEnd(i);
                emitToken(i, end, CodeTokenKind::Directive);
                i = end;
                continue;
            }
            // Must come before the plain quotes, which would read """ as an empty string followed
            // by a new opening quote.
            if (m_rules.tripleQuotes && (rest.startsWith(u"\"\"\"") || rest.startsWith(u"'''"))) {
                const qsizetype end = closedBy(i + 3, rest.first(3));
                emitToken(i, end, CodeTokenKind::String);
                i = end;
                continue;
            }
            if (m_rules.quotes.contains(c)) {
                const qsizetype end = stringEnd(i, c);
                emitToken(i, end, CodeTokenKind::String);
                i = end;
                continue;
            }
            // Letters, underscores and dots are taken along without checking the form, so 0x1F and
            // 1.5f are one number each. The digit in x1 does not get here, because the identifier
            // branch consumes it.
            if (lexIsDigit(c)) {
                qsizetype end = i + 1;
                while (end < m_code.size() && (lexIsIdentChar(m_code[end]) || m_code[end] == QLatin1Char('.')))
                    ++end;
                emitToken(i, end, CodeTokenKind::Number);
                i = end;
                continue;
            }
            // "$name" becomes one token and its name is not looked up, so "$class" is no keyword.
            // In "$1" the sigil is passed over and 1 becomes a number.
            if (!m_rules.variableSigil.isNull() && c == m_rules.variableSigil && i + 1 < m_code.size() &&
                lexIsIdentStart(m_code[i + 1])) {
                qsizetype end = i + 2;
                while (end < m_code.size() && lexIsIdentChar(m_code[end]))
                    ++end;
                emitToken(i, end, CodeTokenKind::Variable);
                i = end;
                continue;
            }
            if (lexIsIdentStart(c)) {
                qsizetype end = i + 1;
                while (end < m_code.size() && lexIsIdentChar(m_code[end]))
                    ++end;
                // The word is consumed whole even when it is no keyword; otherwise the "for" in
                // "format" could match.
                if (keywordAt(i, end))
                    emitToken(i, end, CodeTokenKind::Keyword);
                i = end;
                continue;
            }
            ++i;
        }
    }

    // The end of a comment that opens at `at`, or `at` when none does.
    qsizetype commentEnd(qsizetype at, QStringView rest) const
    {
        for (const auto& [open, close] : m_rules.blockComments)
            if (rest.startsWith(open))
                return closedBy(at + open.size(), close);
        for (const QString& open : m_rules.lineComments)
            if (rest.startsWith(open))
                return lineEnd(at);
        return at;
    }

    void runMarkup()
    {
        bool insideTag = false;
        qsizetype i = 0;
        while (i < m_code.size()) {
            const QChar c = m_code[i];
            const QStringView rest = m_code.mid(i);
            // Must come before the tag test, which also accepts "<!" and would read the comment's
            // words as attributes.
            if (!insideTag && rest.startsWith(u"<!--")) {
                const qsizetype end = closedBy(i + 4, u"-->");
                emitToken(i, end, CodeTokenKind::Comment);
                i = end;
                continue;
            }
            // A "<" before a space, as in "a < b", stays text. The three punctuation marks admit
            // forms such as "</p", "<?xml" and "<!DOCTYPE".
            if (!insideTag && c == QLatin1Char('<') && i + 1 < m_code.size() &&
                (lexIsIdentStart(m_code[i + 1]) || QStringView(u"/?!").contains(m_code[i + 1]))) {
                qsizetype end = i + 2;
                while (end < m_code.size() && lexIsNameChar(m_code[end]))
                    ++end;
                emitToken(i, end, CodeTokenKind::Tag);
                insideTag = true;
                i = end;
                continue;
            }
            if (!insideTag) {
                ++i;
                continue;
            }
            if (c == QLatin1Char('>') || rest.startsWith(u"/>") || rest.startsWith(u"?>")) {
                const qsizetype end = c == QLatin1Char('>') ? i + 1 : i + 2;
                emitToken(i, end, CodeTokenKind::Tag);
                insideTag = false;
                i = end;
                continue;
            }
            // The quoted value is consumed whole, so the ">" in title="a>b" does not end the tag.
            // There are no escapes here, and a value may span lines.
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype close = m_code.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? m_code.size() : close + 1;
                emitToken(i, end, CodeTokenKind::String);
                i = end;
                continue;
            }
            if (lexIsIdentStart(c)) {
                qsizetype end = i + 1;
                while (end < m_code.size() && lexIsNameChar(m_code[end]))
                    ++end;
                emitToken(i, end, CodeTokenKind::Attribute);
                i = end;
                continue;
            }
            ++i;
        }
    }

    QStringView m_code;
    const CodeLanguageRules& m_rules;
    QList<CodeToken> m_tokens;
};

} // namespace

// Uses the same lookup as highlightCode, so an empty token list for a known language means only
// that nothing in the code was coloured.
bool codeHighlighterKnows(QStringView languageId)
{
    return codeLanguageRules(languageId) != nullptr;
}

QList<CodeToken> highlightCode(QStringView code, QStringView languageId)
{
    const CodeLanguageRules* rules = codeLanguageRules(languageId);
    if (!rules)
        return {};
    return CodeLexer(code, *rules).run();
}

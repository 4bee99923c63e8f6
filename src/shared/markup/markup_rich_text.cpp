/*
 * Turns styled chat runs and tokenized code into HTML for Qt's rich text. Both producers append to
 * one string and pass every piece of input through appendEscaped, so the only markup in the result
 * is what they write themselves. Tappable runs get an address holding just their index in the
 * list; markupRunIndexOfAnchor turns a clicked address back into that index, which means something
 * only against the same list the HTML was built from.
 */
#include "shared/markup/markup_rich_text.h"

#include <QStringList>

namespace {

const QString kMarkupAnchorPrefix = QStringLiteral("kova:run/");

// Appends `text` escaped. Line breaks become <br/> unless `keepLineBreaks` (inside <pre>);
// a carriage return before a line feed is dropped; a tab becomes eight spaces when asked.
void appendEscaped(QString& out, QStringView text, bool keepLineBreaks, bool expandTabs)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        case u'\r':
            // Leaves the switch without output: the line feed comes next in the loop and writes
            // the break. So "a\r\nb" gets one break, and a lone carriage return still gets its
            // own.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                break;
            out += keepLineBreaks ? QStringLiteral("\n") : QStringLiteral("<br/>");
            break;
        case u'\n': out += keepLineBreaks ? QStringLiteral("\n") : QStringLiteral("<br/>"); break;
        case u'\t':
            if (expandTabs)
                out += QLatin1String("        ");
            else
                out += c;
            break;
        default: out += c;
        }
    }
}

QString cssColor(const QColor& color)
{
    // An invalid QColor would print as #000000, so it gives an empty string instead.
    return color.isValid() ? color.name(QColor::HexRgb) : QString();
}

} // namespace

QString markupRunAnchor(qsizetype index)
{
    return kMarkupAnchorPrefix + QString::number(index);
}

std::optional<qsizetype> markupRunIndexOfAnchor(QStringView anchor)
{
    if (!anchor.startsWith(kMarkupAnchorPrefix))
        return std::nullopt;
    const QStringView digits = anchor.mid(kMarkupAnchorPrefix.size());
    // At most nine digits, so the value stays within 999999999 and the conversion below cannot
    // overflow. The parser does not know how many runs there are: the caller must check the index
    // against its list.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    // Compares code units because QChar::isDigit would also accept digits of other scripts.
    for (QChar c : digits)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
    return digits.toLongLong();
}

QString markupRunsToRichText(const QList<MarkupRun>& runs, const MarkupRichTextStyle& style)
{
    QString out = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (qsizetype index = 0; index < runs.size(); ++index) {
        const MarkupRun& run = runs[index];
        QStringList css;
        // A mention's weight wins over bold, so a bold mention is written at 600, not 700.
        if (run.mention)
            css << QStringLiteral("font-weight:600");
        else if (run.bold)
            css << QStringLiteral("font-weight:700");
        if (run.italic)
            css << QStringLiteral("font-style:italic");
        if (run.code)
            css << QStringLiteral("font-family:monospace");
        // One chain, so a run gets a single text-decoration: a struck link or mention is
        // underlined, without the line through it.
        if (run.link) {
            css << QStringLiteral("text-decoration:underline");
            if (style.linkColor.isValid())
                css << QStringLiteral("color:") + cssColor(style.linkColor);
        } else if (run.mention) {
            css << QStringLiteral("text-decoration:underline");
            if (style.mentionColor.isValid())
                css << QStringLiteral("color:") + cssColor(style.mentionColor);
        } else if (run.strike) {
            css << QStringLiteral("text-decoration:line-through");
        }
        // A mention that is not tappable keeps its mention style but gets no anchor.
        const bool anchored = run.link || (run.mention && style.mentionsTappable);
        if (anchored)
            out += QStringLiteral("<a href=\"") + markupRunAnchor(index) + QStringLiteral("\">");
        if (!css.isEmpty())
            out += QStringLiteral("<span style=\"") + css.join(QLatin1Char(';')) + QStringLiteral("\">");
        appendEscaped(out, run.text, false, false);
        if (!css.isEmpty())
            out += QStringLiteral("</span>");
        if (anchored)
            out += QStringLiteral("</a>");
    }
    out += QStringLiteral("</span>");
    return out;
}

QColor codeBackgroundColor()
{
    return QColor(0x1e, 0x1f, 0x24);
}

QColor codeTextColor()
{
    return QColor(0xd4, 0xd7, 0xdd);
}

QColor codeTokenColor(CodeTokenKind kind)
{
    switch (kind) {
    case CodeTokenKind::Keyword: return QColor(0xc6, 0x78, 0xdd);
    case CodeTokenKind::String: return QColor(0x98, 0xc3, 0x79);
    case CodeTokenKind::Comment: return QColor(0x7f, 0x84, 0x8e);
    case CodeTokenKind::Number: return QColor(0xd1, 0x9a, 0x66);
    case CodeTokenKind::Directive: return QColor(0xe0, 0x6c, 0x75);
    case CodeTokenKind::Variable: return QColor(0xe5, 0xc0, 0x7b);
    case CodeTokenKind::Tag: return QColor(0x61, 0xaf, 0xef);
    case CodeTokenKind::Attribute: return QColor(0xd1, 0x9a, 0x66);
    }
    // Reached only by a value outside the enumerators above, which then blends in with plain code.
    return codeTextColor();
}

QString codeToRichText(QStringView code, const QList<CodeToken>& tokens)
{
    QString out = QStringLiteral("<pre style=\"margin:0;font-family:monospace;color:") + cssColor(codeTextColor()) +
                  QStringLiteral("\">");
    qsizetype at = 0;
    for (const CodeToken& token : tokens) {
        // Skipping a token loses no text, since `at` stays put and the next gap or the tail writes
        // it uncoloured. After a token covering 0 to 3, one starting at 2 is skipped and its
        // characters from 3 on come out in the base colour.
        if (token.start < at || token.start + token.length > code.size())
            continue; // tokens come ordered and inside the code; anything else is ignored
        appendEscaped(out, code.mid(at, token.start - at), true, true);
        out += QStringLiteral("<span style=\"color:") + cssColor(codeTokenColor(token.kind)) + QStringLiteral("\">");
        appendEscaped(out, code.mid(token.start, token.length), true, true);
        out += QStringLiteral("</span>");
        at = token.start + token.length;
    }
    appendEscaped(out, code.mid(at), true, true);
    if (code.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n'); // <pre> drops one final line break; the last line is an empty one
    out += QStringLiteral("</pre>");
    return out;
}

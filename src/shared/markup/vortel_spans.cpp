#include "shared/markup/vortel_spans.h"

#include "core/text/ecma_text.h"

#include <QStringList>

// The passes rewrite the text the way the markup is defined: code spans become
// placeholders (U+0000 "C" index U+0000), pairs of signs become markers (U+0001 tag U+0002),
// and one tokenizer walks the result. Every pass is a left-to-right scan that looks at each
// sign a bounded number of times, so hostile input ("*a *a *a ...") stays linear.
namespace {

constexpr char16_t kSpanPlaceholder = 0x0000;
constexpr char16_t kSpanMarkOpen = 0x0001;
constexpr char16_t kSpanMarkClose = 0x0002;

bool spanIsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool spanIsSpace(QChar c)
{
    return EcmaText::isWhiteSpace(c.unicode());
}

// Replaces every code span fenced by `fenceLength` backticks with a placeholder and
// appends its content to `contents`. The content neither starts nor ends with white space
// or a backtick and holds no backtick.
QString cutCodeSpans(const QString& text, qsizetype fenceLength, QStringList& contents)
{
    const QString fence(fenceLength, QLatin1Char('`'));
    QString out;
    qsizetype copied = 0;
    qsizetype start = text.indexOf(fence);
    while (start >= 0) {
        const qsizetype contentStart = start + fenceLength;
        const qsizetype close = text.indexOf(QLatin1Char('`'), contentStart);
        if (close < 0)
            break; // no backtick left to close this or any later span
        const bool matches = close > contentStart && !spanIsSpace(text[contentStart]) &&
                             !spanIsSpace(text[close - 1]) && QStringView(text).mid(close, fenceLength) == fence;
        if (!matches) {
            start = text.indexOf(fence, start + 1);
            continue;
        }
        out += QStringView(text).mid(copied, start - copied);
        out += QChar(kSpanPlaceholder);
        out += QLatin1Char('C');
        out += QString::number(contents.size());
        out += QChar(kSpanPlaceholder);
        contents.append(text.mid(contentStart, close - contentStart));
        copied = close + fenceLength;
        start = text.indexOf(fence, copied);
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString spanMarker(QLatin1StringView tag)
{
    return QChar(kSpanMarkOpen) + tag + QChar(kSpanMarkClose);
}

// Rewrites each pair of `sign` into markers around its content. The sign opens at the
// start of the text or after a character that is neither a word character nor the sign
// (and was not consumed by the previous pair); the content is everything up to the next
// sign and must not start or end with white space; no word character follows the closing
// sign.
// Whether the italic marker ends just before `at`.
bool italicMarkerEndsBefore(const QString& text, qsizetype at)
{
    if (at < 3 || text[at - 1].unicode() != kSpanMarkClose || text[at - 2] != QLatin1Char('i'))
        return false;
    return text[at - 3].unicode() == kSpanMarkOpen ||
           (at >= 4 && text[at - 3] == QLatin1Char('/') && text[at - 4].unicode() == kSpanMarkOpen);
}

// Whether an italic marker starts at `at`.
bool italicMarkerStartsAt(const QString& text, qsizetype at)
{
    if (at + 2 >= text.size() || text[at].unicode() != kSpanMarkOpen)
        return false;
    const qsizetype tag = text[at + 1] == QLatin1Char('/') ? at + 2 : at + 1;
    return tag + 1 < text.size() && text[tag] == QLatin1Char('i') && text[tag + 1].unicode() == kSpanMarkClose;
}

enum class SignPairs { All, BesideItalic };

QString markSignPairs(const QString& text, QChar sign, QLatin1StringView openTag, QLatin1StringView closeTag,
                      SignPairs which = SignPairs::All)
{
    const QString open = spanMarker(openTag);
    const QString close = spanMarker(closeTag);
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    qsizetype at = text.indexOf(sign);
    while (at >= 0) {
        const bool opens =
            at == 0 || (at - 1 >= from && !spanIsWordChar(text[at - 1]) && text[at - 1] != sign);
        if (opens) {
            const qsizetype end = text.indexOf(sign, at + 1);
            if (end < 0)
                break;
            const bool matches = end > at + 1 && !spanIsSpace(text[at + 1]) && !spanIsSpace(text[end - 1]) &&
                                 (end + 1 == text.size() || !spanIsWordChar(text[end + 1]));
            const bool wanted = which == SignPairs::All || italicMarkerEndsBefore(text, at) ||
                                italicMarkerStartsAt(text, end + 1);
            if (matches && wanted) {
                out += QStringView(text).mid(copied, at - copied);
                out += open;
                out += QStringView(text).mid(at + 1, end - at - 1);
                out += close;
                copied = end + 1;
                from = end + 1;
                at = text.indexOf(sign, from);
                continue;
            }
        }
        at = text.indexOf(sign, at + 1);
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

struct SpanFlags {
    bool bold = false;
    bool italic = false;
    bool strike = false;
};

void appendStyledRun(QList<MarkupRun>& runs, QStringView text, const SpanFlags& flags, bool code)
{
    if (text.isEmpty())
        return;
    MarkupRun run;
    run.text = text.toString();
    run.bold = flags.bold;
    run.italic = flags.italic;
    run.strike = flags.strike;
    run.code = code;
    runs.append(run);
}

// The length of the marker at `at` (U+0001 "/"? one of "bis" U+0002), or 0.
qsizetype markerLength(const QString& text, qsizetype at)
{
    qsizetype i = at + 1;
    if (i < text.size() && text[i] == QLatin1Char('/'))
        ++i;
    if (i + 1 >= text.size())
        return 0;
    const char16_t tag = text[i].unicode();
    if ((tag != u'b' && tag != u'i' && tag != u's') || text[i + 1].unicode() != kSpanMarkClose)
        return 0;
    return i + 2 - at;
}

} // namespace

QList<MarkupRun> buildVortelSpans(QStringView input)
{
    QList<MarkupRun> runs;
    if (input.isEmpty())
        return runs;
    const bool hasSigns = input.contains(QLatin1Char('*')) || input.contains(QLatin1Char('_')) ||
                          input.contains(QLatin1Char('~')) || input.contains(QLatin1Char('`'));
    if (!hasSigns) {
        runs.append(MarkupRun{input.toString()});
        return runs;
    }

    QString text = input.toString();
    text.remove(QChar(kSpanPlaceholder)); // placeholders are ours alone
    QStringList code;
    text = cutCodeSpans(text, 3, code);
    text = cutCodeSpans(text, 1, code);
    text = markSignPairs(text, QLatin1Char('*'), QLatin1StringView("b"), QLatin1StringView("/b"));
    text = markSignPairs(text, QLatin1Char('_'), QLatin1StringView("i"), QLatin1StringView("/i"));
    // The underscore is a word character, so a bold pair right beside an italic one
    // ("_*a*_", "_x_*b*") cannot pair before the italic signs have become markers: look
    // again at the pairs beside italic markers, and only at those.
    text = markSignPairs(text, QLatin1Char('*'), QLatin1StringView("b"), QLatin1StringView("/b"),
                         SignPairs::BesideItalic);
    text = markSignPairs(text, QLatin1Char('~'), QLatin1StringView("s"), QLatin1StringView("/s"));

    SpanFlags flags;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c == kSpanMarkOpen) {
            const qsizetype length = markerLength(text, at);
            if (length == 0)
                continue;
            appendStyledRun(runs, QStringView(text).mid(copied, at - copied), flags, false);
            const bool closing = text[at + 1] == QLatin1Char('/');
            const char16_t tag = text[at + length - 2].unicode();
            bool& flag = tag == u'b' ? flags.bold : tag == u'i' ? flags.italic : flags.strike;
            flag = !closing;
            at += length - 1;
            copied = at + 1;
        } else if (c == kSpanPlaceholder) {
            const qsizetype end = text.indexOf(QChar(kSpanPlaceholder), at + 1);
            bool ok = false;
            const qsizetype index = end > at + 2 ? QStringView(text).mid(at + 2, end - at - 2).toLongLong(&ok) : -1;
            if (!ok || index < 0 || index >= code.size())
                continue;
            appendStyledRun(runs, QStringView(text).mid(copied, at - copied), flags, false);
            appendStyledRun(runs, code[index], flags, true);
            at = end;
            copied = at + 1;
        }
    }
    appendStyledRun(runs, QStringView(text).mid(copied), flags, false);
    return runs;
}

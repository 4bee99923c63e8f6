/*
 * Decides what counts as white space and lower-cases UTF-16 text by fixed rules, without
 * consulting the locale. trim and isBlank test single code units through isWhiteSpace. toLowerCase
 * walks the text by code points from codePointAt and hands a capital sigma to isFinalSigma, which
 * scans the input both ways from it with codePointBefore and codePointAt. The functions share no
 * state, so they can be called in any order.
 */
#include "core/text/ecma_text.h"

#include <QChar>

namespace EcmaText {

bool isWhiteSpace(char32_t c)
{
    switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020:
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString trim(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Testing code units rather than code points is enough here: every white space character fits
    // in one unit, and a surrogate never matches.
    while (begin < end && isWhiteSpace(text[begin].unicode()))
        ++begin;
    // The bound is the new begin, so a text of three spaces stops at begin = end = 3 and gives the
    // empty text.
    while (end > begin && isWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin).toString();
}

bool isBlank(QStringView text)
{
    // An empty text never enters the loop and so counts as blank.
    for (QChar c : text)
        if (!isWhiteSpace(c.unicode()))
            return false;
    return true;
}

namespace {

struct CodePoint {
    char32_t value;
    qsizetype width; // code units
};

// Needs i inside the text. A proper pair is joined, so D83D DE00 gives U+1F600 with width 2; a
// lone surrogate comes back as itself with width 1, which keeps the callers' loops moving.
CodePoint codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    return {c.unicode(), 1};
}

// The mirror of codePointAt: end is exclusive and must be at least 1, and the code point returned
// is the one that finishes just before it.
CodePoint codePointBefore(QStringView text, qsizetype end)
{
    const QChar c = text[end - 1];
    if (c.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate())
        return {QChar::surrogateToUcs4(text[end - 2], c), 2};
    return {c.unicode(), 1};
}

// Unicode's Cased property, from the general categories (Lowercase and Uppercase letters,
// title-case letters) plus the other-lowercase modifier letters that carry a case.
bool isCased(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        // These have other general categories, such as the Roman numerals from U+2160, which are
        // letter numbers. isFinalSigma asks isCaseIgnorable first, so U+0345, a nonspacing mark,
        // is skipped there and never reaches this test.
        return c == 0x00AA || c == 0x00BA || (c >= 0x02B0 && c <= 0x02B8) || (c >= 0x02C0 && c <= 0x02C1)
            || (c >= 0x02E0 && c <= 0x02E4) || c == 0x0345 || c == 0x037A || (c >= 0x1D2C && c <= 0x1D6A)
            || (c >= 0x2160 && c <= 0x217F) || (c >= 0x24B6 && c <= 0x24E9);
    }
}

// Unicode's Case_Ignorable property: marks, format characters, modifier letters and
// symbols, and the word-internal punctuation (apostrophes, full stop, colon, middle dots).
bool isCaseIgnorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    switch (c) {
    case 0x0027: case 0x002E: case 0x003A: case 0x00B7: case 0x0387: case 0x055F:
    case 0x05F4: case 0x2018: case 0x2019: case 0x2024: case 0x2027: case 0xFE13:
    case 0xFE52: case 0xFE55: case 0xFF07: case 0xFF0E: case 0xFF1A:
        return true;
    default:
        return false;
    }
}

// A capital sigma is final when a cased letter precedes it (case-ignorable characters
// between are skipped) and no cased letter follows it (again skipping case-ignorables).
bool isFinalSigma(QStringView text, qsizetype at)
{
    bool casedBefore = false;
    for (qsizetype i = at; i > 0;) {
        const CodePoint cp = codePointBefore(text, i);
        i -= cp.width;
        if (isCaseIgnorable(cp.value))
            continue;
        // The nearest character that is not case-ignorable decides alone; nothing further back is
        // looked at.
        casedBefore = isCased(cp.value);
        break;
    }
    if (!casedBefore)
        return false;
    // Capital sigma is a single code unit, so the text after it starts at at + 1.
    for (qsizetype i = at + 1; i < text.size();) {
        const CodePoint cp = codePointAt(text, i);
        i += cp.width;
        if (isCaseIgnorable(cp.value))
            continue;
        return !isCased(cp.value);
    }
    // Only case-ignorable characters, or none, were left, so the sigma ends its word.
    return true;
}

} // namespace

QString toLowerCase(QStringView text)
{
    QString out;
    // Only a first estimate: U+0130 grows from one unit to two.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const CodePoint cp = codePointAt(text, i);
        if (cp.value < 0x80) {
            const char16_t c = char16_t(cp.value);
            out.append(QChar(c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c));
        } else if (cp.value == 0x0130) {
            // QChar::toLower gives one code point for one, so this two-character result has to be
            // written out by hand.
            out.append(QChar(u'i'));
            out.append(QChar(char16_t(0x0307)));
        } else if (cp.value == 0x03A3) {
            out.append(QChar(char16_t(isFinalSigma(text, i) ? 0x03C2 : 0x03C3)));
        } else {
            const char32_t lower = QChar::toLower(cp.value);
            // A lone surrogate lies below U+10000 and takes the single-unit branch. U+10400
            // becomes U+10428 and is stored as D801 DC28.
            if (QChar::requiresSurrogates(lower)) {
                out.append(QChar(QChar::highSurrogate(lower)));
                out.append(QChar(QChar::lowSurrogate(lower)));
            } else {
                out.append(QChar(char16_t(lower)));
            }
        }
        // Advances by the width read from the input, whatever length was written to the output.
        i += cp.width;
    }
    return out;
}

} // namespace EcmaText

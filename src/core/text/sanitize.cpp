/*
 * Filters U+0000 and unpaired surrogates out of a text in two passes. The first only looks for the
 * first bad unit and returns the original when there is none; the second runs from that unit on,
 * after the good prefix has been copied in one piece.
 */
#include "core/text/sanitize.h"

QString sanitizeForText(const QString& text)
{
    QString out(QLatin1String(""));
    if (text.isEmpty())
        return out;
    // Most texts are clean: they are shared as they are, without a copy.
    const qsizetype n = text.size();
    qsizetype firstBad = 0;
    while (firstBad < n) {
        const char16_t unit = text.at(firstBad).unicode();
        if (unit == 0 || QChar::isLowSurrogate(unit))
            break;
        if (QChar::isHighSurrogate(unit)) {
            if (firstBad + 1 >= n || !QChar::isLowSurrogate(text.at(firstBad + 1).unicode()))
                break;
            // Together with the step below this passes both halves of a pair.
            ++firstBad;
        }
        ++firstBad;
    }
    if (firstBad == n)
        return text;
    // Units are only ever dropped, so n is always enough room.
    out.reserve(n);
    out.append(QStringView(text).first(firstBad));
    for (qsizetype i = firstBad; i < n; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out.append(text.at(i));
                out.append(text.at(i + 1));
                ++i;
            }
            continue; // a lone high surrogate is dropped
        }
        if (QChar::isLowSurrogate(unit) || unit == 0)
            continue;
        out.append(text.at(i));
    }
    return out;
}

QString sanitizeForText(const std::optional<QString>& text)
{
    // An absent text becomes a null QString, which leaves through the isEmpty branch.
    return text ? sanitizeForText(*text) : sanitizeForText(QString());
}

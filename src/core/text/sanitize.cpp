#include "core/text/sanitize.h"

QString sanitizeForText(const QString& text)
{
    QString out(QLatin1String(""));
    if (text.isEmpty())
        return out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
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
    return text ? sanitizeForText(*text) : sanitizeForText(QString());
}

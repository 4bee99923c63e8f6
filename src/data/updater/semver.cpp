/*
 * Orders version strings by three numbers. semverCoreParts cuts the text down to exactly three
 * values, which lets semverGreater index both lists without a size check; the first differing pair
 * decides, so 1.10.0 is above 1.9.9.
 */
#include "data/updater/semver.h"

#include <limits>

namespace {

qint64 leadingNumber(const QString& piece)
{
    qint64 value = 0;
    qsizetype digits = 0;
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const int digit = c.unicode() - '0';
        // Tests before multiplying, since signed overflow is undefined. After 922337203685477580 a
        // next digit 7 still fits, while 8 lowers the limit to 922337203685477579 and gives 0.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0; // does not fit
        value = value * 10 + digit;
        ++digits;
    }
    return digits > 0 ? value : 0;
}

} // namespace

QList<qint64> semverCoreParts(const QString& version)
{
    QString text = version.trimmed();
    if (text.startsWith(QLatin1Char('v')) || text.startsWith(QLatin1Char('V')))
        text.remove(0, 1);
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        text.truncate(plus);
    const qsizetype minus = text.indexOf(QLatin1Char('-'));
    if (minus >= 0)
        text.truncate(minus);

    QList<qint64> parts;
    for (const QString& piece : text.split(QLatin1Char('.')))
        parts << leadingNumber(piece.trimmed());
    while (parts.size() < 3)
        parts << 0;
    return parts.mid(0, 3);
}

bool semverGreater(const QString& a, const QString& b)
{
    const QList<qint64> left = semverCoreParts(a);
    const QList<qint64> right = semverCoreParts(b);
    for (int i = 0; i < 3; ++i) {
        if (left[i] != right[i])
            return left[i] > right[i];
    }
    // Equal cores, as in "1.2.0-beta" and "1.2.0", are not greater either way.
    return false;
}

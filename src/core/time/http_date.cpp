/*
 * Converts between HTTP date texts and instants since the Unix epoch, reading to microseconds and
 * formatting from milliseconds. Each of the three parsers runs its own Reader from the start of
 * the text and gives up at the first mismatch, so parseHttpDate can simply try them in turn. The
 * fields they collect meet in toMicros, which rejects days the calendar does not have. Formatting
 * uses the same name tables as parsing, so its output stays English in any locale.
 */
#include "core/time/http_date.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <array>

namespace {

// Monday comes first to match QDate::dayOfWeek, which counts from 1 for Monday; formatHttpDate
// subtracts 1 to get the index.
constexpr std::array<const char*, 7> kShortDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 7> kLongDays{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A cursor over the text that only moves forward on a match.
class Reader {
public:
    explicit Reader(QByteArrayView text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pos == m_text.size(); }

    bool literal(QByteArrayView expected)
    {
        // m_pos never passes the end of the text, which sliced requires.
        if (m_text.sliced(m_pos).startsWith(expected)) {
            m_pos += expected.size();
            return true;
        }
        return false;
    }

    /// Exactly `count` digits.
    std::optional<int> digits(int count)
    {
        // Checked before any character is read, so the loop below stays inside the text.
        if (m_pos + count > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = m_text[m_pos + i];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        // The cursor moves only once all digits are accepted; a failed call leaves it where it
        // was.
        m_pos += count;
        return value;
    }

    // Gives the index in the table, counted from 0: "Nov" is 10, and the parsers add 1 to get the
    // month.
    template <std::size_t N>
    std::optional<int> oneOf(const std::array<const char*, N>& names)
    {
        for (std::size_t i = 0; i < N; ++i) {
            const QByteArrayView name(names[i]);
            // A short day name must not match the start of a long one.
            if (m_text.sliced(m_pos).startsWith(name)) {
                const qsizetype end = m_pos + name.size();
                if (end < m_text.size() && QChar::isLetter(m_text[end]))
                    continue;
                m_pos = end;
                return static_cast<int>(i);
            }
        }
        return std::nullopt;
    }

    /// "hh:mm:ss"
    std::optional<QTime> time()
    {
        const auto h = digits(2);
        if (!h || !literal(":"))
            return std::nullopt;
        const auto m = digits(2);
        if (!m || !literal(":"))
            return std::nullopt;
        const auto s = digits(2);
        // The ranges are tested after the three presence checks, so no empty optional is read. On
        // failure the cursor may already have moved, which does no harm because the parsers do not
        // try anything else at that place.
        if (!s || *h > 23 || *m > 59 || *s > 59)
            return std::nullopt;
        return QTime(*h, *m, *s);
    }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

// Takes the time still optional, so the parsers can check the rest of the text first and leave the
// missing time to be rejected here.
std::optional<qint64> toMicros(int year, int month, int day, const std::optional<QTime>& time)
{
    const QDate date(year, month, day);
    if (!date.isValid() || !time)
        return std::nullopt;
    return QDateTime(date, *time, QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
}

std::optional<qint64> parseRfc1123(QByteArrayView text)
{
    Reader r(text);
    // The weekday only has to be a known name; its index is not used.
    if (!r.oneOf(kShortDays) || !r.literal(", "))
        return std::nullopt;
    const auto day = r.digits(2);
    if (!day || !r.literal(" "))
        return std::nullopt;
    const auto month = r.oneOf(kMonths);
    if (!month || !r.literal(" "))
        return std::nullopt;
    const auto year = r.digits(4);
    if (!year || !r.literal(" "))
        return std::nullopt;
    const auto time = r.time();
    if (!r.literal(" GMT") || !r.atEnd())
        return std::nullopt;
    return toMicros(*year, *month + 1, *day, time);
}

std::optional<qint64> parseRfc850(QByteArrayView text, int referenceYear)
{
    Reader r(text);
    if (!r.oneOf(kLongDays) || !r.literal(", "))
        return std::nullopt;
    const auto day = r.digits(2);
    if (!day || !r.literal("-"))
        return std::nullopt;
    const auto month = r.oneOf(kMonths);
    if (!month || !r.literal("-"))
        return std::nullopt;
    const auto shortYear = r.digits(2);
    if (!shortYear || !r.literal(" "))
        return std::nullopt;
    const auto time = r.time();
    if (!r.literal(" GMT") || !r.atEnd())
        return std::nullopt;
    // Puts the two digits into the century of the reference year, then steps back if that is too
    // far ahead. With 2024, "94" becomes 2094, which is past 2074, so 1994; "30" stays 2030.
    int year = referenceYear - referenceYear % 100 + *shortYear;
    if (year > referenceYear + 50)
        year -= 100;
    return toMicros(year, *month + 1, *day, time);
}

std::optional<qint64> parseAsctime(QByteArrayView text)
{
    Reader r(text);
    if (!r.oneOf(kShortDays) || !r.literal(" "))
        return std::nullopt;
    const auto month = r.oneOf(kMonths);
    if (!month || !r.literal(" "))
        return std::nullopt;
    std::optional<int> day;
    // asctime pads a one-digit day with a space: in "Nov  6" the first space was taken above, the
    // second is taken here, and one digit follows.
    if (r.literal(" "))
        day = r.digits(1);
    else
        day = r.digits(2);
    if (!day || !r.literal(" "))
        return std::nullopt;
    const auto time = r.time();
    if (!r.literal(" "))
        return std::nullopt;
    const auto year = r.digits(4);
    if (!year || !r.atEnd())
        return std::nullopt;
    return toMicros(*year, *month + 1, *day, time);
}

} // namespace

std::optional<qint64> parseHttpDate(QByteArrayView text, std::optional<int> referenceYear)
{
    const QByteArrayView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto v = parseRfc1123(trimmed))
        return v;
    if (auto v = parseAsctime(trimmed))
        return v;
    // The current year is looked up only once the two forms with a four-digit year have failed.
    return parseRfc850(trimmed, referenceYear.value_or(QDate::currentDate().year()));
}

QByteArray formatHttpDate(qint64 msecsSinceEpoch)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, QTimeZone::utc());
    const QDate date = utc.date();
    const QTime time = utc.time();
    // Day and year are padded with zeros to the fixed widths that digits(2) and digits(4) expect
    // when such a text is parsed again.
    return QByteArray(kShortDays[date.dayOfWeek() - 1]) + ", " + QByteArray::number(date.day()).rightJustified(2, '0') + ' ' +
           kMonths[date.month() - 1] + ' ' + QByteArray::number(date.year()).rightJustified(4, '0') + ' ' +
           time.toString(QStringLiteral("HH:mm:ss")).toLatin1() + " GMT";
}

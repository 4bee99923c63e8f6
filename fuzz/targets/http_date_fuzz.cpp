// The HTTP date forms (IMF-fixdate, RFC 850, asctime) of the server's "Date" headers and
// the ISO times of its replies: any bytes read to a time or to nothing, and a time written
// in the usual form reads back as itself.

#include "fuzz_common.h"

#include "core/time/http_date.h"
#include "core/time/iso_date_time.h"

#include <cstring>

namespace {

constexpr qint64 kFirstWritableMs = -62135596800000LL; // 0001-01-01T00:00:00Z
constexpr qint64 kLastWritableMs = 253402300799000LL;  // 9999-12-31T23:59:59Z

qint64 wholeSecondMs(qint64 ms)
{
    return ms - ((ms % 1000) + 1000) % 1000;
}

void checkRoundTrip(qint64 ms)
{
    if (ms < kFirstWritableMs || ms > kLastWritableMs)
        return;
    const qint64 whole = wholeSecondMs(ms);
    FUZZ_CHECK(parseHttpDate(formatHttpDate(ms)) == std::optional<qint64>(whole * 1000));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const std::optional<qint64> read = parseHttpDate(input);
    if (read)
        checkRoundTrip(*read / 1000);
    if (size >= 2)
        (void)parseHttpDate(QByteArrayView(input).sliced(2), (data[0] << 8 | data[1]) % 10000);
    (void)parseIsoDateTime(QString::fromUtf8(input));

    if (size >= 8) {
        qint64 ms = 0;
        std::memcpy(&ms, data, sizeof ms);
        (void)formatHttpDate(ms);
        checkRoundTrip(ms % (kLastWritableMs + 1));
    }
    return 0;
}

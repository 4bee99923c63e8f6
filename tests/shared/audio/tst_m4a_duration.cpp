/*
 * Tests the reader that finds the mvhd box inside the moov box of an M4A file and turns its
 * duration into microseconds. Small builders put together big-endian boxes, so a row can hold a
 * valid file or one with a wrong size, order or value. duration() runs each row and expects either
 * the exact microseconds or no result, and a last test cuts one valid file at every length.
 */
#include "shared/audio/m4a_duration.h"
#include "support/harness/test_main.h"

#include <QTest>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Marks rows that expect no result. It cannot clash with a real one, since zero and negative
// durations give none.
constexpr qint64 kAbsent = -1;

// Most significant byte first on any host: 1 becomes 00 00 00 01.
QByteArray be32(quint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

// Signed, so rows can write negative sizes and durations; -1 becomes eight FF bytes.
QByteArray be64(qint64 v)
{
    QByteArray out(8, '\0');
    qToBigEndian(v, out.data());
    return out;
}

// A box with a 32-bit size that counts its header and content.
QByteArray box(const char* type, const QByteArray& content)
{
    // The header is 4 bytes of size and 4 of type, so 100 bytes of content give a size of 108. The
    // explicit length takes the type without a terminating zero.
    return be32(quint32(8 + content.size())) + QByteArray(type, 4) + content;
}

// A box whose 32-bit size field is given as is.
QByteArray boxWithSize(quint32 size, const char* type, const QByteArray& content)
{
    return be32(size) + QByteArray(type, 4) + content;
}

// A box with the 64-bit size form (size field 1, 16-byte header).
QByteArray box64(const char* type, const QByteArray& content, std::optional<qint64> size = std::nullopt)
{
    // The header is 4 + 4 + 8 = 16 bytes, so 50 bytes of content give 66 unless the row passes a
    // size that contradicts the content.
    return be32(1) + QByteArray(type, 4) + be64(size.value_or(16 + content.size())) + content;
}

// After version and flags (4 bytes) come two 4-byte fields, the time scale at byte 12 and the
// duration at byte 16, so the part that matters ends at byte 20. The values 11 and 12 differ from
// the rows' figures, so reading a wrong field shows up.
QByteArray mvhdV0(quint32 timeScale, quint32 duration, char version = 0)
{
    return QByteArray(1, version) + QByteArray(3, '\0') + be32(11) + be32(12) + be32(timeScale) + be32(duration)
        + QByteArray(80, '\0'); // rate, volume, matrix and the rest of a real header
}

// Version 1 widens the two leading fields and the duration to 8 bytes: time scale at byte 20,
// duration at byte 24, end at byte 32.
QByteArray mvhdV1(quint32 timeScale, qint64 duration)
{
    return QByteArray(1, 1) + QByteArray(3, '\0') + be64(11) + be64(12) + be32(timeScale) + be64(duration)
        + QByteArray(80, '\0');
}

QByteArray ftyp()
{
    // The zero bytes come from be32, because a plain literal would end at its first zero byte.
    return box("ftyp", "M4A " + be32(0) + "isomM4A ");
}

QByteArray fileWith(const QByteArray& mvhdContent)
{
    // moov comes last, so the reader has to step over two boxes by their sizes to reach it.
    return ftyp() + box("mdat", QByteArray(100, 'x')) + box("moov", box("mvhd", mvhdContent));
}

} // namespace

class TestM4aDuration : public QObject {
    Q_OBJECT
private slots:
    void duration_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("micros");

        // Plain files.
        QTest::newRow("v0 1000 units/s, 5500 units") << fileWith(mvhdV0(1000, 5500)) << qint64(5'500'000);
        // 441 / 44100 is 0.01 s, which is 10000 microseconds.
        QTest::newRow("v0 44100 units/s, 441 units") << fileWith(mvhdV0(44100, 441)) << qint64(10'000);
        // A third of a second is 333333.33 microseconds; the fraction is dropped.
        QTest::newRow("v0 quotient truncated") << fileWith(mvhdV0(3, 1)) << qint64(333'333);
        QTest::newRow("v1 48000 units/s, 96000 units") << fileWith(mvhdV1(48000, 96000)) << qint64(2'000'000);
        QTest::newRow("unknown version reads as v0") << fileWith(mvhdV0(1000, 250, 7)) << qint64(250'000);
        QTest::newRow("moov first, no ftyp") << box("moov", box("mvhd", mvhdV0(600, 600))) << qint64(1'000'000);
        QTest::newRow("mvhd after other boxes in moov")
            << box("moov", box("iods", QByteArray(16, '\1')) + box("trak", QByteArray(40, '\2')) + box("mvhd", mvhdV0(2, 3)))
            << qint64(1'500'000);

        // Size 1: a 64-bit size follows the type.
        QTest::newRow("64-bit mdat before moov")
            << ftyp() + box64("mdat", QByteArray(50, 'x')) + box("moov", box("mvhd", mvhdV0(1000, 2000))) << qint64(2'000'000);
        QTest::newRow("64-bit moov and mvhd") << box64("moov", box64("mvhd", mvhdV0(1000, 2000))) << qint64(2'000'000);
        // A size of 12 would end the box inside its own header. The search gives up there,
        // although a valid moov follows.
        QTest::newRow("64-bit size below its 16-byte header")
            << box64("mdat", QByteArray(50, 'x'), 12) + box("moov", box("mvhd", mvhdV0(1000, 2000))) << kAbsent;
        QTest::newRow("64-bit size negative")
            << box64("mdat", QByteArray(50, 'x'), -100) + box("moov", box("mvhd", mvhdV0(1000, 2000))) << kAbsent;
        QTest::newRow("64-bit size huge")
            << box64("mdat", QByteArray(50, 'x'), std::numeric_limits<qint64>::max()) + box("moov", box("mvhd", mvhdV0(1, 1)))
            << kAbsent;
        // Size field 1 promises 8 more bytes of size, but just 4 are there.
        QTest::newRow("64-bit size header cut short") << be32(1) + QByteArray("moov") + QByteArray(4, '\0') << kAbsent;

        // Size 0: the box runs to the end of its container.
        QTest::newRow("size 0 moov at the end") << ftyp() + boxWithSize(0, "moov", box("mvhd", mvhdV0(10, 25))) << qint64(2'500'000);
        QTest::newRow("size 0 mvhd runs to the end of moov")
            << box("moov", boxWithSize(0, "mvhd", mvhdV0(10, 25))) + box("free", QByteArray(8, '\0')) << qint64(2'500'000);
        QTest::newRow("size 0 mdat hides the moov after it")
            << ftyp() + boxWithSize(0, "mdat", QByteArray(30, 'x')) + box("moov", box("mvhd", mvhdV0(10, 25))) << kAbsent;

        // Sizes that do not describe a box.
        QTest::newRow("size 4, below the header")
            << boxWithSize(4, "free", QByteArray(20, '\0')) + box("moov", box("mvhd", mvhdV0(10, 25))) << kAbsent;
        QTest::newRow("size 7") << boxWithSize(7, "moov", box("mvhd", mvhdV0(10, 25))) << kAbsent;
        QTest::newRow("size past the end of the file")
            << ftyp() + boxWithSize(0xFFFFFFF0u, "mdat", QByteArray(10, 'x')) + box("moov", box("mvhd", mvhdV0(10, 25)))
            << kAbsent;
        QTest::newRow("moov claims more than the file") << boxWithSize(500, "moov", box("mvhd", mvhdV0(10, 25))) << kAbsent;
        // moov has 8 + 8 + 20 = 36 bytes, room for the fields of version 0, but mvhd claims 8 +
        // 100 = 108. The bytes exist in the file, yet a child may not reach past its parent.
        QTest::newRow("mvhd reaches past its moov")
            << boxWithSize(8 + 8 + 20, "moov", boxWithSize(8 + quint32(mvhdV0(10, 25).size()), "mvhd", mvhdV0(10, 25)))
            << kAbsent;
        // A size of 3 gives no valid place for the next box, so the mvhd behind it is not looked
        // for.
        QTest::newRow("malformed box before mvhd ends the search")
            << box("moov", boxWithSize(3, "trak", QByteArray()) + box("mvhd", mvhdV0(10, 25))) << kAbsent;

        // Missing or misplaced boxes.
        QTest::newRow("no moov") << ftyp() + box("mdat", QByteArray(10, 'x')) << kAbsent;
        QTest::newRow("moov without mvhd") << box("moov", box("trak", QByteArray(20, '\0'))) << kAbsent;
        QTest::newRow("mvhd outside moov") << ftyp() + box("mvhd", mvhdV0(10, 25)) << kAbsent;
        QTest::newRow("type compared byte for byte") << box("MOOV", box("mvhd", mvhdV0(10, 25))) << kAbsent;

        // Values in mvhd.
        QTest::newRow("v0 zero time scale") << fileWith(mvhdV0(0, 25)) << kAbsent;
        QTest::newRow("v1 zero time scale") << fileWith(mvhdV1(0, 25)) << kAbsent;
        QTest::newRow("v0 zero duration") << fileWith(mvhdV0(1000, 0)) << kAbsent;
        QTest::newRow("v1 zero duration") << fileWith(mvhdV1(1000, 0)) << kAbsent;
        QTest::newRow("v0 all-ones duration means unknown") << fileWith(mvhdV0(1000, 0xFFFFFFFFu)) << kAbsent;
        QTest::newRow("v0 largest known duration") << fileWith(mvhdV0(1, 0xFFFFFFFEu)) << qint64(0xFFFFFFFEu) * 1'000'000;
        QTest::newRow("v1 all-ones duration is negative") << fileWith(mvhdV1(1000, -1)) << kAbsent;
        QTest::newRow("v1 negative duration") << fileWith(mvhdV1(1000, -5000)) << kAbsent;
        // The time scale has to be read as unsigned: as a signed number it would be -1. Three
        // times that many units make 3 s.
        QTest::newRow("v1 all-ones time scale") << fileWith(mvhdV1(0xFFFFFFFFu, 0xFFFFFFFFLL * 3)) << qint64(3'000'000);
        // At 1000000 units per second the units already are microseconds, so the result equals the
        // input, although multiplying by 1000000 first would not fit in 64 bits.
        QTest::newRow("v1 duration whose product overflows but result fits")
            << fileWith(mvhdV1(1'000'000, std::numeric_limits<qint64>::max())) << std::numeric_limits<qint64>::max();
        QTest::newRow("v1 result beyond 64 bits")
            << fileWith(mvhdV1(1, std::numeric_limits<qint64>::max())) << kAbsent;
        // One unit per second fewer than above makes the result larger than the input by about one
        // millionth, and so too large for 64 bits.
        QTest::newRow("v1 result just beyond 64 bits")
            << fileWith(mvhdV1(999'999, std::numeric_limits<qint64>::max())) << kAbsent;

        // Truncated buffers.
        QTest::newRow("empty") << QByteArray() << kAbsent;
        // The length is given because the data holds zero bytes; 7 is one byte short of a header.
        QTest::newRow("7 bytes") << QByteArray("\0\0\0\x08moo", 7) << kAbsent;
        QTest::newRow("only a moov header") << box("moov", QByteArray()) << kAbsent;
        QTest::newRow("empty mvhd") << box("moov", box("mvhd", QByteArray())) << kAbsent;
        QTest::newRow("v0 mvhd of 19 bytes") << box("moov", box("mvhd", mvhdV0(10, 25).left(19))) << kAbsent;
        // Twenty bytes hold all the fields read in version 0; the 80 bytes of filler are not
        // needed.
        QTest::newRow("v0 mvhd of exactly 20 bytes") << box("moov", box("mvhd", mvhdV0(10, 25).left(20))) << qint64(2'500'000);
        QTest::newRow("v1 mvhd of 31 bytes") << box("moov", box("mvhd", mvhdV1(10, 25).left(31))) << kAbsent;
        QTest::newRow("v1 mvhd of exactly 32 bytes") << box("moov", box("mvhd", mvhdV1(10, 25).left(32))) << qint64(2'500'000);
        // This removes 70 of the 80 filler bytes. The time fields are intact, but moov and mvhd
        // now claim more than the file holds, and that alone rejects it.
        QTest::newRow("file cut inside mvhd") << fileWith(mvhdV0(10, 25)).chopped(70) << kAbsent;
        QTest::newRow("file cut inside a box header") << ftyp() + QByteArray("\0\0\0", 3) << kAbsent;
        QTest::newRow("fewer than 8 bytes after the last box") << ftyp() + QByteArray("\0\0\0\x10mo", 6) << kAbsent;
    }

    void duration()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, micros);

        // A copy of exactly the bytes, so a read past the end is caught by the sanitizer build.
        const std::unique_ptr<char[]> exact(new char[std::max<qsizetype>(bytes.size(), 1)]);
        // For the empty row this copies nothing into a buffer of one byte.
        std::memcpy(exact.get(), bytes.constData(), size_t(bytes.size()));
        const auto result = m4aDuration(QByteArrayView(exact.get(), bytes.size()));

        if (micros == kAbsent) {
            QVERIFY2(!result, qPrintable(QString::number(result ? result->count() : 0)));
        } else {
            QVERIFY(result.has_value());
            QCOMPARE(result->count(), micros);
        }
    }

    void everyPrefixOfAValidFileIsSafe()
    {
        // The 64-bit mdat lets some cuts fall inside a 16-byte header, and version 1 lets others
        // fall inside 8-byte fields.
        const QByteArray file = ftyp() + box64("mdat", QByteArray(20, 'x')) + box("moov", box("mvhd", mvhdV1(1000, 1500)));
        for (qsizetype n = 0; n <= file.size(); ++n) {
            const std::unique_ptr<char[]> exact(new char[std::max<qsizetype>(n, 1)]);
            std::memcpy(exact.get(), file.constData(), size_t(n));
            const auto result = m4aDuration(QByteArrayView(exact.get(), n));
            // moov is the last box, so any cut leaves a box incomplete or missing, and just the
            // whole file gives a result.
            QCOMPARE(result.has_value(), n == file.size());
        }
    }
};

KOVA_TEST_APPLESS_MAIN(TestM4aDuration)
#include "tst_m4a_duration.moc"

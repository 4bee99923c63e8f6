#include "core/text/packed_texts.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool isContinuation(unsigned char b, unsigned char lowest = 0x80, unsigned char highest = 0xBF)
{
    return b >= lowest && b <= highest;
}

// Decodes well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) into
// `out`, which has room for as many code units as there are bytes. Gives the end of what it
// wrote, or null at the first byte that is not well-formed: such text is left to Qt, whose
// replacement of broken sequences this does not copy. Well-formed text has one reading, so
// the two agree on it.
char16_t* decodeWellFormed(const unsigned char* in, const unsigned char* const end, char16_t* out)
{
    while (in < end) {
#ifdef __SSE2__
        // Sixteen bytes at a time while they are ASCII; at the first that is not, the ASCII
        // before it is kept (all sixteen were written, and fit: the input is that long).
        if (end - in >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            const int nonAscii = _mm_movemask_epi8(bytes);
            if (nonAscii == 0) {
                in += 16;
                out += 16;
                continue;
            }
            const int ascii = __builtin_ctz(unsigned(nonAscii));
            in += ascii;
            out += ascii;
        }
#endif
        const unsigned char lead = *in;
        if (lead < 0x80) {
            *out++ = char16_t(lead);
            ++in;
        } else if (lead < 0xC2) {
            return nullptr; // a continuation byte, or the lead of an overlong form
        } else if (lead < 0xE0) {
            if (end - in < 2 || !isContinuation(in[1]))
                return nullptr;
            *out++ = char16_t(((lead & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
        } else if (lead < 0xF0) {
            // E0 continues with A0..BF (shorter forms are overlong), ED with 80..9F (above
            // are surrogates).
            if (end - in < 3 || !isContinuation(in[1], lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF)
                || !isContinuation(in[2]))
                return nullptr;
            *out++ = char16_t(((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            in += 3;
        } else if (lead < 0xF5) {
            // F0 continues with 90..BF (shorter forms are overlong), F4 with 80..8F (above
            // is past U+10FFFF).
            if (end - in < 4 || !isContinuation(in[1], lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF)
                || !isContinuation(in[2]) || !isContinuation(in[3]))
                return nullptr;
            const char32_t point = (char32_t(lead & 0x07) << 18) | (char32_t(in[1] & 0x3F) << 12)
                                   | (char32_t(in[2] & 0x3F) << 6) | char32_t(in[3] & 0x3F);
            *out++ = QChar::highSurrogate(point);
            *out++ = QChar::lowSurrogate(point);
            in += 4;
        } else {
            return nullptr;
        }
    }
    return out;
}

bool startsWithByteOrderMark(const char* data, qsizetype size)
{
    return size >= 3 && uchar(data[0]) == 0xEF && uchar(data[1]) == 0xBB && uchar(data[2]) == 0xBF;
}

} // namespace

QString PackedTexts::fromUtf8(const char* data, qsizetype size)
{
    // fromUtf8 drops a leading byte order mark: such a text is left to it.
    if (size <= 0 || size > kLongestPacked || startsWithByteOrderMark(data, size))
        return QString::fromUtf8(data, size);
    // UTF-8 takes at least one byte per UTF-16 code unit: room for the bytes and the terminator.
    const qsizetype room = size + 1;
    if (!m_block.d || m_used + room > m_block.d->constAllocatedCapacity()) {
        m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(kBlockUnits));
        m_used = 0;
    }
    char16_t* const begin = m_block.data() + m_used;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    char16_t* const end = decodeWellFormed(bytes, bytes + size, begin);
    if (!end)
        return QString::fromUtf8(data, size);
    const qsizetype length = end - begin;
    *end = u'\0';
    m_used += length + 1;
    // A text of its own over its part of the block: one more reference to the block.
    m_block.d->ref();
    return QString(QString::DataPointer(m_block.d, begin, length));
}

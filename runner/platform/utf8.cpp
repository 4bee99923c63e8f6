/*
 * Checks text for well-formed UTF-8 and turns argv into a list that holds only such text. The
 * check takes the sequence length and the range allowed for the second byte from the lead byte,
 * then tests the remaining bytes.
 */
#include "platform/utf8.h"

namespace kova::host {

bool isValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char min = 0x80;
        unsigned char max = 0xBF;
        // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                min = 0xA0; // overlong
            else if (lead == 0xED)
                max = 0x9F; // UTF-16 surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                min = 0x90; // overlong
            else if (lead == 0xF4)
                max = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end fails here, before the bytes after the lead are read.
        if (end - p < length)
            return false;
        // Only the second byte can have a narrowed range: E0 80 80 fails since 80 is below A0,
        // while E0 A0 80 passes.
        if (p[1] < min || p[1] > max)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

std::vector<std::string> utf8Arguments(int argc, const char* const* argv)
{
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i] ? argv[i] : "";
        std::string_view bytes(argument);
        out.emplace_back(isValidUtf8(bytes) ? std::string(bytes) : std::string());
    }
    return out;
}

} // namespace kova::host

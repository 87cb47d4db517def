#pragma once

#include <cstddef>

// The length of the valid UTF-8 sequence that starts at `at` (strict: no
// overlong forms, no surrogates, nothing above U+10FFFF), 0 when there is
// none; `codePoint` gets its character. Plain C++, for the programs that
// link no Qt as well.
inline int ValidUtf8Sequence(const unsigned char* text, std::size_t at, std::size_t size, char32_t& codePoint)
{
    const unsigned char lead = text[at];
    int length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (at + std::size_t(length) > size)
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = text[at + std::size_t(i)];
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

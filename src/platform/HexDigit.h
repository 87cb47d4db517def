#pragma once

// The value of a hexadecimal digit of either case, -1 for any other
// character. Plain C++, for the programs that link no Qt as well.
inline int HexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

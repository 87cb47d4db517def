/*
 * Turns any byte string into text without a line end, and back. UnescapeLine undoes EscapeLine
 * byte for byte, and it has no failure result: a sequence it does not know stays as it stands.
 */
#include "app/listmode/ShellInvokeListFormat.h"

#include "platform/HexDigit.h"
#include "platform/Utf8Sequence.h"

namespace {

// 0x1B becomes "\x1B": the high four bits pick the first digit, the low four the second.
void appendHex(std::string& out, unsigned char byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

} // namespace

std::string ShellInvokeListFormat::EscapeLine(std::string_view bytes)
{
    // Valid UTF-8 stands as it is; each byte outside it is written in hex.
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size;) {
        const unsigned char byte = text[i];
        if (byte >= 0x80) {
            char32_t codePoint = 0;
            // Only the length matters here; the code point is not used. After a length of 0 just
            // one byte is consumed, so the next is tried as a new start: FF C3 A9 gives "\xFF" and
            // then the two bytes of a valid character.
            const int length = ValidUtf8Sequence(text, i, size, codePoint);
            if (length == 0) {
                appendHex(out, byte);
                ++i;
            } else {
                out.append(bytes.substr(i, std::size_t(length)));
                i += std::size_t(length);
            }
            continue;
        }
        // Without the doubling, a name holding a backslash and an "n" would come back with a line
        // feed. "<" matters only as the first byte: "<a" becomes "\x3Ca", while "a<" stays.
        if (byte == '\\')
            out += "\\\\";
        else if (byte == '\r')
            out += "\\r";
        else if (byte == '\n')
            out += "\\n";
        else if (byte < 0x20 || byte == 0x7F || (byte == '<' && i == 0))
            appendHex(out, byte);
        else
            out += char(byte);
        ++i;
    }
    return out;
}

std::string ShellInvokeListFormat::UnescapeLine(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            const char next = line[i + 1];
            if (next == '\\' || next == 'r' || next == 'n') {
                out += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
                ++i;
                continue;
            }
            // Both digits must lie within the line, so a closing "\x4" is kept as text.
            if (next == 'x' && i + 3 < line.size() && HexDigitValue(line[i + 2]) >= 0
                && HexDigitValue(line[i + 3]) >= 0) {
                out += char(HexDigitValue(line[i + 2]) * 16 + HexDigitValue(line[i + 3]));
                // With the loop's own step this passes the four characters of "\x3C", which gave 3
                // * 16 + 12 = 60, a "<".
                i += 3;
                continue;
            }
        }
        out += c; // a backslash before anything else stands for itself
    }
    return out;
}

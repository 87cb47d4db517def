/*
 * Parses an option list into key and value pairs once, in the constructor, and answers typed
 * queries on them afterwards. A scanner cuts the source into words, plain values and brace values;
 * the constructor checks each key against the caller's list and stores the value as text. What a
 * value means is checked only when a getter asks for it, so a bad number surfaces at the query and
 * not at the parse. The getters look the key up first and give the caller's fallback, or an empty
 * vector, when it is absent. Every failure leaves by an exception.
 */
#include "pdflib/PdfOptionList_p.h"

#include "pdflib/PdfDocument_p.h"
#include "pdflib/PdfNumbers_p.h"

#include <algorithm>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Being [[noreturn]] lets callers such as bracedValue() end without a return statement.
[[noreturn]] void syntaxError(const std::string& message)
{
    pdfFail(PdfErrOptionList, PdfLibError::Category::Internal, "Option list: " + message);
}

// Reads the source of an option list one piece at a time.
class Scanner
{
public:
    // Keeps only a view: the text must outlive the scanner and the pieces it hands out.
    explicit Scanner(std::string_view text)
        : m_text(text)
    {
    }

    // Moves past blanks first, so after a false result the scanner stands on a character that is
    // not blank.
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }
    // '\0' stands for the end of the text; it cannot occur inside, as the constructor takes a
    // null-terminated string.
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    void skip() { ++m_pos; }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
    }

    // A key or a plain word: up to a blank, "=" or a brace.
    std::string_view word()
    {
        // May come back empty, when the scanner stands on "=", a brace or the end; the constructor
        // relies on this to report a stray character.
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos]) && m_text[m_pos] != '=' && m_text[m_pos] != '{'
               && m_text[m_pos] != '}')
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    // A plain value: up to a blank; braces are not allowed in it.
    std::string_view plainValue(std::string_view key)
    {
        const size_t start = m_pos;
        // "=" does not end a plain value: "a=b=c" gives the key a the value "b=c".
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos])) {
            if (m_text[m_pos] == '{' || m_text[m_pos] == '}')
                syntaxError("a brace inside the value of option \"" + std::string(key) + "\"");
            ++m_pos;
        }
        return m_text.substr(start, m_pos - start);
    }

    // The inside of a brace value, escapes kept; the scanner stands on "{".
    std::string_view bracedValue(std::string_view key)
    {
        // Starts behind the opening brace, which depth 1 accounts for. Inner pairs are counted, so
        // "{a {b} c}" yields "a {b} c".
        const size_t start = ++m_pos;
        int depth = 1;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            // An escaped character is stepped over unseen, so "\}" does not close the value and
            // "\{" does not open a level. A backslash at the very end of the text has nothing to
            // escape and leads to the error below.
            if (c == '\\' && m_pos + 1 < m_text.size()) {
                m_pos += 2;
                continue;
            }
            if (c == '{')
                ++depth;
            // The depth drops at each closing brace, but only the one that brings it to 0 ends the
            // value; the scanner is left behind it.
            if (c == '}' && --depth == 0) {
                ++m_pos;
                return m_text.substr(start, m_pos - 1 - start);
            }
            ++m_pos;
        }
        syntaxError("the value of option \"" + std::string(key) + "\" lacks its closing brace");
    }

    // The next word without consuming it.
    std::string_view lookAhead()
    {
        // The position is put back, blanks included, so that a word which turns out to be the next
        // key is read again by the main loop.
        const size_t saved = m_pos;
        skipBlanks();
        std::string_view next = word();
        m_pos = saved;
        return next;
    }
    void skipWord()
    {
        skipBlanks();
        word();
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// Drops each escaping backslash and keeps the character behind it, whatever it is: "a\}b" becomes
// "a}b" and two backslashes become one. A lone backslash at the end stays.
std::string unescaped(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        result += text[i];
    }
    return result;
}

// Splits at runs of blanks, so no item is empty and a blank text gives no items. The items are
// views into `text`, which has to outlive them.
std::vector<std::string_view> items(std::string_view text)
{
    std::vector<std::string_view> result;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < text.size() && !isBlank(text[pos]))
            ++pos;
        if (pos > start)
            result.push_back(text.substr(start, pos - start));
    }
    return result;
}

} // namespace

std::string pdfLowered(std::string_view text)
{
    std::string result(text);
    // Only A to Z move, by 32 ('A' 65 to 'a' 97); other bytes, such as those of UTF-8 sequences,
    // stay as they are. The unsigned parameter keeps bytes above 127 from turning negative.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return result;
}

// Accepts "key=value", "key value" and "key {value}", and for a flag the bare key. Keys and values
// are copied into the options, so `text` need not live on after the call.
PdfOptionList::PdfOptionList(const char* text, std::initializer_list<Key> keys)
{
    Scanner scanner(text ? std::string_view(text) : std::string_view());
    while (!scanner.atEnd()) {
        const std::string_view written = scanner.word();
        if (written.empty())
            syntaxError(std::string("unexpected \"") + scanner.peek() + "\"");
        Option option;
        option.key = pdfLowered(written);
        // The key is already in lower case here, so a name in `keys` matches only if it is
        // declared in lower case.
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.name == option.key; });
        if (key == keys.end())
            syntaxError("unknown option \"" + std::string(written) + "\"");
        if (find(option.key))
            syntaxError("option \"" + option.key + "\" given twice");
        scanner.skipBlanks();
        // A flag needs a value only once "=" follows it; a Value key needs one with or without
        // "=".
        bool needsValue = key->kind == Kind::Value;
        if (scanner.peek() == '=') {
            scanner.skip();
            scanner.skipBlanks();
            needsValue = true;
        } else if (key->kind == Kind::Flag) {
            // Without "=", the next word belongs to the flag only if it is true or false. In
            // "adjustpage linearize=true" the word linearize is left alone and becomes the next
            // key, and adjustpage is stored as "true".
            const std::string next = pdfLowered(scanner.lookAhead());
            if (next == "true" || next == "false") {
                scanner.skipWord();
                option.value = next;
            } else {
                option.value = "true";
            }
        }
        if (needsValue) {
            if (scanner.peek() == '\0' || isBlank(scanner.peek()))
                syntaxError("option \"" + option.key + "\" needs a value");
            if (scanner.peek() == '{') {
                option.value = std::string(scanner.bracedValue(option.key));
                option.braced = true;
            } else {
                option.value = std::string(scanner.plainValue(option.key));
            }
        }
        m_options.push_back(std::move(option));
    }
}

// The pointer leads into m_options, which only the constructor fills, so it holds as long as the
// list itself.
const PdfOptionList::Option* PdfOptionList::find(std::string_view key) const
{
    for (const Option& option : m_options) {
        if (option.key == key)
            return &option;
    }
    return nullptr;
}

void PdfOptionList::badValue(const Option& option, std::string_view expected) const
{
    pdfFail(PdfErrOptionList, PdfLibError::Category::Internal,
            "Option list: bad value \"" + option.value + "\" of option \"" + option.key + "\": expected "
                + std::string(expected));
}

bool PdfOptionList::has(std::string_view key) const
{
    return find(key) != nullptr;
}

bool PdfOptionList::flag(std::string_view key, bool fallback) const
{
    const Option* option = find(key);
    if (!option)
        return fallback;
    // A flag written with "=" was stored unchecked, so "linearize=yes" passes the parse and fails
    // here.
    const std::string value = pdfLowered(option->value);
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    badValue(*option, "true or false");
}

double PdfOptionList::number(std::string_view key, double fallback, double min, double max) const
{
    const Option* option = find(key);
    if (!option)
        return fallback;
    double value = 0;
    // The limits themselves are allowed. A brace value is refused even if it holds a single
    // number.
    if (option->braced || !parsePdfNumber(option->value, value) || value < min || value > max)
        badValue(*option, "a number from " + pdfNumber(min) + " to " + pdfNumber(max));
    return value;
}

int PdfOptionList::integer(std::string_view key, int fallback, int min, int max) const
{
    const Option* option = find(key);
    if (!option)
        return fallback;
    // number() checks the range before the cast, which keeps the value within what an int can
    // hold. Its fallback is not used here, since the key is known to be present.
    const double value = number(key, fallback, min, max);
    // The cast cuts off the fraction: 2.5 becomes 2, differs from 2.5 and is refused, while 2.0
    // passes.
    if (value != double(int(value)))
        badValue(*option, "a whole number");
    return int(value);
}

std::vector<double> PdfOptionList::numbers(std::string_view key, size_t minCount, size_t maxCount, double min,
                                           double max) const
{
    const Option* option = find(key);
    if (!option)
        return {};
    // A plain value counts as a list of one, so "5" and "{5}" are treated alike.
    const std::vector<std::string_view> parts =
        option->braced ? items(option->value) : std::vector<std::string_view>{option->value};
    const std::string expected = std::to_string(minCount)
                                 + (minCount == maxCount ? "" : " or " + std::to_string(maxCount)) + " numbers from "
                                 + pdfNumber(min) + " to " + pdfNumber(max);
    if (parts.size() < minCount || parts.size() > maxCount)
        badValue(*option, expected);
    std::vector<double> values;
    for (std::string_view part : parts) {
        double value = 0;
        if (!parsePdfNumber(part, value) || value < min || value > max)
            badValue(*option, expected);
        values.push_back(value);
    }
    return values;
}

std::string PdfOptionList::keyword(std::string_view key, std::initializer_list<std::string_view> keywords,
                                   std::string_view fallback) const
{
    const Option* option = find(key);
    if (!option)
        return std::string(fallback);
    // `keywords` have to be in lower case to match. The fallback above is returned unchecked, so a
    // caller can pass a text outside the keywords to recognise an absent key.
    const std::string value = pdfLowered(option->value);
    if (!option->braced && std::find(keywords.begin(), keywords.end(), value) != keywords.end())
        return value;
    std::string expected = "one of";
    for (std::string_view word : keywords)
        expected.append(" ").append(word);
    badValue(*option, expected);
}

std::string PdfOptionList::text(std::string_view key, std::string_view fallback) const
{
    const Option* option = find(key);
    if (!option)
        return std::string(fallback);
    // Only brace values know escapes; in a plain value a backslash is an ordinary character.
    return option->braced ? unescaped(option->value) : option->value;
}

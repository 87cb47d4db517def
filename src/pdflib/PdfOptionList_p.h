#pragma once

// Option lists of the PDF_* calls (grammar in PdfLib.h). Each call declares
// the keys it accepts; an unknown key, a repeated key, a missing value or a
// bad value throws PdfLibError (PdfErrOptionList) naming the key.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// `text` with its ASCII letters in lower case, whatever the locale: keys,
// keywords and parameter names compare without regard to case.
std::string pdfLowered(std::string_view text);

class PdfOptionList
{
public:
    // `Flag`: a boolean that may stand alone ("adjustpage") or take "true" or
    // "false" ("linearize=true", "embedding true"). `Value`: needs a value,
    // a single word or a brace list.
    enum class Kind { Flag, Value };
    struct Key {
        std::string_view name; // lower case
        Kind kind;
    };

    // Parses `text` (null and "" are empty lists).
    PdfOptionList(const char* text, std::initializer_list<Key> keys);

    bool has(std::string_view key) const;
    bool isEmpty() const { return m_options.empty(); }

    bool flag(std::string_view key, bool fallback) const;
    double number(std::string_view key, double fallback, double min, double max) const;
    int integer(std::string_view key, int fallback, int min, int max) const;
    // A number or a brace list of `minCount` to `maxCount` numbers.
    std::vector<double> numbers(std::string_view key, size_t minCount, size_t maxCount, double min, double max) const;
    // One of `keywords` (compared without regard to case), returned in
    // lower case; `fallback` when the key is absent.
    std::string keyword(std::string_view key, std::initializer_list<std::string_view> keywords,
                        std::string_view fallback) const;
    // A text, with the escapes of a brace-quoted value removed.
    std::string text(std::string_view key, std::string_view fallback) const;

private:
    struct Option {
        std::string key; // lower case
        std::string value; // as written; inside the braces for a brace value
        bool braced = false;
        bool present = true;
    };
    const Option* find(std::string_view key) const;
    [[noreturn]] void badValue(const Option& option, std::string_view expected) const;

    std::vector<Option> m_options;
};

#pragma once

#include "platform/LocalFileName.h"

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// A text handed to the PDF layer: UTF-8 held within a fixed byte budget of
// Capacity bytes including the terminating zero, so at most Capacity - 1
// bytes of text. A longer text is cut on a character boundary, never inside
// a multi-byte sequence.
template <std::size_t Capacity>
class BoundedText
{
    static_assert(Capacity > 1);

public:
    static constexpr std::size_t kMaxBytes = Capacity - 1;

    BoundedText() = default;
    explicit BoundedText(std::string_view utf8) { assign(utf8); }
    explicit BoundedText(const QString& text) { assign(text); }
    explicit BoundedText(const char* utf8) { assign(std::string_view(utf8)); }
    explicit BoundedText(const std::string& utf8) { assign(std::string_view(utf8)); }

    void assign(std::string_view utf8) { m_text.assign(utf8.substr(0, cutPoint(utf8))); }
    void assign(const QString& text) { assign(std::string_view(text.toUtf8().toStdString())); }
    void clear() { m_text.clear(); }

    BoundedText& operator=(std::string_view utf8)
    {
        assign(utf8);
        return *this;
    }
    BoundedText& operator=(const char* utf8)
    {
        assign(std::string_view(utf8));
        return *this;
    }
    BoundedText& operator=(const QString& text)
    {
        assign(text);
        return *this;
    }

    const char* c_str() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    QString toQString() const { return QString::fromUtf8(m_text.data(), qsizetype(m_text.size())); }
    bool empty() const { return m_text.empty(); }
    std::size_t size() const { return m_text.size(); }

    friend bool operator==(const BoundedText& a, std::string_view b) { return a.m_text == b; }

private:
    // The longest prefix of at most kMaxBytes bytes that ends between
    // characters: a UTF-8 continuation byte (10xxxxxx) never starts the cut.
    static std::size_t cutPoint(std::string_view utf8)
    {
        if (utf8.size() <= kMaxBytes)
            return utf8.size();
        std::size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        return cut;
    }

    std::string m_text;
};

using LibraryText = BoundedText<2048>;
using SegmentText = BoundedText<512>;

// A file path for the PDF layer: the whole UTF-8 text, never cut to a byte
// budget, since a cut path names another file (or a folder's sibling).
inline std::string LibraryPath(const QString& path)
{
    const QByteArray bytes = LocalFileName::Encode(path);
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

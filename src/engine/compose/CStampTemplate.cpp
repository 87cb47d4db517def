/*
 * Prepares header and footer texts once and fills in their tokens for each page.
 * ParseHeaderTemplate turns the user's text into a template with "%s" marks and a parallel list of
 * token numbers; SplitHeaderTemplate then cuts it after each mark and needs that list to choose
 * the conversion. ExpandHeaderTokens later joins the segments with one page's values. "Page
 * #[PageNumber] of 50%" becomes the template "Page %s of 50%%", then the segment "Page %d" and the
 * tail " of 50%", and on page 7 the text "Page 7 of 50%".
 */
#include "engine/compose/CStampTemplate.h"

#include <algorithm>
#include <string_view>

namespace {

// The index of a name is its Token value, so this order must follow the enum.
constexpr std::array<std::string_view, 4> kTokenNames = {"PageNumber", "FileName", "BuildDate", "BuildTime"};

// Bytes of the UTF-8 character that starts at `i`: one character is never
// split by the length limits.
std::size_t charLength(std::string_view text, std::size_t i)
{
    // The lead byte gives the length; a stray continuation byte counts as one. The limit to the
    // rest of the text keeps a character cut off at the end from reading past it. `i` must be
    // inside the text.
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
    return std::min(n, text.size() - i);
}

// Pieces are cut by SegmentText, whose budget is the piece budget.
static_assert(SegmentText::kMaxBytes == CStampTemplate::kMaxPiece);

// Builds the template: once a piece does not fit whole, it and everything
// after it are dropped.
class TemplateWriter
{
public:
    bool append(std::string_view piece)
    {
        // Once full, the writer stays full, so a shorter piece cannot slip in behind a dropped
        // one. At 510 bytes a "%s" would make 512 and is refused, and a single letter after it is
        // refused too.
        if (m_full || m_text.size() + piece.size() > CStampTemplate::kMaxPiece) {
            m_full = true;
            return false;
        }
        m_text += piece;
        return true;
    }
    // One character of the user's text; '%' is doubled.
    bool appendChar(std::string_view ch) { return append(ch == "%" ? std::string_view("%%") : ch); }
    void appendText(std::string_view text)
    {
        for (std::size_t i = 0; i < text.size() && !m_full;) {
            const std::size_t n = charLength(text, i);
            appendChar(text.substr(i, n));
            i += n;
        }
    }
    bool full() const { return m_full; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    bool m_full = false;
};

// "%d" and "%s" make no difference here: the token number alone picks the value, and an unknown
// number gives an empty text.
std::string tokenValue(const CStampTemplate::TokenValues& values, int token)
{
    switch (token) {
    case CStampTemplate::PageNumber: return std::to_string(values.PageNumber);
    case CStampTemplate::FileName: return values.FileName.toStdString();
    case CStampTemplate::BuildDate: return values.BuildDate.toStdString();
    case CStampTemplate::BuildTime: return values.BuildTime.toStdString();
    default: return std::string();
    }
}

// Appends a piece to the page's text; false when the text became too long
// and was cut.
bool appendPiece(std::string& out, const std::string& piece)
{
    // The piece is limited on its own first, then the sum: 300 bytes and 300 more make 600, which
    // is cut to at most 511 and reported as false. A sum of exactly 512 is kept whole.
    out += SegmentText(piece).str();
    if (out.size() <= CStampTemplate::kMaxPiece + 1)
        return true;
    out = SegmentText(out).str();
    return false;
}

} // namespace

int CStampTemplate::TokenOfName(std::string_view name)
{
    const auto it = std::find(kTokenNames.begin(), kTokenNames.end(), name);
    return it == kTokenNames.end() ? -1 : static_cast<int>(it - kTokenNames.begin());
}

void CStampTemplate::PrepareHeaderText(PDFBuildSettings& s)
{
    PrepareStampText(s.HeaderStamp);
}

void CStampTemplate::PrepareFooterText(PDFBuildSettings& s)
{
    PrepareStampText(s.FooterStamp);
}

void CStampTemplate::PrepareStampText(PDFBuildSettings::PageStampRecord& stamp)
{
    // Parsing must come first, because splitting reads the token list it fills.
    ParseHeaderTemplate(stamp.Text.str(), stamp.Template, stamp.Tokens);
    stamp.SegmentCount = SplitHeaderTemplate(stamp.Template, stamp.Tokens, stamp.Segments);
}

void CStampTemplate::ParseHeaderTemplate(const std::string& text, SegmentText& templateText, Tokens& tokens)
{
    // With the whole list set to the end mark first, the entry after the last token is an end mark
    // however the loop below ends.
    tokens.fill(kEndMark);
    int n = 0;
    TemplateWriter w;
    const std::string_view t(text);
    std::size_t i = 0;
    while (i < t.size() && !w.full()) {
        if (t[i] != '#') {
            const std::size_t len = charLength(t, i);
            w.appendChar(t.substr(i, len));
            i += len;
            continue;
        }
        if (i + 1 == t.size()) {
            w.append("#");
            break;
        }
        // In "##[FileName]" the second '#' is taken together with the first, so the marker's start
        // is used up and "[FileName]" stays text.
        if (t[i + 1] != '[') {
            // '#' and the character after it are text, whatever that is.
            const std::size_t len = charLength(t, i + 1);
            if (w.append("#"))
                w.appendChar(t.substr(i + 1, len));
            i += 1 + len;
            continue;
        }
        const std::size_t close = t.find(']', i + 2);
        // Only the '#' is kept: "A#[File" gives "A#".
        if (close == std::string_view::npos) {
            w.append("#"); // an unclosed marker ends the text
            break;
        }
        const std::string_view name = t.substr(i + 2, close - i - 2);
        const int token = name.size() <= kMaxPiece ? TokenOfName(name) : -1;
        // One segment is needed for the tail, so there can be one token fewer than segments; a
        // known marker beyond that number is kept as text.
        if (token >= 0 && n < PDFBuildSettings::kMaxSegments - 1) {
            // The token is recorded only when its mark fitted, which keeps marks and token numbers
            // in step.
            if (w.append("%s"))
                tokens[static_cast<std::size_t>(n++)] = token;
        } else {
            w.appendText(t.substr(i, close + 1 - i));
        }
        i = close + 1;
    }
    templateText = std::string_view(w.text());
}

// Reading from left to right, pairs of '%' are taken first, so "%%s" is a percent sign and an "s"
// and not a token. This relies on the parser having doubled every '%' of the user's text.
int CStampTemplate::SplitHeaderTemplate(const SegmentText& templateText, const Tokens& tokens, Segments& segments)
{
    for (SegmentText& segment : segments)
        segment.clear();
    const std::string& t = templateText.str();
    std::size_t count = 0;
    std::string current;
    for (std::size_t i = 0; i < t.size();) {
        const bool mark = t[i] == '%' && i + 1 < t.size();
        if (mark && t[i + 1] == '%') {
            current += "%%";
            i += 2;
        } else if (mark && t[i + 1] == 's' && count + 1 < segments.size()) {
            // Segment `count` ends with token `count`; the two arrays share their index.
            current += tokens[count] == PageNumber ? "%d" : "%s";
            segments[count++] = std::string_view(current);
            current.clear();
            i += 2;
        } else {
            current += t[i++];
        }
    }
    // The tail is plain text: its doubled '%' become single again.
    std::string tail;
    // The tail is appended without going through FormatSegment, so the doubling has to be undone
    // here.
    for (std::size_t i = 0; i < current.size(); ++i) {
        tail += current[i];
        if (current[i] == '%' && i + 1 < current.size() && current[i + 1] == '%')
            ++i;
    }
    segments[count] = std::string_view(tail);
    return static_cast<int>(count);
}

// Replaces the first conversion only and does not scan the inserted value again: a file name such
// as "100%s.pdf" comes out unchanged.
std::string CStampTemplate::FormatSegment(std::string_view segment, const TokenValues& values, int token)
{
    std::string out;
    bool converted = false;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const char next = i + 1 < segment.size() ? segment[i + 1] : '\0';
        if (segment[i] == '%' && next == '%') {
            out += '%';
            ++i;
        } else if (segment[i] == '%' && (next == 'd' || next == 's') && !converted) {
            out += tokenValue(values, token);
            converted = true;
            ++i;
        } else {
            out += segment[i];
        }
    }
    return out;
}

bool CStampTemplate::ExpandHeaderTokens(const Segments& segments, const Tokens& tokens, int segmentCount,
                                        std::string& out, const std::string& rawText, const TokenValues& values)
{
    out.clear();
    // The raw text serves only for this test; what is written comes from the segments.
    if (rawText.empty())
        return true;
    // The limit keeps `k <= count` below within the segment array.
    const int count = std::clamp(segmentCount, 0, PDFBuildSettings::kMaxSegments - 1);
    int k = 0;
    for (; k < count && tokens[static_cast<std::size_t>(k)] != kEndMark; ++k) {
        const auto index = static_cast<std::size_t>(k);
        if (!appendPiece(out, FormatSegment(segments[index].str(), values, tokens[index])))
            return false;
    }
    // Goes on where the loop above stopped. Normally only the tail is left; if an end mark came
    // early, the remaining segments are added as they stand.
    for (; k <= count; ++k) {
        if (!appendPiece(out, segments[static_cast<std::size_t>(k)].str()))
            return false;
    }
    return true;
}

#pragma once

#include "engine/base/BoundedText.h"
#include "engine/settings/PDFBuildSettings.h"

#include <QString>

#include <array>
#include <string>

// The text of a page header or footer with its tokens "#[PageNumber]",
// "#[FileName]", "#[BuildDate]" and "#[BuildTime]" (names compared
// exactly). The text is prepared once per job into a template and
// segments; each page then expands the segments with its own values.
//
// The template holds "%s" for each token and every '%' of the user's text
// doubled; a segment ends with the conversion of its token ("%d" for the
// page number, "%s" for the others). Expansion is done by this class and
// reads only those marks: the user's text is never a format string.
class CStampTemplate
{
public:
    enum Token { PageNumber = 0, FileName = 1, BuildDate = 2, BuildTime = 3 };
    static constexpr int kEndMark = -1;
    // Template, segments and expanded pieces hold at most this many bytes.
    static constexpr std::size_t kMaxPiece = 511;

    using Segments = std::array<SegmentText, PDFBuildSettings::kMaxSegments>;
    using Tokens = std::array<int, PDFBuildSettings::kMaxSegments>;

    // The values of one page.
    struct TokenValues {
        int PageNumber = 0;
        QString FileName; // with extension, without folder
        QString BuildDate; // "MM/DD/YYYY"
        QString BuildTime; // "HH:MM:SS"
    };

    // Both texts of the settings: template, tokens, segments and counts.
    static void PrepareHeaderText(PDFBuildSettings& s);
    static void PrepareFooterText(PDFBuildSettings& s);

    // `text` (UTF-8) into its template and token list (-1 after the last
    // token); a marker of another name, or one cut off, stays text.
    static void ParseHeaderTemplate(const std::string& text, SegmentText& templateText, Tokens& tokens);
    // The template into segments; returns the number of tokens, n. Segment
    // n is the tail, plain text.
    static int SplitHeaderTemplate(const SegmentText& templateText, const Tokens& tokens, Segments& segments);

    // The header or footer text of one page into `out` (at most 512 bytes
    // are kept; a longer text is cut to 511). False when it was cut. An
    // empty `rawText` gives an empty result.
    static bool ExpandHeaderTokens(const Segments& segments, const Tokens& tokens, int segmentCount, std::string& out,
                                   const std::string& rawText, const TokenValues& values);

    // The token number of a marker name, or -1.
    static int TokenOfName(std::string_view name);
    // A segment with its token's value put in place of its conversion and
    // each "%%" made one '%'.
    static std::string FormatSegment(std::string_view segment, const TokenValues& values, int token);

private:
    static void PrepareStampText(PDFBuildSettings::PageStampRecord& stamp);
};

/*
 * Turns a comma-separated page list into first/last records. Parse splits the text and hands the
 * pieces to parsePiece, which trims one, splits it at its hyphen and has numberPart check the
 * typed sides. A piece that fails yields nullopt and is dropped without stopping the rest. Bounds
 * are not put in order: "8-2" stays 8 to 2.
 */
#include "engine/settings/CPageNumberListParser.h"

#include <QStringList>

#include <optional>

namespace {

constexpr int kMaxNumberChars = 9;
constexpr int kMaxPieceChars = 511;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A number part of a piece: valid when it holds no blank inside and reads
// as 1 or more. Kept as typed, cut to its first nine characters.
std::optional<QString> numberPart(const QString& part)
{
    const QString trimmed = trimBlanks(part);
    if (trimmed.contains(QLatin1Char(' ')) || trimmed.contains(QLatin1Char('\t')))
        return std::nullopt;
    const QString kept = trimmed.left(kMaxNumberChars);
    // ReadValue stops at the first non-digit, so "12a" passes with its text kept, while "0" and
    // "a12" read as 0 and are refused.
    if (PageRangeRecord::ReadValue(kept) < 1)
        return std::nullopt;
    return kept;
}

std::optional<PageRangeRecord> parsePiece(const QString& rawPiece)
{
    const QString piece = trimBlanks(rawPiece.left(kMaxPieceChars));
    if (piece.isEmpty() || piece.count(QLatin1Char('-')) >= 2)
        return std::nullopt;
    const qsizetype hyphen = piece.indexOf(QLatin1Char('-'));
    if (hyphen < 0) {
        const auto n = numberPart(piece);
        if (!n)
            return std::nullopt;
        return PageRangeRecord{*n, *n};
    }
    const QString left = trimBlanks(piece.left(hyphen));
    const QString right = trimBlanks(piece.mid(hyphen + 1));
    if (left.isEmpty() && right.isEmpty())
        return std::nullopt;
    // A missing side gets a default: "-18" becomes 1 to 18 and "6-" becomes 6 to 99999999.
    const auto first = left.isEmpty() ? std::optional<QString>(QStringLiteral("1")) : numberPart(left);
    const auto last =
        right.isEmpty() ? std::optional<QString>(QLatin1String(CPageNumberListParser::kOpenEnd)) : numberPart(right);
    if (!first || !last)
        return std::nullopt;
    return PageRangeRecord{*first, *last};
}

} // namespace
std::vector<PageRangeRecord> CPageNumberListParser::Parse(const QString& text)
{
    std::vector<PageRangeRecord> records;
    const QStringList pieces = text.split(QLatin1Char(','));
    // The cap counts pieces, not records, so empty and invalid ones use it up too.
    for (qsizetype i = 0; i < pieces.size() && i < kMaxPieces; ++i) {
        if (auto record = parsePiece(pieces.at(i)))
            records.push_back(*record);
    }
    return records;
}

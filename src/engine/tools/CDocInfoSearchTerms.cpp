/*
 * Splits a search phrase into terms and tests one chosen text of a file record against them. The
 * constructor fixes the terms and the options, and matching changes nothing afterwards. A record
 * passes through three steps: files without readable information are refused, the field is picked,
 * and each term is looked for until one is found. The terms are alternatives, so one hit is
 * enough, and an empty term list matches nothing.
 */
#include "engine/tools/CDocInfoSearchTerms.h"

#include "engine/sources/DragDropFileItem.h"

namespace {

// The code point that ends just before `at`, or 0 at the start.
char32_t codePointBefore(const QString& text, qsizetype at)
{
    if (at <= 0)
        return 0;
    const QChar last = text.at(at - 1);
    // A surrogate pair is joined, so that a letter outside the 16-bit range still counts as a
    // letter beside a word. A lone surrogate is returned as it is and counts as no word character.
    if (last.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), last);
    return last.unicode();
}

// The code point that starts at `at`, or 0 at the end.
char32_t codePointAt(const QString& text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    const QChar first = text.at(at);
    if (first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(at + 1));
    return first.unicode();
}

bool isWordCharacter(char32_t c)
{
    // 0 stands for either end of the text, which bounds a word just as a space does.
    return c != 0 && QChar::isLetterOrNumber(c);
}

} // namespace

CDocInfoSearchTerms::CDocInfoSearchTerms(const QString& phrase, int field, bool matchCase, bool wholeWord)
    : m_terms(BuildSearchTerms(phrase, wholeWord))
    , m_field(field >= 0 && field <= 2 ? static_cast<DocInfoField>(field) : DocInfoField::Keywords)
    , m_matchCase(matchCase)
    , m_wholeWord(wholeWord)
{
}

QStringList CDocInfoSearchTerms::BuildSearchTerms(const QString& phrase, bool wholeWord)
{
    const QString trimmed = phrase.trimmed();
    if (trimmed.isEmpty())
        return {};
    // "annual report" stays one term here and must occur with its space; without whole word it
    // gives "annual" and "report".
    if (wholeWord)
        return {trimmed};
    return trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool CDocInfoSearchTerms::IsPdfFileName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

const QString& CDocInfoSearchTerms::fieldOf(const DragDropFileItem& record) const
{
    switch (m_field) {
    case DocInfoField::Author: return record.Author;
    case DocInfoField::Title: return record.Title;
    case DocInfoField::Subject: return record.Subject;
    case DocInfoField::Keywords: break;
    }
    return record.Keywords;
}

bool CDocInfoSearchTerms::MatchesSearchTerms(const DragDropFileItem& record) const
{
    // A protected or unreadable file carries "*" or "-" in place of its
    // texts; those are no information of the file.
    if (record.PageCountText == QLatin1String("*") || record.PageCountText == QLatin1String("-"))
        return false;
    const QString& text = fieldOf(record);
    if (text.isEmpty())
        return false;
    for (const QString& term : m_terms) {
        if (occursIn(term, text))
            return true;
    }
    return false;
}

bool CDocInfoSearchTerms::occursIn(const QString& term, const QString& text) const
{
    const Qt::CaseSensitivity sensitivity = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // After a refused occurrence the search goes on one unit further. As a whole word, "art" in
    // "start art" is refused at 2, where a "t" precedes it, and accepted at 6.
    for (qsizetype at = text.indexOf(term, 0, sensitivity); at >= 0; at = text.indexOf(term, at + 1, sensitivity)) {
        if (!m_wholeWord)
            return true;
        if (!isWordCharacter(codePointBefore(text, at)) && !isWordCharacter(codePointAt(text, at + term.size())))
            return true;
    }
    return false;
}

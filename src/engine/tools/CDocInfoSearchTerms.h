#pragma once

#include <QString>
#include <QStringList>

struct DragDropFileItem;

// The document-information field a search looks in (the order of the
// finder's "Field type:" list).
enum class DocInfoField : int {
    Author = 0,
    Title = 1,
    Subject = 2,
    Keywords = 3,
};

// The matching rule of the document-information finder and of Search PDF:
// the terms of a phrase and the test of one file record against them.
class CDocInfoSearchTerms
{
public:
    CDocInfoSearchTerms() = default;
    // `field` out of range means the keywords.
    CDocInfoSearchTerms(const QString& phrase, int field, bool matchCase, bool wholeWord);

    // The phrase trimmed at both ends; with `wholeWord` the one term,
    // otherwise one term for each run of characters between spaces (tabs
    // stay inside a term). Empty for a blank phrase.
    static QStringList BuildSearchTerms(const QString& phrase, bool wholeWord);

    // True when a term occurs in the record's chosen field: exactly with
    // match case, else ignoring case; with whole word only where neither
    // neighbour of the occurrence is a letter or a digit. An empty field,
    // and a file that is protected or could not be read, matches nothing.
    bool MatchesSearchTerms(const DragDropFileItem& record) const;

    // A file whose extension is ".pdf" in any case.
    static bool IsPdfFileName(const QString& fileName);

    const QStringList& Terms() const { return m_terms; }
    bool IsEmpty() const { return m_terms.isEmpty(); }

private:
    const QString& fieldOf(const DragDropFileItem& record) const;
    bool occursIn(const QString& term, const QString& text) const;

    QStringList m_terms;
    DocInfoField m_field = DocInfoField::Author;
    bool m_matchCase = false;
    bool m_wholeWord = false;
};

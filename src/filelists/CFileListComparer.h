#pragma once

#include "DragDropFileItem.h"
#include "FileListColumn.h"

#include <QString>

// The ordering of a file list's column: a strict less-than on two records.
// Folders come before files in both directions (except among the computer's
// volumes, which are ordered by their roots); equal keys are decided by a
// tie-break that is the same in both directions. Texts compare case
// included, in the user's language. Sorting by type expects the records'
// type names to be filled first.
class CFileListComparer
{
public:
    CFileListComparer(FileListColumn column, bool ascending, bool computer = false);

    bool operator()(const DragDropFileItem& a, const DragDropFileItem& b) const;
    bool operator()(const DragDropFileItem* a, const DragDropFileItem* b) const { return (*this)(*a, *b); }

    // The number a page-count text sorts by: "*" -1, "-" -2, empty -3.
    static int PageCountKey(const QString& text);
    // The language-aware, case-sensitive comparison of two texts.
    static int CompareText(const QString& a, const QString& b);

private:
    int compareKeys(const DragDropFileItem& a, const DragDropFileItem& b) const;
    bool tieBreak(const DragDropFileItem& a, const DragDropFileItem& b) const;

    FileListColumn m_column;
    bool m_ascending;
    bool m_computer;
};

#pragma once

#include "engine/sources/DragDropFileItem.h"
#include "filelists/FileListColumn.h"

#include <QString>

#include <atomic>
#include <vector>

// The ordering of a file list's column: a strict less-than on two records.
// Folders come before files in both directions (except among the computer's
// volumes, which are ordered by their roots); equal keys are decided by a
// tie-break that is the same in both directions. Texts compare case
// included, in the user's language. Sorting by type expects the records'
// type names to be filled first.
class CFileListComparer
{
public:
    // What a record sorts by in the comparer's column. Taking it only copies
    // (no collation), so a list can take its keys on the GUI thread and
    // sort them on a worker with SortedOrder.
    struct Key {
        bool folder = false;
        qint64 number = 0; // numeric columns
        QString text; // text columns
        quint64 tieNumber = 0; // the name column's tie-break (the size)
        QString tieText; // the other columns' tie-break
    };

    CFileListComparer(FileListColumn column, bool ascending, bool computer = false);

    bool operator()(const DragDropFileItem& a, const DragDropFileItem& b) const;
    bool operator()(const DragDropFileItem* a, const DragDropFileItem* b) const { return (*this)(*a, *b); }

    Key KeyOf(const DragDropFileItem& item) const;
    // The positions of `keys` in this comparer's order, each text collated
    // once, which sorts a large list many times faster than comparing the
    // records. Safe on any thread; reads nothing but `keys`. Gives an empty
    // order when `cancel` is set before the end.
    std::vector<int> SortedOrder(const std::vector<Key>& keys, const std::atomic<bool>* cancel = nullptr) const;

    // The number a page-count text sorts by: "*" -1, "-" -2, empty -3.
    static int PageCountKey(const QString& text);
    // The language-aware, case-sensitive comparison of two texts.
    static int CompareText(const QString& a, const QString& b);

private:
    bool isTextColumn() const;
    bool hasTieText() const;
    bool tiesOnRoot() const;
    template <typename Compare>
    bool less(const Key& a, const Key& b, Compare compareText) const;

    FileListColumn m_column;
    bool m_ascending;
    bool m_computer;
};

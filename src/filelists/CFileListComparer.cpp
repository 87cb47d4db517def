/*
 * Orders file records by one column. KeyOf reduces a record to a key, and `less` holds the single
 * set of rules for two keys: folders, the column's value, then the tie-break. operator() collates
 * the two texts directly, while SortedOrder prepares sort keys first and returns positions; both
 * pass `less` a callback for the text comparison, so a change to the rules belongs there.
 */
#include "filelists/CFileListComparer.h"

#include "filelists/CFileListCells.h"
#include "platform/ShellNamespace.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace {

template <typename T>
int sign(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

QCollator caseSensitiveCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

qint64 timeKey(const QDateTime& time)
{
    // The lowest number puts records without a valid time before the dated ones when ascending.
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

CFileListComparer::CFileListComparer(FileListColumn column, bool ascending, bool computer)
    : m_column(column)
    , m_ascending(ascending)
    , m_computer(computer)
{
}

int CFileListComparer::CompareText(const QString& a, const QString& b)
{
    // One collator per thread: a collator is not safe to share.
    thread_local QCollator collator = caseSensitiveCollator();
    return collator.compare(a, b);
}

// The negative values keep the markers apart from real counts: ascending gives empty, "-", "*",
// then 0, 1 and up. Other text that is not a number gives 0.
int CFileListComparer::PageCountKey(const QString& text)
{
    if (text == QLatin1String("*"))
        return -1;
    if (text == QLatin1String("-"))
        return -2;
    if (text.isEmpty())
        return -3;
    return text.toInt();
}

// Has to agree with KeyOf: a column named here gets its value in `number`, the others in `text`.
bool CFileListComparer::isTextColumn() const
{
    switch (m_column) {
    case FileListColumn::Size:
    case FileListColumn::LastModified:
    case FileListColumn::Rotation:
    case FileListColumn::PdfPages: return false;
    default: return true;
    }
}

bool CFileListComparer::tiesOnRoot() const
{
    // The computer's volumes may share a name: these columns fall back on their roots.
    switch (m_column) {
    case FileListColumn::Size:
    case FileListColumn::Type:
    case FileListColumn::LastModified:
    case FileListColumn::Rotation: return true;
    default: return false;
    }
}

bool CFileListComparer::hasTieText() const
{
    return m_column != FileListColumn::Name;
}

CFileListComparer::Key CFileListComparer::KeyOf(const DragDropFileItem& item) const
{
    Key key;
    key.folder = item.Attributes & ShellAttributes::kFolder;
    switch (m_column) {
    case FileListColumn::Name: key.text = m_computer ? item.FullPath : item.FileName; break;
    case FileListColumn::Size: key.number = static_cast<qint64>(item.Size); break;
    case FileListColumn::Type: key.text = item.TypeName; break;
    case FileListColumn::LastModified: key.number = timeKey(item.LastWriteTime); break;
    case FileListColumn::Rotation: key.number = item.RotationText.toInt(); break;
    case FileListColumn::Location: key.text = CFileListCells::FolderOfPath(item.FullPath); break;
    case FileListColumn::PdfPages: key.number = PageCountKey(item.PageCountText); break;
    case FileListColumn::PdfSecurity: key.text = item.SecurityText; break;
    case FileListColumn::PdfTitle: key.text = item.Title; break;
    case FileListColumn::PdfAuthor: key.text = item.Author; break;
    case FileListColumn::PdfSubject: key.text = item.Subject; break;
    case FileListColumn::PdfKeywords: key.text = item.Keywords; break;
    }
    if (!hasTieText()) {
        key.tieNumber = item.Size;
        return key;
    }
    key.tieText = m_computer && tiesOnRoot() ? item.FullPath : item.FileName;
    return key;
}

template <typename TextOrder>
bool CFileListComparer::less(const Key& a, const Key& b, TextOrder textOrder) const
{
    // Volumes sorted by name follow their root alone, so the folder flag is left out there.
    const bool volumesByRoot = m_computer && m_column == FileListColumn::Name;
    if (!volumesByRoot && a.folder != b.folder)
        return a.folder;
    const int order = isTextColumn() ? textOrder(false) : sign(a.number, b.number);
    // Descending turns the answer round: sizes 10 and 20 give order -1, and true == false is
    // false, so 20 goes first.
    if (order != 0)
        return (order < 0) == m_ascending;
    // From here on m_ascending plays no part: two equal names put the smaller size first in either
    // direction.
    if (!hasTieText())
        return a.tieNumber < b.tieNumber;
    return textOrder(true) < 0;
}

bool CFileListComparer::operator()(const DragDropFileItem& a, const DragDropFileItem& b) const
{
    const Key ka = KeyOf(a);
    const Key kb = KeyOf(b);
    return less(ka, kb,
                [&](bool tie) { return tie ? CompareText(ka.tieText, kb.tieText) : CompareText(ka.text, kb.text); });
}

std::vector<int> CFileListComparer::SortedOrder(const std::vector<Key>& keys, const std::atomic<bool>* cancel) const
{
    const QCollator collator = caseSensitiveCollator();
    // std::optional is needed because QCollatorSortKey has no default constructor; an entry stays
    // empty when the column has no use for it.
    std::vector<std::optional<QCollatorSortKey>> text(keys.size());
    std::vector<std::optional<QCollatorSortKey>> tie(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        if (cancel && *cancel)
            return {};
        if (isTextColumn())
            text[i].emplace(collator.sortKey(keys[i].text));
        if (hasTieText())
            tie[i].emplace(collator.sortKey(keys[i].tieText));
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions instead of keys: the names "b", "a", "c" give {1, 0, 2} when ascending.
    std::sort(order.begin(), order.end(), [&](int i, int j) {
        // An entry is present whenever it is read, because `less` asks for the text and the tie
        // under the same conditions, isTextColumn and hasTieText, under which the loop above fills
        // them.
        const auto at = [](const auto& keys, int n) -> const QCollatorSortKey& {
            return *keys[static_cast<size_t>(n)];
        };
        return less(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)], [&](bool byTie) {
            return byTie ? at(tie, i).compare(at(tie, j)) : at(text, i).compare(at(text, j));
        });
    });
    return order;
}

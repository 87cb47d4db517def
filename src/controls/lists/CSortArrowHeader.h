#pragma once

#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QList>

#include <functional>

class QTableView;
class QTreeView;

// The column header of a report-style list that shows a small arrow at the
// right of a column's title: image 0 points up (ascending), image 1 down
// (descending). Any number of columns may show an arrow; the list decides
// which, and clears the old column itself when the sort column changes.
class CSortArrowHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit CSortArrowHeader(QWidget* parent = nullptr);
    ~CSortArrowHeader() override;

    // Puts this header in place of the view's own, keeping the column widths
    // already set, and makes the two arrow images. Returns 0 (and writes a
    // debug message) when there is no view or this header is in use.
    int SubclassHeader(QTreeView* view);
    int SubclassHeader(QTableView* view);

    // Shows image 0 or 1 at the right of the column's title; -1 shows none.
    // Returns 0 and changes nothing when the column does not exist.
    int SetSortArrow(int column, int image);

    // The image a column was given (-1 for none or never set), and whether
    // the column has been set to show an image at all.
    int GetSortArrow(int column) const;
    bool HasImageFormat(int column) const;

    // The header's image list; empty until SubclassHeader.
    const QList<QIcon>& Images() const { return m_images; }

    static constexpr int kImageSize = 16;
    // Between the arrow and the section's right edge.
    static constexpr int kArrowMargin = 4;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int replaceHeader(QHeaderView* old, const std::function<void(CSortArrowHeader*)>& install);
    bool takeOver(QHeaderView* old);
    void makeImages();

    QList<QIcon> m_images;
    QHash<int, int> m_columnImages; // only columns that were set
};

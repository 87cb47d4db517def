/*
 * Replaces a tree or table view's header with one that paints a sort arrow beside chosen column
 * titles. SubclassHeader copies the old header's settings and widths, installs this one and builds
 * the icons. SetSortArrow then records an image number per logical column, which paintSection
 * looks up at each repaint. Sorting itself is left to the caller.
 */
#include "controls/lists/CSortArrowHeader.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionHeaderV2>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace {

QIcon arrowIcon(bool up)
{
    QPixmap pixmap(CSortArrowHeader::kImageSize, CSortArrowHeader::kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Triangles 8 wide and 5 high within the 16-pixel image, the upward one with its base at y =
    // 10 and its tip at y = 5.
    if (up) {
        path.moveTo(4, 10);
        path.lineTo(12, 10);
        path.lineTo(8, 5);
    } else {
        path.moveTo(4, 6);
        path.lineTo(12, 6);
        path.lineTo(8, 11);
    }
    path.closeSubpath();
    painter.fillPath(path, QColor(96, 96, 96));
    return QIcon(pixmap);
}

QList<int> sectionWidths(const QHeaderView* header)
{
    QList<int> widths;
    for (int i = 0; i < header->count(); ++i)
        widths.append(header->sectionSize(i));
    return widths;
}

} // namespace

CSortArrowHeader::CSortArrowHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // Qt's own indicator stays off so that a column does not get two arrows. A header made by hand
    // is not clickable by default, unlike the one a tree view creates.
    setSortIndicatorShown(false);
    setSectionsClickable(true);
    setHighlightSections(false);
}

CSortArrowHeader::~CSortArrowHeader() = default;

int CSortArrowHeader::SubclassHeader(QTreeView* view)
{
    return replaceHeader(view ? view->header() : nullptr,
                         [view](CSortArrowHeader* header) { view->setHeader(header); });
}

int CSortArrowHeader::SubclassHeader(QTableView* view)
{
    return replaceHeader(view ? view->horizontalHeader() : nullptr,
                         [view](CSortArrowHeader* header) { view->setHorizontalHeader(header); });
}

// `install` runs only once takeOver has accepted the old header. A null view arrives as a null
// `old` and is refused there, so the callers' lambdas never use a null view.
int CSortArrowHeader::replaceHeader(QHeaderView* old, const std::function<void(CSortArrowHeader*)>& install)
{
    if (!takeOver(old)) {
        qDebug("Unable to subclass existing header!");
        return 0;
    }
    // The view deletes its old header when it takes this one.
    const QList<int> widths = sectionWidths(old);
    install(this);
    // Sections exist only after the view has given this header its model, so the widths cannot be
    // set before install.
    for (int i = 0; i < widths.size(); ++i)
        resizeSection(i, widths.at(i));
    makeImages();
    return 1;
}

bool CSortArrowHeader::takeOver(QHeaderView* old)
{
    if (!old || old == this)
        return false;
    setStretchLastSection(old->stretchLastSection());
    setSectionsMovable(old->sectionsMovable());
    setDefaultAlignment(old->defaultAlignment());
    return true;
}

void CSortArrowHeader::makeImages()
{
    // The order is the image number: 0 up, 1 down.
    m_images = {arrowIcon(true), arrowIcon(false)};
}

int CSortArrowHeader::SetSortArrow(int column, int image)
{
    if (column < 0 || column >= count())
        return 0;
    // `image` is stored unchecked: -1 or a number without an icon paints as a plain title, yet
    // HasImageFormat then returns true. The key is the logical column, so an arrow follows its
    // column when the user moves it.
    m_columnImages.insert(column, image);
    viewport()->update();
    return 1;
}

int CSortArrowHeader::GetSortArrow(int column) const
{
    return m_columnImages.value(column, -1);
}

bool CSortArrowHeader::HasImageFormat(int column) const
{
    return m_columnImages.contains(column);
}

void CSortArrowHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const int image = GetSortArrow(logicalIndex);
    // Also taken before SubclassHeader, while there are no images.
    if (image < 0 || image >= m_images.size() || !rect.isValid()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    painter->save();
    // In a column narrower than the arrow and its margin, the arrow would start left of the
    // section; the clip keeps it off the neighbour.
    painter->setClipRect(rect);
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // The title keeps to the left of the arrow, however it is aligned: a
    // right-aligned one would run under it.
    QStyleOptionHeaderV2 title = option;
    title.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    // In a section spanning 0 to 99 the title ends at 77 at the latest, and the arrow covers 79 to
    // 94.
    title.rect.setRight(std::min(title.rect.right(), rect.right() - kImageSize - kArrowMargin - 2));
    style()->drawControl(QStyle::CE_HeaderLabel, &title, painter, this);
    // QRect::center() rounds down, which the + 1 makes up for: in a height of 24 the centre is 11,
    // so the arrow covers 4 to 19 with 4 pixels free on both sides.
    const QRect target(rect.right() - kImageSize - kArrowMargin, rect.center().y() - kImageSize / 2 + 1, kImageSize,
                       kImageSize);
    m_images.at(image).paint(painter, target);
    painter->restore();
}

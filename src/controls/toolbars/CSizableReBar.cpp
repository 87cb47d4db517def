/*
 * Arranges child widgets as bands in rows, with grippers, chevrons and a lower edge that can be
 * dragged. The bands form one flat ordered list, and a break bit in a band's style starts a new
 * row, so Rows works out the row structure afresh whenever it is needed. Adding, showing, locking,
 * dragging and loading change the list or the style bits and then call RecalcLayout, which places
 * the children and stores each band's rectangle. Painting and mouse hits read those rectangles.
 * Changes made by a child itself arrive through the event filter and lead to a delayed layout.
 */
#include "controls/toolbars/CSizableReBar.h"

#include "controls/toolbars/CToolBarEx.h"
#include "controls/toolbars/CTrueColorToolBar.h"
#include "controls/toolbars/IReBarBandChild.h"
#include "platform/CProfileStore.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kGripperWidth = 10; // gripper and the gap after it
constexpr int kBandGap = 4; // between two bands of a row
constexpr int kRowGap = 2; // the etched line between rows
constexpr int kBandPad = 2; // above and below a band's child
constexpr int kMaxStateLinesPerBand = 4; // lines of the band state read, per band
constexpr int kChevronWidth = 14;
constexpr int kTextGap = 6;

} // namespace

// One child with its looks and its place. The child pointer turns null when the widget is deleted
// elsewhere, but the band stays in the list, so code must check it. The frame and the chevron are
// child widgets of the bar, which deletes them.
struct CSizableReBar::Band {
    QPointer<QWidget> child;
    QWidget* frame = nullptr; // clips the child to the band
    QToolButton* chevron = nullptr;
    // Names the band in menus, saved state and drags, because its index changes whenever bands are
    // reordered.
    int id = 0;
    QString title;
    QString text;
    unsigned style = 0;
    bool alwaysVisible = false;
    bool gripper = true;
    QPixmap background;
    QColor foreground;
    QColor backgroundColour;
    int cx = 0; // width asked for by a restored layout
    // In the bar's coordinates; empty while the band is hidden, which painting, gripper hits and
    // SaveState rely on.
    QRect rect;
};

CSizableReBar::CSizableReBar(QWidget* parent)
    : QWidget(parent)
{
    CTrueColorToolBar::InitResources();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // over grippers and the sizing edge.
    setMouseTracking(true);
    setAutoFillBackground(true);
}

CSizableReBar::~CSizableReBar()
{
    // The child widgets are deleted later, by the QWidget base class. Without this their last
    // events could reach a filter whose own members are already gone.
    for (auto& band : m_bands)
        if (band->child)
            band->child->removeEventFilter(this);
}

bool CSizableReBar::Create(QWidget* parent, int id)
{
    setParent(parent);
    m_id = id;
    setObjectName(QStringLiteral("ReBar%1").arg(id));
    return true;
}

std::unique_ptr<CSizableReBar::Band> CSizableReBar::NewBand(QWidget* child, const QString& text, unsigned style,
                                                            const QString& menuTitle, bool alwaysVisible, bool gripper)
{
    auto band = std::make_unique<Band>();
    band->child = child;
    band->text = text;
    band->style = style;
    band->title = menuTitle.left(kMaxTitleLength);
    band->alwaysVisible = alwaysVisible;
    band->gripper = gripper;
    return band;
}

bool CSizableReBar::AddBar(QWidget* child, const QString& text, const QPixmap& background, unsigned style,
                           const QString& menuTitle, bool alwaysVisible, bool gripper)
{
    auto band = NewBand(child, text, style, menuTitle, alwaysVisible, gripper);
    band->background = background;
    return AddBand(std::move(band));
}

bool CSizableReBar::AddBar(QWidget* child, const QString& text, const QColor& foreground, const QColor& background,
                           unsigned style, const QString& menuTitle, bool alwaysVisible, bool gripper)
{
    auto band = NewBand(child, text, style, menuTitle, alwaysVisible, gripper);
    band->foreground = foreground;
    band->backgroundColour = background;
    return AddBand(std::move(band));
}

// Takes over the band and joins it to the bar. A null child, or one that already has a band, is
// refused and the band is dropped.
bool CSizableReBar::AddBand(std::unique_ptr<Band> band)
{
    QWidget* child = band->child;
    if (!child)
        return false;
    for (const auto& other : m_bands)
        if (other->child == child)
            return false;
    const QVariant id = child->property("controlId");
    // A tool bar's own nonzero id wins, then the controlId property, then the position: a third
    // band without either gets 3. IdToIndex returns the first match, so ids have to be unique.
    band->id = id.isValid() ? id.toInt() : int(m_bands.size()) + 1;
    if (auto* toolBar = qobject_cast<CToolBarEx*>(child)) {
        band->id = toolBar->ControlId() ? toolBar->ControlId() : band->id;
        band->style |= RBBS_USECHEVRON;
        connect(toolBar, &CToolBarEx::BandSizeChanged, this, &CSizableReBar::ScheduleLayout);
    }
    ApplyGripperStyle(*band);

    band->frame = new QWidget(this);
    band->frame->setObjectName(QStringLiteral("ReBarBand%1").arg(band->id));
    // Must be read before setParent, which hides the child. A widget that was never shown also
    // counts as hidden, so the attribute singles out those that were hidden on purpose; the others
    // are shown.
    const bool hidden = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
    child->setParent(band->frame);
    child->setVisible(!hidden);
    child->installEventFilter(this);
    band->frame->show();

    if (band->style & RBBS_USECHEVRON) {
        band->chevron = new QToolButton(this);
        band->chevron->setAutoRaise(true);
        band->chevron->setIcon(QIcon(QStringLiteral(":/toolbars/chevron.svg")));
        band->chevron->setIconSize(QSize(10, 9));
        band->chevron->setToolTip(tr("More buttons"));
        band->chevron->setFocusPolicy(Qt::NoFocus);
        band->chevron->hide();
        // The id is captured, not the index, since dragging or loading may move the band later. If
        // the id is no longer found, PushChevron gets -1 and ignores it.
        const int bandId = band->id;
        connect(band->chevron, &QToolButton::clicked, this, [this, bandId] { PushChevron(IdToIndex(bandId)); });
    }
    m_bands.push_back(std::move(band));
    RecalcLayout();
    return true;
}

// Keeps the two gripper bits opposite to each other. Locking takes the gripper from all bands, but
// the band's own wish stays in its gripper field, so unlocking brings back just those that had
// one.
void CSizableReBar::ApplyGripperStyle(Band& band) const
{
    if (band.gripper && !m_locked)
        band.style = (band.style | RBBS_GRIPPERALWAYS) & ~RBBS_NOGRIPPER;
    else
        band.style = (band.style | RBBS_NOGRIPPER) & ~RBBS_GRIPPERALWAYS;
}

// Null for an index out of range, so the accessors built on it answer with null, 0 or an empty
// rectangle instead of failing.
const CSizableReBar::Band* CSizableReBar::BandAt(int index) const
{
    return index >= 0 && index < BandCount() ? m_bands[size_t(index)].get() : nullptr;
}

int CSizableReBar::IdToIndex(int id) const
{
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i]->id == id)
            return int(i);
    return -1;
}

QWidget* CSizableReBar::BandChild(int index) const
{
    const Band* band = BandAt(index);
    return band ? band->child.data() : nullptr;
}

unsigned CSizableReBar::BandStyle(int index) const
{
    const Band* band = BandAt(index);
    return band ? band->style : 0;
}

QRect CSizableReBar::BandRect(int index) const
{
    const Band* band = BandAt(index);
    return band ? band->rect : QRect();
}

QToolButton* CSizableReBar::Chevron(int index) const
{
    const Band* band = BandAt(index);
    return band ? band->chevron : nullptr;
}

// Returns false when the index is out of range or the child is gone. The child's own visibility is
// the real state; the hidden bit follows in RecalcLayout.
bool CSizableReBar::ShowBand(int index, bool show)
{
    QWidget* child = BandChild(index);
    if (!child)
        return false;
    child->setVisible(show);
    RecalcLayout();
    return true;
}

// Returns the state before the call, not success. A real change needs a new layout because
// grippers take header width and the sizing edge adds height.
bool CSizableReBar::SetLocked(bool locked)
{
    const bool previous = m_locked;
    if (locked == previous)
        return previous;
    m_locked = locked;
    for (auto& band : m_bands)
        ApplyGripperStyle(*band);
    RecalcLayout();
    return previous;
}

void CSizableReBar::SetMenuOptions(bool bandTitles, bool bandItems)
{
    m_bandTitles = bandTitles;
    m_bandItems = bandItems;
}

void CSizableReBar::SetBandBackground(const QPixmap& background)
{
    m_background = background;
    update();
}

// The space left of the child. With a gripper and a caption 30 pixels wide it is 10 + 30 + 6 = 46;
// with neither it is 2.
int CSizableReBar::HeaderWidth(const Band& band) const
{
    int width = (band.style & RBBS_GRIPPERALWAYS) ? kGripperWidth : 2;
    if (!band.text.isEmpty())
        width += fontMetrics().horizontalAdvance(band.text) + kTextGap;
    return width;
}

// The child must exist; the layout code passes bands taken from Rows, which skips deleted ones. An
// explicit minimum width goes before the size hint, and an invalid hint of -1 counts as 0.
int CSizableReBar::BandMinWidth(const Band& band) const
{
    int content = band.child->minimumWidth() > 0 ? band.child->minimumWidth() : band.child->minimumSizeHint().width();
    if (const auto* toolBar = qobject_cast<const CToolBarEx*>(band.child.data()))
        content = toolBar->MinimumBandWidth() + kChevronWidth;
    return HeaderWidth(band) + std::max(content, 0);
}

int CSizableReBar::BandIdealWidth(const Band& band) const
{
    int content = band.child->sizeHint().width();
    if (const auto* toolBar = qobject_cast<const CToolBarEx*>(band.child.data()))
        content = toolBar->IdealWidth();
    const int ideal = HeaderWidth(band) + content;
    // A restored width takes the place of the ideal one. The result is never below the minimum, so
    // the growth worked out in LayoutRow cannot be negative.
    return band.cx > 0 ? std::max(BandMinWidth(band), band.cx) : std::max(BandMinWidth(band), ideal);
}

// Groups the indexes of the visible bands into rows. The first visible band opens a row even
// without the break bit, and a hidden band's break does not count: with a break on band 1, bands
// 0, 1, 2 give {0}, {1, 2}, but {0, 2} once band 1 is hidden.
QList<QList<int>> CSizableReBar::Rows() const
{
    QList<QList<int>> rows;
    for (size_t i = 0; i < m_bands.size(); ++i) {
        const Band& band = *m_bands[i];
        if (!band.child || band.child->isHidden())
            continue;
        if (rows.isEmpty() || (band.style & RBBS_BREAK))
            rows.append(QList<int>());
        rows.last().append(int(i));
    }
    return rows;
}

int CSizableReBar::RowCount() const
{
    return int(Rows().size());
}

int CSizableReBar::RowHeight(const QList<int>& row) const
{
    int height = 0;
    for (int index : row) {
        const QWidget* child = m_bands[size_t(index)]->child;
        height = std::max(height, std::max(child->sizeHint().height(), child->minimumSizeHint().height()));
    }
    return height + 2 * kBandPad;
}

// Height of the rows without the sizing edge. Two rows of 26 give 26 + 26 + 2 = 54.
int CSizableReBar::HeightOf(const QList<QList<int>>& rows) const
{
    int height = 0;
    for (const QList<int>& row : rows)
        height += RowHeight(row);
    if (rows.size() > 1)
        height += int(rows.size() - 1) * kRowGap;
    return height;
}

// Places the child inside its frame, centred vertically. The content rectangle is in the bar's
// coordinates, while the child's geometry is relative to the frame.
void CSizableReBar::PlaceChild(Band& band, const QRect& content)
{
    QWidget* child = band.child;
    auto* toolBar = qobject_cast<CToolBarEx*>(child);
    const int childHeight =
        std::min(content.height(), std::max(child->sizeHint().height(), child->minimumSizeHint().height()));
    const int y = (content.height() - childHeight) / 2;
    if (!toolBar) {
        band.frame->setGeometry(content);
        child->setGeometry(0, y, content.width(), childHeight);
        if (band.chevron)
            band.chevron->hide();
        return;
    }
    // A tool bar that doesn't fit keeps its ideal width and the frame clips it. With an ideal
    // width of 200 and content of 150, room is 150 - 14 = 136, the child stays 200 wide and the
    // frame shows what FittingWidth returns for 136.
    const bool cut = toolBar->IdealWidth() > content.width() && (band.style & RBBS_USECHEVRON);
    const int room = cut ? std::max(content.width() - kChevronWidth, 0) : content.width();
    child->setGeometry(0, y, std::max(toolBar->IdealWidth(), room), childHeight);
    const int shown = cut ? toolBar->FittingWidth(room) : room;
    band.frame->setGeometry(content.left(), content.top(), shown, content.height());
    toolBar->OnReBarChildSize(band.rect, QRect(content.topLeft(), QSize(shown, content.height())));
    if (band.chevron) {
        band.chevron->setVisible(cut);
        // QRect's right is the last pixel inside, hence the + 1. For content from 10 to 159 the
        // chevron covers 146 to 159.
        band.chevron->setGeometry(content.right() - kChevronWidth + 1, content.top(), kChevronWidth, content.height());
    }
}

// Gives every band its minimum, then hands the spare width out from left to right up to each ideal
// width; the last band takes the rest. For width 300, minimums 50 and 60 and a first ideal of 120,
// spare is 296 - 110 = 186, so the first gets 120 and the last 60 + 116 = 176. If the minimums
// don't fit, the row runs past the right edge.
void CSizableReBar::LayoutRow(const QList<int>& row, int top, int height)
{
    const int available = width() - int(row.size() - 1) * kBandGap;
    int minimum = 0;
    for (int index : row)
        minimum += BandMinWidth(*m_bands[size_t(index)]);
    int extra = std::max(available - minimum, 0);
    int x = 0;
    for (qsizetype i = 0; i < row.size(); ++i) {
        Band& band = *m_bands[size_t(row[i])];
        int bandWidth = BandMinWidth(band);
        if (i + 1 < row.size()) {
            const int grow = std::min(extra, BandIdealWidth(band) - bandWidth);
            bandWidth += grow;
            extra -= grow;
        } else {
            bandWidth = std::max(bandWidth + extra, width() - x);
        }
        band.rect = QRect(x, top, bandWidth, height);
        const int header = HeaderWidth(band);
        const QRect content(x + header, top + kBandPad, std::max(bandWidth - header - 2, 0), height - 2 * kBandPad);
        IReBarBandChild* client = dynamic_cast<IReBarBandChild*>(band.child.data());
        band.frame->show();
        PlaceChild(band, content);
        // Tool bars were already told by PlaceChild, with the clipped width, so they are left out
        // here.
        if (client && !qobject_cast<CToolBarEx*>(band.child.data()))
            client->OnReBarChildSize(band.rect, content);
        x += bandWidth + kBandGap;
    }
}

// Brings style bits, rectangles, frames and chevrons in line with the children. Clearing the
// pending flag first makes a layout that is still queued do nothing.
void CSizableReBar::RecalcLayout()
{
    m_layoutPending = false;
    for (auto& band : m_bands) {
        const bool hidden = !band->child || band->child->isHidden();
        band->style = hidden ? (band->style | RBBS_HIDDEN) : (band->style & ~RBBS_HIDDEN);
        if (hidden) {
            band->rect = QRect();
            band->frame->hide();
            if (band->chevron)
                band->chevron->hide();
        }
    }
    const QList<QList<int>> rows = Rows();
    int top = 0;
    for (const QList<int>& row : rows) {
        const int height = RowHeight(row);
        LayoutRow(row, top, height);
        top += height + kRowGap;
    }
    const int height = HeightOf(rows) + (m_locked ? 0 : kEdgeHeight);
    if (height != m_height) {
        // Stored before resize, because resizeEvent calls this method again; the inner call then
        // finds the height unchanged and stops there.
        m_height = height;
        updateGeometry();
        // A bar without a parent sizes itself. Inside a parent, updateGeometry and sizeHint leave
        // the size to the parent's layout.
        if (height != this->height() && !parentWidget())
            resize(width(), height);
        emit HeightChanged();
    }
    update();
}

// Merges a burst of requests into one layout on the next pass of the event loop. The timer is tied
// to this object, so it does not fire after the bar is deleted.
void CSizableReBar::ScheduleLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_layoutPending)
            RecalcLayout();
    });
}

QSize CSizableReBar::sizeHint() const
{
    int widest = 0;
    for (const QList<int>& row : Rows()) {
        int rowWidth = int(row.size() - 1) * kBandGap;
        for (int index : row)
            rowWidth += BandIdealWidth(*m_bands[size_t(index)]);
        widest = std::max(widest, rowWidth);
    }
    return QSize(widest, m_height);
}

QSize CSizableReBar::minimumSizeHint() const
{
    // A width of 0 lets a parent make the bar narrower than its bands.
    return QSize(0, m_height);
}

QRect CSizableReBar::SizingEdgeRect() const
{
    if (m_locked)
        return QRect();
    return QRect(0, height() - kEdgeHeight, width(), kEdgeHeight);
}

// Moves the last band of the fullest row to a row of its own; on a tie the upper row is taken. {0,
// 1, 2}, {3} becomes {0, 1}, {2}, {3}. False when no row has more than one band.
bool CSizableReBar::SplitARow()
{
    const QList<QList<int>> rows = Rows();
    qsizetype fullest = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].size() > 1 && (fullest < 0 || rows[i].size() > rows[fullest].size()))
            fullest = i;
    if (fullest < 0)
        return false;
    m_bands[size_t(rows[fullest].last())]->style |= RBBS_BREAK;
    return true;
}

// Starting at the bottom, merges the first row that fits into the one above it, judged by minimum
// widths. Three bands of 100 need 300 + 2 * 4 = 308. False when no pair fits.
bool CSizableReBar::JoinARow()
{
    const QList<QList<int>> rows = Rows();
    for (qsizetype i = rows.size() - 1; i > 0; --i) {
        int needed = int(rows[i - 1].size() + rows[i].size() - 1) * kBandGap;
        for (const QList<int>& row : {rows[i - 1], rows[i]})
            for (int index : row)
                needed += BandMinWidth(*m_bands[size_t(index)]);
        if (needed <= width()) {
            m_bands[size_t(rows[i].first())]->style &= ~RBBS_BREAK;
            return true;
        }
    }
    return false;
}

// Comes as close to the wanted height as whole rows allow, without the sizing edge. Rows are split
// while there is height to fill, then joined while there is too little.
void CSizableReBar::SizeToRect(const QSize& size)
{
    bool changed = false;
    while (HeightOf(Rows()) < size.height()) {
        // A split that overshoots is undone from this copy. With rows of 26, a wanted height of 50
        // stays at one row, since two need 54. The copy goes by index, which holds because a split
        // changes bits and not the order.
        QList<unsigned> before;
        for (const auto& band : m_bands)
            before.append(band->style);
        if (!SplitARow())
            break;
        if (HeightOf(Rows()) > size.height()) {
            for (size_t i = 0; i < m_bands.size(); ++i)
                m_bands[i]->style = before[qsizetype(i)];
            break;
        }
        changed = true;
    }
    while (HeightOf(Rows()) > size.height() && JoinARow())
        changed = true;
    if (changed)
        RecalcLayout();
}

void CSizableReBar::StopTracking()
{
    m_tracking = false;
    m_draggedBand = -1;
    unsetCursor();
}

QRect CSizableReBar::GripperRect(int index) const
{
    const Band* band = BandAt(index);
    if (!band || !(band->style & RBBS_GRIPPERALWAYS) || band->rect.isEmpty())
        return QRect();
    return QRect(band->rect.left(), band->rect.top(), kGripperWidth, band->rect.height());
}

// The indexes refer to the present list, and no band may appear twice: its slot is emptied by the
// move.
void CSizableReBar::SetRows(const QList<QList<int>>& rows)
{
    // Visible bands in row order, then the hidden ones as they were.
    std::vector<std::unique_ptr<Band>> ordered;
    for (const QList<int>& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            Band& band = *m_bands[size_t(row[i])];
            band.style = i == 0 ? (band.style | RBBS_BREAK) : (band.style & ~RBBS_BREAK);
            ordered.push_back(std::move(m_bands[size_t(row[i])]));
        }
    }
    // Slots emptied above are null by now, so what is left is the bands outside the given rows.
    for (auto& band : m_bands)
        if (band)
            ordered.push_back(std::move(band));
    m_bands = std::move(ordered);
    RecalcLayout();
}

// Moves a visible band to the row and place under the point; a hidden or unknown one is ignored.
// Indexes held by the caller are stale afterwards, as SetRows reorders the list.
void CSizableReBar::MoveBandTo(int index, const QPoint& point)
{
    QList<QList<int>> rows = Rows();
    qsizetype from = -1;
    for (qsizetype r = 0; r < rows.size() && from < 0; ++r)
        if (rows[r].contains(index))
            from = r;
    if (from < 0)
        return;

    // The row under the point, or a new row above or below the bands.
    qsizetype to = -1;
    bool newRow = false;
    const int bottom = height() - (m_locked ? 0 : kEdgeHeight);
    if (point.y() < 0) {
        to = 0;
        newRow = true;
    } else if (point.y() >= bottom) {
        to = rows.size();
        newRow = true;
    } else {
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QRect first = m_bands[size_t(rows[r].first())]->rect;
            // The gap below a row belongs to that row. For a row from 0 to 25, y = 27 still hits
            // it and 28 hits the next.
            if (point.y() <= first.bottom() + kRowGap) {
                to = r;
                break;
            }
        }
        if (to < 0)
            to = rows.size() - 1;
    }
    if (newRow && rows[from].size() == 1)
        return; // already alone in a row of its own

    // A row emptied here stays in the list until the insertion is done, so that the row number in
    // to remains right.
    rows[from].removeAll(index);
    if (newRow) {
        rows.insert(to, QList<int>{index});
    } else {
        QList<int>& row = rows[to];
        qsizetype place = row.size();
        for (qsizetype i = 0; i < row.size(); ++i) {
            // The band goes in front of the first one whose centre lies right of the point: with
            // centres at 50 and 150, x = 100 puts it between them.
            if (m_bands[size_t(row[i])]->rect.center().x() > point.x()) {
                place = i;
                break;
            }
        }
        row.insert(place, index);
    }
    rows.removeIf([](const QList<int>& row) { return row.isEmpty(); });
    SetRows(rows);
}

void CSizableReBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_tracking) {
        for (int i = 0; i < BandCount(); ++i) {
            if (GripperRect(i).contains(event->position().toPoint())) {
                // Kept as an id, since MoveBandTo changes indexes during the drag.
                m_draggedBand = m_bands[size_t(i)]->id;
                setCursor(Qt::SizeAllCursor);
                event->accept();
                return;
            }
        }
    }
    if (event->button() == Qt::LeftButton && !m_tracking && SizingEdgeRect().contains(event->position().toPoint())) {
        m_tracking = true;
        // Leaves out the sizing edge, as SizeToRect compares with row heights alone.
        m_dragSize = QSize(width(), height() - kEdgeHeight);
        m_lastPoint = event->globalPosition().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CSizableReBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_draggedBand >= 0) {
        const int index = IdToIndex(m_draggedBand);
        const QPoint point = event->position().toPoint();
        // Nothing happens until the pointer leaves the band's own rectangle, so small moves on the
        // gripper don't shuffle bands. Qt keeps sending moves while the button is held, so points
        // above or below the bar arrive too and make a new row.
        if (index >= 0 && !m_bands[size_t(index)]->rect.contains(point))
            MoveBandTo(index, point);
        return;
    }
    if (!m_tracking) {
        const QPoint point = event->position().toPoint();
        bool overGripper = false;
        for (int i = 0; i < BandCount() && !overGripper; ++i)
            overGripper = GripperRect(i).contains(point);
        if (SizingEdgeRect().contains(point))
            setCursor(Qt::SizeVerCursor);
        else if (overGripper)
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->globalPosition().toPoint();
    // The wanted height adds up over the moves even when no row changes. Starting from one row of
    // 26, it takes 28 pixels to reach the 54 of two such rows. Global coordinates stay valid if
    // the bar itself moves.
    const QSize size(m_dragSize.width(), m_dragSize.height() + point.y() - m_lastPoint.y());
    if (size != m_dragSize) {
        m_dragSize = size;
        m_lastPoint = point;
        SizeToRect(size);
    }
}

void CSizableReBar::mouseReleaseEvent(QMouseEvent* event)
{
    if ((m_tracking || m_draggedBand >= 0) && event->button() == Qt::LeftButton) {
        StopTracking();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CSizableReBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

// Watches the children and passes the event on. The layout is delayed because these events arrive
// while a child is still in the middle of its own change.
bool CSizableReBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::LayoutRequest: ScheduleLayout(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void CSizableReBar::PushChevron(int index)
{
    const Band* band = BandAt(index);
    if (!band || !band->chevron)
        return;
    if (auto* client = dynamic_cast<IReBarBandChild*>(band->child.data())) {
        const QRect local = band->chevron->geometry();
        client->OnChevronPushed(QRect(mapToGlobal(local.topLeft()), local.size()));
    }
}

// Builds the menu for a point in global coordinates, or returns null when both menu parts are
// switched off. bandChild receives the child that added items of its own, which
// RunContextMenuCommand needs later to deliver them.
std::unique_ptr<QMenu> CSizableReBar::CreateContextMenu(const QPoint& globalPos, QWidget** bandChild)
{
    if (bandChild)
        *bandChild = nullptr;
    if (!m_bandTitles && !m_bandItems)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    if (m_bandTitles) {
        for (const auto& band : m_bands) {
            if (band->title.isEmpty() || !band->child)
                continue;
            QAction* item = menu->addAction(band->title);
            item->setData(band->id);
            item->setCheckable(true);
            item->setChecked(!band->child->isHidden());
            // A band that must stay visible is listed but cannot be switched off.
            item->setEnabled(!band->alwaysVisible);
        }
        menu->addSeparator();
        QAction* lock = menu->addAction(tr("Lock the Toolbars"));
        lock->setData(ID_LOCK_TOOLBARS);
        lock->setCheckable(true);
        lock->setChecked(m_locked);
    }
    if (m_bandItems) {
        const QPoint point = mapFromGlobal(globalPos);
        for (const auto& band : m_bands) {
            if (!band->rect.contains(point))
                continue;
            if (auto* client = dynamic_cast<IReBarBandChild*>(band->child.data())) {
                client->OnBandContextMenu(menu.get());
                if (bandChild)
                    *bandChild = band->child;
            }
            break;
        }
    }
    return menu;
}

// The lock command is tested first, then the band ids, and the rest goes to the child. A child's
// command number must therefore differ from the lock command and from every band id.
void CSizableReBar::RunContextMenuCommand(int command, QWidget* bandChild)
{
    if (command == ID_LOCK_TOOLBARS) {
        SetLocked(!m_locked);
        return;
    }
    const int index = IdToIndex(command);
    if (index >= 0) {
        ShowBand(index, BandChild(index)->isHidden());
        return;
    }
    if (auto* client = dynamic_cast<IReBarBandChild*>(bandChild))
        client->OnBandCommand(command);
}

void CSizableReBar::contextMenuEvent(QContextMenuEvent* event)
{
    QWidget* bandChild = nullptr;
    std::unique_ptr<QMenu> menu = CreateContextMenu(event->globalPos(), &bandChild);
    if (!menu)
        return;
    // The menu runs its own event loop, in which the child may be deleted. The guarded pointer is
    // then null, and RunContextMenuCommand calls nothing.
    QPointer<QWidget> child = bandChild;
    if (QAction* chosen = menu->exec(event->globalPos()))
        RunContextMenuCommand(chosen->data().toInt(), child);
}

// Writes one line per band in list order, so the order of the lines is the order of the bands.
// Band 1001 with width 200 starts with wID=03E9,cx=200.
void CSizableReBar::SaveState(const QString& section) const
{
    CProfileStore& store = CProfileStore::Current();
    QStringList lines;
    for (const auto& band : m_bands)
        lines << QString::asprintf("wID=%04X,cx=%d,fStyle=%08X", unsigned(band->id),
                                   band->rect.isEmpty() ? band->cx : band->rect.width(), band->style);
    store.WriteProfileInt(section, QStringLiteral("Version"), 1);
    store.WriteProfileInt(section, QStringLiteral("Locked"), m_locked ? 1 : 0);
    store.WriteProfileString(section, QStringLiteral("BandStateInfo"), lines.join(QLatin1Char('\n')));
}

// Restores order, rows, widths and visibility. Returns false and changes nothing unless the stored
// version is 1. Lines that cannot be read are skipped, and bands without a line follow the
// restored ones.
bool CSizableReBar::LoadState(const QString& section)
{
    CProfileStore& store = CProfileStore::Current();
    if (store.GetProfileInt(section, QStringLiteral("Version"), 0) != 1)
        return false;
    const QString text = store.GetProfileString(section, QStringLiteral("BandStateInfo"));
    size_t place = 0;
    int linesRead = 0;
    for (const QStringView line : QStringTokenizer(text, u'\n', Qt::SkipEmptyParts)) {
        // Each band is placed once: what follows the last is no state this
        // bar wrote, nor are lines beyond a few per band.
        if (place >= m_bands.size() || ++linesRead > kMaxStateLinesPerBand * int(m_bands.size()))
            break;
        bool okId = false, okCx = false, okStyle = false;
        const QList<QStringView> fields = line.split(u',');
        if (fields.size() != 3 || !fields[0].startsWith(QLatin1String("wID="))
            || !fields[1].startsWith(QLatin1String("cx=")) || !fields[2].startsWith(QLatin1String("fStyle=")))
            continue;
        const int id = fields[0].mid(4).toInt(&okId, 16);
        const int cx = fields[1].mid(3).toInt(&okCx, 10);
        const unsigned style = fields[2].mid(7).toUInt(&okStyle, 16);
        const int index = okId && okCx && okStyle ? IdToIndex(id) : -1;
        // Bands before place have had their line, so a second line for the same band is ignored.
        if (index < 0 || size_t(index) < place)
            continue;
        // Brings the band forward to place and shifts those between by one, keeping their order: A
        // B C D with place 1 and index 3 becomes A D B C.
        std::rotate(m_bands.begin() + qsizetype(place), m_bands.begin() + index, m_bands.begin() + index + 1);
        Band& band = *m_bands[place++];
        // A negative width becomes 0, which means that no width was asked for.
        band.cx = std::max(cx, 0);
        // Just the break and hidden bits come from the stored style. Gripper and chevron bits stay
        // as the running bar set them.
        band.style = (band.style & ~(RBBS_BREAK | RBBS_HIDDEN)) | (style & (RBBS_BREAK | RBBS_HIDDEN));
        if (band.child && !band.alwaysVisible)
            band.child->setVisible(!(style & RBBS_HIDDEN));
    }
    SetLocked(store.GetProfileInt(section, QStringLiteral("Locked"), 0) != 0);
    // Needed besides SetLocked, which returns without a layout when the lock state is unchanged.
    RecalcLayout();
    return true;
}

void CSizableReBar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QPalette& pal = palette();
    const QColor dark = pal.color(QPalette::Mid);
    const QColor light = pal.color(QPalette::Light);
    int lastBottom = -1;
    for (const auto& band : m_bands) {
        if (band->rect.isEmpty())
            continue;
        const QRect r = band->rect;
        // The band's own pixmap goes before its own colour, and the bar's shared background is
        // used when it has neither.
        if (!band->background.isNull())
            painter.drawTiledPixmap(r, band->background);
        else if (band->backgroundColour.isValid())
            painter.fillRect(r, band->backgroundColour);
        else if (!m_background.isNull())
            painter.drawTiledPixmap(r, m_background);
        int x = r.left() + 2;
        if (band->style & RBBS_GRIPPERALWAYS) {
            // A raised bar, as wide as a button edge.
            const QRect grip(x + 1, r.top() + 3, 3, r.height() - 6);
            painter.setPen(light);
            painter.drawLine(grip.topLeft(), grip.bottomLeft());
            painter.drawLine(grip.topLeft(), grip.topRight());
            painter.setPen(dark);
            painter.drawLine(grip.topRight(), grip.bottomRight());
            painter.drawLine(grip.bottomLeft(), grip.bottomRight());
            x = r.left() + kGripperWidth;
        }
        if (!band->text.isEmpty()) {
            painter.setPen(band->foreground.isValid() ? band->foreground : pal.color(QPalette::WindowText));
            painter.drawText(QRect(x, r.top(), r.width(), r.height()), Qt::AlignVCenter | Qt::AlignLeft, band->text);
        }
        if (r.left() > 0) {
            painter.setPen(dark);
            // A dark and a light line in the middle of the gap. For a band starting at 124 the gap
            // is 120 to 123, with the lines at 121 and 122.
            painter.drawLine(r.left() - kBandGap / 2 - 1, r.top() + 2, r.left() - kBandGap / 2 - 1, r.bottom() - 2);
            painter.setPen(light);
            painter.drawLine(r.left() - kBandGap / 2, r.top() + 2, r.left() - kBandGap / 2, r.bottom() - 2);
        }
        // lastBottom holds the top of the row that was ruled last, so a row with several bands
        // gets its line once. The two lines fill the gap between the rows.
        if (r.top() > 0 && r.top() != lastBottom) {
            painter.setPen(dark);
            painter.drawLine(0, r.top() - 2, width(), r.top() - 2);
            painter.setPen(light);
            painter.drawLine(0, r.top() - 1, width(), r.top() - 1);
            lastBottom = r.top();
        }
    }
    const QRect edge = SizingEdgeRect();
    if (!edge.isEmpty()) {
        painter.setPen(light);
        painter.drawLine(edge.left(), edge.top(), edge.right(), edge.top());
        painter.setPen(dark);
        painter.drawLine(edge.left(), edge.bottom(), edge.right(), edge.bottom());
    }
}

/*
 * Fills a list widget with font face names, repeats recently used ones in a section at the top and
 * drives a popup that shows faces beside the list. A row holds just a name and a packed data word;
 * when the face itself is needed it is looked up in the catalogue by name, so rows keep no
 * pointers to faces. The view paints through a delegate that calls back into PaintItem, which
 * hands the name to DrawItemText. Mouse, selection and style changes end in UpdatePopup or
 * SyncPopup, which read the two style words and the last pointer position. InitDefaults has to
 * follow construction to load icons and fill the list.
 */
#include "controls/fonts/CFontListBox.h"

#include "controls/fonts/CFontItem.h"
#include "controls/fonts/CSelectedFontsPopup.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

// Sends painting and row measuring back to the list box, so that its virtual methods decide how a
// row looks and how high it is.
class FontItemDelegate : public QStyledItemDelegate
{
public:
    explicit FontItemDelegate(CFontListBox* listBox)
        : QStyledItemDelegate(listBox)
        , m_listBox(listBox)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_listBox->PaintItem(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The 28 extra pixels take in the 20-pixel icon column that PaintItem leaves before the
        // name.
        const int text = option.fontMetrics.horizontalAdvance(index.data().toString());
        return QSize(text + 28, m_listBox->GetItemFontHeight());
    }

private:
    CFontListBox* m_listBox;
};

// Makes the recent-list bits of a style word agree with the kind of list name. The three kinds
// share 0x400 and differ in 0x800 (global) and 0x1000 (named), so setting the wanted value is not
// enough: the other kind's bit must go too. Style 0x1401 with a global name becomes 0x1C01, then
// 0xC01.
quint32 recentBitsFor(quint32 style, const FontListName& name)
{
    switch (name.kind) {
    case CRecentFontList::Global: return (style | CFontListBox::RecentGlobal) & ~quint32(0x1000);
    case CRecentFontList::Private: return (style | CFontListBox::RecentPrivate) & ~quint32(0x1800);
    case CRecentFontList::Named: break;
    }
    return (style | CFontListBox::RecentNamed) & ~quint32(0x800);
}

constexpr quint32 kSeveralSelections = CFontListBox::LbsMultipleSel | CFontListBox::LbsExtendedSel;

} // namespace

CFontListBox::CFontListBox(quint32 styleWord, const FontListName& listName, QWidget* parent)
    : QListWidget(parent)
    , m_style(recentBitsFor(styleWord, listName))
    , m_windowStyle(0)
    , m_listName(listName.kind == CRecentFontList::Named ? listName.name : QString())
    , m_popup(std::make_unique<CSelectedFontsPopup>())
{
    // The view does not take ownership of a delegate; this one is deleted because the list box is
    // its parent.
    setItemDelegate(new FontItemDelegate(this));
    // The view measures one row and reuses the result, so the row height must not depend on the
    // item. GetItemFontHeight meets this, as it is not told which row is asked about.
    setUniformItemSizes(true);
    setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    applySelectionMode();
    GetFontListManager().RegisterListBox(this, listName);
    GetFontListManager().CreateFontChangeWindow();
    // With LbsNoSel set, the clearing done in applySelectionMode also raises this signal; the test
    // keeps it from refreshing the popup.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!(m_windowStyle & LbsNoSel))
            UpdatePopup(true, true);
    });
}

// Defined here because the header only forward-declares CSelectedFontsPopup, and the unique_ptr
// needs the complete type to delete it.
CFontListBox::~CFontListBox()
{
    // A list box outliving the application finds the catalogue gone.
    if (CFontListManager* manager = ExistingFontListManager())
        manager->UnregisterListBox(this);
}

void CFontListBox::InitDefaults()
{
    // Filling calls the virtual AcceptFont, so this must run after construction for a derived
    // class's override to take part.
    LoadIconStrip(GetDefaultIconStrip());
    FillFromCatalogue();
    m_popup->SetMaxFaces(10);
}

bool CFontListBox::LoadIconStrip(const QPixmap& strip)
{
    // With cells of 20 by 12 this means 100 by 24. A null pixmap measures 0 by 0 and is refused
    // here too, which is how an unknown resource number ends in false.
    if (strip.width() != 5 * m_cellWidth || strip.height() != 2 * m_cellHeight)
        return false;
    m_strip = strip;
    const QImage image = strip.toImage();
    for (int row = 0; row < 2; ++row) {
        const int y = row * m_cellHeight;
        const QRgb key = image.pixel(0, y);
        for (int column = 0; column < 5; ++column) {
            QPixmap cell = strip.copy(column * m_cellWidth, y, m_cellWidth, m_cellHeight);
            // A key pixel that is not fully opaque means the strip brings its own transparency,
            // and the cell is kept as copied.
            if (qAlpha(key) == 255)
                cell.setMask(QBitmap::fromImage(cell.toImage().createMaskFromColor(key)));
            m_cells[row][column] = cell;
        }
    }
    viewport()->update();
    return true;
}

bool CFontListBox::LoadIconStrip(const QString& imagePath)
{
    // A file that fails to load returns false before the present strip is touched.
    QPixmap strip;
    return strip.load(imagePath) && LoadIconStrip(strip);
}

bool CFontListBox::LoadIconStrip(int resourceId)
{
    return LoadIconStrip(IconStripResource(resourceId));
}

QPixmap CFontListBox::IconStripResource(int resourceId)
{
    if (resourceId != 155)
        return {};
    // The marks of every font list on two key colours (blue, magenta). Each
    // pixel is the mark's or the key's, never a blend, so the key leaves no
    // fringe when it is cut out.
    const QImage marks = GetDefaultIconStrip().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage strip(marks.size(), QImage::Format_RGB32);
    for (int y = 0; y < strip.height(); ++y) {
        // The upper half of the strip, the plain row, gets blue and the lower half, the selected
        // row, magenta. LoadIconStrip reads the key back from the first pixel of each row, so that
        // pixel has to be transparent in the source marks.
        const QRgb key = y < strip.height() / 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 255);
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb mark = marks.pixel(x, y);
            // Alpha is cut at one half: a pixel with alpha 200 becomes a fully opaque mark, one
            // with alpha 100 becomes the key.
            strip.setPixel(x, y, qAlpha(mark) >= 128 ? (mark | 0xFF000000U) : key);
        }
    }
    return QPixmap::fromImage(strip);
}

// ---- style ----------------------------------------------------------------

void CFontListBox::applySelectionMode()
{
    // When several bits are set, LbsNoSel wins over LbsExtendedSel, which wins over
    // LbsMultipleSel. No bit at all means single selection.
    if (m_windowStyle & LbsNoSel) {
        clearSelection();
        setSelectionMode(NoSelection);
        // A current item can exist without being selected, so it is dropped separately. NoUpdate
        // leaves the selection model's selection alone.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (m_windowStyle & LbsExtendedSel) {
        setSelectionMode(ExtendedSelection);
    } else if (m_windowStyle & LbsMultipleSel) {
        setSelectionMode(MultiSelection);
    } else {
        // One selection left: the current item's, as a new window would keep.
        QListWidgetItem* current = currentItem();
        setSelectionMode(SingleSelection);
        clearSelection();
        if (current)
            current->setSelected(true);
    }
}

void CFontListBox::applyItemHeight()
{
    // The row height depends on the style word, so the view must lay its items out again and ask
    // the delegate for a new size; a repaint alone would keep the old height.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void CFontListBox::registerFromStyle()
{
    // Global is tested before named, so a word with all of 0x1C00 registers as global. Anything
    // that matches neither in full falls back to private.
    FontListName name = FontListName::Private();
    if ((m_style & RecentGlobal) == RecentGlobal)
        name = FontListName::Global();
    else if ((m_style & RecentNamed) == RecentNamed)
        name = FontListName::Named(m_listName);
    GetFontListManager().RegisterListBox(this, name);
}

quint32 CFontListBox::SetListStyle(quint32 styleWord)
{
    // The new word is stored before anything else because the methods called below read m_style,
    // not the parameter.
    const quint32 old = std::exchange(m_style, styleWord);
    const quint32 changed = old ^ m_style;
    SyncPopup(false);
    bool redraw = false;
    CFontListManager& manager = GetFontListManager();
    if (changed & RecentBits) {
        if (m_style & RecentBits)
            registerFromStyle();
        else
            manager.UnregisterListBox(this);
        RefreshRecentSection();
    } else if ((m_style & RecentNamed) == RecentNamed) {
        // The recent bits are the same as before, but the registration may still be under another
        // name; it is renewed only if the name differs.
        const CRecentFontList* list = manager.FindRecentList(this);
        if (!list || list->GetName() != m_listName)
            manager.RegisterListBox(this, FontListName::Named(m_listName));
        RefreshRecentSection();
    }
    if (changed & DrawInOwnFace)
        redraw = true;
    applyItemHeight();
    if (changed & OwnerFilled) {
        if (m_style & OwnerFilled)
            clear();
        else
            FillFromCatalogue();
        redraw = true;
    }
    if (redraw)
        viewport()->update();
    // Comes last so that the selected faces are collected from the rows as they stand after the
    // changes above.
    UpdatePopup(true, true);
    return old;
}

bool CFontListBox::ModifyWindowStyle(quint32 remove, quint32 add, int)
{
    // Removal goes first, so a bit given in both arguments ends up set. From 0x88, removing 0x8
    // and adding 0x800 gives 0x880.
    const quint32 style = (m_windowStyle & ~remove) | add;
    // Stopping here also spares the selection, which applySelectionMode would otherwise cut down
    // or clear.
    if (style == m_windowStyle)
        return false;
    m_windowStyle = style;
    applySelectionMode();
    viewport()->update();
    SyncPopup(true);
    return true;
}

// ---- contents ---------------------------------------------------------------

int CFontListBox::CalcItemHeight() const
{
    const QFontMetrics metrics(font());
    // A font with pixel size 13, ascent 12 and descent 3 gives rows of 15 pixels with one of these
    // bits and 13 without.
    if (m_style & (DrawInOwnFace | RecentBits | TallItems))
        return metrics.height();
    return QFontInfo(font()).pixelSize();
}

int CFontListBox::GetItemFontHeight(int) const
{
    // Gives both the row height in the delegate and the preview font height in DrawItemText, so an
    // override changes the two together.
    return CalcItemHeight();
}

bool CFontListBox::AcceptFont(CFontItem*)
{
    return true;
}

bool CFontListBox::AcceptRecentFont(CFontItem* item)
{
    // Recent rows follow the rule for ordinary rows unless a derived class overrides this one.
    return AcceptFont(item);
}

bool CFontListBox::AcceptFontRemoval(CFontItem*)
{
    return true;
}

bool CFontListBox::AcceptRecentFontRemoval(CFontItem* item)
{
    return AcceptFontRemoval(item);
}

void CFontListBox::appendFace(CFontItem* item, int row, quint32 data)
{
    auto* listItem = new QListWidgetItem(item->GetFaceName());
    // The icon column must fit in the low byte, or it would run into the kRecentItem bit. No icon
    // (255) in a recent row gives 0x1FF.
    listItem->setData(kItemDataRole, quint32(item->GetIconIndex()) | data);
    insertItem(row, listItem);
}

void CFontListBox::FillFromCatalogue()
{
    // An owner-filled list gets its faces through InsertFontItems instead.
    if (m_style & OwnerFilled)
        return;
    setUpdatesEnabled(false);
    CFontListManager& manager = GetFontListManager();
    // Rows are added after those present; nothing is cleared here. RefreshContents empties the
    // list before it calls this.
    for (int i = 0; i < manager.GetFontCount(); ++i) {
        CFontItem* item = manager.GetFontAt(i);
        if (AcceptFont(item))
            appendFace(item, count());
    }
    applyItemHeight();
    setUpdatesEnabled(true);
}

int CFontListBox::recentCount() const
{
    int n = 0;
    // Counts the unbroken run of marked rows at the top, so the recent section must stay together
    // there. The result is also the row of the first ordinary item.
    while (n < count() && (item(n)->data(kItemDataRole).toUInt() & kRecentItem))
        ++n;
    return n;
}

bool CFontListBox::AddFont(const QString& faceName)
{
    // An unknown name becomes a null entry, which InsertFontItems skips, giving false. A face
    // already in the list still counts as handled and gives true.
    return InsertFontItems({GetFontListManager().FindFont(faceName)}) > 0;
}

QList<CFontItem*> CFontListBox::facesNamed(const QStringList& faceNames)
{
    QList<CFontItem*> items;
    for (const QString& name : faceNames) {
        if (CFontItem* item = GetFontListManager().FindFont(name))
            items.append(item);
    }
    return items;
}

int CFontListBox::AddFonts(const QStringList& faceNames)
{
    return InsertFontItems(facesNamed(faceNames));
}

int CFontListBox::InsertFontItems(const QList<CFontItem*>& items)
{
    if (!(m_style & OwnerFilled))
        return 0;
    int handled = 0;
    bool recentChanged = false;
    setUpdatesEnabled(false);
    for (CFontItem* face : items) {
        if (!face || !AcceptFont(face))
            continue;
        // Taken anew for each face, and the search starts below the recent section, whose rows
        // follow the recent list's order and not the alphabet.
        int row = recentCount();
        int order = 1;
        // Stops at the first name that is not smaller, which relies on the ordinary rows being
        // sorted. Adding "Calibri" to "Arial", "Courier" passes "Arial" and stops at row 1, where
        // it is inserted. An order of 0 means the name is there already and no second row is made.
        while (row < count() && (order = QString::compare(face->GetFaceName(), item(row)->text())) > 0)
            ++row;
        if (row == count() || order != 0)
            appendFace(face, row);
        ++handled;
        if ((m_style & RecentBits) && GetFontListManager().IsRecentFace(this, face->GetFaceName())
            && AcceptRecentFont(face))
            recentChanged = true;
    }
    // Rebuilt once after the loop rather than for each face.
    if (recentChanged)
        RefreshRecentSection();
    setUpdatesEnabled(true);
    viewport()->update();
    return handled;
}

int CFontListBox::RemoveSelectedFonts()
{
    if (!(m_windowStyle & kSeveralSelections))
        return 0;
    // Names are copied out first because the removal deletes the very items that are selected. A
    // face selected in both the recent and the ordinary section appears twice here; the second
    // pass finds no row and is not counted.
    QStringList names;
    for (QListWidgetItem* selected : selectedItems())
        names.append(selected->text());
    return RemoveFontItems(facesNamed(names));
}

int CFontListBox::RemoveFontItems(const QList<CFontItem*>& items)
{
    if (!(m_style & OwnerFilled))
        return 0;
    int removed = 0;
    bool recentChanged = false;
    setUpdatesEnabled(false);
    for (CFontItem* face : items) {
        if (!face || count() == 0 || !AcceptFontRemoval(face))
            continue;
        // Names differ by case alone on this system: match the exact name.
        for (int row = recentCount(); row < count(); ++row) {
            if (item(row)->text() == face->GetFaceName()) {
                // takeItem hands the item over to the caller, so it must be deleted here.
                delete takeItem(row);
                ++removed;
                if (GetFontListManager().IsRecentFace(this, face->GetFaceName()) && AcceptRecentFontRemoval(face))
                    recentChanged = true;
                break;
            }
        }
    }
    // The copies in the recent section go in this step, since RefreshRecentSection lists only
    // faces that still have an ordinary row.
    if (recentChanged)
        RefreshRecentSection();
    setUpdatesEnabled(true);
    viewport()->update();
    return removed;
}

int CFontListBox::CountSelected() const
{
    // Counts rows, not faces: with several selections, a face selected in both sections counts
    // twice.
    const qsizetype selected = selectedItems().size();
    if (m_windowStyle & (LbsNoSel | kSeveralSelections))
        return int(selected);
    return selected > 0 ? 1 : 0;
}

int CFontListBox::ClearSelection()
{
    int cleared = CountSelected();
    clearSelection();
    UpdatePopup(true, true);
    return cleared;
}

QStringList CFontListBox::GetFaceNames() const
{
    QStringList names;
    for (int row = 0; row < count(); ++row) {
        // Recent rows repeat names from the ordinary section and are left out so that they do not
        // show up twice.
        if (!(item(row)->data(kItemDataRole).toUInt() & kRecentItem))
            names.append(item(row)->text());
    }
    return names;
}

void CFontListBox::setItemSelected(int row, bool selected)
{
    if (QListWidgetItem* listItem = item(row))
        listItem->setSelected(selected);
}

void CFontListBox::RefreshRecentSection()
{
    CFontListManager& manager = GetFontListManager();
    QStringList selectedRecent;
    // Goes from the bottom up so that removing a row does not shift those still to be visited.
    // Selected names are remembered, as the new items start out unselected.
    for (int row = recentCount() - 1; row >= 0; --row) {
        if (item(row)->isSelected())
            selectedRecent.append(item(row)->text());
        delete takeItem(row);
    }
    const CRecentFontList* list = manager.FindRecentList(this);
    int row = 0;
    for (CFontItem* face : list ? list->GetFaces() : QList<CFontItem*>()) {
        // The old recent rows are gone by now, so a match means the face has an ordinary row.
        // Without that order a face removed from the list would be found through its own recent
        // copy. When no recent list is registered the section just stays empty.
        if (AcceptRecentFont(face)
            && !findItems(face->GetFaceName(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
            appendFace(face, row, kRecentItem);
            setItemSelected(row, selectedRecent.contains(face->GetFaceName()));
            ++row;
        }
    }
    viewport()->update();
}

void CFontListBox::RefreshContents()
{
    CFontListManager& manager = GetFontListManager();
    // The row at the top of the view, or -1 in an empty list, kept to restore the scroll position
    // below.
    const int top = indexAt(QPoint(0, 0)).row();
    if (m_style & OwnerFilled) {
        // The owner's choice of faces is kept; only rows whose face the catalogue no longer knows
        // are dropped.
        for (int row = count() - 1; row >= 0; --row) {
            if (!manager.FindFont(item(row)->text()))
                delete takeItem(row);
        }
    } else {
        QStringList selected;
        for (QListWidgetItem* listItem : selectedItems())
            selected.append(listItem->text());
        clear();
        FillFromCatalogue();
        for (int row = 0; row < count(); ++row)
            setItemSelected(row, selected.contains(item(row)->text()));
    }
    RefreshRecentSection();
    // The selected faces the popup holds may come from before the font change; UpdatePopup
    // collects them again and makes a new popup if one is wanted.
    m_popup->DestroyPopup();
    UpdatePopup(true, true);
    if (count() > 0 && top >= 0)
        scrollToItem(item(std::min(top, count() - 1)), PositionAtTop);
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// ---- popup ------------------------------------------------------------------

int CFontListBox::CollectSelectedFonts(QList<CFontItem*>& items) const
{
    items.clear();
    const CFontListManager& manager = GetFontListManager();
    if (m_windowStyle & kSeveralSelections) {
        // Scans by row and looks up each name; a name the catalogue does not know is left out.
        for (int row = 0; row < count(); ++row) {
            if (item(row)->isSelected()) {
                if (CFontItem* face = manager.FindFont(item(row)->text()))
                    items.append(face);
            }
        }
    } else if (!(m_windowStyle & LbsNoSel) && !selectedItems().isEmpty()) {
        if (CFontItem* face = manager.FindFont(selectedItems().constFirst()->text()))
            items.append(face);
    }
    CFontListManager::SortFontItems(items);
    // A face selected in both sections is collected twice. std::unique drops only neighbouring
    // equals, so the sort has to come first.
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return int(items.size());
}

void CFontListBox::UpdatePopup(bool tracking, bool refresh)
{
    // Done before any return below, so the popup's list of faces is current even while the popup
    // is hidden.
    if (refresh)
        CollectSelectedFonts(m_popup->SelectedFaces());
    m_popup->SetStyle(m_style);
    if (!(m_style & UsePopup) || !isVisible()) {
        m_popup->HidePopup();
        return;
    }
    if (!m_popup->IsCreated())
        m_popup->CreatePopup();
    // Not tracking means the pointer has left; an inactive window must not put a popup over other
    // programs either.
    if (!tracking || !window()->isActiveWindow()) {
        m_popup->HidePopup();
        return;
    }
    int row = -1;
    const bool inside = m_mouseInside && viewport()->rect().contains(m_mousePos);
    // In this mode the row under the pointer counts, and empty space below the last row hides the
    // popup. In the other mode the pointer only has to be inside the list, and the current row is
    // shown.
    if (m_style & PopupFollowsMouse) {
        row = inside ? indexAt(m_mousePos).row() : -1;
        if (row < 0) {
            m_popup->HidePopup();
            return;
        }
    } else {
        if ((m_windowStyle & LbsNoSel) || !inside) {
            m_popup->HidePopup();
            return;
        }
        row = currentRow();
    }
    if (row < 0)
        return;
    const QRect itemRect = visualItemRect(item(row));
    // A row cut off at either edge leaves the popup where it is.
    if (itemRect.top() < 0 || itemRect.bottom() >= viewport()->height())
        return;
    // The x position starts from the list box's own width, so the popup clears the scroll bar; y
    // goes through the viewport because the row's rectangle is in its coordinates. A row at top
    // 30, 15 high, has bottom 44, so the popup starts at 45.
    const int x = mapToGlobal(QPoint(width(), 0)).x() + 5;
    const int y = viewport()->mapToGlobal(QPoint(0, itemRect.bottom() + 1)).y();
    m_popup->ShowAt(x, y, item(row)->text(), refresh);
}

// Brings the popup in line with the styles, visibility and focus without choosing a row or moving
// it; that is UpdatePopup's work.
void CFontListBox::SyncPopup(bool refresh)
{
    m_popup->SetStyle(m_style);
    if (!(m_style & UsePopup)) {
        m_popup->HidePopup();
        return;
    }
    if (refresh)
        CollectSelectedFonts(m_popup->SelectedFaces());
    if (!isVisible() || (m_windowStyle & LbsNoSel)) {
        m_popup->HidePopup();
        return;
    }
    if (!m_popup->IsCreated())
        m_popup->CreatePopup();
    // Shown again only if it has a name to show.
    if (hasFocus() && !m_popup->GetShownName().isEmpty())
        m_popup->show();
}

void CFontListBox::OnMouseLeft()
{
    m_mouseInside = false;
    UpdatePopup(false, false);
}

void CFontListBox::OnMouseHovered(Qt::MouseButtons, const QPoint&)
{
}

void CFontListBox::mouseMoveEvent(QMouseEvent* event)
{
    m_mousePos = event->position().toPoint();
    m_mouseInside = true;
    // Mouse tracking is on, so this runs for moves without a button pressed as well.
    UpdatePopup(true, false);
    QListWidget::mouseMoveEvent(event);
}

void CFontListBox::wheelEvent(QWheelEvent* event)
{
    // The base class scrolls first; only then does indexAt find the row that has come to lie under
    // the resting pointer.
    QListWidget::wheelEvent(event);
    m_mousePos = event->position().toPoint();
    UpdatePopup(true, false);
}

bool CFontListBox::viewportEvent(QEvent* event)
{
    // The leave event goes to the viewport, not to the list box, and is caught here. It is still
    // passed on, so the view can end its own hover state.
    if (event->type() == QEvent::Leave)
        OnMouseLeft();
    return QListWidget::viewportEvent(event);
}

void CFontListBox::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    SyncPopup(true);
}

void CFontListBox::hideEvent(QHideEvent* event)
{
    QListWidget::hideEvent(event);
    // After an ordinary hide isVisible() is already false, so this takes the branch that hides the
    // popup.
    SyncPopup(true);
}

// ---- painting ---------------------------------------------------------------

QColor CFontListBox::GetHighlightColor() const
{
    return palette().color(QPalette::Highlight);
}

QColor CFontListBox::GetHighlightTextColor() const
{
    return palette().color(QPalette::HighlightedText);
}

QColor CFontListBox::GetBackColor() const
{
    return palette().color(QPalette::Base);
}

QColor CFontListBox::GetItemTextColor() const
{
    return palette().color(QPalette::Text);
}

QColor CFontListBox::GetDisabledTextColor() const
{
    return palette().color(QPalette::Disabled, QPalette::Text);
}

QColor CFontListBox::GetSeparatorColor() const
{
    return GetItemTextColor();
}

void CFontListBox::PaintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect rect = option.rect;
    const bool noSel = m_windowStyle & LbsNoSel;
    const bool selected = (option.state & QStyle::State_Selected) && !noSel;
    const bool focused = (option.state & QStyle::State_HasFocus) && !noSel;
    painter->save();
    // The whole row is filled here, since the delegate does not call the base class's painting.
    // Colours come from virtual getters that a derived class can replace.
    painter->fillRect(rect, selected ? GetHighlightColor() : GetBackColor());
    if (focused) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.backgroundColor = selected ? GetHighlightColor() : GetBackColor();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    const bool enabled = option.state & QStyle::State_Enabled;
    painter->setPen(selected ? GetHighlightTextColor() : (enabled ? GetItemTextColor() : GetDisabledTextColor()));
    QRect textRect = rect;
    const quint32 data = index.data(kItemDataRole).toUInt();
    if (!m_strip.isNull()) {
        const int icon = int(data & 0xFF);
        // The value 255 fails this test and draws no icon, but the text is still moved right by a
        // cell so that names line up.
        if (icon < 5) {
            const int top = rect.top() + (rect.height() - m_cellHeight) / 2;
            painter->drawPixmap(rect.left(), top, m_cells[selected ? 1 : 0][icon]);
        }
        textRect.setLeft(rect.left() + m_cellWidth);
    }
    DrawItemText(painter, textRect, index.data().toString());
    // Two lines under the last item of the recent section.
    const QModelIndex next = index.siblingAtRow(index.row() + 1);
    // For the list's last row the next index is invalid and its data reads as 0, so a recent
    // section that ends the list gets its lines too.
    if ((data & kRecentItem) && !(next.data(kItemDataRole).toUInt() & kRecentItem)) {
        painter->setPen(GetSeparatorColor());
        painter->drawLine(rect.left(), rect.bottom() - 2, rect.right(), rect.bottom() - 2);
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
    painter->restore();
}

void CFontListBox::DrawItemText(QPainter* painter, const QRect& textRect, const QString& text) const
{
    if (m_style & DrawInOwnFace) {
        CFontItem* face = GetFontListManager().FindFont(text);
        if (const QRawFont* font = face ? face->GetFontShowing(GetItemFontHeight(), text) : nullptr) {
            // Centres the face by its own metrics: in a row of 15, ascent 10 and descent 3 leave 2
            // pixels, so the text starts 1 down and the baseline lies 11 below the top.
            const qreal top = textRect.top() + (textRect.height() - font->ascent() - font->descent()) / 2;
            CFontItem::DrawText(painter, *font, QPointF(textRect.left(), top + font->ascent()), text);
            return;
        }
    }
    // Reached for an unknown name, a face that cannot be loaded and one that does not show its own
    // name as text. Only this path goes through DrawCenteredText.
    painter->setFont(font());
    DrawCenteredText(painter, textRect, text);
}

void CFontListBox::DrawCenteredText(QPainter* painter, const QRect& rect, const QString& text) const
{
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (m_windowStyle & LbsUseTabStops)
        flags |= Qt::TextExpandTabs | Qt::TextDontClip;
    painter->drawText(rect, flags, text);
}

void CFontListBox::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    // An empty list with the focus still shows where the focus is.
    if (count() == 0 && hasFocus()) {
        QPainter painter(viewport());
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // There is no item to take a rectangle from, so the frame is one row high at the top.
        focus.rect = QRect(0, 0, viewport()->width(), GetItemFontHeight());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

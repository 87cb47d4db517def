/*
 * Lets the user rearrange a tool bar's buttons through two lists, one of the buttons that can be
 * added and one of what the bar holds now. The bar owns the state: an action changes it through
 * m_bar, and Fill then rebuilds both lists from it. Rows carry a table index and a bar position as
 * item data, which the actions read back to find what to change. A drop on either list is caught
 * by the event filter and turned into an add, remove or move on the bar, so the list widgets don't
 * edit their own rows.
 */
#include "controls/toolbars/CCustomizeDialog.h"

#include "controls/toolbars/CCustomizeOptionsDialog.h"
#include "controls/toolbars/CToolBarEx.h"

#include <QApplication>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

QPointer<CCustomizeDialog> CCustomizeDialog::s_current;

namespace {

// Item data: the table index of the button (-1 for a separator) and, in
// the list of bar buttons, the position on the bar (-1 for the last row,
// where buttons go to the end).
constexpr int kTableIndexRole = Qt::UserRole;
constexpr int kBarPositionRole = Qt::UserRole + 1;
constexpr int kCell = 24;

// Draws a row as the customise lists show it: the image in a square cell
// (raised and hot when selected), the label beside it, a drop-down mark,
// and separators as an etched line.
class ButtonListDelegate : public QStyledItemDelegate
{
public:
    // Keeps the plain bar pointer and reads its table and images at each paint, so the bar must
    // outlive the delegate.
    ButtonListDelegate(CToolBarEx* bar, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_bar(bar)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Q_UNUSED(index);
        const int cell = m_bar->ImageSize() + 8;
        return QSize(cell + option.fontMetrics.horizontalAdvance(index.data().toString()) + 24,
                     std::max(cell, option.fontMetrics.height() + 6));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = (option.state & QStyle::State_HasFocus) && selected;
        const QRect row = option.rect;
        const int cellSize = row.height();
        const QRect cell(row.left(), row.top(), cellSize, cellSize);
        // With a 200 pixel row and a 24 pixel cell, the cell ends at 23, the selection covers 25
        // to 199 and the text 29 to 197.
        const QRect selection(cell.right() + 2, row.top(), row.right() - cell.right() - 1, row.height());
        QRect text(cell.right() + 6, row.top(), row.right() - cell.right() - 7, row.height());

        painter->save();
        painter->fillRect(row, palette.base());
        painter->fillRect(selection, selected ? palette.highlight() : palette.base());
        if (focused) {
            QColor inverse = palette.highlight().color();
            inverse.setRgb(255 - inverse.red(), 255 - inverse.green(), 255 - inverse.blue());
            painter->setPen(QPen(inverse, 1, Qt::DotLine));
            // drawRect with a one-pixel pen reaches one pixel past the rectangle's right and
            // bottom, so -3 there matches the 2 on the left and top.
            painter->drawRect(selection.adjusted(2, 2, -3, -3));
        }

        const int tableIndex = index.data(kTableIndexRole).toInt();
        // An index past the end of the table is drawn as a separator too, which keeps the table
        // lookup further down in range.
        const bool separator = tableIndex < 0 || tableIndex >= m_bar->ButtonTable().size();
        const QColor textColour = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (separator) {
            // The closing row of the bar list gets no etched line. A bar position of -1 is not
            // enough to find it, since rows of the available list carry that too, so the row must
            // also be the last in its list.
            const bool last = index.data(kBarPositionRole).toInt() < 0 && index.model()->rowCount() == index.row() + 1
                              && index.data(kBarPositionRole).isValid();
            if (!last) {
                const QRect inner = cell.adjusted(3, 3, -3, -3);
                const int y = inner.center().y();
                painter->setPen(palette.color(QPalette::Dark));
                painter->drawLine(inner.left(), y, inner.right(), y);
                painter->setPen(palette.color(QPalette::Light));
                painter->drawLine(inner.left(), y + 1, inner.right(), y + 1);
            }
            painter->setPen(textColour);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, index.data().toString());
            painter->restore();
            return;
        }

        const ToolBarButtonInfo& button = m_bar->ButtonTable()[tableIndex];
        // Light top and left edges with dark bottom and right ones make the cell look raised.
        if (selected) {
            painter->setPen(palette.color(QPalette::Light));
            painter->drawLine(cell.topLeft(), cell.topRight());
            painter->drawLine(cell.topLeft(), cell.bottomLeft());
            painter->setPen(palette.color(QPalette::Dark));
            painter->drawLine(cell.bottomLeft(), cell.bottomRight());
            painter->drawLine(cell.topRight(), cell.bottomRight());
        }
        // A bar without hot images shows the normal ones for the selected row as well.
        const QList<QPixmap>& images =
            selected && !m_bar->HotImages().isEmpty() ? m_bar->HotImages() : m_bar->NormalImages();
        if (button.image >= 0 && button.image < images.size()) {
            const QPixmap& image = images[button.image];
            // The size is taken in device-independent pixels, so a 32 pixel image with a ratio of
            // 2 is centred as 16 and not drawn at double size.
            const QRect place =
                QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, image.deviceIndependentSize().toSize(), cell);
            painter->drawPixmap(place, image);
        }
        if (button.style & (TBSTYLE_DROPDOWN | BTNS_WHOLEDROPDOWN)) {
            const QRect arrow(text.right() - 10, text.center().y() - 2, 7, 4);
            painter->setPen(Qt::NoPen);
            painter->setBrush(textColour);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->drawPolygon(QPolygon({arrow.topLeft(), arrow.topRight() + QPoint(1, 0),
                                           QPoint(arrow.center().x() + 1, arrow.bottom() + 1)}));
            // Must come before the label is elided, so that a long label is cut short of the
            // arrow. With the text ending at 197 the arrow starts at 187 and the text now ends at
            // 183.
            text.setRight(arrow.left() - 4);
        }
        painter->setPen(textColour);
        const QString label = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
        painter->restore();
    }

private:
    CToolBarEx* m_bar;
};

// The item has no owner until the caller adds it to a list. A tableIndex of zero or more must be a
// valid index into ButtonTable, as it is used unchecked.
QListWidgetItem* makeItem(const CToolBarEx* bar, int tableIndex, int barPosition)
{
    const bool separator = tableIndex < 0;
    auto* item = new QListWidgetItem(separator ? CCustomizeDialog::tr("Separator")
                                               : bar->GetButtonText(bar->ButtonTable()[tableIndex].command));
    item->setData(kTableIndexRole, tableIndex);
    item->setData(kBarPositionRole, barPosition);
    if (!separator)
        item->setToolTip(bar->GetButtonTip(bar->ButtonTable()[tableIndex].command));
    return item;
}

// Matches by command, and the first table entry with that command wins. The result is -1 for a
// separator and for a command the table does not have.
int tableIndexOf(const CToolBarEx* bar, const ToolBarButtonInfo& button)
{
    if (button.IsSeparator())
        return -1;
    const QList<ToolBarButtonInfo>& table = bar->ButtonTable();
    for (qsizetype i = 0; i < table.size(); ++i)
        if (!table[i].IsSeparator() && table[i].command == button.command)
            return int(i);
    return -1;
}

} // namespace

CCustomizeDialog::CCustomizeDialog(CToolBarEx* bar, QWidget* parent)
    : QDialog(parent)
    , m_bar(bar)
    , m_available(new QListWidget(this))
    , m_current(new QListWidget(this))
    , m_add(new QPushButton(tr("A&dd ->"), this))
    , m_remove(new QPushButton(tr("<- &Remove"), this))
    , m_moveUp(new QPushButton(tr("Move &Up"), this))
    , m_moveDown(new QPushButton(tr("Move D&own"), this))
    , m_options(new CCustomizeOptionsDialog(bar, this))
{
    s_current = this;
    setWindowTitle(tr("Customize Toolbar"));
    CTrueColorToolBar::InitResources();
    m_moveUp->setIcon(QIcon(QStringLiteral(":/toolbars/move-up.svg")));
    m_moveDown->setIcon(QIcon(QStringLiteral(":/toolbars/move-down.svg")));
    for (QListWidget* list : {m_available, m_current}) {
        list->setItemDelegate(new ButtonListDelegate(bar, list));
        list->setUniformItemSizes(true);
        list->setMinimumSize(200, 260);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setDefaultDropAction(Qt::MoveAction);
        list->setDropIndicatorShown(true);
        // Item views receive their drops on the viewport, so the filter has to sit there and not
        // on the list itself.
        list->viewport()->installEventFilter(this);
    }
    auto* close = new QPushButton(tr("Close"), this);
    auto* reset = new QPushButton(tr("R&eset"), this);
    close->setDefault(true);

    auto* availableLabel = new QLabel(tr("A&vailable toolbar buttons:"), this);
    availableLabel->setBuddy(m_available);
    auto* currentLabel = new QLabel(tr("&Current toolbar buttons:"), this);
    currentLabel->setBuddy(m_current);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(close);
    right->addWidget(reset);
    right->addSpacing(16);
    right->addWidget(m_moveUp);
    right->addWidget(m_moveDown);
    right->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(currentLabel, 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_current, 1, 2);
    grid->addLayout(right, 1, 3);
    grid->addWidget(m_options, 2, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(reset, &QPushButton::clicked, this, &CCustomizeDialog::Reset);
    connect(m_add, &QPushButton::clicked, this, &CCustomizeDialog::AddSelected);
    connect(m_remove, &QPushButton::clicked, this, &CCustomizeDialog::RemoveSelected);
    connect(m_moveUp, &QPushButton::clicked, this, &CCustomizeDialog::MoveSelectedUp);
    connect(m_moveDown, &QPushButton::clicked, this, &CCustomizeDialog::MoveSelectedDown);
    connect(m_available, &QListWidget::itemDoubleClicked, this, &CCustomizeDialog::AddSelected);
    connect(m_current, &QListWidget::itemDoubleClicked, this, &CCustomizeDialog::RemoveSelected);
    connect(m_available, &QListWidget::currentRowChanged, this, &CCustomizeDialog::UpdateButtons);
    connect(m_current, &QListWidget::currentRowChanged, this, &CCustomizeDialog::UpdateButtons);

    // Comes last because Fill uses both lists, the buttons and m_options, and its row changes
    // already trigger UpdateButtons through the connections above.
    Fill(0);
}

CCustomizeDialog::~CCustomizeDialog()
{
    // If a later dialog has registered itself in the meantime, its entry is left alone.
    if (s_current == this)
        s_current = nullptr;
}

CCustomizeDialog* CCustomizeDialog::Current()
{
    return s_current.data();
}

// Rebuilds both lists from the bar and its table. currentRow is the row to select in the bar list
// and may be out of range; the available list keeps its own row number as far as it still exists.
void CCustomizeDialog::Fill(int currentRow)
{
    // Read before clear(), which drops the current row. On the first call there is none, and -1
    // becomes 0.
    const int availableRow = std::max(m_available->currentRow(), 0);
    m_available->clear();
    m_current->clear();

    // The separator is offered whatever the bar holds, because a bar can contain several.
    m_available->addItem(makeItem(m_bar, -1, -1));
    QList<int> onBar;
    const QList<ToolBarButtonInfo>& buttons = m_bar->BarButtons();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const int tableIndex = tableIndexOf(m_bar, buttons[i]);
        // Separators add -1 here, which can't hide anything below, as table indexes start at 0.
        onBar.append(tableIndex);
        m_current->addItem(makeItem(m_bar, tableIndex, int(i)));
    }
    // The closing row stands for the place after the last button: three buttons give rows with
    // positions 0, 1, 2 and -1. It also keeps the list from being empty, so the clamp below has a
    // valid upper bound.
    m_current->addItem(makeItem(m_bar, -1, -1));
    const QList<ToolBarButtonInfo>& table = m_bar->ButtonTable();
    for (qsizetype i = 0; i < table.size(); ++i)
        if (!table[i].IsSeparator() && !onBar.contains(int(i)))
            m_available->addItem(makeItem(m_bar, int(i), -1));

    m_available->setCurrentRow(std::min(availableRow, m_available->count() - 1));
    m_current->setCurrentRow(std::clamp(currentRow, 0, m_current->count() - 1));
    m_options->SelectCurrentOptions();
    // The row signals sent during the rebuild saw half-filled lists, so the buttons are set once
    // more from the final state.
    UpdateButtons();
}

// Gives -1 both when no row is current and on the closing row; callers that insert take it to mean
// the end of the bar.
int CCustomizeDialog::SelectedBarPosition() const
{
    const QListWidgetItem* item = m_current->currentItem();
    return item ? item->data(kBarPositionRole).toInt() : -1;
}

void CCustomizeDialog::UpdateButtons()
{
    const int position = SelectedBarPosition();
    const int count = int(m_bar->BarButtons().size());
    m_add->setEnabled(m_available->currentItem() != nullptr);
    m_remove->setEnabled(position >= 0);
    m_moveUp->setEnabled(position > 0);
    // With three buttons, position 2 fails 3 < 3 and can't move down; the closing row, at -1,
    // can't move either way.
    m_moveDown->setEnabled(position >= 0 && position + 1 < count);
}

void CCustomizeDialog::AddSelected()
{
    const QListWidgetItem* item = m_available->currentItem();
    if (!item)
        return;
    const int tableIndex = item->data(kTableIndexRole).toInt();
    ToolBarButtonInfo button;
    if (tableIndex >= 0) {
        button = m_bar->ButtonTable()[tableIndex];
    } else {
        button.style = TBSTYLE_SEP;
        button.image = 0;
    }
    int position = SelectedBarPosition();
    if (position < 0)
        position = int(m_bar->BarButtons().size());
    // Selecting position + 1 keeps the same row current, so repeated adds line up in the order
    // they were made. Inserting X at 1 in A B C gives A X B C, and row 2 is B again. After an
    // append, position + 1 is the new closing row.
    if (m_bar->InsertButton(position, button))
        Fill(position + 1);
}

void CCustomizeDialog::RemoveSelected()
{
    const int position = SelectedBarPosition();
    // The same row number now holds the button that followed the removed one, or the closing row
    // if the last button went.
    if (m_bar->DeleteButton(position))
        Fill(position);
}

void CCustomizeDialog::MoveSelectedUp()
{
    const int position = SelectedBarPosition();
    // The selection follows the button to its new position, so repeated clicks carry it further;
    // MoveSelectedDown does the same.
    if (m_bar->MoveButton(position, position - 1))
        Fill(position - 1);
}

void CCustomizeDialog::MoveSelectedDown()
{
    const int position = SelectedBarPosition();
    if (m_bar->MoveButton(position, position + 1))
        Fill(position + 1);
}

// Carries out a drag as a change to the bar. Rows dragged within the available list, or from a
// list that is neither of the two, have no bar position and give false, as does the closing row.
bool CCustomizeDialog::DropItem(QListWidget* from, int fromRow, QListWidget* to, int toRow)
{
    if (!from || !to || fromRow < 0 || fromRow >= from->count())
        return false;
    // A drop below the rows arrives as -1 and counts as the last row, which in the bar list is the
    // closing one, so the button goes to the end.
    if (toRow < 0 || toRow >= to->count())
        toRow = to->count() - 1;
    if (from == m_available && to == m_current) {
        // AddSelected works on the current rows, so both are set to the drag's source and target
        // first.
        m_available->setCurrentRow(fromRow);
        m_current->setCurrentRow(toRow);
        AddSelected();
        return true;
    }
    const int position = from == m_current ? from->item(fromRow)->data(kBarPositionRole).toInt() : -1;
    if (position < 0)
        return false;
    if (to == m_available) {
        m_current->setCurrentRow(fromRow);
        RemoveSelected();
        return true;
    }
    const int last = int(m_bar->BarButtons().size()) - 1;
    // The closing row is one past the last button. With four buttons a drop on row 4 becomes
    // target 3, the last real position.
    const int target = std::min(toRow, last);
    if (target == position || !m_bar->MoveButton(position, target))
        return false;
    Fill(target);
    return true;
}

bool CCustomizeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Drop)
        return QDialog::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    QListWidget* to = watched == m_current->viewport() ? m_current : m_available;
    // Null when the drag comes from another application or from a widget that is not a list; the
    // drop is then swallowed without effect.
    auto* from = qobject_cast<QListWidget*>(drop->source());
    const int toRow = to->indexAt(drop->position().toPoint()).row();
    // The dragged row is taken to be the source list's current one, as pressing the mouse on a row
    // makes it current.
    if (from)
        DropItem(from, from->currentRow(), to, toRow);
    // The lists are filled from the bar; they never take the dragged row themselves.
    drop->setDropAction(Qt::IgnoreAction);
    drop->accept();
    // Returning true keeps the event from the list's own drop handling, which would insert a row
    // the bar knows nothing of.
    return true;
}

// The old selection means nothing once the buttons are reset, so the bar list starts again at its
// first row.
void CCustomizeDialog::Reset()
{
    m_bar->ResetButtons();
    Fill(0);
}

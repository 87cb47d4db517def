/*
 * Shows a combo box text as a tool tip when it is too wide for its place, in the drop-down list,
 * the edit field or the closed box. The list and the edit field are watched through eventFilter,
 * while the closed box without an edit field is served by event; these paths meet in showTipIfCut,
 * which measures the text and shows or hides the tip. The row last handled in a list and the
 * display time are shared by all boxes. The class also shifts a list that is wider than its box
 * and disables single entries.
 */
#include "controls/combos/CComboBoxWithToolTip.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QToolTip>

namespace {

int g_displayTime = 9000;
// The list row the pointer was last handled on, or -1. It is set even if that row's text fits and
// no tip appears.
int g_tipEntry = -1;

// Room the list's delegate leaves around an entry's text.
constexpr int kTextMargin = 4;

} // namespace

CComboBoxWithToolTip::CComboBoxWithToolTip(QWidget* parent)
    : QComboBox(parent)
{
    // view() makes QComboBox build its list if there is none yet. Events of new children can reach
    // eventFilter during that call, while m_listViewport is still null.
    m_listViewport = view()->viewport();
    // Needed for move events without a pressed button, which drive the list's tips.
    m_listViewport->setMouseTracking(true);
    m_listViewport->installEventFilter(this);
}

CComboBoxWithToolTip::~CComboBoxWithToolTip() = default;

QLineEdit* CComboBoxWithToolTip::GetEditWnd() const
{
    return lineEdit();
}

QAbstractItemView* CComboBoxWithToolTip::GetListWnd() const
{
    return view();
}

void CComboBoxWithToolTip::SetDropAlignment(int alignment)
{
    m_dropAlignment = alignment;
}

void CComboBoxWithToolTip::EnableTips(bool enable)
{
    m_tipsEnabled = enable;
}

void CComboBoxWithToolTip::SetTipDisplayTime(int milliseconds)
{
    g_displayTime = milliseconds;
}

int CComboBoxWithToolTip::GetTipDisplayTime()
{
    return g_displayTime;
}

int CComboBoxWithToolTip::GetTipEntry()
{
    return g_tipEntry;
}

int CComboBoxWithToolTip::SetItemDisabled(int index, bool disabled)
{
    // An index outside the list changes nothing and returns 0; otherwise the result is 1, even if
    // the entry already had that state.
    if (index < 0 || index >= count())
        return 0;
    if (disabled)
        m_disabledEntries.insert(index);
    else
        m_disabledEntries.remove(index);
    // Only a QStandardItemModel, the default for a combo box, has items that can be disabled here.
    // With another model the entry is just recorded in the set.
    if (auto* standard = qobject_cast<QStandardItemModel*>(model())) {
        if (QStandardItem* item = standard->item(index, modelColumn()))
            item->setEnabled(!disabled);
    }
    return 1;
}

void CComboBoxWithToolTip::showPopup()
{
    // The base class has to place the list first, as its position and width are the starting point
    // for the shift.
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    const int extra = popup->width() - width();
    if (extra <= 0 || m_dropAlignment == DropLeft)
        return;
    // For a box 120 wide and a list 200 wide, DropRight moves the list left by 80 so that the
    // right edges meet; any other value that gets here moves it by 40, which centres it.
    const int offset = m_dropAlignment == DropRight ? extra : extra / 2;
    popup->move(popup->x() - offset, popup->y());
}

void CComboBoxWithToolTip::childEvent(QChildEvent* event)
{
    QComboBox::childEvent(event);
    // A new edit field is still being built here: watch every child and
    // pick the edit field out when its events arrive.
    if (event->type() == QEvent::ChildAdded)
        event->child()->installEventFilter(this);
}

bool CComboBoxWithToolTip::showTipIfCut(const QString& text, const QFont& font, const QRect& space, QWidget* owner,
                                        const QPoint& globalPos)
{
    // A text exactly as wide as its space counts as fitting. Hiding the tip here also removes the
    // one left by a longer entry when the pointer moves on to a short one.
    if (!m_tipsEnabled || QFontMetrics(font).horizontalAdvance(text) <= space.width()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(globalPos, text, owner, space, g_displayTime);
    return true;
}

void CComboBoxWithToolTip::listMouseMove(const QPoint& pos)
{
    QWidget* viewport = view()->viewport();
    const QModelIndex index = view()->indexAt(pos);
    // Moves within the same row stop here, so the tip is not shown anew and its display time is
    // not restarted.
    if (!index.isValid() || index.row() == g_tipEntry)
        return;
    g_tipEntry = index.row();
    const QRect entry = view()->visualRect(index);
    // The text has less room than the entry: an entry 150 wide leaves 142.
    const QRect space = entry.adjusted(kTextMargin, 0, -kTextMargin, 0);
    showTipIfCut(index.data().toString(), view()->font(), space, viewport, viewport->mapToGlobal(entry.topLeft()));
}

bool CComboBoxWithToolTip::keepsListTip(const QPoint& pos) const
{
    // The list's own tip for a resting pointer would take ours away: an
    // entry without a tip text of its own hides every tip.
    return m_tipsEnabled && QToolTip::isVisible() && g_tipEntry >= 0 && view()->indexAt(pos).row() == g_tipEntry;
}

bool CComboBoxWithToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_listViewport) {
        // Still being built: the list is not in place yet.
    } else if (watched == m_listViewport) {
        if (event->type() == QEvent::MouseMove && m_tipsEnabled)
            listMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::ToolTip && keepsListTip(static_cast<QHelpEvent*>(event)->pos()))
            return true;
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) {
            // Forgetting the row lets the same entry show its tip again when the pointer comes
            // back.
            g_tipEntry = -1;
            QToolTip::hideText();
        }
    } else if (watched == lineEdit() && event->type() == QEvent::ToolTip && m_tipsEnabled) {
        auto* help = static_cast<QHelpEvent*>(event);
        QLineEdit* edit = lineEdit();
        const QRect space = edit->rect().adjusted(2, 0, -2, 0);
        showTipIfCut(edit->text(), edit->font(), space, edit, help->globalPos());
        // The event ends here even when the text fits, so the edit field shows no tip of its own
        // while these tips are enabled.
        return true;
    } else if (watched == lineEdit() && event->type() == QEvent::Leave) {
        g_tipEntry = -1;
        QToolTip::hideText();
    }
    return QComboBox::eventFilter(watched, event);
}

bool CComboBoxWithToolTip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_tipsEnabled && !lineEdit()) {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Asks the style for the text area alone, without the arrow, as only that width decides
        // whether the text is cut.
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        if (showTipIfCut(currentText(), font(), field.adjusted(2, 0, -2, 0), this,
                         static_cast<QHelpEvent*>(event)->globalPos()))
            return true;
    }
    // Reached too when the text fits, so a tip set on the box itself can still appear, unlike in
    // the edit field.
    return QComboBox::event(event);
}

/*
 * Builds a toolbar from a table of button records and lets the user rearrange it. m_table holds
 * the known buttons with their current styles, m_buttons those on the bar in order, and m_actions,
 * m_menus and m_widgets the Qt objects by command. A change goes into the table or the list first;
 * RebuildBar then makes the widgets anew and reports the new widths through BandSizeChanged. A
 * click triggers the command's action, which emits CommandTriggered. The layout is kept in the
 * profile as a run of 32-bit numbers.
 */
#include "controls/toolbars/CToolBarEx.h"

#include "controls/menus/UxMenu.h"
#include "controls/toolbars/CCustomizeDialog.h"
#include "controls/toolbars/CStringTable.h"
#include "controls/toolbars/CToolBarEx_p.h"
#include "controls/toolbars/CToolBarPopup.h"
#include "platform/CProfileStore.h"

#include <QHelpEvent>
#include <QLayout>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QtEndian>
#include <QToolTip>
#include <QWidgetAction>

#include <algorithm>

QPointer<CToolBarEx> CToolBarEx::s_customizing;

CToolBarButton::CToolBarButton(CToolBarEx* bar, int command)
    : QToolButton(bar)
    , m_bar(bar)
    , m_command(command)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

bool CToolBarButton::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QToolButton::event(event);
    // The tip is asked of the bar at each event because it depends on the current text option.
    // Returning true in both cases keeps QToolButton from showing its own tip, which
    // setDefaultAction fills from the action's text.
    const QString tip = m_bar->ToolTipFor(m_command);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
    }
    return true;
}

void CToolBarButton::initStyleOption(QStyleOptionToolButton* option) const
{
    QToolButton::initStyleOption(option);
    // Only labels under the icon are shortened, and only when a maximum width is set. A maximum of
    // 80, for example, leaves 72 pixels for the text; the action keeps its full text.
    if (maximumWidth() >= QWIDGETSIZE_MAX || option->toolButtonStyle != Qt::ToolButtonTextUnderIcon)
        return;
    const int room = maximumWidth() - 8;
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, room);
}

CToolBarEx::CToolBarEx(QWidget* parent)
    : CTrueColorToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setContentsMargins(0, 0, 0, 0);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // New images need new icons on the widgets. Before SetButtons has filled the list there is
    // nothing to reload.
    connect(this, &CTrueColorToolBar::ImagesChanged, this, [this] {
        if (!m_buttons.isEmpty())
            ReloadButtons();
    });
}

CToolBarEx::~CToolBarEx() = default;

bool CToolBarEx::Create(QWidget* parent, int id)
{
    setParent(parent);
    m_controlId = id;
    setObjectName(QStringLiteral("ToolBar%1").arg(id));
    return true;
}

void CToolBarEx::SetButtons(int count, const ToolBarButtonInfo* table, ToolBarTextOptions defaultOption)
{
    SetButtons(QList<ToolBarButtonInfo>(table, table + std::max(count, 0)), defaultOption);
}

void CToolBarEx::SetButtons(const QList<ToolBarButtonInfo>& table, ToolBarTextOptions defaultOption)
{
    m_table = table;
    // The styles copied here may still be those from before the text option is applied; the
    // rebuild at the end of SetTextOptions copies the table's records over them.
    m_buttons = DefaultButtons();
    m_defaultTextOption = defaultOption;
    SetTextOptions(defaultOption, true);
}

// Rewrites the styles in m_table only. The records in m_buttons and the widgets follow at the next
// reload, so a caller passing false for `update` has to rebuild the bar itself.
void CToolBarEx::SetTextOptions(ToolBarTextOptions option, bool update)
{
    m_textOption = option;
    int label = 0;
    for (ToolBarButtonInfo& button : m_table) {
        if (button.IsSeparator())
            continue;
        // Labels number the table's buttons without its separators: button, separator, button gets
        // 0 and 1. Buttons not shown by default are counted too.
        button.label = label++;
        switch (option) {
        case toTextLabels: button.style &= ~(BTNS_SHOWTEXT | BTNS_AUTOSIZE); break;
        case toTextOnRight:
            button.style |= BTNS_AUTOSIZE;
            if (HasButtonText(button.command))
                button.style |= BTNS_SHOWTEXT;
            else
                button.style &= ~BTNS_SHOWTEXT;
            break;
        case toNoTextLabels:
            button.style &= ~BTNS_SHOWTEXT;
            button.style |= BTNS_AUTOSIZE;
            break;
        // With toNone the style bits stay as they are in the table.
        default: break;
        }
    }
    if (update)
        RebuildBar();
}

void CToolBarEx::SetIconOptions(ToolBarIconOptions option, bool update)
{
    m_iconOption = option;
    SetImageSize(option == ioLargeIcons ? 24 : 16);
    if (update)
        RebuildBar();
}

QList<ToolBarButtonInfo> CToolBarEx::DefaultButtons() const
{
    QList<ToolBarButtonInfo> shown;
    for (const ToolBarButtonInfo& button : m_table)
        if (button.shown)
            shown.append(button);
    return shown;
}

int CToolBarEx::TableIndexOf(int command) const
{
    for (qsizetype i = 0; i < m_table.size(); ++i)
        if (!m_table[i].IsSeparator() && m_table[i].command == command)
            return int(i);
    return -1;
}

// `button` is both input and output: a separator is accepted and left untouched, since it has no
// record to look up by command. For an unknown command it also stays unchanged and the result is
// false.
bool CToolBarEx::GetButtonInfo(int command, ToolBarButtonInfo& button) const
{
    if (button.IsSeparator())
        return true;
    const int index = TableIndexOf(command);
    if (index < 0)
        return false;
    button = m_table[index];
    return true;
}

QAction* CToolBarEx::EnsureAction(const ToolBarButtonInfo& button)
{
    // There is one action per command, and it outlives the widgets. The checked and enabled bits
    // of the record therefore count only at its creation; a later rebuild keeps whatever state the
    // action has by then.
    if (QAction* existing = m_actions.value(button.command))
        return existing;
    auto* action = new QAction(this);
    action->setData(button.command);
    action->setCheckable(button.style & TBSTYLE_CHECK);
    action->setChecked(button.state & TBSTATE_CHECKED);
    action->setEnabled(button.state & TBSTATE_ENABLED);
    action->setStatusTip(CStringTable::Part(button.command, 0));
    const int command = button.command;
    connect(action, &QAction::triggered, this, [this, command] { emit CommandTriggered(command); });
    m_actions.insert(command, action);
    return action;
}

void CToolBarEx::ApplyButtonStyle(QToolButton* widget, const ToolBarButtonInfo& button) const
{
    Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
    // Labels under the icons apply to the whole bar and override the button's own BTNS_SHOWTEXT,
    // which matters only under the other options.
    if (m_textOption == toTextLabels)
        style = Qt::ToolButtonTextUnderIcon;
    else if (button.style & BTNS_SHOWTEXT)
        style = Qt::ToolButtonTextBesideIcon;
    widget->setToolButtonStyle(style);
    widget->setMinimumWidth(0);
    widget->setMaximumWidth(m_textOption == toTextLabels ? kMaxLabelledWidth : QWIDGETSIZE_MAX);
}

void CToolBarEx::AddBarButton(const ToolBarButtonInfo& button)
{
    if (button.IsSeparator()) {
        m_barActions.append(addSeparator());
        return;
    }
    QAction* action = EnsureAction(button);
    action->setIcon(ImageIcon(button.image));
    action->setText(GetButtonText(button.command));
    action->setVisible(!(button.state & TBSTATE_HIDDEN));

    auto* widget = new CToolBarButton(this, button.command);
    widget->setDefaultAction(action);
    widget->setIconSize(QSize(ImageSize(), ImageSize()));
    ApplyButtonStyle(widget, button);
    if (button.style & (TBSTYLE_DROPDOWN | BTNS_WHOLEDROPDOWN)) {
        // The menu is kept across rebuilds, so its signal is connected once. Its content is not
        // kept: each opening empties it and emits DropDown, whose receiver can fill it before it
        // appears.
        QMenu*& menu = m_menus[button.command];
        if (!menu) {
            auto* dropDown = new UxMenu(this);
            const int command = button.command;
            connect(dropDown, &QMenu::aboutToShow, this, [this, command, dropDown] {
                dropDown->DestroyMenu();
                emit DropDown(command, dropDown);
            });
            menu = dropDown;
        }
        widget->setMenu(menu);
        // With InstantPopup a click anywhere on the button opens the menu; with MenuButtonPopup
        // only the arrow does, and the rest of the button runs the command.
        widget->setPopupMode((button.style & BTNS_WHOLEDROPDOWN) ? QToolButton::InstantPopup
                                                                 : QToolButton::MenuButtonPopup);
    }
    m_widgets.insert(button.command, widget);
    m_barActions.append(addWidget(widget));
}

void CToolBarEx::ClearBar()
{
    // The actions deleted here are the separators and the wrappers made by addWidget, which own
    // their button widgets and delete them too. The command actions in m_actions are separate
    // objects and survive. m_widgets must be emptied as well, or it would keep pointers to deleted
    // buttons.
    for (QAction* action : std::as_const(m_barActions)) {
        removeAction(action);
        delete action;
    }
    m_barActions.clear();
    m_widgets.clear();
}

void CToolBarEx::EqualiseLabelledWidths()
{
    if (m_textOption != toTextLabels)
        return;
    int widest = 0;
    // Each width is capped before comparing, so one long label cannot push the common width over
    // the maximum. If the cap is not reached, buttons wanting 40, 62 and 51 pixels all get a
    // minimum of 62.
    for (QToolButton* widget : std::as_const(m_widgets))
        widest = std::max(widest, std::min(widget->sizeHint().width(), kMaxLabelledWidth));
    for (QToolButton* widget : std::as_const(m_widgets))
        widget->setMinimumWidth(widest);
}

void CToolBarEx::ReloadButtons()
{
    ClearBar();
    for (ToolBarButtonInfo& button : m_buttons) {
        // Takes over the table's current style and image, which SetTextOptions may have changed
        // since the button was put on the bar.
        GetButtonInfo(button.command, button);
        AddBarButton(button);
    }
    EqualiseLabelledWidths();
}

void CToolBarEx::RebuildBar()
{
    ReloadButtons();
    UpdateParentBand();
}

void CToolBarEx::UpdateParentBand()
{
    // The layout is recomputed at once because the size hint read below must already cover the new
    // buttons.
    layout()->invalidate();
    layout()->activate();
    int narrowest = 0;
    for (QToolButton* widget : std::as_const(m_widgets)) {
        if (!widget->defaultAction()->isVisible())
            continue;
        const int width = widget->sizeHint().expandedTo(widget->minimumSize()).width();
        // Zero means no button has been measured yet. Widths 31, 23 and 40 give 31, then 23, then
        // 23; a bar without visible buttons ends with 0.
        narrowest = narrowest == 0 ? width : std::min(narrowest, width);
    }
    m_minBandWidth = narrowest;
    m_idealWidth = sizeHint().width();
    updateGeometry();
    update();
    emit BandSizeChanged();
}

bool CToolBarEx::InsertButton(int position, const ToolBarButtonInfo& button)
{
    // A position equal to the list's size is allowed and appends.
    if (position < 0 || position > m_buttons.size())
        return false;
    if (!button.IsSeparator()) {
        if (TableIndexOf(button.command) < 0)
            return false;
        // A command may be on the bar only once, since its widget is stored by command and
        // ParseState refuses a repeated one. Separators may repeat.
        for (const ToolBarButtonInfo& onBar : std::as_const(m_buttons))
            if (!onBar.IsSeparator() && onBar.command == button.command)
                return false;
    }
    m_buttons.insert(position, button);
    RebuildBar();
    emit ToolBarChanged();
    return true;
}

bool CToolBarEx::DeleteButton(int position)
{
    if (position < 0 || position >= m_buttons.size())
        return false;
    m_buttons.removeAt(position);
    RebuildBar();
    emit ToolBarChanged();
    return true;
}

bool CToolBarEx::MoveButton(int from, int to)
{
    if (from < 0 || from >= m_buttons.size() || to < 0 || to >= m_buttons.size())
        return false;
    // `to` is the index the button has after the move: moving 0 to 2 in A, B, C gives B, C, A.
    m_buttons.move(from, to);
    RebuildBar();
    emit ToolBarChanged();
    return true;
}

void CToolBarEx::ResetButtons()
{
    m_buttons = DefaultButtons();
    // The icon size chosen by the user stays, while the text option goes back to the one given to
    // SetButtons. Both calls leave the rebuilding to the single RebuildBar below.
    SetIconOptions(m_iconOption, false);
    SetTextOptions(m_defaultTextOption, false);
    RebuildBar();
    emit ToolBarChanged();
}

namespace {

void appendInt32(QByteArray& out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The caller must make sure that four bytes are there from `offset` on; ParseState does so with
// its size check.
qint32 readInt32(const QByteArray& in, qsizetype offset)
{
    return qFromLittleEndian<qint32>(in.constData() + offset);
}

} // namespace

// Writes the text option, the icon option and then one number per button, 0 for a separator, all
// little-endian. Two buttons with a separator between them take 8 + 3 * 4 = 20 bytes.
void CToolBarEx::SaveState(const QString& section) const
{
    QByteArray value;
    appendInt32(value, m_textOption);
    appendInt32(value, m_iconOption);
    for (const ToolBarButtonInfo& button : m_buttons)
        appendInt32(value, button.IsSeparator() ? 0 : button.command);
    CProfileStore::Current().WriteProfileBinary(section, QString::fromLatin1(kStateValue), value);
}

bool CToolBarEx::ParseState(const QByteArray& value, ToolBarTextOptions& text, ToolBarIconOptions& icon,
                            QList<ToolBarButtonInfo>& buttons, bool& hasButtons) const
{
    if (value.size() < 8 || (value.size() - 8) % 4 != 0)
        return false;
    // A layout holds each button of the table once, with a separator
    // between any two at most: anything longer is no layout this bar made.
    const qsizetype entries = (value.size() - 8) / 4;
    // A table of 3 entries allows up to 7 here, that is a value of 36 bytes.
    if (entries > 2 * m_table.size() + 1)
        return false;
    const qint32 textValue = readInt32(value, 0);
    const qint32 iconValue = readInt32(value, 4);
    if (textValue < toNone || textValue > toNoTextLabels || iconValue < ioNone || iconValue > ioLargeIcons)
        return false;
    text = ToolBarTextOptions(textValue);
    icon = ToolBarIconOptions(iconValue);
    // A value of just 8 bytes carries the two options and no buttons; RestoreState then leaves the
    // buttons on the bar as they are.
    hasButtons = value.size() > 8;
    QList<int> seen;
    for (qsizetype offset = 8; offset < value.size(); offset += 4) {
        ToolBarButtonInfo button;
        button.command = readInt32(value, offset);
        if (button.command == 0) {
            button.style = TBSTYLE_SEP;
            button.image = 0;
            buttons.append(button);
            continue;
        }
        // One repeated or unknown command rejects the whole value. The output arguments may be
        // partly filled by then, so the caller must not use them after false.
        if (seen.contains(button.command) || !GetButtonInfo(button.command, button))
            return false;
        seen.append(button.command);
        buttons.append(button);
    }
    return true;
}

bool CToolBarEx::RestoreState(const QString& section)
{
    QByteArray value;
    if (!CProfileStore::Current().GetProfileBinary(section, QString::fromLatin1(kStateValue), value))
        return false;
    ToolBarTextOptions text = toNone;
    ToolBarIconOptions icon = ioNone;
    QList<ToolBarButtonInfo> buttons;
    bool hasButtons = false;
    // Parsing goes into local variables, so a refused value leaves the bar as it was.
    if (!ParseState(value, text, icon, buttons, hasButtons))
        return false;
    if (hasButtons)
        m_buttons = buttons;
    SetIconOptions(icon, false);
    SetTextOptions(text, false);
    RebuildBar();
    return true;
}

CToolBarEx* CToolBarEx::Customizing()
{
    return s_customizing.data();
}

void CToolBarEx::OnCustomize()
{
    if (!m_adjustable)
        return;
    // Only one customize dialog is open at a time, whichever bar it belongs to; a second request
    // brings the open one to the front.
    if (CCustomizeDialog* open = CCustomizeDialog::Current()) {
        open->raise();
        open->activateWindow();
        return;
    }
    s_customizing = this;
    {
        // The inner block destroys the dialog before s_customizing is cleared, so Customizing()
        // still names this bar while the dialog is being torn down.
        CCustomizeDialog dialog(this, window());
        dialog.exec();
    }
    s_customizing = nullptr;
    RebuildBar();
}

QAction* CToolBarEx::CommandAction(int command) const
{
    return m_actions.value(command);
}

QToolButton* CToolBarEx::ButtonWidget(int command) const
{
    return m_widgets.value(command);
}

void CToolBarEx::RunCommand(int command)
{
    // A command has an action only once its button has been on the bar; for others nothing
    // happens. Triggering the action takes the same path as a click.
    if (QAction* action = m_actions.value(command); action && action->isEnabled())
        action->trigger();
}

int CToolBarEx::VisibleWidth() const
{
    // A negative m_visibleWidth stands for no width set by the band, and the whole bar counts as
    // visible.
    return m_visibleWidth >= 0 ? std::min(m_visibleWidth, width()) : width();
}

QList<ToolBarButtonInfo> CToolBarEx::CutOffButtons() const
{
    QList<ToolBarButtonInfo> cut;
    const int visible = VisibleWidth();
    for (const ToolBarButtonInfo& button : m_buttons) {
        if (button.IsSeparator() || (button.state & TBSTATE_HIDDEN))
            continue;
        const QToolButton* widget = m_widgets.value(button.command);
        // QRect::right() is the last pixel inside the button. One at x = 40 that is 24 wide ends
        // at 63: it fits a visible width of 64 and is cut off at 63.
        if (widget && widget->geometry().right() >= visible)
            cut.append(button);
    }
    return cut;
}

int CToolBarEx::FittingWidth(int available) const
{
    int fitting = 0;
    // Separators count as well as buttons. With items ending at pixels 22, 30 and 53 and 40
    // available, the result is 31; it is 0 when not even one item fits.
    for (QAction* action : actions()) {
        const QWidget* widget = widgetForAction(action);
        if (!widget || !widget->isVisible())
            continue;
        const QRect box = widget->geometry();
        if (box.right() < available)
            fitting = std::max(fitting, box.right() + 1);
    }
    return fitting;
}

QString CToolBarEx::ToolTipFor(int command) const
{
    return HasButtonTip(command) ? GetButtonTip(command) : QString();
}

QString CToolBarEx::TextOptionName(ToolBarTextOptions option)
{
    switch (option) {
    case toTextLabels: return tr("Show text labels");
    case toTextOnRight: return tr("Selective text on right");
    case toNoTextLabels: return tr("No text labels");
    default: return QString();
    }
}

QString CToolBarEx::IconOptionName(ToolBarIconOptions option)
{
    switch (option) {
    case ioSmallIcons: return tr("Small icons");
    case ioLargeIcons: return tr("Large icons");
    default: return QString();
    }
}

bool CToolBarEx::HasButtonText(int command) const
{
    Q_UNUSED(command);
    return true;
}

bool CToolBarEx::HasButtonTip(int command) const
{
    switch (m_textOption) {
    // A tip stands in for a missing label, so beside-the-icon mode gives one only to commands
    // without text.
    case toTextOnRight: return !HasButtonText(command);
    case toNoTextLabels: return true;
    default: return false;
    }
}

QString CToolBarEx::GetButtonText(int command) const
{
    // The second piece of the command's string is the label; the first serves as the action's
    // status tip in EnsureAction.
    return CStringTable::Part(command, 1);
}

QString CToolBarEx::GetButtonTip(int command) const
{
    return GetButtonText(command);
}

void CToolBarEx::Init()
{
}

bool CToolBarEx::IsTextOptionAvailable(ToolBarTextOptions option) const
{
    Q_UNUSED(option);
    return true;
}

bool CToolBarEx::IsIconOptionAvailable(ToolBarIconOptions option) const
{
    Q_UNUSED(option);
    return true;
}

void CToolBarEx::OnReBarChildSize(const QRect& band, const QRect& child)
{
    Q_UNUSED(band);
    // Kept for VisibleWidth, and through it for CutOffButtons, as the bar itself can be wider than
    // the part the band shows.
    m_visibleWidth = child.width();
}

void CToolBarEx::OnChevronPushed(const QRect& chevron)
{
    CToolBarPopup popup(this);
    // bottomLeft() still lies inside the chevron, so one pixel is added to start the popup just
    // below it: a chevron of height 20 at y = 0 gives y = 20.
    popup.ShowPopup(CToolBarPopup::TPM_VERTICAL, chevron.bottomLeft() + QPoint(0, 1), chevron);
}

void CToolBarEx::OnBandContextMenu(QMenu* menu)
{
    QAction* customize = menu->addAction(tr("&Customize..."));
    // The identifier travels as the action's data and is what OnBandCommand compares with. The
    // item is greyed on a bar that is not adjustable, where OnCustomize would return at once.
    customize->setData(ID_CUSTOMIZE);
    customize->setEnabled(m_adjustable);
}

void CToolBarEx::OnBandCommand(int command)
{
    if (command == ID_CUSTOMIZE)
        OnCustomize();
}

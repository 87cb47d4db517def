/*
 * Keeps a list of UxMenuItem records beside the actions of a QMenu, so that items can be added,
 * found, changed and removed by position, by command or by text. An added item passes through
 * AddRecord, which settles its flags, and then MakeAction, which builds the QAction; a popup skips
 * the second step and uses its own menu action. Positions found in the records are applied to the
 * actions, so both lists must have the same order. Command images, the image size and the cached
 * theme answer are static and shared by all menus. The last functions recolour pixels for drawing.
 */
#include "controls/menus/UxMenu.h"

#include "controls/menus/UxMenuStyle.h"
#include "controls/toolbars/CToolBarEx.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// Two parallel lists: the icon at index i belongs to the command at index i. Both grow together in
// AddSharedImage and nothing here shortens them, so an index stored in a record keeps meaning the
// same command.
struct SharedImages {
    QList<unsigned> commands;
    QList<QIcon> icons;
};

SharedImages& shared()
{
    static SharedImages images;
    return images;
}

// Popups made by AppendPopup in any menu, looked up by IsOwnSubmenu. The entries are QPointers, so
// one whose menu is destroyed turns null instead of dangling.
QList<QPointer<QMenu>>& allSubmenus()
{
    static QList<QPointer<QMenu>> menus;
    return menus;
}

// Empty means the theme has not been read yet, which is a different state from a stored false.
// IsClassicThemeSelected fills it, SetClassicThemeOverride replaces or empties it.
std::optional<bool>& classicAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

QSize& imageSize()
{
    static QSize size(16, 15);
    return size;
}

// Turned on when AppendOwnerDrawnItem loads an image from a path, and not turned off again. It
// concerns the whole process, not one menu.
bool highColour = false;

QString shortcutOf(const QAction* action)
{
    const QKeySequence sequence = action->shortcut();
    return sequence.isEmpty() ? QString() : sequence.toString(QKeySequence::NativeText);
}

} // namespace

UxMenu::UxMenu(QWidget* parent)
    : QMenu(parent)
    , m_look(UsesFlatLook() ? FlatLook : ClassicLook)
{
    // QWidget::setStyle does not take ownership, so menus of the same look can share the one style
    // object that ForLook hands out.
    setStyle(UxMenuStyle::ForLook(m_look));
}

UxMenu::~UxMenu()
{
    // The popups are still alive here: as child objects they are destroyed only after this body.
    // The records are plain structs without a parent, so they have to be deleted by hand, while
    // the actions made by MakeAction go with the menu as its children.
    allSubmenus().removeAll(this);
    for (UxMenu* submenu : std::as_const(m_submenus))
        allSubmenus().removeAll(submenu);
    qDeleteAll(m_records);
}

void UxMenu::SetLook(Look look)
{
    m_look = look;
    setStyle(UxMenuStyle::ForLook(look));
    // Qt does not pass a style set on a widget to its child widgets, so each popup has to be told,
    // and passes it on to its own popups.
    for (UxMenu* submenu : std::as_const(m_submenus))
        submenu->SetLook(look);
}

// --- adding items -----------------------------------------------------------

UxMenuItem* UxMenu::AddRecord(qsizetype index, const QString& text, unsigned flags, unsigned command)
{
    // Command 0 without MF_POPUP turns the item into a separator and drops its other flags except
    // MF_BYPOSITION. Flags 0x9 (checked and grayed) with command 0 thus become 0x900. A popup also
    // has command 0, so its MF_POPUP flag is what keeps it from becoming a separator.
    if (command == 0 && !(flags & MF_POPUP))
        flags = MF_SEPARATOR | MF_OWNERDRAW | (flags & MF_BYPOSITION);
    else
        flags |= MF_OWNERDRAW;
    auto* record = new UxMenuItem;
    record->SetText(text);
    record->flags = flags;
    record->commandId = command;
    // The clamp keeps the insert valid for an index outside the list: with 3 records, index 7
    // becomes 3 and the record goes last.
    m_records.insert(std::clamp<qsizetype>(index, 0, m_records.size()), record);
    return record;
}

// Builds the QAction from the record's flags and links the two. The record must already hold its
// final sharedImageIndex, because the icon is fetched here once and the action then keeps its own
// copy.
QAction* UxMenu::MakeAction(UxMenuItem* record, QAction* before)
{
    QAction* action = nullptr;
    if (record->flags & MF_SEPARATOR) {
        action = new QAction(this);
        action->setSeparator(true);
    } else {
        action = new QAction(record->text, this);
        action->setData(record->commandId);
        action->setEnabled(!(record->flags & (MF_GRAYED | MF_DISABLED)));
        if (record->flags & (MF_CHECKED | MF_RADIOCHECK)) {
            // QAction ignores setChecked while it is not checkable, so this has to come first.
            action->setCheckable(true);
            action->setChecked(record->flags & MF_CHECKED);
        }
        if (record->flags & MF_RADIOCHECK) {
            // All radio items of one menu share a single QActionGroup, created with the first of
            // them. The search stays with direct children so that a group belonging to a popup,
            // itself a child of this menu, is not picked up.
            auto* group = findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
            if (!group)
                group = new QActionGroup(this);
            group->addAction(action);
        }
        if (record->sharedImageIndex >= 0)
            action->setIcon(SharedImage(record->sharedImageIndex));
    }
    // A null `before` makes insertAction append.
    insertAction(before, action);
    record->action = action;
    return action;
}

// Searches depth first in item order and enters a popup at the place where it stands. On success
// `owner` is the menu that holds the item itself and `position` is the index in that menu's
// records; on failure both stay as the caller set them.
bool UxMenu::FindCommandOwner(unsigned command, UxMenu*& owner, int& position)
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        UxMenuItem* record = m_records[i];
        if (record->flags & MF_POPUP) {
            auto* submenu = qobject_cast<UxMenu*>(record->action ? record->action->menu() : nullptr);
            if (submenu && submenu->FindCommandOwner(command, owner, position))
                return true;
        } else if (!(record->flags & MF_SEPARATOR) && record->commandId == command) {
            owner = this;
            position = int(i);
            return true;
        }
    }
    return false;
}

// Without MF_BYPOSITION, `position` is a command: its owner is looked up, possibly a nested popup,
// and the call is repeated there with the index found. An item inserted without an icon gets no
// image, even if its command has a shared one; appending differs in this.
bool UxMenu::InsertOwnerDrawnItem(unsigned position, const QString& text, unsigned flags, unsigned command,
                                  const QIcon& icon)
{
    if (!(flags & MF_BYPOSITION)) {
        UxMenu* owner = nullptr;
        int index = -1;
        if (!FindCommandOwner(position, owner, index))
            return false;
        return owner->InsertOwnerDrawnItem(unsigned(index), text, flags | MF_BYPOSITION, command, icon);
    }
    // The count is taken before AddRecord and MakeAction change anything, so `index` suits both
    // lists. With 4 items, position 2 puts the new action before the present actions()[2];
    // position 9 or kAppend gives 4, which has no action to stand before and so appends.
    const qsizetype count = actions().size();
    const qsizetype index = position == kAppend || position > count ? count : qsizetype(position);
    UxMenuItem* record = AddRecord(index, text, flags, command);
    if (!icon.isNull() && !(record->flags & MF_SEPARATOR))
        record->sharedImageIndex = AddSharedImage(icon, command);
    MakeAction(record, index < count ? actions()[index] : nullptr);
    return true;
}

bool UxMenu::InsertImageItem(unsigned position, unsigned flags, unsigned command, const QString& text,
                             const QList<QPixmap>* images, int index)
{
    QIcon icon;
    if (images && index >= 0 && index < images->size())
        icon = QIcon(Masked(images->at(index)));
    return InsertOwnerDrawnItem(position, text, flags, command, icon);
}

bool UxMenu::AppendOwnerDrawnItem(const QString& text, unsigned flags, unsigned command, const QIcon& icon)
{
    UxMenuItem* record = AddRecord(m_records.size(), text, flags, command);
    if (!icon.isNull() && !(record->flags & MF_SEPARATOR)) {
        // The given icon becomes the command's shared image, replacing an earlier one. With no
        // icon the lookup may yield -1, which MakeAction takes as no image.
        record->sharedImageIndex = AddSharedImage(icon, command);
    } else {
        record->sharedImageIndex = FindSharedImage(command);
    }
    MakeAction(record, nullptr);
    return true;
}

bool UxMenu::AppendOwnerDrawnItem(const QString& text, unsigned flags, unsigned command, const QString& imagePath)
{
    QIcon icon;
    // A missing or unreadable file is not an error: the icon stays null, and the item is still
    // appended with whatever shared image the command has.
    if (QFileInfo::exists(imagePath)) {
        const QPixmap pixmap(imagePath);
        if (!pixmap.isNull()) {
            // Scaling keeps the proportions, so a 32 by 32 file becomes 15 by 15 for the 16 by 15
            // image size. The style centres it when drawing.
            icon = QIcon(Masked(pixmap.scaled(ImageSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            highColour = true;
        }
    }
    return AppendOwnerDrawnItem(text, flags, command, icon);
}

UxMenu* UxMenu::AppendPopup(const QString& text)
{
    auto* popup = new UxMenu(this);
    // The constructor chose the look from the desktop setting, which may differ from this menu's
    // look if SetLook was called. The mask colour is not handed on.
    popup->SetLook(m_look);
    popup->m_checkImages = m_checkImages;
    popup->setTitle(text);
    m_submenus.append(popup);
    allSubmenus().append(popup);
    UxMenuItem* record = AddRecord(m_records.size(), text, MF_POPUP, 0);
    // The popup's own menuAction stands for it in this menu, so MakeAction is not used. That
    // action belongs to the popup and disappears with it, which DestroyRecord relies on.
    record->action = popup->menuAction();
    addAction(popup->menuAction());
    return popup;
}

// --- measuring --------------------------------------------------------------

int UxMenu::GetMenuWidth(bool byPosition) const
{
    Q_UNUSED(byPosition);
    int widest = 0;
    const QFontMetrics metrics(font());
    for (const QAction* action : actions()) {
        // Measures the record's text, not the action's. Actions without a record, such as those
        // added by other code, do not count.
        const UxMenuItem* record = RecordOf(action);
        if (!record || (record->flags & MF_SEPARATOR) || action->isSeparator())
            continue;
        widest = std::max(widest, UxMenuStyle::ItemWidth(metrics, record->text, m_look));
    }
    return widest;
}

void UxMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    // The text Qt prepares comes from the action; the record's text, with its own tab and shortcut
    // part, is put in its place so that measuring and painting see the same string. Popups keep
    // Qt's text.
    if (const UxMenuItem* record = RecordOf(action); record && !(record->flags & MF_POPUP))
        option->text = record->text;
}

// --- changing and finding items ------------------------------------------------

const UxMenuItem* UxMenu::RecordOf(const QAction* action) const
{
    for (const UxMenuItem* record : m_records)
        if (record->action == action)
            return record;
    return nullptr;
}

bool UxMenu::ModifyOwnerDrawnItem(unsigned command, const QString& text, const QIcon& icon)
{
    bool found = false;
    for (UxMenuItem* record : std::as_const(m_records)) {
        if ((record->flags & (MF_SEPARATOR | MF_POPUP)) || record->commandId != command)
            continue;
        found = true;
        // An empty text or a null icon means "leave as it is", so a caller can change one without
        // the other. LoadToolbarImages uses this to replace images only.
        if (!text.isEmpty()) {
            record->SetText(text);
            record->action->setText(text);
        }
        if (!icon.isNull()) {
            record->sharedImageIndex = AddSharedImage(icon, command);
            // Storing a shared image does not update actions that already hold a copy of the old
            // icon, so it is set again on each match.
            record->action->setIcon(SharedImage(record->sharedImageIndex));
        }
        record->flags = (record->flags & ~MF_BYPOSITION) | MF_OWNERDRAW;
    }
    for (UxMenu* submenu : std::as_const(m_submenus))
        found = submenu->ModifyOwnerDrawnItem(command, text, icon) || found;
    return found;
}

bool UxMenu::ModifyOwnerDrawnItem(unsigned command, const QString& text, const QColor& fill, const QColor& border,
                                  int hatch, const QSize& swatch)
{
    const QSize size = ImageSize();
    // The swatch is cut to the image size and centred. For a 16 by 15 image and a 10 by 9 swatch
    // the rectangle starts at 3, 3 and is 9 by 8; the one-pixel pen adds a pixel each way, which
    // fills exactly 10 by 9.
    const QSize box = swatch.isValid() ? swatch.boundedTo(size) : size;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRect rect((size.width() - box.width()) / 2, (size.height() - box.height()) / 2, box.width() - 1,
                     box.height() - 1);
    painter.setPen(border);
    // A `hatch` of 0 is Qt::NoBrush, which leaves only the border.
    painter.setBrush(hatch < 0 ? QBrush(fill) : QBrush(fill, Qt::BrushStyle(hatch)));
    painter.drawRect(rect);
    painter.end();
    return ModifyOwnerDrawnItem(command, text, QIcon(pixmap));
}

// Popups are searched before this menu's own items, and only the first match changes. An empty new
// text is applied here, and the icon goes to this one action without becoming the command's shared
// image.
bool UxMenu::ModifyOwnerDrawnItemByText(const QString& oldText, const QString& newText, const QIcon& icon)
{
    for (UxMenu* submenu : std::as_const(m_submenus))
        if (submenu->ModifyOwnerDrawnItemByText(oldText, newText, icon))
            return true;
    for (UxMenuItem* record : std::as_const(m_records)) {
        if (record->text != oldText)
            continue;
        record->SetText(newText);
        record->action->setText(newText);
        if (!icon.isNull())
            record->action->setIcon(icon);
        return true;
    }
    return false;
}

// Needs a valid index. The record leaves the list first, then the action leaves the menu, and only
// then are the objects deleted.
void UxMenu::DestroyRecord(qsizetype index)
{
    UxMenuItem* record = m_records.takeAt(index);
    QAction* action = record->action;
    if (auto* submenu = qobject_cast<UxMenu*>(action ? action->menu() : nullptr);
        submenu && m_submenus.contains(submenu)) {
        m_submenus.removeAll(submenu);
        allSubmenus().removeAll(submenu);
        removeAction(action);
        // Deleting the popup also deletes its menuAction, so `action` must not be used or deleted
        // after this.
        delete submenu;
    } else if (action) {
        removeAction(action);
        // Only actions made by this menu are deleted; one that belongs to another object is just
        // taken out.
        if (action->parent() == this)
            delete action;
    }
    delete record;
}

bool UxMenu::RemoveMenu(unsigned position, unsigned flags)
{
    if (!(flags & MF_BYPOSITION)) {
        UxMenu* owner = nullptr;
        int index = -1;
        // A command is first turned into the owning menu and an index, then removed there by
        // position.
        return FindCommandOwner(position, owner, index) && owner->RemoveMenu(unsigned(index), flags | MF_BYPOSITION);
    }
    if (position >= unsigned(m_records.size()))
        return false;
    DestroyRecord(qsizetype(position));
    return true;
}

bool UxMenu::DeleteMenu(unsigned position, unsigned flags)
{
    return RemoveMenu(position, flags);
}

// Looks only at this menu, not its popups, and compares the whole text including any & and
// shortcut part. The value returned is the item's index before removal.
int UxMenu::RemoveMenuByText(const QString& text, int mode)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_records.size() && index < 0; ++i)
        if (m_records[i]->text == text)
            index = i;
    if (index < 0)
        return -1;
    DestroyRecord(index);
    const int before = mode == 1 || mode == 2 ? 1 : mode == 3 ? 2 : 0;
    // Going downwards keeps the remaining indices valid. For index 5 and mode 3, items 5, 4 and 3
    // go in that order; for index 1 only item 0 is left to remove after it.
    for (int i = 0; i < before && index - 1 - i >= 0; ++i)
        DestroyRecord(index - 1 - i);
    return int(index);
}

int UxMenu::DeleteMenuByText(const QString& text, int mode)
{
    return RemoveMenuByText(text, mode);
}

QString UxMenu::GetItemText(unsigned id, unsigned flags) const
{
    if (flags & MF_BYPOSITION)
        return id < unsigned(m_records.size()) ? m_records[qsizetype(id)]->text : QString();
    // FindItemRecord is not const because it hands out a changeable record; nothing is changed
    // through it here.
    auto* self = const_cast<UxMenu*>(this);
    const UxMenuItem* record = self->FindItemRecord(id);
    return record ? record->text : QString();
}

bool UxMenu::SetItemText(unsigned id, const QString& text, unsigned flags)
{
    UxMenuItem* record = nullptr;
    if (flags & MF_BYPOSITION)
        record = id < unsigned(m_records.size()) ? m_records[qsizetype(id)] : nullptr;
    else
        record = FindItemRecord(id);
    if (!record)
        return false;
    record->SetText(text);
    if (record->action)
        record->action->setText(text);
    return true;
}

// This menu's own items win over those in popups, unlike in FindItemByText, which asks the popups
// first. The order matters when a command or text occurs twice.
UxMenuItem* UxMenu::FindItemRecord(unsigned command)
{
    for (UxMenuItem* record : std::as_const(m_records))
        if (!(record->flags & (MF_SEPARATOR | MF_POPUP)) && record->commandId == command)
            return record;
    for (UxMenu* submenu : std::as_const(m_submenus))
        if (UxMenuItem* record = submenu->FindItemRecord(command))
            return record;
    return nullptr;
}

UxMenuItem* UxMenu::FindItemByText(const QString& text)
{
    for (UxMenu* submenu : std::as_const(m_submenus))
        if (UxMenuItem* record = submenu->FindItemByText(text))
            return record;
    for (UxMenuItem* record : std::as_const(m_records))
        if (record->text == text)
            return record;
    return nullptr;
}

// Finds direct popups only, by the text stored in the record; a later setTitle on the popup does
// not change that text.
UxMenu* UxMenu::GetSubmenuByText(const QString& text)
{
    for (const UxMenuItem* record : std::as_const(m_records))
        if ((record->flags & MF_POPUP) && record->text == text)
            return qobject_cast<UxMenu*>(record->action->menu());
    return nullptr;
}

bool UxMenu::IsOwnSubmenu(const QMenu* menu)
{
    for (const QPointer<QMenu>& submenu : std::as_const(allSubmenus()))
        if (submenu == menu)
            return true;
    return false;
}

// Walks the actions in menu order and gives each a record, so afterwards index i means the same
// item in both lists. A reused record keeps its text and shared image index. Pointers to records
// that found no action are invalid after this call.
void UxMenu::RebuildItemRecords()
{
    for (UxMenuItem* record : std::as_const(m_records))
        record->matched = false;
    QList<UxMenuItem*> rebuilt;
    for (QAction* action : actions()) {
        const unsigned command = CommandOf(action);
        UxMenuItem* found = nullptr;
        for (UxMenuItem* record : std::as_const(m_records))
            if (!record->matched && (record->action == action || (command && record->commandId == command))) {
                found = record;
                break;
            }
        if (!found) {
            found = new UxMenuItem;
            found->SetText(action->menu() ? action->menu()->title() : action->text());
            found->commandId = command;
        }
        found->matched = true;
        found->action = action;
        // The flags are built afresh from the action's present state, not merged with the old
        // ones.
        found->flags = MF_OWNERDRAW | (action->isSeparator() ? MF_SEPARATOR : 0) | (action->menu() ? MF_POPUP : 0)
                       | (action->isChecked() ? MF_CHECKED : 0) | (action->isEnabled() ? 0 : MF_GRAYED);
        // The text goes from record to action, so a change other code made to a reused item's text
        // is undone here.
        if (!action->isSeparator() && !action->menu())
            action->setText(found->text);
        rebuilt.append(found);
    }
    for (UxMenuItem* record : std::as_const(m_records))
        if (!record->matched)
            delete record;
    m_records = rebuilt;
}

int UxMenu::HandleMenuChar(QChar character)
{
    // Checked item by item, not only by count: an item removed and another
    // added elsewhere would otherwise shift every index after it.
    const QList<QAction*> items = actions();
    bool matching = m_records.size() == items.size();
    for (qsizetype i = 0; matching && i < items.size(); ++i)
        matching = m_records[i]->action == items[i];
    if (!matching)
        RebuildItemRecords();
    // Both sides are lower case, so "&Open" answers to o and O alike. The first match in item
    // order wins.
    const QString wanted = QStringLiteral("&") + character.toLower();
    for (qsizetype i = 0; i < m_records.size(); ++i)
        if (m_records[i]->text.toLower().contains(wanted))
            return int(i);
    return -1;
}

bool UxMenu::LoadToolbarImages(const CToolBarEx& toolBar)
{
    if (toolBar.ImageCount() == 0)
        return false;
    for (const ToolBarButtonInfo& button : toolBar.ButtonTable())
        if (!button.IsSeparator())
            ModifyOwnerDrawnItem(unsigned(button.command), QString(), toolBar.ImageIcon(button.image));
    return true;
}

// Takes records from the end so no list entries have to move; clear() then removes actions that
// never had a record.
void UxMenu::DestroyMenu()
{
    while (!m_records.isEmpty())
        DestroyRecord(m_records.size() - 1);
    clear();
}

// Copies items rather than sharing actions, so later changes in the source do not show here. An
// action needs a number other than 0 as its data, since command 0 is appended as a separator.
bool UxMenu::LoadMenu(const QMenu& source)
{
    DestroyMenu();
    for (const QAction* action : source.actions()) {
        if (action->isSeparator()) {
            AppendOwnerDrawnItem(QString(), 0, 0);
        } else if (const QMenu* submenu = action->menu()) {
            AppendPopup(action->text())->LoadMenu(*submenu);
        } else {
            QString text = action->text();
            // The shortcut is written into the text after a tab, but only if the text does not
            // bring its own tab part.
            if (const QString shortcut = shortcutOf(action); !shortcut.isEmpty() && !text.contains(QLatin1Char('\t')))
                text += QLatin1Char('\t') + shortcut;
            const unsigned flags =
                (action->isChecked() ? MF_CHECKED : 0) | (action->isEnabled() ? 0 : MF_GRAYED)
                | (action->actionGroup() && action->actionGroup()->isExclusive() ? MF_RADIOCHECK : 0);
            AppendOwnerDrawnItem(text, flags, CommandOf(action), action->icon());
        }
    }
    AlignShortcutColumn();
    return true;
}

// Spaces are added until a label is at least as wide as the widest one plus a space. If that
// target is 64 pixels and a space is 4 wide, a label of 50 gets four spaces and ends at 66, so
// columns can differ by less than one space.
void UxMenu::AlignShortcutColumn()
{
    const QFontMetrics metrics(font());
    auto leftWidth = [&](const QString& left) {
        // The & only marks the mnemonic and takes no room on screen, so it is not measured.
        return metrics.horizontalAdvance(QString(left).remove(QLatin1Char('&')));
    };
    int target = 0;
    for (const UxMenuItem* record : std::as_const(m_records))
        target = std::max(target, leftWidth(record->text.section(QLatin1Char('\t'), 0, 0) + QLatin1Char(' ')));
    for (UxMenuItem* record : std::as_const(m_records)) {
        const qsizetype tab = record->text.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        QString left = record->text.left(tab);
        while (leftWidth(left) < target)
            left += QLatin1Char(' ');
        record->SetText(left + record->text.mid(tab));
        if (record->action)
            record->action->setText(record->text);
    }
}

// --- images and colours --------------------------------------------------------

void UxMenu::SetCheckImages(const QPixmap& unselected, const QPixmap& selected)
{
    // The list holds either both images or none, and the style tests for a size of 2 before it
    // uses them.
    m_checkImages.clear();
    if (!unselected.isNull() && !selected.isNull())
        m_checkImages = {unselected, selected};
    for (UxMenu* submenu : std::as_const(m_submenus))
        submenu->SetCheckImages(unselected, selected);
}

QSize UxMenu::ImageSize()
{
    return imageSize();
}

void UxMenu::SetImageSize(const QSize& size)
{
    if (size.isValid())
        imageSize() = size;
}

void UxMenu::SetBitmapMaskColour(const QColor& colour)
{
    m_maskColour = colour;
}
void UxMenu::ClearBitmapMaskColour()
{
    m_maskColour = QColor();
}

QPixmap UxMenu::Masked(const QPixmap& pixmap) const
{
    // An invalid colour means masking is off. The mask is applied when an image is added, so a
    // later change of colour does not touch images already stored.
    if (!m_maskColour.isValid() || pixmap.isNull())
        return pixmap;
    QPixmap masked = pixmap;
    masked.setMask(pixmap.createMaskFromColor(m_maskColour, Qt::MaskInColor));
    return masked;
}

unsigned UxMenu::CommandOf(const QAction* action)
{
    // Data that is missing or not a number gives 0, the value used for "no command".
    return action ? action->data().toUInt() : 0;
}

bool UxMenu::ReadClassicThemeSetting()
{
    // Three sources are asked in turn and the first that says classic decides: the application's
    // own style, the KDE setting, then the GTK theme name. All comparisons ignore case.
    if (QApplication::style()
        && QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        return true;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QSettings kde(config + QStringLiteral("/kdeglobals"), QSettings::IniFormat);
    if (kde.value(QStringLiteral("KDE/widgetStyle")).toString().compare(QLatin1String("Windows"), Qt::CaseInsensitive)
        == 0)
        return true;
    const QSettings gtk(config + QStringLiteral("/gtk-3.0/settings.ini"), QSettings::IniFormat);
    return gtk.value(QStringLiteral("Settings/gtk-theme-name"))
        .toString()
        .endsWith(QLatin1String("Classic"), Qt::CaseInsensitive);
}

bool UxMenu::IsClassicThemeSelected()
{
    if (!classicAnswer())
        classicAnswer() = ReadClassicThemeSetting();
    return *classicAnswer();
}

void UxMenu::SetClassicThemeOverride(std::optional<bool> classic)
{
    // Menus that already exist keep their look; only those constructed later, or code asking
    // again, see the new answer.
    classicAnswer() = classic;
}

bool UxMenu::UsesFlatLook()
{
    return !IsClassicThemeSelected();
}

bool UxMenu::HasHighColourImages()
{
    return highColour;
}

int UxMenu::FindSharedImage(unsigned command)
{
    return int(shared().commands.indexOf(command));
}

int UxMenu::AddSharedImage(const QIcon& icon, unsigned command)
{
    if (icon.isNull())
        return -1;
    SharedImages& images = shared();
    const qsizetype index = images.commands.indexOf(command);
    if (index >= 0) {
        // Replacing the icon in place keeps the index, so records that already store it stay
        // correct.
        images.icons[index] = icon;
        return int(index);
    }
    images.commands.append(command);
    images.icons.append(icon);
    return int(images.icons.size() - 1);
}

QIcon UxMenu::SharedImage(int index)
{
    const SharedImages& images = shared();
    return index >= 0 && index < images.icons.size() ? images.icons[index] : QIcon();
}

QRgb UxMenu::TintColour(QRgb colour, double f)
{
    if (!(f > 0.0 && f <= 1.0))
        return colour;
    // With f 0.3 a channel of 100 becomes 0.3 * 155 + 100 = 146.5, cut to 146. A channel of 255
    // stays 255. The alpha byte of the result is 0, so image code has to put the pixel's alpha
    // back.
    auto tint = [f](int c) { return int(f * (255 - c) + c); };
    return QRgb(tint(qRed(colour)) << 16 | tint(qGreen(colour)) << 8 | tint(qBlue(colour)));
}

QRgb UxMenu::ShadeColour(QRgb colour, double f)
{
    if (!(f > 0.0 && f <= 1.0))
        return colour;
    // With f 0.02 a channel of 255 becomes 255 - 5.1 = 249.9, cut to 249.
    auto shade = [f](int c) { return int(c - f * c); };
    return QRgb(shade(qRed(colour)) << 16 | shade(qGreen(colour)) << 8 | shade(qBlue(colour)));
}

namespace {

template <typename Change>
QImage changeOpaque(const QImage& image, Change change)
{
    // ARGB32 stores colours not multiplied by alpha, so `change` can compute with the channels
    // directly. It is called for transparent pixels too and has to deal with them itself.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            row[x] = change(row[x]);
    }
    return result;
}

} // namespace

QImage UxMenu::MakeFadedImage(const QImage& image)
{
    return changeOpaque(image, [](QRgb pixel) {
        return qAlpha(pixel) == 0 ? pixel : (TintColour(pixel, 0.3) & 0xFFFFFF) | (pixel & 0xFF000000);
    });
}

QImage UxMenu::MakeShadowImage(const QImage& image, const QColor& shadow)
{
    return changeOpaque(image, [&](QRgb pixel) {
        return qAlpha(pixel) == 0 ? pixel : (shadow.rgb() & 0xFFFFFF) | (pixel & 0xFF000000);
    });
}

QImage UxMenu::MakeGreyedImage(const QImage& image, const QColor& shadow, const QColor& replacement)
{
    return changeOpaque(image, [&](QRgb pixel) {
        if (qAlpha(pixel) == 0)
            return replacement.isValid() ? replacement.rgb() : pixel;
        // The pixel's brightness sets how far the shadow colour moves towards white, so dark parts
        // stay near the shadow and white stays white. Pixel 90, 120, 150 averages 120; with a
        // shadow channel of 100 that gives 120 / 255 * 155 + 100, cut to 172. Black gives f 0, for
        // which TintColour returns the shadow unchanged.
        const int v = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
        return (TintColour(shadow.rgb(), v / 255.0) & 0xFFFFFF) | (pixel & 0xFF000000);
    });
}

QImage UxMenu::ReplaceLightGrey(const QImage& image, const QColor& face)
{
    return changeOpaque(image, [&](QRgb pixel) {
        // Only the exact grey 0xC0C0C0 is replaced, whatever the pixel's alpha, which is kept.
        return (pixel & 0xFFFFFF) == 0xC0C0C0 ? (face.rgb() & 0xFFFFFF) | (pixel & 0xFF000000) : pixel;
    });
}

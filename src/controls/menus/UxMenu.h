#pragma once

#include "controls/menus/UxMenuItem.h"

#include <QIcon>
#include <QList>
#include <QMenu>
#include <QPixmap>

#include <optional>

class CToolBarEx;

// A menu whose items show an image column and are drawn in one of two
// looks: a classic look (raised images, highlight right of the image
// column) or a flat look (a shaded image column, a framed pale highlight).
// The look follows the desktop's setting: the classic look when the
// desktop chose a classic theme, the flat look otherwise.
//
// Items carry a command identifier (the action's data); images given for
// a command are shared by every UxMenu, so a command shows the same image
// in every menu. The menu's records follow its items one to one as long
// as items are added through this class (RebuildItemRecords repairs them
// after other code changed the menu).
class UxMenu : public QMenu
{
    Q_OBJECT

public:
    enum Look { ClassicLook, FlatLook };

    // Item flags.
    static constexpr unsigned MF_STRING = 0x0;
    static constexpr unsigned MF_GRAYED = 0x1;
    static constexpr unsigned MF_DISABLED = 0x2;
    static constexpr unsigned MF_CHECKED = 0x8;
    static constexpr unsigned MF_POPUP = 0x10;
    static constexpr unsigned MF_OWNERDRAW = 0x100;
    static constexpr unsigned MF_RADIOCHECK = 0x200;
    static constexpr unsigned MF_BYPOSITION = 0x400;
    static constexpr unsigned MF_SEPARATOR = 0x800;
    static constexpr unsigned kAppend = ~0u; // position: the end

    explicit UxMenu(QWidget* parent = nullptr);
    ~UxMenu() override;

    Look MenuLook() const { return m_look; }
    // Draws this menu (and its popups made later) in the given look.
    void SetLook(Look look);

    // Inserts an item at a position (MF_BYPOSITION, kAppend for the end)
    // or in front of the item with that command, showing image `index` of
    // `images` (none when null or out of range). Command 0 makes a
    // separator. False when no item holds the command.
    bool InsertImageItem(unsigned position, unsigned flags, unsigned command, const QString& text,
                         const QList<QPixmap>* images, int index);
    bool InsertOwnerDrawnItem(unsigned position, const QString& text, unsigned flags, unsigned command,
                              const QIcon& icon = QIcon());
    // Appends an item; without an icon the command's shared image, if any.
    bool AppendOwnerDrawnItem(const QString& text, unsigned flags, unsigned command, const QIcon& icon = QIcon());
    // Appends an item whose image is an image file or resource (SVG or
    // raster); the image becomes the command's shared image.
    bool AppendOwnerDrawnItem(const QString& text, unsigned flags, unsigned command, const QString& imagePath);
    // Appends a popup of the same look that borrows the check images.
    UxMenu* AppendPopup(const QString& text);

    // The width of the widest item as the look measures it; 0 for an
    // empty menu or separators alone. The switch is kept for callers that
    // address items by position; both forms measure the same items.
    int GetMenuWidth(bool byPosition = true) const;

    // Changes text and image of every item with the command, in this menu
    // and its popups; false when none has it.
    bool ModifyOwnerDrawnItem(unsigned command, const QString& text, const QIcon& icon);
    // The same with a colour swatch: a rectangle of `fill` with a one-pixel
    // `border`, hatched in `hatch` (a Qt::BrushStyle) or solid for -1.
    bool ModifyOwnerDrawnItem(unsigned command, const QString& text, const QColor& fill, const QColor& border,
                              int hatch = -1, const QSize& swatch = QSize());
    bool ModifyOwnerDrawnItemByText(const QString& oldText, const QString& newText, const QIcon& icon);

    // Removes an item (by position with MF_BYPOSITION, else by command,
    // searching popups); a popup is destroyed with its items.
    bool RemoveMenu(unsigned position, unsigned flags);
    bool DeleteMenu(unsigned position, unsigned flags);
    // Removes the item with a text, and with mode 1 or 2 the item before
    // it, with mode 3 the two before it. The item's index, or -1.
    int RemoveMenuByText(const QString& text, int mode = 0);
    int DeleteMenuByText(const QString& text, int mode = 0);

    QString GetItemText(unsigned id, unsigned flags) const;
    bool SetItemText(unsigned id, const QString& text, unsigned flags);
    UxMenuItem* FindItemRecord(unsigned command);
    UxMenuItem* FindItemByText(const QString& text);
    UxMenu* GetSubmenuByText(const QString& text);
    static bool IsOwnSubmenu(const QMenu* menu);
    const QList<UxMenuItem*>& ItemRecords() const { return m_records; }
    const UxMenuItem* RecordOf(const QAction* action) const;

    // Makes the records match the menu's items again, reusing them by
    // command, and makes every item's text and flags the record's.
    void RebuildItemRecords();
    // The index of the first item whose mnemonic is the character, or -1.
    int HandleMenuChar(QChar character);
    // Gives every item whose command is on the toolbar that button's image.
    bool LoadToolbarImages(const CToolBarEx& toolBar);
    // Removes every item, destroying the popups and the records; the menu
    // can be filled again afterwards.
    void DestroyMenu();
    // Rebuilds the items of another menu here, popups included.
    bool LoadMenu(const QMenu& source);
    // Pads the texts before their shortcut so the shortcuts form a column
    // at least one space right of the widest text.
    void AlignShortcutColumn();

    // Images shown instead of the drawn check mark of checked items
    // without an image: index 0 when not selected, 1 when selected.
    void SetCheckImages(const QPixmap& unselected, const QPixmap& selected);
    const QList<QPixmap>& CheckImages() const { return m_checkImages; }

    static QSize ImageSize();
    static void SetImageSize(const QSize& size);
    // Colour that is transparent in images added from raster files.
    void SetBitmapMaskColour(const QColor& colour);
    void ClearBitmapMaskColour();

    // The command of a chosen item, or 0.
    static unsigned CommandOf(const QAction* action);

    // The look in force for new menus: flat unless the desktop chose a
    // classic theme. The answer is read once per process.
    static bool IsClassicThemeSelected();
    static bool UsesFlatLook();
    // Reads the desktop's setting now: the KDE widget style "Windows" or a
    // GTK theme whose name ends in "Classic".
    static bool ReadClassicThemeSetting();
    // Forces the answer (nullopt: read the setting again on next use).
    static void SetClassicThemeOverride(std::optional<bool> classic);

    // The command images shared by all menus.
    static int FindSharedImage(unsigned command);
    static int AddSharedImage(const QIcon& icon, unsigned command);
    static QIcon SharedImage(int index);

    // Colour mixing: each channel moved the fraction f (0 < f <= 1) of the
    // way to white (Tint) or to black (Shade), truncated; the result holds
    // the three channels only (no alpha). Other f return the colour as it
    // is.
    static QRgb TintColour(QRgb colour, double f);
    static QRgb ShadeColour(QRgb colour, double f);
    // Variants of an image; transparent pixels are the background.
    static QImage MakeFadedImage(const QImage& image);
    static QImage MakeShadowImage(const QImage& image, const QColor& shadow);
    static QImage MakeGreyedImage(const QImage& image, const QColor& shadow, const QColor& replacement = QColor());
    static QImage ReplaceLightGrey(const QImage& image, const QColor& face);

    // Set once an image came from a raster or vector file rather than a
    // system image list: disabled images are then greyed, not embossed.
    static bool HasHighColourImages();

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    UxMenuItem* AddRecord(qsizetype index, const QString& text, unsigned flags, unsigned command);
    QAction* MakeAction(UxMenuItem* record, QAction* before);
    bool FindCommandOwner(unsigned command, UxMenu*& owner, int& position);
    void DestroyRecord(qsizetype index);
    QPixmap Masked(const QPixmap& pixmap) const;

    QList<UxMenuItem*> m_records;
    QList<UxMenu*> m_submenus;
    QList<QPixmap> m_checkImages;
    QColor m_maskColour;
    Look m_look;
};

#pragma once

#include "controls/fonts/CFontListManager.h"

#include <QListWidget>
#include <QPixmap>

#include <array>
#include <memory>

class CFontItem;
class CSelectedFontsPopup;
class CRecentFontList;

// A list of font face names with a small icon before each, filled from the
// font catalogue or by its owner. Names can be drawn in their own typeface,
// and a popup beside the list (CSelectedFontsPopup) shows the face under
// the pointer and, if asked, the selected faces.
//
// Two style values govern it: the style word (bits below, a value of the
// object) and the window style (the selection kind, given with the classic
// list-box bits so that pages can pass them as numbers).
class CFontListBox : public QListWidget
{
    Q_OBJECT
public:
    enum StyleBit : quint32 {
        UsePopup = 0x1,
        PopupShowsNames = 0x2, // else the sample text
        PopupListsSelected = 0x4,
        DrawInOwnFace = 0x100, // list items in their own typeface
        PopupFollowsMouse = 0x200,
        RecentPrivate = 0x400,
        RecentGlobal = 0xC00,
        RecentNamed = 0x1400,
        RecentBits = 0x1C00,
        TallItems = 0x8000,
        OwnerFilled = 0x10000, // faces come from the owner, not the catalogue
    };
    enum WindowStyle : quint32 {
        LbsMultipleSel = 0x8,
        LbsUseTabStops = 0x80,
        LbsExtendedSel = 0x800,
        LbsNoSel = 0x4000,
    };
    // Item data: the low byte is the icon column (255 none); this bit marks
    // an item of the recent section at the top.
    static constexpr quint32 kRecentItem = 0x100;
    static constexpr int kItemDataRole = Qt::UserRole;

    // Registers with the catalogue under the list name; the name also sets
    // the style word's recent-list bits.
    CFontListBox(quint32 styleWord, const FontListName& listName, QWidget* parent = nullptr);
    ~CFontListBox() override;

    // The default icon strip with 20 by 12 cells, the faces of the
    // catalogue (unless owner-filled) and a popup of at most ten faces.
    void InitDefaults();
    // Takes a strip of exactly 100 by 24 pixels: two rows (plain, selected)
    // of five cells; the first pixel of a row is that row's transparent
    // colour. Anything else is refused (false) and the strip kept.
    bool LoadIconStrip(const QPixmap& strip);
    bool LoadIconStrip(const QString& imagePath);
    // The program's own strips by number: 155, the strip of the lists of
    // faces to embed (each face marked by its kind as in every font list,
    // on key colours).
    bool LoadIconStrip(int resourceId);
    static QPixmap IconStripResource(int resourceId);

    // Sets the style word, re-registering, refilling or emptying the list
    // as the changed bits require; returns the previous word.
    quint32 SetListStyle(quint32 styleWord);
    quint32 GetListStyle() const { return m_style; }
    // Changes the window style; false when it stays the same.
    bool ModifyWindowStyle(quint32 remove, quint32 add, int unused = 0);
    quint32 GetWindowStyle() const { return m_windowStyle; }

    // In an owner-filled list: adds faces the catalogue holds at their
    // place in case-sensitive code-unit order, once each. AddFont is false
    // for an unknown name; AddFonts counts the names handled.
    bool AddFont(const QString& faceName);
    int AddFonts(const QStringList& faceNames);
    // In an owner-filled list with several selections: removes the selected
    // faces (by exact name) and returns how many were removed.
    int RemoveSelectedFonts();
    int CountSelected() const;
    int ClearSelection();
    QStringList GetFaceNames() const;

    void FillFromCatalogue();
    int InsertFontItems(const QList<CFontItem*>& items);
    int RemoveFontItems(const QList<CFontItem*>& items);
    void RefreshRecentSection();
    // Brings the list in line with the catalogue after a font change.
    void RefreshContents();

    int CalcItemHeight() const;
    virtual int GetItemFontHeight(int unused = 0) const;

    // The popup: shows, moves or hides it for the pointer or current item.
    void UpdatePopup(bool tracking, bool refresh);
    void SyncPopup(bool refresh);
    int CollectSelectedFonts(QList<CFontItem*>& items) const;
    CSelectedFontsPopup& GetPopup() { return *m_popup; }

    // Which faces may be listed, shown as recent, or removed.
    virtual bool AcceptFont(CFontItem* item);
    virtual bool AcceptRecentFont(CFontItem* item);
    virtual bool AcceptFontRemoval(CFontItem* item);
    virtual bool AcceptRecentFontRemoval(CFontItem* item);

    virtual QColor GetHighlightColor() const;
    virtual QColor GetHighlightTextColor() const;
    virtual QColor GetBackColor() const;
    virtual QColor GetItemTextColor() const;
    virtual QColor GetDisabledTextColor() const;
    virtual QColor GetSeparatorColor() const;

    // Item painting, used by the list's delegate.
    void PaintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    virtual void DrawItemText(QPainter* painter, const QRect& textRect, const QString& text) const;
    virtual void DrawCenteredText(QPainter* painter, const QRect& rect, const QString& text) const;

    virtual void OnMouseLeft();
    virtual void OnMouseHovered(Qt::MouseButtons buttons, const QPoint& point);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static QList<CFontItem*> facesNamed(const QStringList& faceNames);
    void applySelectionMode();
    void applyItemHeight();
    void registerFromStyle();
    void appendFace(CFontItem* item, int row, quint32 data = 0);
    int recentCount() const;
    void setItemSelected(int row, bool selected);

    quint32 m_style;
    quint32 m_windowStyle;
    QString m_listName;
    std::unique_ptr<CSelectedFontsPopup> m_popup;
    QPixmap m_strip;
    std::array<std::array<QPixmap, 5>, 2> m_cells;
    int m_cellWidth = 20;
    int m_cellHeight = 12;
    QPoint m_mousePos;
    bool m_mouseInside = false;
};

#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>

class QMenu;
class QToolButton;

// The bar at the top of the main window that holds the toolbars and the
// address bar as bands in rows. A band whose style has RBBS_BREAK starts
// a new row. Dragging the sizing edge under the bar makes it taller or
// shorter, and the bands are fitted into more or fewer rows. Its context
// menu shows and hides bands by their menu titles, locks the bar (no
// grippers, no sizing edge) and offers the items of the band under the
// cursor. A toolbar band that is cut off shows a chevron.
//
// A band's child that implements IReBarBandChild is told its visible size
// and gets the chevron and context-menu calls. A band is shown exactly
// when its child is: hiding the child elsewhere hides the band at the
// next layout.
class CSizableReBar : public QWidget
{
    Q_OBJECT

public:
    // Band styles.
    static constexpr unsigned RBBS_BREAK = 0x01;
    static constexpr unsigned RBBS_FIXEDSIZE = 0x02;
    static constexpr unsigned RBBS_HIDDEN = 0x08;
    static constexpr unsigned RBBS_FIXEDBMP = 0x20;
    static constexpr unsigned RBBS_GRIPPERALWAYS = 0x80;
    static constexpr unsigned RBBS_NOGRIPPER = 0x100;
    static constexpr unsigned RBBS_USECHEVRON = 0x200;

    static constexpr int ID_LOCK_TOOLBARS = 32832;
    static constexpr int kEdgeHeight = 3; // the sizing edge
    static constexpr int kMaxTitleLength = 2047;

    explicit CSizableReBar(QWidget* parent = nullptr);
    ~CSizableReBar() override;

    // Puts the bar into `parent` with the identifier `id`.
    bool Create(QWidget* parent, int id);

    // Adds a band at the end holding `child` (which the bar takes over).
    // `text` is drawn before the child, `background` tiled behind it;
    // `menuTitle` names the band in the context menu (none: not listed);
    // an always-visible band's menu item is greyed; `gripper` gives the
    // band a gripper while the bar is unlocked. The band's identifier is
    // the child's "controlId" property when it has one, else its index + 1.
    // False for a null child or one that is already a band.
    bool AddBar(QWidget* child, const QString& text, const QPixmap& background, unsigned style,
                const QString& menuTitle, bool alwaysVisible = false, bool gripper = true);
    // The same with a text colour and a background colour for the band.
    bool AddBar(QWidget* child, const QString& text, const QColor& foreground, const QColor& background, unsigned style,
                const QString& menuTitle, bool alwaysVisible = false, bool gripper = true);

    // Returns the previous state.
    bool SetLocked(bool locked);
    bool IsLocked() const { return m_locked; }
    // Whether the context menu lists the band titles and the items of the
    // band under the cursor.
    void SetMenuOptions(bool bandTitles, bool bandItems);
    // A background drawn behind every band that has none of its own.
    void SetBandBackground(const QPixmap& background);

    // The band layout in the profile: "Version" 1, "Locked", and
    // "BandStateInfo" with one line per band, "wID=%04X,cx=%d,fStyle=%08X".
    void SaveState(const QString& section) const;
    // Needs "Version" 1; bands are put in the saved order and take their
    // width, hidden and break bits. Lines naming no band are skipped.
    bool LoadState(const QString& section);

    int BandCount() const { return int(m_bands.size()); }
    int IdToIndex(int id) const;
    QWidget* BandChild(int index) const;
    unsigned BandStyle(int index) const;
    // Shows or hides a band together with its child.
    bool ShowBand(int index, bool show);
    // The band's rectangle in the bar (empty while hidden).
    QRect BandRect(int index) const;
    int RowCount() const;
    // The chevron button of a band; null unless the band is a cut-off toolbar.
    QToolButton* Chevron(int index) const;
    // Presses a band's chevron.
    void PushChevron(int index);

    // Fits the bands into as many rows as a bar of `size` holds: more
    // rows when taller, fewer when shorter (rows are joined only where
    // their bands fit side by side).
    void SizeToRect(const QSize& size);
    // The strip under the bands that sizes the bar; empty while locked.
    QRect SizingEdgeRect() const;
    // The gripper of a band, by which it is dragged to another place or
    // row; empty for a band without one (and while locked).
    QRect GripperRect(int index) const;
    // Puts a band where a gripper dragged to `point` would: into the row
    // under the point (a new row above or below the bands when outside
    // them), in front of the first band whose middle lies right of it.
    void MoveBandTo(int index, const QPoint& point);
    // Lays the bands out now.
    void RecalcLayout();

    // The context menu for a point (global); `bandChild` receives the
    // child of the band under it. Null when the menu options are both off.
    std::unique_ptr<QMenu> CreateContextMenu(const QPoint& globalPos, QWidget** bandChild);
    // Carries out a command chosen in that menu.
    void RunContextMenuCommand(int command, QWidget* bandChild);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The bar's height changed (rows were added or joined, bands shown or
    // hidden, the lock changed).
    void HeightChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Band;

    static std::unique_ptr<Band> NewBand(QWidget* child, const QString& text, unsigned style, const QString& menuTitle,
                                         bool alwaysVisible, bool gripper);
    bool AddBand(std::unique_ptr<Band> band);
    // The band at an index, or null outside the bar.
    const Band* BandAt(int index) const;
    // Gives the band its gripper bits: a gripper while unlocked, if it has one.
    void ApplyGripperStyle(Band& band) const;
    void ScheduleLayout();
    QList<QList<int>> Rows() const;
    int RowHeight(const QList<int>& row) const;
    int HeightOf(const QList<QList<int>>& rows) const;
    int BandMinWidth(const Band& band) const;
    int BandIdealWidth(const Band& band) const;
    int HeaderWidth(const Band& band) const;
    void LayoutRow(const QList<int>& row, int top, int height);
    void PlaceChild(Band& band, const QRect& content);
    bool SplitARow();
    bool JoinARow();
    void StopTracking();
    void SetRows(const QList<QList<int>>& rows);

    std::vector<std::unique_ptr<Band>> m_bands;
    QPixmap m_background;
    bool m_locked = false;
    bool m_bandTitles = true;
    bool m_bandItems = true;
    bool m_tracking = false;
    int m_draggedBand = -1;
    bool m_layoutPending = false;
    QSize m_dragSize;
    QPoint m_lastPoint;
    int m_height = 0;
    int m_id = 0;
};

#pragma once

#include "controls/toolbars/CTrueColorToolBar.h"
#include "controls/toolbars/IReBarBandChild.h"
#include "controls/toolbars/ToolBarButtonInfo.h"

#include <QHash>
#include <QList>
#include <QPointer>

class CCustomizeDialog;
class QMenu;
class QToolButton;

// How the buttons show their labels.
enum ToolBarTextOptions {
    toNone = -1,
    toTextLabels = 0, // "Show text labels": label under every image
    toTextOnRight = 1, // "Selective text on right": label right of the image, where HasButtonText
    toNoTextLabels = 2, // "No text labels"
};

// The size of the button images.
enum ToolBarIconOptions {
    ioNone = -1,
    ioSmallIcons = 0,
    ioLargeIcons = 1,
};

// The customisable toolbar: a table of every button the bar may hold (on
// the bar or only offered in the customise dialog), three text options,
// tool tips only where no label shows, a customise dialog, a chevron popup
// for the buttons its rebar band cuts off, and its layout kept in the
// profile. A derived bar supplies its images and table in Init and names
// the commands that keep their label in HasButtonText.
//
// Pressing a button emits CommandTriggered; a drop-down button emits
// DropDown with its menu (an empty UxMenu) just before the menu opens, for
// the receiver to fill.
class CToolBarEx : public CTrueColorToolBar, public IReBarBandChild
{
    Q_OBJECT

public:
    static constexpr int ID_CUSTOMIZE = 32868; // command and its menu item "&Customize..."
    static constexpr int kMaxLabelledWidth = 76; // widest button with its label under the image
    static inline const char* const kStateValue = "ToolbarStateInfo";

    explicit CToolBarEx(QWidget* parent = nullptr);
    ~CToolBarEx() override;

    // Puts the bar into `parent` with the control identifier `id` (which
    // also names its rebar band). Always succeeds here.
    bool Create(QWidget* parent, int id);
    int ControlId() const { return m_controlId; }
    // An adjustable bar can be customised (CCS_ADJUSTABLE).
    void SetAdjustable(bool adjustable) { m_adjustable = adjustable; }
    bool IsAdjustable() const { return m_adjustable; }

    // Replaces the table and the buttons: the bar holds the entries whose
    // shown byte is set, in table order; then applies the text option.
    void SetButtons(const QList<ToolBarButtonInfo>& table, ToolBarTextOptions defaultOption);
    void SetButtons(int count, const ToolBarButtonInfo* table, ToolBarTextOptions defaultOption);

    void SetTextOptions(ToolBarTextOptions option, bool update = true);
    ToolBarTextOptions GetTextOptions() const { return m_textOption; }
    ToolBarTextOptions GetDefaultTextOptions() const { return m_defaultTextOption; }
    void SetIconOptions(ToolBarIconOptions option, bool update = true);
    ToolBarIconOptions GetIconOptions() const { return m_iconOption; }

    // The layout in the profile: section `section`, binary value
    // "ToolbarStateInfo": text option and icon option (int32 each, little
    // endian), then the command of every button on the bar (int32, 0 for
    // a separator). A missing value changes nothing; a damaged one (a
    // command the table lacks, a duplicate, an unknown option, a torn
    // record) is ignored whole and the bar keeps its layout. A value of
    // just the 8-byte head restores the options and keeps the buttons.
    void SaveState(const QString& section) const;
    bool RestoreState(const QString& section);

    // Rebuilds every button from the table, keeping the order.
    void ReloadButtons();
    // Recomputes the sizes the rebar band needs and tells it.
    void UpdateParentBand();
    // Copies the table's entry for a command over `button`; a separator
    // is left as it is. False when the table has no such command.
    bool GetButtonInfo(int command, ToolBarButtonInfo& button) const;

    const QList<ToolBarButtonInfo>& ButtonTable() const { return m_table; }
    // The buttons on the bar, in order.
    const QList<ToolBarButtonInfo>& BarButtons() const { return m_buttons; }
    // Editing the buttons on the bar (the customise dialog's operations).
    // Positions outside the bar, commands the table lacks and a second
    // button for a command already on the bar are refused.
    bool InsertButton(int position, const ToolBarButtonInfo& button);
    bool DeleteButton(int position);
    bool MoveButton(int from, int to);
    // Back to the buttons shown by default and the default text option.
    void ResetButtons();

    // Opens the customise dialog (modal) when the bar is adjustable; only
    // one customise dialog is open at a time.
    void OnCustomize();
    // The bar whose customise dialog is open, or null.
    static CToolBarEx* Customizing();

    QAction* CommandAction(int command) const;
    QToolButton* ButtonWidget(int command) const;
    // Runs a command as if its button had been pressed.
    void RunCommand(int command);

    // What the rebar needs: the narrowest button and the whole bar.
    int MinimumBandWidth() const { return m_minBandWidth; }
    int IdealWidth() const { return m_idealWidth; }
    // The width of the part of the bar its band shows (the whole bar when
    // it is not in a band), and the buttons beyond it.
    int VisibleWidth() const;
    QList<ToolBarButtonInfo> CutOffButtons() const;
    // The right edge of the last button that fits in `available` pixels.
    int FittingWidth(int available) const;

    // The tip a button shows: GetButtonTip where HasButtonTip, else none.
    QString ToolTipFor(int command) const;

    static QString TextOptionName(ToolBarTextOptions option);
    static QString IconOptionName(ToolBarIconOptions option);

    virtual bool HasButtonText(int command) const;
    virtual bool HasButtonTip(int command) const;
    // The label: the part after the line feed of the command's string.
    virtual QString GetButtonText(int command) const;
    virtual QString GetButtonTip(int command) const;
    // Loads images and buttons; empty here.
    virtual void Init();
    virtual bool IsTextOptionAvailable(ToolBarTextOptions option) const;
    virtual bool IsIconOptionAvailable(ToolBarIconOptions option) const;

    void OnReBarChildSize(const QRect& band, const QRect& child) override;
    void OnChevronPushed(const QRect& chevron) override;
    void OnBandContextMenu(QMenu* menu) override;
    void OnBandCommand(int command) override;

signals:
    void CommandTriggered(int command);
    void DropDown(int command, QMenu* menu);
    // The minimum or ideal width changed.
    void BandSizeChanged();
    // Buttons were added, removed, moved or reset.
    void ToolBarChanged();

private:
    // The table's entries whose shown byte is set, in table order.
    QList<ToolBarButtonInfo> DefaultButtons() const;
    // ReloadButtons, then UpdateParentBand.
    void RebuildBar();
    QAction* EnsureAction(const ToolBarButtonInfo& button);
    void AddBarButton(const ToolBarButtonInfo& button);
    void ClearBar();
    void ApplyButtonStyle(QToolButton* widget, const ToolBarButtonInfo& button) const;
    void EqualiseLabelledWidths();
    int TableIndexOf(int command) const;
    bool ParseState(const QByteArray& value, ToolBarTextOptions& text, ToolBarIconOptions& icon,
                    QList<ToolBarButtonInfo>& buttons, bool& hasButtons) const;

    QList<ToolBarButtonInfo> m_table;
    QList<ToolBarButtonInfo> m_buttons;
    QHash<int, QAction*> m_actions;
    QHash<int, QMenu*> m_menus;
    QHash<int, QToolButton*> m_widgets;
    QList<QAction*> m_barActions;
    ToolBarTextOptions m_textOption = toNone;
    ToolBarIconOptions m_iconOption = ioNone;
    ToolBarTextOptions m_defaultTextOption = toNone;
    int m_controlId = 0;
    bool m_adjustable = false;
    int m_visibleWidth = -1;
    int m_minBandWidth = 0;
    int m_idealWidth = 0;

    static QPointer<CToolBarEx> s_customizing;
};

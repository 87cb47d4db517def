#pragma once

#include <QComboBox>
#include <QPointer>
#include <QSet>

class QAbstractItemView;
class QLineEdit;

// A combo box that shows the full text of an entry of its open list, of its
// edit field, or of its own field, in a tool tip when the text is wider
// than the space it has. A list entry's tip appears at once when the
// pointer reaches the entry; the edit field's and the combo's after the
// usual hover delay. Tips vanish after the display time (shared by all
// such combos) or when the pointer leaves.
//
// Entries can also be disabled: they cannot be chosen, and the mouse wheel
// passes over them.
class CComboBoxWithToolTip : public QComboBox
{
    Q_OBJECT
public:
    enum DropAlignment { DropLeft = 0, DropRight = 1, DropCentred = 2 };

    explicit CComboBoxWithToolTip(QWidget* parent = nullptr);
    ~CComboBoxWithToolTip() override;

    QLineEdit* GetEditWnd() const;
    QAbstractItemView* GetListWnd() const;

    // Where the open list goes when it is wider than the combo.
    void SetDropAlignment(int alignment);
    int GetDropAlignment() const { return m_dropAlignment; }

    // Turns the tips of this combo on or off.
    void EnableTips(bool enable);
    bool TipsEnabled() const { return m_tipsEnabled; }

    // Milliseconds a tip stays; shared by every combo of this kind.
    static void SetTipDisplayTime(int milliseconds);
    static int GetTipDisplayTime();

    // 0 for an index outside the list; else marks the entry and returns 1.
    int SetItemDisabled(int index, bool disabled);
    bool IsItemDisabled(int index) const { return m_disabledEntries.contains(index); }

    // The list entry whose tip was last shown or hidden, -1 after the
    // pointer left the list.
    static int GetTipEntry();

    void showPopup() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void listMouseMove(const QPoint& pos);
    bool keepsListTip(const QPoint& pos) const;
    bool showTipIfCut(const QString& text, const QFont& font, const QRect& space, QWidget* owner,
                      const QPoint& globalPos);

    QPointer<QWidget> m_listViewport; // the list as made; a view set later has no tips
    int m_dropAlignment = DropLeft;
    bool m_tipsEnabled = true;
    QSet<int> m_disabledEntries;
};

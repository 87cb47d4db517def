#pragma once

#include <QDialog>
#include <QPointer>

class CCustomizeOptionsDialog;
class CToolBarEx;
class QListWidget;
class QPushButton;

// The customise dialog of a CToolBarEx: the buttons on offer and the
// buttons on the bar side by side, with Add, Remove, Move Up, Move Down,
// Reset and the text and icon options; buttons can also be dragged from
// one list to the other or within the bar's list. Every change applies to
// the bar at once; Close keeps it. One dialog is open at a time.
class CCustomizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CCustomizeDialog(CToolBarEx* bar, QWidget* parent = nullptr);
    ~CCustomizeDialog() override;

    // The dialog that is open, or null.
    static CCustomizeDialog* Current();

    QListWidget* AvailableList() const { return m_available; }
    QListWidget* CurrentList() const { return m_current; }
    CCustomizeOptionsDialog* Options() const { return m_options; }

    // What dragging row `fromRow` of one list onto row `toRow` of a list
    // does: add, remove or move the button. False when it does nothing.
    bool DropItem(QListWidget* from, int fromRow, QListWidget* to, int toRow);

public slots:
    // Puts the selected offered button in front of the selected bar button.
    void AddSelected();
    // Takes the selected bar button off the bar.
    void RemoveSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    // The default buttons and text option of the bar.
    void Reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(int currentRow);
    void UpdateButtons();
    int SelectedBarPosition() const;

    CToolBarEx* m_bar;
    QListWidget* m_available;
    QListWidget* m_current;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_moveUp;
    QPushButton* m_moveDown;
    CCustomizeOptionsDialog* m_options;

    static QPointer<CCustomizeDialog> s_current;
};

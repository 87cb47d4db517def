#pragma once

#include <QPointer>
#include <QStatusBar>

class CRightFileListView;
class QLabel;

// The main window's status bar: the number and size of the active source
// list's files, and of its selected files. In count mode (always, unless
// switched off) every text sent to the bar -- status tips of menus and
// buttons, messages -- is swallowed and refreshes the counts instead.
class CFileCountStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int kId = 59393;
    explicit CFileCountStatusBar(QWidget* parent = nullptr);

    void SetFileList(CRightFileListView* list) { m_list = list; }

    void UpdateTotalPane(const CRightFileListView& list);
    void UpdateSelectedPane(const CRightFileListView& list);
    // Both panes from the file list, when there is one.
    void RefreshCounts();

    // A text for the bar: in count mode it refreshes the counts and is not
    // shown; true when it was swallowed.
    bool OnSetText(const QString& text);
    void EnableFileCounts() { m_countMode = true; }
    void DisableFileCounts() { m_countMode = false; }
    bool IsCountMode() const { return m_countMode; }

    QString TotalPaneText() const;
    QString SelectedPaneText() const;

    static QString TotalText(int count, const QString& size);
    static QString SelectedText(int count, const QString& size);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_total;
    QLabel* m_selected;
    QPointer<CRightFileListView> m_list;
    bool m_countMode = true;
    bool m_swallowing = false;
};

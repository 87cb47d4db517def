#pragma once

#include <QDialog>

#include <vector>

class CPDFSettingsPropertyPage;
class QListWidget;
class QStackedWidget;

// The window of one run of the settings sheet: the pages' captions in a
// list beside the current page, OK and Cancel. A page's window is made
// when it is first shown. Leaving a page takes its controls' values and
// stays when a field is refused. OK applies every opened page in order
// and stays open at the first that fails; Cancel and the close box give
// every opened page its committed values back.
class CPDFSettingsSheetDialog : public QDialog
{
    Q_OBJECT
public:
    CPDFSettingsSheetDialog(const std::vector<CPDFSettingsPropertyPage*>& pages, int startPage, QWidget* parent);
    ~CPDFSettingsSheetDialog() override;

    CPDFSettingsPropertyPage* GetActivePage() const;
    // Shows the page (making its window when needed); false when the
    // current page refuses to be left.
    bool SetActivePage(CPDFSettingsPropertyPage* page);
    bool SetActivePage(int index);
    int GetActiveIndex() const;

    // As the OK button: true when every opened page applied.
    bool Apply();

public slots:
    void accept() override;
    void reject() override;
    // Closing the sheet ends its pages' windows.
    void done(int result) override;

private:
    void OnPageSelected(int row);

    std::vector<CPDFSettingsPropertyPage*> m_pages;
    QListWidget* m_captions = nullptr;
    QStackedWidget* m_stack = nullptr;
    int m_current = -1;
};

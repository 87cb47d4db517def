#pragma once

#include "settings/CSettingsPathLooks.h"

#include <QDialog>

#include <vector>

class CPDFSettingsPropertyPage;
class QDialogButtonBox;
class QListWidget;
class QStackedWidget;

// The window of one run of the settings sheet: the pages' captions in a
// list beside the current page, OK and Cancel. A page's window is made
// when it is first shown. Leaving a page takes its controls' values and
// stays when a field is refused. OK first has the paths the opened pages
// check looked at on workers (CSettingsPathLooks): the sheet is busy
// meanwhile (OK and the pages disabled; Cancel answers). Then it applies
// every opened page in order with what was found, and stays open at the
// first that fails. Cancel and the close box give every opened page its
// committed values back.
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

    // Whether OK waits for its looks at the pages' paths.
    bool LookingAtPaths() const { return m_looks.Asking(); }

public slots:
    void accept() override;
    void reject() override;
    // Closing the sheet ends its pages' windows.
    void done(int result) override;

private:
    void OnPageSelected(int row);
    // OK's second half: true when every opened page applied.
    bool Apply(const CSettingsPathLooks::Found& found);
    void ShowBusy(bool busy);

    std::vector<CPDFSettingsPropertyPage*> m_pages;
    QListWidget* m_captions = nullptr;
    QStackedWidget* m_stack = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    int m_current = -1;
    CSettingsPathLooks m_looks{this};
};

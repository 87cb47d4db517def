#pragma once

#include "engine/tools/CDocInfoFinderSearch.h"
#include "engine/tools/CFinderProgressRelay.h"

#include <QDialog>

#include <functional>
#include <memory>

class CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults;
class QLabel;
class QProgressBar;

// The finder's progress dialog ("PDF Document Info Finder"): the folder
// and file being read, the listed folders done, the records of the current
// turn, "Total Files:" and "Found:", and Pause, Continue and Cancel. It
// runs one search (CDocInfoFinderSearch) per Run, fills the result list as
// each turn ends, and closes after the closing message, which tells a
// search that ran to its end from one that was cancelled. Escape and the
// close box act as Cancel. The GUI thread stays free: texts arrive
// coalesced and each turn's results in one call.
class CPDFDocInfoFinderProgressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CPDFDocInfoFinderProgressDialog(QWidget* parent = nullptr);
    ~CPDFDocInfoFinderProgressDialog() override;

    static QString Caption() { return QStringLiteral("PDF Document Info Finder"); }
    static QString DoneText() { return QStringLiteral("Searching PDF Files Ok!"); }
    static QString CancelledText() { return QStringLiteral("Searching PDF files has been canceled."); }

    // Runs the search modally; returns when it has ended and its closing
    // message has been answered. True when it was cancelled.
    bool Run(const DocInfoFinderRequest& request, CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults& results);

    void OnPause();
    void OnContinue();
    void OnCancel();

    CDocInfoFinderSearch* Search() const { return m_search.get(); }

    // Tests and benchmarks: called with each new search before it starts
    // (tick interval, batch limit, reader), and with the dialog once it runs.
    static void SetSearchSetupForTesting(std::function<void(CDocInfoFinderSearch&)> setup);
    static void SetStartedHookForTesting(std::function<void(CPDFDocInfoFinderProgressDialog&)> hook);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void ShowTexts(const FinderProgressTexts& texts);
    void Finish(bool cancelled);

    CFinderProgressRelay m_relay;
    std::unique_ptr<CDocInfoFinderSearch> m_search;
    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults* m_results = nullptr;
    bool m_cancelled = false;

    QLabel* m_folder = nullptr;
    QLabel* m_file = nullptr;
    QProgressBar* m_folderBar = nullptr;
    QProgressBar* m_fileBar = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_found = nullptr;
};

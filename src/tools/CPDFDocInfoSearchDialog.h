#pragma once

#include <QDialog>

#include <functional>

class CDocInfoFindOptions;
class CDragDropFileListViewForPDFDocInfoFinder;
class IDocInfoSearchListing;
class QPushButton;
class QTimer;

// "Search PDF (Find in Current Folder)": finds, among the PDF files of the
// folder the file list shows, those whose chosen document-information
// field holds the phrase (the finder's matching rule), and shows copies of
// their records in listing order. It opens no file and starts no thread:
// it tests the information the listing read, and while the listing is
// still reading, Find waits for it. The field, phrase and boxes are kept
// from one opening to the next; the list opens empty. Drops are ignored.
class CPDFDocInfoSearchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CPDFDocInfoSearchDialog(QWidget* parent = nullptr);
    ~CPDFDocInfoSearchDialog() override;

    static QString Caption() { return QStringLiteral("Search PDF (Find in Current Folder)"); }

    // Runs the dialog modally over `listing`.
    int Run(IDocInfoSearchListing& listing);

    void OnFind();

    CDragDropFileListViewForPDFDocInfoFinder* ResultList() const { return m_results; }
    // Tests: called once the dialog shows.
    static void SetShownHookForTesting(std::function<void(CPDFDocInfoSearchDialog&)> hook);

private:
    void BuildLayout();
    void Match();

    IDocInfoSearchListing* m_listing = nullptr;
    CDocInfoFindOptions* m_options = nullptr;
    QPushButton* m_find = nullptr;
    CDragDropFileListViewForPDFDocInfoFinder* m_results = nullptr;
    QTimer* m_waitForReads = nullptr;
};

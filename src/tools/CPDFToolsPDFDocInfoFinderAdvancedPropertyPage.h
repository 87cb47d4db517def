#pragma once

#include "platform/CPathLookReplies.h"

#include <QWidget>

class CDocInfoFindOptions;
class CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList;
class CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults;
class CPDFDocInfoFinderProgressDialog;
class QLineEdit;
class QPushButton;

// The "PDF Document Info Finder" page of the PDF tools window: the find
// options, the folder list with its folder field, and the result list.
// Find clears the results, checks the listed folders, builds the terms
// and runs the search behind the finder's progress dialog with the tools
// window disabled. Return in the folder field adds the folder and keeps
// the focus there; it never starts Find. Folders dropped anywhere on the
// page go to the folder list. The page's values live for the program's run
// and are not stored.
class CPDFToolsPDFDocInfoFinderAdvancedPropertyPage : public QWidget
{
    Q_OBJECT
public:
    explicit CPDFToolsPDFDocInfoFinderAdvancedPropertyPage(QWidget* parent = nullptr);
    ~CPDFToolsPDFDocInfoFinderAdvancedPropertyPage() override;

    static QString Caption() { return QStringLiteral("PDF Document Info Finder"); }

    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults* GetFindResultsView() const { return m_results; }
    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList* GetFolderListView() const { return m_folders; }
    CPDFDocInfoFinderProgressDialog* GetProgressDialog() const { return m_progress; }

    void OnBrowseFolder();
    // Looks at the typed folder beside the window (a busy cursor on the
    // page meanwhile), then adds it or says why not.
    void OnAddToFolderList();
    void OnFind();
    // A folder added is still being looked at or read.
    bool IsAddingFolder() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildFolderGroup();
    QWidget* BuildResultsGroup();
    void Warn(const QString& text);
    // The first listed folder that cannot be listed any more, or "".
    QString FirstInaccessibleFolder() const;
    void RunProgressDialog();

    CDocInfoFindOptions* m_options = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QPushButton* m_find = nullptr;
    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList* m_folders = nullptr;
    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults* m_results = nullptr;
    CPDFDocInfoFinderProgressDialog* m_progress = nullptr;
    int m_folderLooks = 0; // Add to folder list's looks under way
    CPathLookReplies m_looks{this}; // last: cut off before the rest goes
};

#pragma once

#include "platform/CPathLookReplies.h"

#include <QWidget>

#include <memory>

class CDocInfoFindOptions;
class CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList;
class CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults;
class CPDFDocInfoFinderProgressDialog;
class QLineEdit;
class QPushButton;
struct DocInfoFinderRequest;

// The "PDF Document Info Finder" page of the PDF tools window: the find
// options, the folder list with its folder field, and the result list.
// Find clears the results and takes the listed folders and the terms;
// the folders are looked at beside the window (a busy cursor on the page
// meanwhile), then the search runs behind the finder's progress dialog
// with the tools window disabled. A Find pressed again before the looks
// answered drops their answers. Return in the folder field adds the folder and keeps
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
    // Find's folders are being looked at, or its search runs.
    bool IsFinding() const { return m_findPress != 0; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildFolderGroup();
    QWidget* BuildResultsGroup();
    struct FindCheck;
    void Warn(const QString& text);
    void ShowBusy();
    // Sends a look at each of the press's folders through the door.
    void CheckFolders(const std::shared_ptr<FindCheck>& check);
    // Once every folder answered: the first in list order that cannot be
    // listed is told, else the search runs.
    void FolderAnswered(const std::shared_ptr<FindCheck>& check);
    void RunProgressDialog(const DocInfoFinderRequest& request);

    CDocInfoFindOptions* m_options = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QPushButton* m_find = nullptr;
    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList* m_folders = nullptr;
    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults* m_results = nullptr;
    CPDFDocInfoFinderProgressDialog* m_progress = nullptr;
    int m_folderLooks = 0; // Add to folder list's looks under way
    quint64 m_findPress = 0; // the Find under way, 0: none
    bool m_findChecking = false; // its folders are being looked at
    quint64 m_lastFindPress = 0;
    CPathLookReplies m_looks{this}; // last: cut off before the rest goes
};

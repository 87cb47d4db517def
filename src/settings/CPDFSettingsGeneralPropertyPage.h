#pragma once

#include "platform/CBoundedPathQuery.h"
#include "settings/CPDFSettingsPropertyPage.h"

#include <QList>

#include <functional>

class IPDFSettingsMainFrame;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// PDFBuildMode
enum PDFBuildMode : int { OneToOne = 0, AllToOne = 1 };

// "General": build mode, destination name and folder, what a job does
// with an existing destination, and four switches. The folder shown is
// the one of the list that was active when the sheet opened: the folder
// listing's (which builds from the file manager use too), or the
// drag-and-drop list's, which always builds into a set folder; left
// empty, that is the folder the file list shows at the time of the build.
class CPDFSettingsGeneralPropertyPage
    : public TPDFSettingsPropertyPage<GeneralSettingsValues, &PDFSettingsSnapshot::General>
{
public:
    CPDFSettingsGeneralPropertyPage();

    void SetMainFrame(IPDFSettingsMainFrame* mainFrame) { m_mainFrame = mainFrame; }
    // ActiveFileList as the main frame records it (the folder listing
    // without a main frame).
    int GetLastActiveFileList() const;

    int GetDestinationPDFFilePathOptionsForActiveFileList() const;
    QString GetDestinationPDFFilePathStringForActiveFileList() const;

    // The main frame's overrides around a list-file build: the committed
    // copy only, so the sheet still shows the user's own values.
    void SetBuildMode(int mode) { m_committed.BuildMode = mode; }
    void SetDestinationPDFFileNameOptions(int option) { m_committed.DestinationPDFFileNameOptions = option; }
    void SetDestinationPDFFileNameString(const QString& name) { m_committed.DestinationPDFFileNameString = name; }

    // The build mode the page shows now, not yet committed; only while
    // the sheet is open (else the working value).
    int GetCurrentBuildMode();

    // A typed folder made usable: "." and ".." resolved; trailing points
    // dropped only when the path with them is no folder and without them
    // is one, as `kindOf` (what was found of the paths
    // DestinationFolderLooks names) says.
    using KindOf = std::function<CBoundedPathQuery::Kind(const QString& path)>;
    static QString CleanDestinationFolder(const QString& path, const KindOf& kindOf);
    static QStringList DestinationFolderLooks(const QString& path);
    QStringList PathsToLookAt() override;

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;
    bool CheckValues() override;
    void CommitWorking() override;
    void RevertWorking() override;

private:
    bool IsDragDropMode() const;
    // The folder the main window's file list shows now; empty without one.
    QString FileListFolder() const;
    // A greyed text in the empty folder field: where such a build goes.
    void ShowWhatAnEmptyFolderMeans(bool dragDrop);
    class EmptyFolderHint;
    void ApplyBuildModeRule();
    void ApplyNameRule();
    void ApplyPathRule();
    void OnBrowse();
    bool CheckName();
    bool CheckFolder();

    IPDFSettingsMainFrame* m_mainFrame = nullptr;
    QList<QAbstractButton*> m_buildMode;
    QList<QAbstractButton*> m_nameOption;
    QList<QAbstractButton*> m_pathOption;
    QList<QAbstractButton*> m_existedOption;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    EmptyFolderHint* m_emptyFolderHint = nullptr; // owned by m_path
    // Says which list's destination the page shows.
    QLabel* m_pathOwner = nullptr;
    QCheckBox* m_hideWhenMinimized = nullptr;
    QCheckBox* m_skipUnsupported = nullptr;
    QCheckBox* m_openAutomatically = nullptr;
    QCheckBox* m_turnOff = nullptr;
};

#pragma once

#include "app/listmode/CListBuildExitStatus.h"
#include "app/listmode/CListFileBuildList.h"
#include "app/listmode/CShellInvokeBuildingDialog.h"
#include "app/startup/AppStartMode.h"

#include <QObject>
#include <QString>

class CBuildHandOff;
class ISettingsSheetHost;
class QThread;

// A build the file manager started with a list file: the list is read off
// the GUI thread, then the build runs with its dialog alone, as the main
// window would run it (the list's General values set for the one build and
// put back after), without the main window, its browser or the tools
// window. The job takes its sources from the list file.
class CShellListBuild : public QObject
{
    Q_OBJECT

public:
    // `settings` must outlive the build.
    CShellListBuild(AppStartMode mode, QString listFilePath, ISettingsSheetHost* settings, QObject* parent = nullptr);
    // Waits for the reading, which is bounded (a regular file of at most
    // the list format's limit).
    ~CShellListBuild() override;

    // Starts reading the list file; the build follows from the event loop.
    void Start();

signals:
    // The build has ended, or the list could not be used (the user was
    // told why): `exitCode` is a CListBuildExitStatus.
    void Finished(int exitCode);

private:
    void Build(CShellInvokeBuildingDialog::Contents contents);
    void ReportUnusableList();

    AppStartMode m_mode;
    ISettingsSheetHost* m_settings;
    QString m_listFilePath;
    CShellInvokeBuildingDialog m_list;
    CListFileBuildList m_source{m_list};
    CBuildHandOff* m_handOff;
    QThread* m_reader = nullptr;
    int m_exitStatus = CListBuildExitStatus::kNothingBuilt;
};

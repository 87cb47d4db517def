#pragma once

#include "app/lists/CRightFileListView.h"
#include "BuildJobFakes.h"

// Runs a real build job over the sources the file list answers for, with
// the engine's test fakes in place of the dialog and the power service.
inline void runRealJob(IPDFSettingsSheet& sheet, CRightFileListView* list, bool allItems)
{
    EventLog log;
    FakeView view{log};
    FakePower power{&log};
    CCreatingDestinationPDFFileDlg job(&sheet, list, false);
    job.SetSourceSelection(allItems ? 1 : 0);
    job.SetPowerService(&power);
    job.SetView(&view, &view, &view);
    if (job.OnInitDialog())
        job.BuildToPdf();
}

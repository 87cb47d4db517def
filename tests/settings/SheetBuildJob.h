#pragma once

#include "BuildJobFakes.h"
#include "settings/CPDFSettingsPropertySheet.h"

#include <gtest/gtest.h>

// A build run from a sheet's committed values through the job object, as
// the main frame runs one, with the engine tests' fakes for the file list,
// the power service, the view and the composer.
class SheetBuildJob
{
protected:
    void build(CPDFSettingsPropertySheet& sheet)
    {
        CCreatingDestinationPDFFileDlg job(&sheet, &list, false);
        job.SetPowerService(&power);
        job.SetComposer(&composer);
        job.SetView(&view, &view, &view);
        ASSERT_TRUE(job.OnInitDialog());
        job.BuildToPdf();
    }

    FakeFileList list;
    EventLog log;
    FakePower power{&log};
    FakeView view{log};
    HookedComposer composer;
};

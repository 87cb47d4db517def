// Pictures of the engine's windows for review, written into the folder
// VELMORA_SCREENSHOT_DIR names (scripts/screenshots sets it): the build
// dialog mid-build and its two questions.

#include "BuildJobFakes.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/ui/CCreatingDestinationPDFFileView.h"
#include "engine/ui/CDestinationExistsDialog.h"
#include "engine/ui/COwnerPasswordDialog.h"
#include "MidBuildProgress.h"
#include "Screenshots.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

class EngineScreenshots : public ScreenshotTest
{
protected:
    void save(QWidget& window, const QString& name)
    {
        window.show();
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        Screenshots::save(&window, name);
    }
};

TEST_F(EngineScreenshots, BuildDialogMidBuild)
{
    FakeSheet sheet;
    FakeFileList list;
    CCreatingDestinationPDFFileDlg job{&sheet, &list, false};
    CCreatingDestinationPDFFileView view(&job, &list, nullptr);
    showMidBuild(view);
    save(view, QStringLiteral("build-dialog"));
}

TEST_F(EngineScreenshots, DestinationExistsDialog)
{
    CDestinationExistsDialog dialog;
    dialog.SetExistingPath(QStringLiteral("annual report.pdf"));
    dialog.SetHasPdfSources(true);
    save(dialog, QStringLiteral("destination-exists"));
}

TEST_F(EngineScreenshots, OwnerPasswordDialog)
{
    COwnerPasswordDialog dialog;
    dialog.SetCurrentFile(QStringLiteral("/home/user/Documents/protected statement.pdf"));
    save(dialog, QStringLiteral("owner-password"));
}

} // namespace

// Pictures of the engine's windows for review, written into the folder
// VELMORA_SCREENSHOT_DIR names (scripts/screenshots sets it): the build
// dialog mid-build and while it checks the disks, its two questions and an ending that names skipped sources.

#include "BuildJobFakes.h"
#include "BuildRun.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/ui/CCreatingDestinationPDFFileView.h"
#include "engine/ui/CDestinationExistsDialog.h"
#include "engine/ui/COwnerPasswordDialog.h"
#include "MidBuildProgress.h"
#include "Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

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

// While the disks are checked before a build: only Cancel acts.
TEST_F(EngineScreenshots, BuildDialogChecking)
{
    FakeSheet sheet;
    FakeFileList list;
    CCreatingDestinationPDFFileDlg job{&sheet, &list, false};
    CCreatingDestinationPDFFileView view(&job, &list, nullptr);
    view.SetChecking(true);
    save(view, QStringLiteral("build-dialog-checking"));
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

// A build of three sources whose second could not be read: the ending, as
// the message box shows it.
class BuildEndingScreenshots : public BuildRunTest
{
protected:
    void SetUp() override
    {
        Screenshots::requireFolder();
        BuildRunTest::SetUp();
    }
};

TEST_F(BuildEndingScreenshots, EndingNamesTheSkippedSource)
{
    addImage(QStringLiteral("first photo.png"), "PNG", 1);
    addCorrupt(QStringLiteral("statement from the bank.pdf"));
    addImage(QStringLiteral("third photo.png"), "PNG", 2);
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    run();
    ASSERT_FALSE(prompts.requests().isEmpty());
    const MessageRequest ending = prompts.requests().last();
    QMessageBox box(QMessageBox::Warning, ending.caption, ending.text, QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    Screenshots::save(&box, QStringLiteral("build-ending-skipped-source"));
    // It fits a screen of 800 by 600 as it is.
    EXPECT_LE(box.frameGeometry().width(), 800);
    EXPECT_LE(box.frameGeometry().height(), 600);
}

} // namespace

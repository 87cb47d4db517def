// Pictures of the file and folder dialogs for review.
// Built into velmora_controls_screenshots, which ctest does not run; run it
// with VELMORA_SCREENSHOT_DIR naming a folder (scripts/screenshots does so).

#include "controls/dialogs/CStallSafeFileDialog.h"
#include "Screenshots.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using FileDialogScreenshots = ScreenshotTest;

// A dialog asked to start on a disk that does not answer (a FUSE mount
// whose server went away, met by this thread alone): it shows the home
// folder and says why, at its own size and at 800x600.
TEST_F(FileDialogScreenshots, ADialogAskedToStartOnADiskThatDoesNotAnswer)
{
    TempDir mounts;
    auto dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("share")));
    if (!dead->mounted() || !dead->mountInThisThread())
        GTEST_SKIP() << "a dead mount cannot be made here: " << dead->skipReason().toStdString();
    {
        CStallSafeFileDialog dialog(nullptr, QStringLiteral("Set destination PDF file path:"), dead->path());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
        Screenshots::save(&dialog, "file-dialog-disk-not-answering");
        dialog.resize(800, 600);
        Screenshots::save(&dialog, "file-dialog-disk-not-answering-800x600");
        dialog.resize(dialog.minimumSizeHint());
        Screenshots::save(&dialog, "file-dialog-disk-not-answering-smallest");
    }
    dead.reset();
}

} // namespace

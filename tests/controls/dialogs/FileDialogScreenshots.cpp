// Pictures of the file and folder dialogs for review.
// Built into velmora_controls_screenshots, which ctest does not run; run it
// with VELMORA_SCREENSHOT_DIR naming a folder (scripts/screenshots does so).

#include "controls/dialogs/CFileDialogListModel.h"
#include "controls/dialogs/CStallSafeFileDialog.h"
#include "Screenshots.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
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
        ASSERT_TRUE(UserInput::waitFor([&] { return !dialog.Going(); }));
        Screenshots::save(&dialog, "file-dialog-disk-not-answering");
        dialog.resize(800, 600);
        Screenshots::save(&dialog, "file-dialog-disk-not-answering-800x600");
        dialog.resize(dialog.minimumSizeHint());
        Screenshots::save(&dialog, "file-dialog-disk-not-answering-smallest");
    }
    dead.reset();
}

// An Open dialog in a folder of folders and files, filtered to PDFs, two
// of them chosen: at its own size, at 800x600 and at its smallest, then in
// Detail View. The files' types and icons come from the program's type
// table, read on a worker: the pictures wait for it.
TEST_F(FileDialogScreenshots, AnOpenDialogWithSeveralFilesChosen)
{
    TempDir dir;
    for (const char* folder : {"Invoices", "Letters", "Scans from the office printer, March"})
        dir.makeDir(QString::fromLatin1(folder));
    for (const char* file : {"annual report 2025.pdf", "contract.PDF", "notes.txt", "photo.jpg", "summary.pdf"})
        dir.writeFile(QString::fromLatin1(file), "%PDF-1.4\n");
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All files (*)")});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_TRUE(UserInput::waitFor([&] { return list->model()->rowCount() == 6; }));
    ASSERT_TRUE(UserInput::waitFor(
        [&] { return !list->model()->index(3, CFileDialogListModel::TypeColumn).data().toString().isEmpty(); }));
    list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(list->model()->index(5, 0), QItemSelectionModel::Select);
    Screenshots::save(&dialog, "file-dialog-open-several");
    dialog.resize(800, 600);
    Screenshots::save(&dialog, "file-dialog-open-several-800x600");
    dialog.resize(dialog.minimumSizeHint());
    Screenshots::save(&dialog, "file-dialog-open-several-smallest");
    dialog.resize(800, 600);
    UserInput::click(dialog.findChild<QAbstractButton*>(QStringLiteral("detailModeButton")));
    Screenshots::save(&dialog, "file-dialog-open-several-details-800x600");
}

// A folder whose listing does not come (a FUSE folder whose entries never
// arrive): the dialog says so under its list.
TEST_F(FileDialogScreenshots, AFolderThatDoesNotAnswer)
{
    TempDir dir;
    StalledFileSystem stalled(dir.makeDir(QStringLiteral("stalled")), {QStringLiteral("a.pdf")});
    if (!stalled.mounted())
        GTEST_SKIP() << stalled.skipReason().toStdString();
    stalled.holdListings();
    {
        CStallSafeFileDialog dialog(nullptr, QStringLiteral("Save As"), stalled.path());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
        const auto* note = dialog.findChild<QLabel*>(QStringLiteral("listingNote"));
        ASSERT_TRUE(UserInput::waitFor([&] { return note->text() == QStringLiteral("Not responding"); }));
        dialog.resize(800, 600);
        Screenshots::save(&dialog, "file-dialog-folder-not-responding-800x600");
    }
    stalled.answerListings();
}

} // namespace

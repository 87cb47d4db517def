// OK in the settings sheet with a path on a disk that holds the look at it
// (a FUSE file system of the test's own that answers once the test lets
// it): the sheet is busy and answers meanwhile, the window's thread asks
// the disk nothing, and once the disk answers the checks say what it then
// holds, with their own messages.

#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsPDFWatermarksPropertyPage.h"

#include "EventWait.h"
#include "HeldRequest.h"
#include "RecordingFileSystem.h"
#include "ScriptedPrompts.h"
#include "SheetDriver.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <unistd.h>

namespace {

struct HeldOkCase {
    const char* name;
    const char* page; // the page the path is set on
    const char* entry; // on the disk: the folder "out" or the image "mark.png"
    bool goneWhileHeld; // removed from the disk while its look waits
    const char* message; // what OK then says; none: the sheet closes
    const char* caption;
    MessageIcon icon;
};

void PrintTo(const HeldOkCase& row, std::ostream* out)
{
    *out << row.name;
}

// Puts the path where the page takes it, as a user would.
void setPath(SheetDriver& run, const QString& page, const QString& path)
{
    if (page == QStringLiteral("General")) {
        run.click(QStringLiteral("Set destination PDF file path:"));
        run.type(QStringLiteral("DestinationPDFFilePathString"), path);
    } else {
        run.choose(QStringLiteral("WatermarkType"), 1);
        run.combo(QStringLiteral("WatermarkContent"))->setEditText(path);
    }
}

bool removeFrom(const TempDir& backing, const QString& entry)
{
    const QString path = backing.filePath(entry);
    return QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
}

// The path as the page committed it.
QString committed(const CPDFSettingsPropertySheet& sheet, const QString& page)
{
    const PDFSettingsSnapshot values = sheet.GetCommittedSettings();
    return page == QStringLiteral("General") ? values.General.DestinationPDFFilePathString
                                             : values.Watermarks.ImageWatermarkContent;
}

class HeldOkTest : public testing::TestWithParam<HeldOkCase>
{
protected:
    void SetUp() override
    {
        disk = HeldRequest::mount(mounts.makeDir(QStringLiteral("disk")), backing.path());
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
        backing.makeDir(QStringLiteral("out"));
        backing.writeFile(QStringLiteral("mark.png"), "picture");
        frame.folder = mounts.path();
        sheet.SetMainFrame(&frame);
        sheet.LoadPDFSettings();
    }

    TempDir mounts;
    TempDir backing;
    std::unique_ptr<RecordingFileSystem> disk;
    TempProfile profile;
    FakeMainFrame frame;
    CPDFSettingsPropertySheet sheet;
    ScriptedPrompts prompts;
};

} // namespace

TEST_P(HeldOkTest, TheSheetWaitsBusyWhileTheDiskHoldsTheLookThenChecksWhatTheDiskHolds)
{
    const HeldOkCase& row = GetParam();
    const QString page = QString::fromLatin1(row.page);
    const QString path = disk->path() + u'/' + QLatin1String(row.entry);
    const int mark = disk->count();
    HeldRequest held(*disk, path);
    SheetDriver run(sheet);
    ASSERT_TRUE(run.open(page));
    setPath(run, page, path);
    const QString before = committed(sheet, page);
    QPushButton* ok = run.dialog().findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QPushButton* cancel = run.dialog().findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    ok->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.holding(); }, kEventWaitMs)) << "OK never looked at the path";

    // Meanwhile the sheet is busy: OK and the pages wait, Cancel answers,
    // and nothing is said or committed yet.
    EXPECT_TRUE(run.dialog().LookingAtPaths());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(run.dialog().findChild<QListWidget*>(QStringLiteral("pageList"))->isEnabled());
    EXPECT_TRUE(prompts.requests().isEmpty());
    EXPECT_EQ(committed(sheet, page), before);
    if (row.goneWhileHeld) {
        ASSERT_TRUE(removeFrom(backing, QLatin1String(row.entry)));
    }
    held.release();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.dialog().LookingAtPaths(); }, kEventWaitMs));
    EXPECT_TRUE(ok->isEnabled());
    const bool closed = run.dialog().result() == QDialog::Accepted;
    if (*row.message == '\0') {
        EXPECT_TRUE(closed) << prompts.texts().join(u'\n').toStdString();
        EXPECT_TRUE(prompts.requests().isEmpty());
        EXPECT_EQ(committed(sheet, page), path);
    } else {
        EXPECT_FALSE(closed);
        ASSERT_EQ(prompts.requests().size(), 1);
        EXPECT_EQ(prompts.requests().first().text.toStdString(), row.message);
        EXPECT_EQ(prompts.requests().first().caption, QLatin1String(row.caption));
        EXPECT_EQ(prompts.requests().first().icon, row.icon);
        EXPECT_EQ(run.dialog().GetActivePage()->Caption(), page);
        EXPECT_EQ(committed(sheet, page), before);
    }
    EXPECT_TRUE(disk->waitedForBy(::gettid(), mark).empty()) << "the window's thread asked the disk";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HeldOkTest,
    testing::Values(HeldOkCase{"DestinationFolder", "General", "out", false, "", "", MessageIcon::Warning},
                    HeldOkCase{"DestinationFolderGone", "General", "out", true, "Destination PDF file path is invalid.",
                               "General Settings", MessageIcon::Error},
                    HeldOkCase{"WatermarkImage", "Watermarks", "mark.png", false, "", "", MessageIcon::Warning},
                    HeldOkCase{"WatermarkImageGone", "Watermarks", "mark.png", true,
                               "Destination image file for watermark does not exist.", "Watermarks",
                               MessageIcon::Warning}),
    [](const testing::TestParamInfo<HeldOkCase>& info) { return std::string(info.param.name); });

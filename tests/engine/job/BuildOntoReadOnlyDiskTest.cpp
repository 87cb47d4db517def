// A destination folder on a read-only disk is refused as such by the
// build and the Merger: no question of the user's rights.

#include "BuildRun.h"
#include "SmallFileSystem.h"
#include "ToolJobFakes.h"

namespace {

QString readOnlyText(const QString& folder)
{
    return QStringLiteral("Creating destination PDF file failed.\nThe folder \"%1\" is on a read-only disk: nothing "
                          "can be written there.")
        .arg(folder);
}

class BuildOntoReadOnlyDiskTest : public BuildRunTest
{
public:
    void SetUp() override
    {
        BuildRunTest::SetUp();
        disk = std::make_unique<SmallFileSystem>(1024, out);
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
        old = disk->filePath(QStringLiteral("all.pdf"));
        dir.writeFile(QStringLiteral("out/all.pdf"), "older");
        ASSERT_TRUE(disk->remountReadOnly());
    }
    void TearDown() override { disk.reset(); }

    std::unique_ptr<SmallFileSystem> disk;
    QString old;
};

// Fault guarded: a read-only disk read "You have no permission to create
// files in the folder", which sent the user to change rights that were
// not the cause.
TEST_F(BuildOntoReadOnlyDiskTest, TheBuildSaysTheDiskIsReadOnly)
{
    addImage(QStringLiteral("a.png"), "PNG", 1);
    for (const int buildMode : {1, 0}) {
        SCOPED_TRACE(buildMode);
        general().BuildMode = buildMode;
        general().DestinationPDFFileNameString = QStringLiteral("all");
        general().WhenDestinationPDFFileExistedOptions = 1; // overwrite
        const qsizetype before = prompts.texts().size();
        run();
        EXPECT_EQ(prompts.texts().mid(before),
                  QStringList({readOnlyText(out),
                               QStringLiteral("Building process stopped: the destination PDF file could not be "
                                              "made.\nNo destination PDF file has been written.")}));
    }
    EXPECT_EQ(readFileBytes(old), QByteArray("older"));
}

TEST_F(BuildOntoReadOnlyDiskTest, TheMergerSaysTheDiskIsReadOnly)
{
    FakeToolPage tool(PDFToolKind::Merge);
    for (const char* name : {"a.pdf", "b.pdf"}) {
        const QString path = source(QString::fromLatin1(name));
        ASSERT_TRUE(ImageFixtures::writePdf(path, QList<QSizeF>(2, QSizeF(200, 280))));
        tool.add(path);
    }
    tool.options.DestinationLocation = out;
    tool.options.DestinationPDFFilePath = disk->filePath(QStringLiteral("merged.pdf"));
    FakeToolDialog dialog(PDFToolKind::Merge);
    CCreatingDestinationPDFFileDlg job(nullptr, nullptr, false);
    job.SetSourceSelection(1);
    const ToolJobResult result = RunToolJob(job, tool, dialog);
    EXPECT_EQ(result.End, ToolJobResult::Ending::Stopped);
    ASSERT_EQ(dialog.messages.size(), 1) << dialog.messages.join(u'\n').toStdString();
    EXPECT_TRUE(dialog.messages.first().endsWith(u'|' + readOnlyText(out))) << dialog.messages.first().toStdString();
}

} // namespace

// The tools' outputs on a disk that fills part-way while it still shows
// room: no damaged file is put in place, an older one is kept, and the job
// stops at the first output the disk refuses instead of trying the next
// source on the same disk.

#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "ImageFixtures.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"
#include "ToolJobFakes.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Less than any output's first part: each fails while it is written.
constexpr qint64 kRoom = 200;

struct ToolOnFullDiskCase {
    const char* name;
    PDFToolKind kind;
    const char* firstOutput;
    const char* ending; // the closing message's first line
    bool older; // a file of the first output's name is there (overwrite)
};

void PrintTo(const ToolOnFullDiskCase& c, std::ostream* out)
{
    *out << c.name;
}

class ToolJobsOntoFullDiskTest : public ::testing::TestWithParam<ToolOnFullDiskCase>
{
public:
    void SetUp() override
    {
        src = dir.makeDir(QStringLiteral("src"));
        out = dir.makeDir(QStringLiteral("out"));
        backing = dir.makeDir(QStringLiteral("backing"));
        disk = std::make_unique<RecordingFileSystem>(out, backing);
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
    }
    void TearDown() override { disk.reset(); }

    FakeToolPage page(PDFToolKind kind)
    {
        FakeToolPage tool(kind);
        for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
            const QString path = src + u'/' + QString::fromLatin1(name);
            EXPECT_TRUE(ImageFixtures::writePdf(path, QList<QSizeF>(3, QSizeF(200, 280)), path));
            tool.add(path);
        }
        tool.options.DestinationLocation = out;
        tool.options.DestinationPDFFilePath = out + QStringLiteral("/merged.pdf");
        tool.options.SplitByPartCount = false;
        tool.options.SplitPagesPerPart = 2;
        tool.options.ExtractMode = 1;
        tool.options.PageRangeMode = 1;
        tool.options.PagePreset = 0; // the first page
        return tool;
    }

    ToolJobResult run(const FakeToolPage& tool, FakeToolDialog& dialog)
    {
        CCreatingDestinationPDFFileDlg job(nullptr, nullptr, false);
        job.SetDestinationExistsPrompt(&exists);
        job.SetSourceSelection(1);
        return RunToolJob(job, tool, dialog);
    }

    TempDir dir;
    QString src;
    QString out;
    QString backing;
    std::unique_ptr<RecordingFileSystem> disk;
    ScriptedExistsPrompt exists;
};

// Fault guarded: split, extract and remove reported the full disk and went
// on with the next source, onto the same full disk, once per source.
TEST_P(ToolJobsOntoFullDiskTest, TheFirstRefusedOutputStopsTheJobAndLeavesNothing)
{
    const ToolOnFullDiskCase& c = GetParam();
    const QString first = QString::fromLatin1(c.firstOutput);
    const QByteArray older = QByteArrayLiteral("the user's older file");
    if (c.older) {
        dir.writeFile(QStringLiteral("backing/") + first, older);
        exists.script.push_back(ScriptedExistsPrompt::Answer{ExistsOverwrite, QString()});
    }
    const FakeToolPage tool = page(c.kind);
    disk->setFullAfter(kRoom);
    FakeToolDialog dialog(c.kind);
    const ToolJobResult result = run(tool, dialog);

    EXPECT_EQ(result.End, ToolJobResult::Ending::Stopped);
    EXPECT_EQ(dialog.messages,
              QStringList{ToolJobResult::ToolCaption(c.kind) + QStringLiteral("|Couldn't write ") + out + u'/' + first
                          + QStringLiteral(": its disk is full.\nEnsure your free disk space is enough!")});
    EXPECT_EQ(result.ClosingMessage().text,
              QString::fromLatin1(c.ending) + QStringLiteral("\n0 of 3 source PDF files have been processed."));
    // Neither a damaged output nor a temporary file.
    const QStringList left = QDir(backing).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, c.older ? QStringList{first} : QStringList());
    if (c.older) {
        EXPECT_EQ(readFileBytes(backing + u'/' + first), older);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolJobsOntoFullDiskTest,
    ::testing::Values(ToolOnFullDiskCase{"Merge", PDFToolKind::Merge, "merged.pdf",
                                         "Merging source PDF files stopped because of an error.", false},
                      ToolOnFullDiskCase{"MergeOverAnOlderFile", PDFToolKind::Merge, "merged.pdf",
                                         "Merging source PDF files stopped because of an error.", true},
                      ToolOnFullDiskCase{"Split", PDFToolKind::Split, "a_1.pdf",
                                         "Splitting source PDF files stopped because of an error.", false},
                      ToolOnFullDiskCase{"Extract", PDFToolKind::Extract, "a_ExtractedOk.pdf",
                                         "Extracting source PDF pages stopped because of an error.", false},
                      ToolOnFullDiskCase{"Remove", PDFToolKind::Remove, "a_RemovedOk.pdf",
                                         "Removing PDF pages stopped because of an error.", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

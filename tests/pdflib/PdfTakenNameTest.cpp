// How a finished document takes its name: only while the name is free
// unless it is to replace, asking for another name when something took it
// meanwhile; and a destination that names a folder is refused at once.

#include "pdflib/PdfLib.h"
#include "platform/CTargetFolder.h"
#include "platform/NoReplaceRename.h"

#include "PdfCheck.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PlacementCase {
    const char* name;
    bool replace;
    // The names the document is given when its name was taken ("" gives up).
    std::vector<std::string> answers;
    // Files made in "out" while the document is written.
    std::vector<std::string> madeMeanwhile;
    // What "out" holds afterwards: the file with the document (""
    // when it was given up), and the error PDF_close threw (0 none).
    std::string documentFile;
    int error;
    std::vector<std::string> asked;
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class PdfTakenNameTest : public ::testing::TestWithParam<PlacementCase>
{
};

// Fault guarded: the finished file was renamed over whatever had taken its
// name while it was written: a file another program (or another build)
// made there was lost.
TEST_P(PdfTakenNameTest, FinishedFileTakesOnlyAFreeNameUnlessItReplaces)
{
    const PlacementCase& c = GetParam();
    TempDir dir;
    const QString out = dir.makeDir(QStringLiteral("out"));
    std::vector<std::string> asked;
    std::vector<std::string> answers = c.answers;
    PDF* p = PDF_new();
    PDF_set_placement(p, c.replace, [&](const std::string& taken, bool& replace) {
        asked.push_back(taken);
        replace = false;
        if (answers.empty())
            return std::string();
        const std::string next = answers.front();
        answers.erase(answers.begin());
        return next;
    });
    ASSERT_EQ(PDF_begin_document(p, QFile::encodeName(out + QStringLiteral("/report.pdf")).constData(), 0, ""), 1);
    PDF_begin_page(p, 100, 100);
    PDF_end_page(p);
    for (const std::string& name : c.madeMeanwhile)
        dir.writeFile(QStringLiteral("out/") + QString::fromStdString(name), "someone else's");
    int error = 0;
    try {
        PDF_close(p);
    } catch (const PdfLibError& e) {
        error = e.number();
    }
    PDF_delete(p);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(asked, c.asked);
    QStringList expected;
    for (const std::string& name : c.madeMeanwhile)
        expected << QString::fromStdString(name);
    if (!c.documentFile.empty() && !expected.contains(QString::fromStdString(c.documentFile)))
        expected << QString::fromStdString(c.documentFile);
    expected.sort();
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), expected) << "no temporary file is left";
    for (const std::string& name : c.madeMeanwhile) {
        if (name == c.documentFile)
            continue;
        EXPECT_EQ(readFileBytes(dir.filePath(QStringLiteral("out/") + QString::fromStdString(name))),
                  QByteArray("someone else's"));
    }
    if (!c.documentFile.empty()) {
        const QString written = dir.filePath(QStringLiteral("out/") + QString::fromStdString(c.documentFile));
        EXPECT_EQ(PdfCheck::pageCount(written), 1);
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(written, &report)) << report.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PdfTakenNameTest,
    ::testing::Values(
        PlacementCase{"FreeNameIsTaken", false, {}, {}, "report.pdf", 0, {}},
        PlacementCase{
            "TakenNameAsksForTheNext", false, {"report (1).pdf"}, {"report.pdf"}, "report (1).pdf", 0, {"report.pdf"}},
        PlacementCase{"NextNameTakenTooAsksAgain",
                      false,
                      {"report (1).pdf", "report (2).pdf"},
                      {"report.pdf", "report (1).pdf"},
                      "report (2).pdf",
                      0,
                      {"report.pdf", "report (1).pdf"}},
        PlacementCase{"NoOtherNameGivesTheDocumentUp", false, {}, {"report.pdf"}, "", PdfErrNameTaken, {"report.pdf"}},
        PlacementCase{"ReplacingTakesTheNameWhateverHasIt", true, {}, {"report.pdf"}, "report.pdf", 0, {}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// Fault guarded: where the finished document was put in place by a link
// (file systems without the exclusive rename, such as NFS) and its
// temporary name could not be removed after it, the temporary file stayed
// as a second name of the PDF without a word.
TEST(PdfTakenNameFaultTest, TemporaryNameThatStaysIsSaid)
{
    TempDir dir;
    const QString out = dir.makeDir(QStringLiteral("out"));
    struct FaultScope {
        FaultScope() { SetNoReplaceRenameFaultForTesting(NoReplaceRenameFault::OldNameStays); }
        ~FaultScope() { SetNoReplaceRenameFaultForTesting(NoReplaceRenameFault::None); }
    } fault;
    PDF* p = PDF_new();
    PDF_set_placement(p, false, {});
    ASSERT_EQ(PDF_begin_document(p, QFile::encodeName(out + QStringLiteral("/report.pdf")).constData(), 0, ""), 1);
    PDF_begin_page(p, 100, 100);
    PDF_end_page(p);
    int error = 0;
    std::string reason;
    try {
        PDF_close(p);
    } catch (const PdfLibError& e) {
        error = e.number();
        reason = e.reason();
    }
    EXPECT_EQ(error, PdfErrCannotWrite);
    EXPECT_NE(reason.find("it was written, but its temporary file \"."), std::string::npos) << reason;
    EXPECT_NE(reason.find("\" beside it, a second name of the same file, could not be removed ("), std::string::npos)
        << reason;
    PDF_delete(p);
    // Removed at the end after all, where it can be.
    EXPECT_EQ(dir.fileNames(QStringLiteral("out")), QStringList{QStringLiteral("report.pdf")});
    EXPECT_EQ(PdfCheck::pageCount(dir.filePath(QStringLiteral("out/report.pdf"))), 1);
}

// Fault guarded: a destination that ends in "/" or names a folder began a
// document; the build failed only at its close, saying the disk was full.
TEST(PdfWriteTest, DestinationThatNamesAFolderIsRefusedAtOnce)
{
    TempDir dir;
    const QString out = dir.makeDir(QStringLiteral("out"));
    dir.makeDir(QStringLiteral("out/sub.pdf"));
    const std::pair<QString, std::string> cases[] = {
        {out + QStringLiteral("/"), "it names a folder"},
        {out + QStringLiteral("/sub.pdf"), "it is a folder"},
    };
    for (const auto& [destination, reason] : cases) {
        PDF* p = PDF_new();
        EXPECT_EQ(PDF_begin_document(p, QFile::encodeName(destination).constData(), 0, ""), -1)
            << destination.toStdString();
        EXPECT_EQ(PDF_get_errnum(p), PdfErrCannotCreate);
        EXPECT_EQ(std::string(PDF_get_errreason(p)), reason);
        PDF_delete(p);
    }
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("sub.pdf")})
        << "nothing was left in the folder";
}

// The folder is opened before the document begins: a link put in its place
// after that is never followed.
// Fault guarded: the destination was looked up by path when the document
// began, after the job had chosen the name in the folder it checked.
TEST(PdfWriteTest, DocumentBegunInAnOpenedFolderLandsThereWhateverItsPathBecomes)
{
    TempDir dir;
    const QString out = dir.makeDir(QStringLiteral("out"));
    const QString other = dir.writeFile(QStringLiteral("other/report.pdf"), "other's file");
    CTargetFolder folder;
    ASSERT_TRUE(folder.openFolder(QFile::encodeName(out).toStdString()));
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("out"), QStringLiteral("moved")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("other")), out));
    PDF* p = PDF_new();
    PDF_set_placement(p, false, {});
    ASSERT_EQ(PDF_begin_document_in(p, folder, QFile::encodeName(out + QStringLiteral("/report.pdf")).constData(), ""),
              1);
    PDF_begin_page(p, 100, 100);
    PDF_end_page(p);
    EXPECT_NO_THROW(PDF_close(p));
    PDF_delete(p);
    EXPECT_EQ(PdfCheck::pageCount(dir.filePath(QStringLiteral("moved/report.pdf"))), 1);
    EXPECT_EQ(readFileBytes(other), QByteArray("other's file"));
    EXPECT_EQ(dir.fileNames(QStringLiteral("other")), QStringList{QStringLiteral("report.pdf")});
}

} // namespace

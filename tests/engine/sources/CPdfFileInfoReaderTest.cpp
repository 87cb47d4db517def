/*
 * Checks what CPdfFileInfoReader reports for PDFs that are readable, locked, damaged or missing.
 * Each test writes its file into a TempDir, reads it back and compares counts, labels and document
 * information. Negative page counts tell the failures apart: -2 for a protected file and -1 for
 * one that can't be read. The detailed reader and the quiet counter work without a prompt, while
 * the job's counter goes through a CSourcePdfOpener that can ask for a password.
 */
#include "engine/sources/CPdfFileInfoReader.h"

#include "engine/sources/CSourcePdfOpener.h"
#include "ImageFixtures.h"
#include "pdflib/PdfLib.h"
#include "RecordingJobMessages.h"
#include "TempDir.h"
#include "ToolJobFakes.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// A PDF with document information, written by the PDF layer.
QString writeWithInfo(const TempDir& dir, const QString& name, const std::vector<std::pair<const char*, QString>>& info,
                      int pages)
{
    const QString path = dir.filePath(name);
    PDF* pdf = PDF_new();
    // A length of 0 tells the library that the file name ends at its zero byte.
    PDF_begin_document(pdf, path.toUtf8().constData(), 0, "");
    for (const auto& [key, value] : info)
        PDF_set_info(pdf, key, value.toUtf8().constData());
    for (int i = 0; i < pages; ++i) {
        PDF_begin_page(pdf, 200, 200);
        PDF_end_page(pdf);
    }
    // Closing completes the file and deleting frees the handle, so the path can be read as soon as
    // this function returns.
    PDF_close(pdf);
    PDF_delete(pdf);
    return path;
}

TEST(PdfFileInfoReaderTest, ReadableFileGivesCountTextsAndUnprotected)
{
    TempDir dir;
    // Longer than the field allows, to show that the text is cut to 511 characters and not
    // refused.
    const QString keywords(600, QLatin1Char('k'));
    const QString path = writeWithInfo(dir, QStringLiteral("a.pdf"),
                                       {{"Title", QStringLiteral("Quarterly Report \u00e9\u4e2d")},
                                        {"Author", QStringLiteral("Ann")},
                                        {"Keywords", keywords}},
                                       3);
    PdfFileInfo info;
    EXPECT_TRUE(CPdfFileInfoReader::ReadPdfFileInfo(path, info));
    EXPECT_EQ(info.PageCount, 3);
    EXPECT_EQ(info.IsProtected, 0);
    EXPECT_EQ(info.PageCountText, QStringLiteral("3"));
    EXPECT_EQ(info.SecurityText, QStringLiteral("Unprotected"));
    EXPECT_EQ(info.InfoTitle, QStringLiteral("Quarterly Report \u00e9\u4e2d"));
    EXPECT_EQ(info.InfoAuthor, QStringLiteral("Ann"));
    // A field that was never set is empty in a readable file; "*" and "-" are kept for protected
    // and unreadable ones.
    EXPECT_EQ(info.InfoSubject, QString());
    EXPECT_EQ(info.InfoKeywords, keywords.left(511));
}

TEST(PdfFileInfoReaderTest, FieldsAreCutOnACharacterBoundary)
{
    // Each emoji takes two UTF-16 units. A cut at 255 would fall between the halves of the first
    // one, at units 254 and 255, so the result has to stop at 254.
    QString text(254, QLatin1Char('a'));
    text += QString::fromUcs4(U"\U0001F600\U0001F600");
    EXPECT_EQ(PdfFileInfo::Cut(text, 255), QString(254, QLatin1Char('a')));
    EXPECT_EQ(PdfFileInfo::Cut(QStringLiteral("abc"), 255), QStringLiteral("abc"));
}

struct StateCase {
    const char* name;
    // Makes the file in the given folder and returns its path; the Missing row returns a path
    // where nothing was written.
    std::function<QString(const TempDir&)> make;
    // ReadPdfFileInfo
    bool read;
    int pageCount;
    int isProtected;
    const char* countText;
    const char* securityText;
    // One text for all four information fields, since each row expects the same in each of them.
    const char* infoText;
    // the quiet counter
    int quietCount;
    bool quietProtected;
};

void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

QString plainPdf(const TempDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("plain.pdf"));
    // EXPECT is used because ASSERT macros need a function that returns void. The list holds four
    // pages of equal size, hence the count of 4 in the tests.
    EXPECT_TRUE(ImageFixtures::writePdf(path, QList<QSizeF>(4, QSizeF(100, 100))));
    return path;
}

class PdfFileStateTest : public ::testing::TestWithParam<StateCase>
{
};

// Fault guarded: damaged and missing files were labelled "Password
// protected"; only a file that needs a password is protected.
TEST_P(PdfFileStateTest, OnlyAFileThatNeedsAPasswordIsProtected)
{
    const StateCase& c = GetParam();
    TempDir dir;
    const QString path = c.make(dir);
    PdfFileInfo info;
    EXPECT_EQ(CPdfFileInfoReader::ReadPdfFileInfo(path, info), c.read);
    EXPECT_EQ(info.PageCount, c.pageCount);
    EXPECT_EQ(info.IsProtected, c.isProtected);
    EXPECT_EQ(info.PageCountText, QString::fromLatin1(c.countText));
    EXPECT_EQ(info.SecurityText, QString::fromLatin1(c.securityText));
    for (const QString* text : {&info.InfoTitle, &info.InfoAuthor, &info.InfoSubject, &info.InfoKeywords})
        EXPECT_EQ(*text, QString::fromLatin1(c.infoText));

    CPdfFileInfoReader::PageCountResult quiet;
    // Returns true even for damaged and missing files: the outcome is in the result's count and
    // flag, not in the return value.
    EXPECT_TRUE(CPdfFileInfoReader::GetPdfPageCountQuietly(path, quiet));
    EXPECT_EQ(quiet.Count, c.quietCount);
    EXPECT_EQ(quiet.Protected, c.quietProtected);
}

INSTANTIATE_TEST_SUITE_P(
    States, PdfFileStateTest,
    ::testing::Values(
        StateCase{"Readable", plainPdf, true, 4, 0, "4", "Unprotected", "", 4, false},
        StateCase{"NeedsPassword",
                  [](const TempDir& dir) {
                      const QString path = dir.filePath(QStringLiteral("locked.pdf"));
                      // The plain file is written beside the encrypted one under another name, so
                      // the input is not overwritten while it is read.
                      EXPECT_TRUE(ImageFixtures::encryptPdf(plainPdf(dir), path, QStringLiteral("user"),
                                                            QStringLiteral("owner"), 128, true));
                      return path;
                  },
                  false, -2, 1, "*", "Password protected", "*", -2, true},
        StateCase{"OwnerLockedPagesWithoutUserPassword",
                  [](const TempDir& dir) {
                      const QString path = dir.filePath(QStringLiteral("restricted.pdf"));
                      // The user password is empty, so only the owner password and the ban on
                      // changes restrict this file. It is still reported exactly like the one that
                      // needs a user password.
                      EXPECT_TRUE(ImageFixtures::encryptPdf(plainPdf(dir), path, QString(), QStringLiteral("owner"),
                                                            128, false, {QStringLiteral("--modify=none")}));
                      return path;
                  },
                  false, -2, 1, "*", "Password protected", "*", -2, true},
        StateCase{"Damaged",
                  [](const TempDir& dir) {
                      // Starts with a valid header but has no PDF structure behind it, so checking
                      // the first bytes alone would not reveal the damage.
                      return dir.writeFile(QStringLiteral("damaged.pdf"), "%PDF-1.4\nthis is not a PDF body\n");
                  },
                  false, -1, 0, "-", "Can't Access PDF", "-", -1, false},
        StateCase{"NotAPdf",
                  [](const TempDir& dir) { return dir.writeFile(QStringLiteral("text.pdf"), QByteArray(300, 'x')); },
                  false, -1, 0, "-", "Can't Access PDF", "-", -1, false},
        StateCase{"Missing", [](const TempDir& dir) { return dir.filePath(QStringLiteral("missing.pdf")); }, false, -1,
                  0, "-", "Can't Access PDF", "-", -1, false}));

TEST(PdfFileInfoReaderTest, JobCounterAsksForThePasswordAndCancelGivesNoCount)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(ImageFixtures::encryptPdf(plainPdf(dir), path, QStringLiteral("user"), QStringLiteral("owner"), 40,
                                          false, {QStringLiteral("--modify=n")}));
    ScriptedPasswordPrompt prompt;
    RecordingJobMessages messages;
    CSourcePdfOpener opener;
    // The opener is given the prompt's address; the prompt is declared earlier and so outlives it.
    opener.SetPrompts(&prompt, nullptr);
    prompt.cancel();
    // A value no count can have, so the check after the Cancel proves that the variable was left
    // untouched.
    int count = -7;
    EXPECT_FALSE(CPdfFileInfoReader::GetPdfPageCount(path, count, opener, messages));
    EXPECT_EQ(count, -7);
    // The same opener is used again, so a Cancel must not be remembered as the answer for this
    // file. The owner password opens it as well as the user password would.
    prompt.answer(QStringLiteral("owner"));
    EXPECT_TRUE(CPdfFileInfoReader::GetPdfPageCount(path, count, opener, messages));
    EXPECT_EQ(count, 4);
    // Neither the cancelled try nor the successful one may report a message to the job.
    EXPECT_TRUE(messages.silent()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace

/*
 * Writes password-protected one-page files and asks outside tools how they are encrypted, who may
 * open them and which rights remain. writeProtected sets the protection parameters before the
 * document begins and returns the closed file, which the tests then inspect through PdfCheck. One
 * parameterized test ties each compatibility level to its encryption; the others cover permission
 * words, a user password on its own, and passwords with letters beyond ASCII.
 */
#include "pdflib/PdfLib.h"

#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// The file name depends on the compatibility level alone, so a second call at the same level in
// one directory uses the same path. Inspect each file before writing the next.
QString writeProtected(const TempDir& dir, const char* compatibility, const char* permissions,
                       const char* user = "user", const char* master = "owner")
{
    const QString out = dir.filePath(QStringLiteral("protected-%1.pdf").arg(compatibility));
    PdfPtr p = newPdf();
    PDF_set_parameter(p.get(), "compatibility", compatibility);
    PDF_set_parameter(p.get(), "userpassword", user);
    PDF_set_parameter(p.get(), "masterpassword", master);
    // An empty string means the parameter is not set at all, leaving the library's default
    // permissions in force.
    if (*permissions)
        PDF_set_parameter(p.get(), "permissions", permissions);
    EXPECT_EQ(beginDocument(p.get(), out), 1);
    PDF_begin_page(p.get(), 200, 100);
    PDF_end_page(p.get());
    PDF_close(p.get());
    return out;
}

// R is the revision of the standard security handler as qpdf reports it, and method is the stream
// cipher, empty where qpdf names none.
struct Level {
    const char* compatibility;
    int R;
    const char* method;
};

class PdfSecurityLevelTest : public ::testing::TestWithParam<Level>
{
};

} // namespace

TEST_P(PdfSecurityLevelTest, EachLevelHasItsEncryption)
{
    TempDir dir;
    const Level level = GetParam();
    const QString out = writeProtected(dir, level.compatibility, "");
    const PdfCheck::Encryption enc = PdfCheck::encryption(out, "user");
    EXPECT_TRUE(enc.encrypted);
    // Levels 1.5 and 1.6 share revision 4, so the stream method below is what tells RC4 from AES.
    EXPECT_EQ(enc.R, level.R);
    // qpdf names the stream method only for crypt filters (R 4); R 2 and 3
    // are RC4 by definition.
    EXPECT_EQ(enc.streamMethod.toStdString(), level.method);
    EXPECT_EQ(PdfCheck::info(out, "user").value("PDF version").toStdString(), level.compatibility);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report, "owner")) << report.toStdString();

    EXPECT_EQ(PdfCheck::pageCount(out), -1) << "no page without a password";
    EXPECT_EQ(PdfCheck::pageCount(out, "user"), 1);
    const auto shown = PdfCheck::run("qpdf", {"--password=owner", "--show-encryption", out});
    // qpdf says which kind of password it was given, which proves that the master password opens
    // the file as owner and not merely as user.
    EXPECT_TRUE(shown.out.contains("Supplied password is owner password")) << shown.out.constData();
}

INSTANTIATE_TEST_SUITE_P(Levels, PdfSecurityLevelTest,
                         ::testing::Values(Level{"1.3", 2, ""}, Level{"1.4", 3, ""}, Level{"1.5", 4, "RC4"},
                                           Level{"1.6", 4, "AESv2"}));

TEST(PdfSecurityTest, PermissionWordsDenyTheirRights)
{
    TempDir dir;
    struct Word {
        const char* word;
        const char* right;
    };
    // Pairs each permission word with the name under which qpdf lists the right it should take
    // away.
    const Word words[] = {
        {"noprint", "print low resolution"},
        {"nomodify", "modify other"},
        {"nocopy", "extract for any purpose"},
        {"noannots", "modify annotations"},
        {"noassemble", "modify document assembly"},
        {"noaccessible", "extract for accessibility"},
        {"noforms", "modify forms"},
        {"nohiresprint", "print high resolution"},
    };
    for (const char* level : {"1.4", "1.5", "1.6"})
        for (const Word& w : words) {
            // qpdf writes accessibility allowed with crypt filters (R 4), as
            // PDF 2.0 asks; "noaccessible" takes effect at 1.4.
            if (std::string(w.word) == "noaccessible" && std::string(level) != "1.4")
                continue;
            const QString out = writeProtected(dir, level, w.word);
            const PdfCheck::Encryption enc = PdfCheck::encryption(out, "user");
            // Looking up a missing key gives false, so a misspelt right would pass as denied
            // below. Its presence has to be checked first.
            ASSERT_TRUE(enc.allowed.contains(w.right)) << w.word;
            EXPECT_FALSE(enc.allowed.value(w.right)) << w.word;
            // Counting the denied rights shows that a word does not take away more than it should.
            // Two are tolerated for the reasons given below.
            int denied = 0;
            for (bool allowed : enc.allowed)
                denied += allowed ? 0 : 1;
            // Denying modification also denies "modify anything"; high-resolution
            // printing goes with printing.
            EXPECT_LE(denied, 2) << w.word;
        }
}

TEST(PdfSecurityTest, Level13KnowsOnlyFourPermissions)
{
    TempDir dir;
    // Eight words are passed, although this level has four permissions; the surplus ones must not
    // stop the document from being written.
    const QString out =
        writeProtected(dir, "1.3", "noprint nomodify nocopy noannots noassemble noaccessible noforms nohiresprint");
    const PdfCheck::Encryption enc = PdfCheck::encryption(out, "user");
    EXPECT_EQ(enc.R, 2);
    EXPECT_FALSE(enc.allowed.value("print low resolution"));
    EXPECT_FALSE(enc.allowed.value("extract for any purpose"));
}

TEST(PdfSecurityTest, UserPasswordAloneOpensWithFullRights)
{
    TempDir dir;
    const QString out = writeProtected(dir, "1.4", "", "only user", "");
    EXPECT_EQ(PdfCheck::pageCount(out, "only user"), 1);
    // With no permission words, the user password leaves even high-resolution printing allowed.
    EXPECT_TRUE(PdfCheck::encryption(out, "only user").allowed.value("print high resolution"));
}

TEST(PdfSecurityTest, PasswordOutsidePdfDocEncodingIsRefused)
{
    TempDir dir;
    const QString out = dir.filePath("refused.pdf");
    PdfPtr p = newPdf();
    PDF_set_parameter(p.get(), "userpassword", "пароль");
    // Setting the parameter above does not throw. The refusal comes when the document begins, so
    // only that call stands inside the try block.
    try {
        beginDocument(p.get(), out);
        FAIL() << "a Cyrillic password must be refused";
    } catch (const PdfLibError& error) {
        EXPECT_EQ(error.number(), PdfErrPasswordEncoding);
        EXPECT_EQ(error.category(), PdfLibError::Category::Password);
        EXPECT_NE(error.message().find("user password"), std::string::npos);
        EXPECT_EQ(error.message().find("пароль"), std::string::npos) << "the password is never shown";
    }
    // The refusal must leave the directory empty, without even a partial output file.
    EXPECT_TRUE(dir.fileNames().isEmpty());
}

TEST(PdfSecurityTest, LatinPasswordWorks)
{
    TempDir dir;
    const QString out = writeProtected(dir, "1.6", "", "Müller", "Größe");
    // qpdf turns the typed password into PDFDocEncoding as readers do.
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(out, &report, QStringLiteral("Müller"))) << report.toStdString();
    // The check above used the user password; this one confirms that the owner password with its
    // non-ASCII letters is recognised as well.
    EXPECT_TRUE(PdfCheck::run("qpdf", {QStringLiteral("--password=Größe"), "--show-encryption", out})
                    .out.contains("Supplied password is owner password"));
}

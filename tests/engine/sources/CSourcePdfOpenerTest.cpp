/*
 * Opens plain and encrypted PDF files as import sources and checks when a password is asked for,
 * remembered, retried or given up. Each test makes its files in a temporary folder, queues the
 * user's answers in a scripted prompt and then opens the files through one opener, which carries
 * its password state from file to file. The outcome is read from three places: the document handle
 * (-1 on failure), the list of files asked about and the list of boxes shown. Answers are used up
 * in the order they were queued, so the order of the opens matters. Some tests also import a page
 * and compare its rendering with the source.
 */
#include "engine/sources/CSourcePdfOpener.h"

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "pdflib/PdfLib.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "ToolJobFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Has the form that RecordingPrompts stores, caption and text joined by a bar, so one comparison
// covers both.
const QString kInvalid = QStringLiteral("Enter PDF Password|Current owner password is invalid, please enter again.");

class RecordingPrompts : public IJobPrompts
{
public:
    QStringList messages;
    // Runs while a box is open, as the user's act on the job.
    std::function<void()> whileOpen;
    // The text is stored before whileOpen runs, so a box during which the job is cancelled is
    // still counted. An unset whileOpen has to be skipped, because calling an empty std::function
    // throws.
    MessageReply Ask(const MessageRequest& request) override
    {
        messages << request.caption + QLatin1Char('|') + request.text;
        if (whileOpen)
            whileOpen();
        return {MessageResult::Ok, false};
    }
};

struct Cipher {
    const char* name;
    int keyBits;
    bool aes;
    // The 40-bit case takes "n" where the others take "none", so the option belongs to the cipher
    // and cannot be one shared constant.
    const char* restriction; // so that the user password cannot import pages
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Cipher& c, std::ostream* os)
{
    *os << c.name;
}

const Cipher kRc4_40{"Rc4_40", 40, false, "--modify=n"};
const Cipher kAes128{"Aes128", 128, true, "--modify=none"};

class SourcePdfOpenerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        opener.SetPrompts(&prompt, &messages);
        // Starts each test with no password, none set for all files, and the rule under which an
        // accepted password is tried on later files. The merger test calls Reset again to change
        // the rule.
        opener.Reset(QString(), false, CSourcePdfOpener::RetryRule::WhenRemembered);
        out = dir.filePath(QStringLiteral("out.pdf"));
        pdf = PDF_new();
        // Sources are imported into an open output document, so it is begun here. Only
        // expectImportsFirstPage closes it; the other tests leave it to PDF_delete in TearDown.
        PDF_begin_document(pdf, out.toUtf8().constData(), 0, "");
    }
    void TearDown() override { PDF_delete(pdf); }

    QString plain(const QString& name, int pages = 2)
    {
        const QString path = dir.filePath(name);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a path.
        EXPECT_TRUE(ImageFixtures::writePdf(path, QList<QSizeF>(pages, QSizeF(200, 300)), name));
        return path;
    }
    // Writes an unprotected twin named "plain-" plus the name and encrypts that into the returned
    // path. The twin has to stay in the folder under this name, since expectImportsFirstPage looks
    // for it to get the expected picture.
    QString locked(const QString& name, const QString& owner, const QString& user = QStringLiteral("user"),
                   const Cipher& cipher = kAes128)
    {
        const QString source = plain(QStringLiteral("plain-") + name);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(ImageFixtures::encryptPdf(source, path, user, owner, cipher.keyBits, cipher.aes,
                                              {QString::fromLatin1(cipher.restriction)}));
        return path;
    }

    // Places page 1 of an opened source, writes the document and compares
    // what poppler shows of both.
    void expectImportsFirstPage(int document, const QString& source)
    {
        // A failed ASSERT leaves this helper only, not the calling test, whose later checks still
        // run.
        ASSERT_GE(document, 0);
        const int page = PDF_open_pdi_page(pdf, document, 1, "");
        ASSERT_GE(page, 0);
        PDF_begin_page(pdf, 595, 842);
        // The page begins at 595 by 842, and "adjustpage" changes it to the size of the placed
        // page. Without that the output would not have the source's 200 by 300 size and the
        // renderings could not be compared.
        PDF_fit_pdi_page(pdf, page, 0, 0, "adjustpage");
        PDF_close_pdi_page(pdf, page);
        PDF_end_page(pdf);
        // Closing the document completes the output file, so this has to come before qpdf and the
        // renderer read it. Nothing more can be imported afterwards, which makes this helper the
        // last step of a test.
        PDF_close(pdf);
        EXPECT_TRUE(PdfCheck::qpdfCheck(out));
        // A protected source is compared with the file it was made from.
        const QString plainSource =
            QFileInfo(source).dir().filePath(QStringLiteral("plain-") + QFileInfo(source).fileName());
        const QImage expected = PdfCheck::renderPage(QFile::exists(plainSource) ? plainSource : source, 1, 36);
        ASSERT_FALSE(expected.isNull());
        // Equality is not required: a channel may differ by up to 48 between the two renderings.
        EXPECT_LE(PdfCheck::maxChannelDifference(PdfCheck::renderPage(out, 1, 36), expected), 48);
    }

    // Declared first, so the variable is set up before SetUp creates the PDF object and lasts
    // until the other members are gone.
    ScopedEnv deterministic{"VELMORA_PDF_DETERMINISTIC", "1"};
    TempDir dir;
    QString out;
    PDF* pdf = nullptr;
    ScriptedPasswordPrompt prompt;
    RecordingPrompts messages;
    // Declared after prompt and messages, whose addresses it is given, so it is destroyed before
    // them.
    CSourcePdfOpener opener;
};

TEST_F(SourcePdfOpenerTest, UnprotectedFileOpensWithoutAQuestion)
{
    const QString source = plain(QStringLiteral("a.pdf"));
    expectImportsFirstPage(opener.OpenSourcePdf(pdf, source), source);
    EXPECT_TRUE(prompt.askedFiles.isEmpty());
}

class SourcePdfOpenerCipherTest : public SourcePdfOpenerTest, public ::testing::WithParamInterface<Cipher>
{
};

TEST_P(SourcePdfOpenerCipherTest, OwnerPasswordGivenAtThePromptOpensAndImports)
{
    const QString source =
        locked(QStringLiteral("locked.pdf"), QStringLiteral("owner"), QStringLiteral("user"), GetParam());
    prompt.answer(QStringLiteral("owner"));
    // The one queued answer must be enough: one question, no box about a wrong password, and the
    // accepted password kept for later files.
    expectImportsFirstPage(opener.OpenSourcePdf(pdf, source), source);
    EXPECT_EQ(prompt.askedFiles, QStringList{source});
    EXPECT_TRUE(messages.messages.isEmpty());
    EXPECT_EQ(opener.RememberedPassword(), QStringLiteral("owner"));
}

// The user password can open the file for reading, but the restriction set by locked() forbids
// importing pages, so the opener treats it as wrong. The first answer brings the box and a second
// question; cancelling that one returns -1 without another box.
TEST_P(SourcePdfOpenerCipherTest, UserPasswordAloneDoesNotOpen)
{
    const QString source =
        locked(QStringLiteral("locked.pdf"), QStringLiteral("owner"), QStringLiteral("user"), GetParam());
    prompt.answer(QStringLiteral("user"));
    prompt.cancel();
    EXPECT_EQ(opener.OpenSourcePdf(pdf, source), -1);
    EXPECT_EQ(prompt.askedFiles.size(), 2);
    EXPECT_EQ(messages.messages, QStringList{kInvalid});
}

// Runs both cipher tests for each of the four ciphers, eight tests in all, so the owner and user
// rules hold for every key length used here.
INSTANTIATE_TEST_SUITE_P(Ciphers, SourcePdfOpenerCipherTest,
                         ::testing::Values(kRc4_40, Cipher{"Rc4_128", 128, false, "--modify=none"}, kAes128,
                                           Cipher{"Aes256", 256, true, "--modify=none"}));

TEST_F(SourcePdfOpenerTest, WrongPasswordSaysSoAndAsksAgain)
{
    const QString source = locked(QStringLiteral("locked.pdf"), QStringLiteral("owner"));
    prompt.answer(QStringLiteral("wrong"));
    prompt.answer(QStringLiteral("owner"));
    EXPECT_GE(opener.OpenSourcePdf(pdf, source), 0);
    // Two questions but one box: "wrong" is refused and reported, then "owner" is accepted.
    EXPECT_EQ(prompt.askedFiles.size(), 2);
    EXPECT_EQ(messages.messages, QStringList{kInvalid});
}

// Fault guarded: the job was cancelled while the box said the password
// was wrong, and the question opened again all the same.
TEST_F(SourcePdfOpenerTest, CancelledWhileTheWrongPasswordIsToldAsksNoMore)
{
    const QString source = locked(QStringLiteral("locked.pdf"), QStringLiteral("owner"));
    bool cancelled = false;
    opener.SetCancelCheck([&cancelled] { return cancelled; });
    // The flag turns true only while the box is open, after the first answer has been refused. The
    // opener therefore has to check for cancelling once more between closing the box and asking
    // again.
    messages.whileOpen = [&cancelled] { cancelled = true; };
    prompt.answer(QStringLiteral("wrong"));
    prompt.answer(QStringLiteral("owner")); // what a second question would get
    EXPECT_EQ(opener.OpenSourcePdf(pdf, source), -1);
    EXPECT_EQ(prompt.askedFiles, QStringList{source});
    EXPECT_EQ(messages.messages, QStringList{kInvalid});
    // Nor does a later file of the cancelled job ask.
    EXPECT_EQ(opener.OpenSourcePdf(pdf, locked(QStringLiteral("second.pdf"), QStringLiteral("owner"))), -1);
    // The unused "owner" answer is still queued and would open second.pdf, so the count staying at
    // 1 shows that the cancel check comes before the question.
    EXPECT_EQ(prompt.askedFiles.size(), 1);
}

// Cancelled while the question was open: its answer is tried no more, and
// no box says it was wrong.
TEST_F(SourcePdfOpenerTest, CancelledAtTheQuestionTellsNothing)
{
    const QString source = locked(QStringLiteral("locked.pdf"), QStringLiteral("owner"));
    bool cancelled = false;
    opener.SetCancelCheck([&cancelled] { return cancelled; });
    prompt.answer(QStringLiteral("wrong"));
    // The prompt still returns "wrong" after the flag is set. An opener that tried the answer
    // before checking for cancelling would show the box, and the empty message list rules that
    // out.
    prompt.onAsk = [&cancelled] { cancelled = true; };
    EXPECT_EQ(opener.OpenSourcePdf(pdf, source), -1);
    EXPECT_EQ(prompt.askedFiles.size(), 1);
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(SourcePdfOpenerTest, RememberedPasswordOpensTheNextFileSilentlyAndAnotherPasswordAsks)
{
    const QString first = locked(QStringLiteral("one.pdf"), QStringLiteral("owner"));
    // Differs from the first file in cipher and user password. Only the owner password has to
    // agree for the remembered one to fit.
    const QString same = locked(QStringLiteral("two.pdf"), QStringLiteral("owner"), QStringLiteral("u"), kRc4_40);
    const QString other = locked(QStringLiteral("three.pdf"), QStringLiteral("other"));
    prompt.answer(QStringLiteral("owner"));
    EXPECT_GE(opener.OpenSourcePdf(pdf, first), 0);
    EXPECT_GE(opener.OpenSourcePdf(pdf, same), 0);
    EXPECT_EQ(prompt.askedFiles.size(), 1);
    // Queued only now, so the script is empty while two.pdf opens. For three.pdf the remembered
    // "owner" does not fit, which leads to the second question.
    prompt.answer(QStringLiteral("other"));
    EXPECT_GE(opener.OpenSourcePdf(pdf, other), 0);
    EXPECT_EQ(prompt.askedFiles, (QStringList{first, other}));
}

TEST_F(SourcePdfOpenerTest, CancelFailsThisFileOnlyAndTheNextOneAsksAgain)
{
    const QString first = locked(QStringLiteral("one.pdf"), QStringLiteral("owner"));
    const QString second = locked(QStringLiteral("two.pdf"), QStringLiteral("owner"));
    prompt.cancel();
    prompt.answer(QStringLiteral("owner"));
    // Cancelling uses up the first scripted entry and leaves no lasting mark, unlike skipping, so
    // the next file gets its own question and the answer "owner".
    EXPECT_EQ(opener.OpenSourcePdf(pdf, first), -1);
    EXPECT_GE(opener.OpenSourcePdf(pdf, second), 0);
    EXPECT_EQ(prompt.askedFiles, (QStringList{first, second}));
}

// Fault guarded: ticking "skip" filled in a fixed placeholder password that
// became the remembered password and was tried on every later file.
TEST_F(SourcePdfOpenerTest, SkipMeansSkipAndBringsNoPasswordOfItsOwn)
{
    const QString known = locked(QStringLiteral("known.pdf"), QStringLiteral("owner"));
    const QString unknown = locked(QStringLiteral("unknown.pdf"), QStringLiteral("secret"));
    // Shares its password with unknown.pdf, so it would open if skipping had somehow supplied the
    // right one, and it must fail without a question.
    const QString later = locked(QStringLiteral("later.pdf"), QStringLiteral("secret"));
    const QString sameAsKnown = locked(QStringLiteral("same.pdf"), QStringLiteral("owner"));
    const QString unprotected = plain(QStringLiteral("plain.pdf"));
    prompt.answer(QStringLiteral("owner"));
    prompt.skip();

    EXPECT_GE(opener.OpenSourcePdf(pdf, known), 0);
    // The remembered "owner" does not fit this file, so the question appears and is answered with
    // skip. That sets the skip state but must leave "owner" remembered.
    EXPECT_EQ(opener.OpenSourcePdf(pdf, unknown), -1);
    EXPECT_TRUE(opener.SkipsProtectedFiles());
    EXPECT_EQ(opener.RememberedPassword(), QStringLiteral("owner"));
    // Later protected files fail without a question; the password a user
    // gave still opens the files it belongs to, and plain files still open.
    EXPECT_EQ(opener.OpenSourcePdf(pdf, later), -1);
    EXPECT_GE(opener.OpenSourcePdf(pdf, sameAsKnown), 0);
    EXPECT_GE(opener.OpenSourcePdf(pdf, unprotected), 0);
    // Five files were opened and two questions asked: the skip silences questions, not the trying
    // of the remembered password.
    EXPECT_EQ(prompt.askedFiles, (QStringList{known, unknown}));
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(SourcePdfOpenerTest, SkipAtTheFirstQuestionLeavesNoRememberedPassword)
{
    prompt.skip();
    EXPECT_EQ(opener.OpenSourcePdf(pdf, locked(QStringLiteral("a.pdf"), QStringLiteral("owner"))), -1);
    // Nothing had been accepted before the skip, so there is no password to keep or to apply to
    // all files.
    EXPECT_TRUE(opener.RememberedPassword().isEmpty());
    EXPECT_FALSE(opener.IsPasswordForAll());
}

// Fault guarded: a password with a blank or a brace broke the option list.
TEST_F(SourcePdfOpenerTest, PasswordWithBlanksAndBracesStaysOneValue)
{
    const QString password = QStringLiteral("a b}{c\\ d=1");
    // The value is wrapped in braces so that blanks and "=" stay inside it. Each brace or
    // backslash within gets a backslash before it, since a bare closing brace would end the value
    // early.
    EXPECT_EQ(CSourcePdfOpener::PasswordOption(password), std::string("password={a b\\}\\{c\\\\ d=1}"));
    const QString source = locked(QStringLiteral("odd.pdf"), password);
    prompt.answer(password);
    expectImportsFirstPage(opener.OpenSourcePdf(pdf, source), source);
}

TEST_F(SourcePdfOpenerTest, MergerTriesItsPasswordOnlyWhileItAppliesToAllFiles)
{
    const QString first = locked(QStringLiteral("one.pdf"), QStringLiteral("owner"));
    const QString second = locked(QStringLiteral("two.pdf"), QStringLiteral("owner"));
    // Password and "for all" are both given up front, so the two files open although the script
    // holds no answer.
    opener.Reset(QStringLiteral("owner"), true, CSourcePdfOpener::RetryRule::WhenPasswordForAll);
    EXPECT_GE(opener.OpenSourcePdf(pdf, first), 0);
    EXPECT_GE(opener.OpenSourcePdf(pdf, second), 0);
    EXPECT_TRUE(prompt.askedFiles.isEmpty());

    // Entered per file: the password is asked for, and only "set as
    // default" makes it apply to the files after.
    opener.Reset(QStringLiteral("owner"), false, CSourcePdfOpener::RetryRule::WhenPasswordForAll);
    prompt.answer(QStringLiteral("owner"));
    EXPECT_GE(opener.OpenSourcePdf(pdf, first), 0);
    // The same password was accepted for the file just before, yet it is asked for again: under
    // this rule a remembered password is not enough unless it is set for all files.
    prompt.answer(QStringLiteral("owner"));
    EXPECT_GE(opener.OpenSourcePdf(pdf, second), 0);
    EXPECT_EQ(prompt.askedFiles.size(), 2);
    // The last value, true, is the "set as default" choice. The count goes from 2 to 3 for this
    // open and stays there for the next file, which takes the password silently.
    prompt.script.push_back(ScriptedPasswordPrompt::Answer{QStringLiteral("owner"), false, true});
    EXPECT_GE(opener.OpenSourcePdf(pdf, first), 0);
    EXPECT_TRUE(opener.IsPasswordForAll());
    EXPECT_GE(opener.OpenSourcePdf(pdf, second), 0);
    EXPECT_EQ(prompt.askedFiles.size(), 3);
}

TEST_F(SourcePdfOpenerTest, DamagedOrMissingFileFailsWithoutAPasswordQuestion)
{
    // 500 bytes of "x" have no PDF structure at all. Neither this nor a missing file is a password
    // failure, so asking the user could not help.
    const QString damaged = dir.writeFile(QStringLiteral("damaged.pdf"), QByteArray(500, 'x'));
    EXPECT_EQ(opener.OpenSourcePdf(pdf, damaged), -1);
    EXPECT_EQ(opener.OpenSourcePdf(pdf, dir.filePath(QStringLiteral("missing.pdf"))), -1);
    EXPECT_TRUE(prompt.askedFiles.isEmpty());
}

TEST_F(SourcePdfOpenerTest, QuietOpenNeverAsks)
{
    // The quiet open is static and gets neither the opener's prompts nor its remembered password.
    // It reports the reason through the error argument instead, here the password error.
    int error = 0;
    EXPECT_EQ(CSourcePdfOpener::OpenSourcePdfQuietly(pdf, locked(QStringLiteral("a.pdf"), QStringLiteral("o")), &error),
              -1);
    EXPECT_EQ(error, PdfErrPdiPassword);
    EXPECT_GE(CSourcePdfOpener::OpenSourcePdfQuietly(pdf, plain(QStringLiteral("b.pdf")), &error), 0);
    // The failed open left the password error in this variable, so 0 shows that a successful open
    // resets it.
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(prompt.askedFiles.isEmpty());
}

} // namespace

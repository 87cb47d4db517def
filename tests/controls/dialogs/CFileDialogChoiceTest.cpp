/*
 * Tests the two halves of accepting a choice in a file dialog. Decide turns the mode, the chosen
 * paths and a set of facts into a verdict, and is tested with made-up facts, so no disk is
 * touched. LookAt gathers such facts, and is tested on real files, links and folders. Message
 * boxes and disk looks are observed through hooks that the tests install and must remove again,
 * because the hooks refer to local variables.
 */
#include "controls/dialogs/CFileDialogChoice.h"

#include "controls/dialogs/CMessageBox.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include "RawNames.h"
#include "TempDir.h"
#include "ThreadFileRights.h"

#include <QMutex>

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Facts = CFileDialogChoice::Facts;
using Kind = Facts::Kind;
using Verdict = CFileDialogChoice::Verdict;

// The facts of the folder /f: a.pdf, sub/, link.pdf leading to gone.pdf,
// locked/ that cannot be read, and /dead on a disk that does not answer.
CFileDialogChoice::FactsByPath sceneFacts()
{
    // Each entry gives the kind, the system's reason if the path could not be examined, and the
    // target of a link that leads nowhere. Paths that only arise from adding the suffix, such as
    // /f/sub.pdf, are listed too, because the test requires facts for every path that is asked
    // about.
    return {
        {QStringLiteral("/f"), {Kind::Folder, {}, {}}},
        {QStringLiteral("/f/a.pdf"), {Kind::Other, {}, {}}},
        {QStringLiteral("/f/ a.pdf"), {Kind::Missing, {}, {}}},
        {QStringLiteral("/f/new.pdf"), {Kind::Missing, {}, {}}},
        {QStringLiteral("/f/new"), {Kind::Missing, {}, {}}},
        {QStringLiteral("/f/sub"), {Kind::Folder, {}, {}}},
        {QStringLiteral("/f/sub.pdf"), {Kind::Missing, {}, {}}},
        {QStringLiteral("/f/link.pdf"), {Kind::Missing, {}, QStringLiteral("/f/gone.pdf")}},
        {QStringLiteral("/f/locked/b.pdf"), {Kind::Missing, QStringLiteral("Permission denied"), {}}},
        {QStringLiteral("/f/locked"), {Kind::Folder, {}, {}}},
        {QStringLiteral("/f/gone"), {Kind::Missing, {}, {}}},
        {QStringLiteral("/f/gone/x.pdf"), {Kind::Missing, {}, {}}},
        {QStringLiteral("/dead/x.pdf"), {Kind::NoAnswer, {}, {}}},
    };
}

// One row of the decision table: what the user chose in which mode, how a question is answered,
// and what must come out.
struct DecideCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* name;
    QFileDialog::FileMode fileMode;
    QFileDialog::AcceptMode acceptMode;
    QStringList paths;
    MessageResult answer; // to a question
    Verdict verdict;
    QStringList taken; // or the path of Enter and Silent
    const char* told; // the start of what the user is told, "" for nothing
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecideCase. Failures then show the row's name instead of its raw bytes.
void PrintTo(const DecideCase& decide, std::ostream* out)
{
    *out << decide.name;
}

// The paths count exactly as written: "/f/ a.pdf" is missing although /f/a.pdf exists, so a
// trimmed blank would turn that refusal into a Take. Saving "/f/new" yields "/f/new.pdf", because
// the suffix is added before the verdict. In OpenOnADeadDisk one path without an answer decides
// for the whole choice, even though the other path is fine.
const DecideCase kDecisions[] = {
    {"OpenAFile",
     QFileDialog::ExistingFile,
     QFileDialog::AcceptOpen,
     {"/f/a.pdf"},
     MessageResult::Ok,
     Verdict::Take,
     {"/f/a.pdf"},
     ""},
    {"OpenAMissingFile",
     QFileDialog::ExistingFile,
     QFileDialog::AcceptOpen,
     {"/f/ a.pdf"},
     MessageResult::Ok,
     Verdict::Refused,
     {},
     "/f/ a.pdf\nFile not found."},
    {"OpenADanglingLinkSaysWhereItLeads",
     QFileDialog::ExistingFiles,
     QFileDialog::AcceptOpen,
     {"/f/link.pdf"},
     MessageResult::Ok,
     Verdict::Refused,
     {},
     "/f/link.pdf\nThe link leads to /f/gone.pdf, which is not there."},
    {"OpenInAnUnreadableFolderSaysWhy",
     QFileDialog::ExistingFile,
     QFileDialog::AcceptOpen,
     {"/f/locked/b.pdf"},
     MessageResult::Ok,
     Verdict::Refused,
     {},
     "/f/locked/b.pdf\nIt cannot be looked at: Permission denied."},
    {"OpenAFolderEntersIt",
     QFileDialog::ExistingFile,
     QFileDialog::AcceptOpen,
     {"/f/sub"},
     MessageResult::Ok,
     Verdict::Enter,
     {"/f/sub"},
     ""},
    {"OpenOnADeadDisk",
     QFileDialog::ExistingFiles,
     QFileDialog::AcceptOpen,
     {"/f/a.pdf", "/dead/x.pdf"},
     MessageResult::Ok,
     Verdict::Silent,
     {"/dead/x.pdf"},
     ""},
    {"SaveANewFile",
     QFileDialog::AnyFile,
     QFileDialog::AcceptSave,
     {"/f/new.pdf"},
     MessageResult::Ok,
     Verdict::Take,
     {"/f/new.pdf"},
     ""},
    {"SaveAddsTheSuffix",
     QFileDialog::AnyFile,
     QFileDialog::AcceptSave,
     {"/f/new"},
     MessageResult::Ok,
     Verdict::Take,
     {"/f/new.pdf"},
     ""},
    {"SaveOverAFileYes",
     QFileDialog::AnyFile,
     QFileDialog::AcceptSave,
     {"/f/a.pdf"},
     MessageResult::Yes,
     Verdict::Take,
     {"/f/a.pdf"},
     "/f/a.pdf already exists."},
    {"SaveOverAFileNo",
     QFileDialog::AnyFile,
     QFileDialog::AcceptSave,
     {"/f/a.pdf"},
     MessageResult::No,
     Verdict::Refused,
     {},
     "/f/a.pdf already exists."},
    {"SaveIntoAMissingFolder",
     QFileDialog::AnyFile,
     QFileDialog::AcceptSave,
     {"/f/gone/x.pdf"},
     MessageResult::Ok,
     Verdict::Refused,
     {},
     "/f/gone\nDirectory not found."},
    {"SaveThroughADanglingLink",
     QFileDialog::AnyFile,
     QFileDialog::AcceptSave,
     {"/f/link.pdf"},
     MessageResult::Ok,
     Verdict::Refused,
     {},
     "/f/link.pdf\nThe link leads to /f/gone.pdf"},
    {"ChooseTheFolderShown",
     QFileDialog::Directory,
     QFileDialog::AcceptOpen,
     {},
     MessageResult::Ok,
     Verdict::Take,
     {"/f"},
     ""},
    {"ChooseASubfolder",
     QFileDialog::Directory,
     QFileDialog::AcceptOpen,
     {"/f/sub"},
     MessageResult::Ok,
     Verdict::Take,
     {"/f/sub"},
     ""},
    {"ChooseAMissingFolder",
     QFileDialog::Directory,
     QFileDialog::AcceptOpen,
     {"/f/gone"},
     MessageResult::Ok,
     Verdict::Refused,
     {},
     "/f/gone\nDirectory not found."},
    {"ChooseAFile",
     QFileDialog::Directory,
     QFileDialog::AcceptOpen,
     {"/f/a.pdf"},
     MessageResult::Ok,
     Verdict::Refused,
     {},
     "/f/a.pdf\nDirectory not found."},
};

class CFileDialogChoiceDecideTest : public testing::TestWithParam<DecideCase>
{
};

} // namespace

// The verdict on what OK takes, from the facts a worker found: each mode's
// rules, and a reason the user can act on where a path cannot be taken.
TEST_P(CFileDialogChoiceDecideTest, DecidesFromTheFactsAndSaysWhy)
{
    const DecideCase& decide = GetParam();
    QStringList told;
    // Stands in for the message box: it records the text and gives the row's answer at once, so no
    // window waits for a click.
    CMessageBox::SetResponderForTesting([&](const MessageRequest& request) {
        told << request.text;
        return MessageReply{decide.answer, false};
    });
    const CFileDialogChoice::Mode mode{decide.fileMode, decide.acceptMode, true, QStringLiteral("pdf")};
    const QStringList looks = CFileDialogChoice::PathsToLookAt(mode, decide.paths, QStringLiteral("/f"));
    const CFileDialogChoice::FactsByPath all = sceneFacts();
    // Ties the two steps together: whatever PathsToLookAt asks for must be in the scene, so a new
    // kind of look shows up here by its path and not as a puzzling verdict.
    for (const QString& look : looks)
        EXPECT_TRUE(all.contains(look)) << "the scene has no facts for " << look.toStdString();
    const CFileDialogChoice::Answer answer =
        CFileDialogChoice::Decide(mode, decide.paths, QStringLiteral("/f"), all, nullptr, QStringLiteral("Open"));
    // The responder captures local variables by reference, so it is removed before they go out of
    // scope, and ahead of the assertion that can leave the test early.
    CMessageBox::SetResponderForTesting(nullptr);
    EXPECT_EQ(answer.verdict, decide.verdict);
    // Take fills the list of paths, while Enter and Silent give a single path. For Refused, only
    // the verdict and the message are checked.
    if (decide.verdict == Verdict::Take) {
        EXPECT_EQ(answer.paths, decide.taken);
    } else if (decide.verdict == Verdict::Enter || decide.verdict == Verdict::Silent) {
        EXPECT_EQ(answer.path, decide.taken.value(0));
    }
    // An empty text demands that nothing was shown. Otherwise exactly one message is expected, and
    // only its beginning is compared, so the wording after it may change.
    if (*decide.told == '\0') {
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    } else {
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.constFirst().startsWith(QString::fromUtf8(decide.told))) << told.constFirst().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CFileDialogChoiceDecideTest, testing::ValuesIn(kDecisions),
                         [](const testing::TestParamInfo<DecideCase>& info) { return std::string(info.param.name); });

// What a look finds on a real disk: files, folders, nothing, a link that
// leads nowhere (and where), a name that is not UTF-8.
TEST(CFileDialogChoiceLookTest, FindsWhatEachPathIs)
{
    TempDir dir;
    // Declared after the folder and so destroyed before it, while the folder still exists.
    const RawNames::Sweeper sweep(dir.path());
    const QString file = dir.writeFile(QStringLiteral(" a.pdf"), "%PDF-1.4\n");
    const QString folder = dir.makeDir(QStringLiteral("sub"));
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    // The target is relative and is stored as written, which is why the look reports "gone.pdf"
    // and not a full path.
    ASSERT_EQ(::symlink("gone.pdf", LocalFileName::Encode(link).constData()), 0);
    // The byte E9 followed by a dot is not valid UTF-8, so this name cannot pass through an
    // ordinary text conversion unharmed.
    const QString raw = RawNames::join(dir.path(), "caf\xe9.jpg");
    ASSERT_TRUE(RawNames::moveTo(dir.writeFile(QStringLiteral("raw"), "x"), raw));
    const QString missing = dir.filePath(QStringLiteral("none.pdf"));
    const std::atomic<bool> cancel{false};
    const auto facts = CFileDialogChoice::LookAt({file, folder, link, raw, missing}, cancel);
    EXPECT_EQ(facts.value(file).kind, Kind::Other);
    EXPECT_EQ(facts.value(folder).kind, Kind::Folder);
    EXPECT_EQ(facts.value(link).kind, Kind::Missing);
    EXPECT_EQ(facts.value(link).danglingTarget, QStringLiteral("gone.pdf"));
    EXPECT_EQ(facts.value(raw).kind, Kind::Other);
    EXPECT_EQ(facts.value(missing).kind, Kind::Missing);
    // A path that is simply absent has neither a reason nor a target. That sets it apart from a
    // locked file and a dangling link, which are of kind Missing as well.
    EXPECT_TRUE(facts.value(missing).reason.isEmpty());
    EXPECT_TRUE(facts.value(missing).danglingTarget.isEmpty());
}

// Thousands of chosen files cost a look per folder and bite, not one per
// file; each is found.
TEST(CFileDialogChoiceLookTest, ManyFilesAreLookedAtInBites)
{
    TempDir dir;
    QStringList paths;
    for (int k = 0; k < 1000; ++k)
        paths << dir.writeFile(QStringLiteral("p_%1.pdf").arg(k, 4, 10, QLatin1Char('0')), "x");
    paths << dir.filePath(QStringLiteral("p_gone.pdf"));
    // Guards the counter, so the count stays right even if looks are reported from several
    // threads.
    QMutex mutex;
    int looks = 0;
    CBoundedPathQuery::SetLookWatchForTesting([&](const QString&) {
        const QMutexLocker lock(&mutex);
        ++looks;
    });
    const std::atomic<bool> cancel{false};
    const auto facts = CFileDialogChoice::LookAt(paths, cancel);
    CBoundedPathQuery::SetLookWatchForTesting(nullptr);
    // Division rounded up, since a last bite that is partly filled still costs a look. If a bite
    // were 300 paths, the 1001 paths here would take (1001 + 299) / 300 = 4 looks. The sum holds
    // because all the files lie in one folder.
    EXPECT_EQ(looks, (paths.size() + CFileDialogChoice::kBite - 1) / CFileDialogChoice::kBite);
    ASSERT_EQ(facts.size(), paths.size());
    for (qsizetype k = 0; k < 1000; ++k)
        ASSERT_EQ(facts.value(paths.at(k)).kind, Kind::Other) << paths.at(k).toStdString();
    EXPECT_EQ(facts.value(paths.constLast()).kind, Kind::Missing);
}

// A file in a folder the user may not enter is not "not found": the look
// gives the system's reason. The look runs on a thread that meets file
// permissions as a user does.
TEST(CFileDialogChoiceLookTest, AFileInAFolderThatCannotBeReadGivesTheReason)
{
    if (!ThreadFileRights::unavailable().isEmpty())
        GTEST_SKIP() << ThreadFileRights::unavailable().toStdString();
    TempDir dir;
    const QString locked = dir.makeDir(QStringLiteral("locked"));
    const QString file = dir.writeFile(QStringLiteral("locked/b.pdf"), "x");
    // The file is created before this, while the folder is still ordinary. With another owner,
    // mode 0700 then shuts out everyone else who has no special rights.
    ASSERT_TRUE(ThreadFileRights::giveToOtherUser(locked));
    ASSERT_EQ(::chmod(LocalFileName::Encode(locked).constData(), 0700), 0);
    CFileDialogChoice::FactsByPath facts;
    bool dropped = false;
    // The rights are given up on a separate thread, so the main thread keeps its own and can still
    // open the folder up again afterwards.
    std::thread user([&] {
        dropped = ThreadFileRights::dropOverridesOnThisThread();
        const std::atomic<bool> cancel{false};
        // With its overrides still in place the thread could enter the folder, and the look would
        // prove nothing.
        if (dropped)
            facts = CFileDialogChoice::LookAt({file}, cancel);
    });
    // The results may be read only after the join, which also has to come before any assertion
    // that returns: destroying a thread that is still joinable ends the program.
    user.join();
    ::chmod(LocalFileName::Encode(locked).constData(), 0755);
    // Checked only once the folder's mode has been put back, so a failure here does not leave the
    // folder locked.
    ASSERT_TRUE(dropped);
    EXPECT_EQ(facts.value(file).kind, Kind::Missing);
    EXPECT_EQ(facts.value(file).reason, QStringLiteral("Permission denied"));
}

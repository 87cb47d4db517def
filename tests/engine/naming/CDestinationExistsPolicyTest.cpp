/*
 * Checks what CDestinationExistsPolicy does when a destination name is already taken. Existence
 * mostly comes from a lambda given to SetFileExistsForTesting, and replies come from a scripted or
 * an endless prompt. The tests build a policy, install the lookup, resolve destinations in order,
 * then compare the results with the questions recorded. One policy serves all steps of a scenario,
 * because an answer can carry over to later destinations. Two tests work on real files in a
 * TempDir, since canonical paths and links need a file system.
 */
#include "engine/naming/CDestinationExistsPolicy.h"
#include "TempDir.h"

#include <QFile>
#include <QSet>

#include <deque>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Answers the questions from a script: a choice and a name, or Cancel.
class ScriptedPrompt : public IDestinationExistsPrompt
{
public:
    // The name is typed text without folder or extension: "new" as the answer for /d/Report.pdf is
    // tried as /d/new.pdf. Choices other than ExistsAskNewName pass an empty name.
    struct Answer {
        int choice;
        const char* name;
    };
    // Used up from the front, one entry for each question. An entry without a value is a Cancel,
    // while an empty deque means the policy asked more often than the test allows.
    std::deque<std::optional<Answer>> script;
    // Copies made before the reply is written in, so they show the defaults the policy offered and
    // not what the script answered.
    std::vector<DestinationExistsQuestion> asked;

    // Returning false is how a Cancel reaches the policy; question then keeps the values it came
    // with.
    bool AskDestinationExists(DestinationExistsQuestion& question) override
    {
        asked.push_back(question);
        // ADD_FAILURE records the failure but does not leave the function, so the branch below
        // must still cover the empty script. Calling front() on an empty deque would be undefined.
        if (script.empty())
            ADD_FAILURE() << "unexpected question about " << question.ExistingFileName.toStdString();
        if (script.empty() || !script.front()) {
            // A scripted Cancel has to be removed like any other answer, or it would be given
            // again for the next question and count as left over.
            if (!script.empty())
                script.pop_front();
            return false;
        }
        // These two fields are the whole reply; the rest of the question stays as the policy
        // filled it in. Both are read before pop_front, which destroys the entry.
        question.Choice = script.front()->choice;
        question.NewFileName = QString::fromLatin1(script.front()->name);
        script.pop_front();
        return true;
    }
};

using Answer = ScriptedPrompt::Answer;
// Holds no value, which the prompt turns into a false return.
const std::optional<Answer> kCancel;

// One policy, the files it sees and the replies it gets. A path must be in both existing and
// sources to be a source that a destination would replace.
struct Scenario {
    const char* name;
    // A build follows the configured choice from the start. A tool asks at the first taken name
    // even when ExistsOverwrite is configured, then keeps an overwrite answer:
    // ToolAsksUntilAnswered meets two taken files and asks once.
    CDestinationExistsPolicy::JobKind kind;
    int configured;
    // Given apart from the source list; the rows where a destination equals a source all set it.
    bool hasPdfSources;
    // Full paths the fake lookup reports as taken. Resolved destinations are not added, so a step
    // does not see files that earlier steps would have made.
    std::vector<const char*> existing;
    std::vector<const char*> sources;
    // A skip or rename answer holds for the later steps of a build. A new name or a Cancel covers
    // one destination, and the next taken name leads to a question again.
    std::vector<std::optional<Answer>> answers;
    // Destinations resolved one after the other, and what each gives ("" skipped).
    std::vector<std::pair<const char*, const char*>> steps;
    // The exact total over all steps. One step can cost several questions, when a typed name is
    // taken too.
    size_t questions;
    // Compared only if something was asked, so in rows with zero questions the value has no
    // effect. It is true where the destination of the last question is itself a source.
    bool lastQuestionDisablesOverwrite;
};

class PolicyScenario : public ::testing::TestWithParam<Scenario>
{
};

// Runs one row: script and sources go in first, then the fake lookup, then the steps in order on
// the same policy. The order of the steps matters because an earlier answer can decide a later
// step.
TEST_P(PolicyScenario, ResolvesEachDestination)
{
    const Scenario& sc = GetParam();
    ScriptedPrompt prompt;
    prompt.script.assign(sc.answers.begin(), sc.answers.end());
    QStringList sources;
    for (const char* s : sc.sources)
        sources << QString::fromLatin1(s);
    // The policy gets the address of the prompt, which is declared first and so is destroyed after
    // it.
    CDestinationExistsPolicy policy(sc.kind, sc.configured, sources, sc.hasPdfSources, &prompt);
    QSet<QString> existing;
    for (const char* e : sc.existing)
        existing.insert(QString::fromLatin1(e));
    // Has to be in place before the first ResolveDestination; without it the policy looks at the
    // real disk, as the TempDir tests do. The lambda refers to the local set and does not copy it.
    policy.SetFileExistsForTesting([&](const QString& p) { return existing.contains(p); });

    for (const auto& [first, expected] : sc.steps) {
        const auto result = policy.ResolveDestination(QString::fromLatin1(first));
        // With a std::string on one side this compares the text; two char pointers would be
        // compared by address.
        EXPECT_EQ(result.Path.toStdString(), expected) << "destination " << first;
        // In these rows an empty path and a skip go together. Overwrite must be true just when the
        // resolved path is taken: /d/Report (2).pdf is free and gives false, while /d/a.pdf under
        // ExistsOverwrite is taken and gives true.
        EXPECT_EQ(result.Skip, result.Path.isEmpty());
        EXPECT_EQ(result.Overwrite, !result.Path.isEmpty() && existing.contains(result.Path));
    }
    // Catches a remembered answer that was not used as well as a question that was left out.
    EXPECT_EQ(prompt.asked.size(), sc.questions);
    EXPECT_TRUE(prompt.script.empty()) << "answers left over";
    // back() needs at least one element, and several rows expect no question.
    if (!prompt.asked.empty()) {
        EXPECT_EQ(prompt.asked.back().DisableOverwrite, sc.lastQuestionDisablesOverwrite);
    }
}

constexpr auto Build = CDestinationExistsPolicy::BuildJob;
constexpr auto Tool = CDestinationExistsPolicy::ToolJob;

// In AskWithANewName, Report.pdf is taken, the answer "new" leads to /d/new.pdf, which is taken
// too, and the second answer gives /d/newer.pdf: one step, two questions. A source is protected
// from every route to overwriting: the configured choice turns into a question, an overwrite
// answer ends as a skip, and in ToolDestinationThatIsALaterSourceAsks the overwrite already
// granted for /o/x.pdf does not cover /s/a_1.pdf, which is asked about separately.
INSTANTIATE_TEST_SUITE_P(
    Policies, PolicyScenario,
    ::testing::Values(Scenario{"RenameFindsTheNextFreeNumber",
                               Build,
                               ExistsAutoRename,
                               false,
                               {"/d/Report.pdf", "/d/Report (1).pdf"},
                               {},
                               {},
                               {{"/d/Report.pdf", "/d/Report (2).pdf"}, {"/d/Other.pdf", "/d/Other.pdf"}},
                               0,
                               false},
                      Scenario{"OverwriteKeepsTheName",
                               Build,
                               ExistsOverwrite,
                               false,
                               {"/d/a.pdf"},
                               {"/s/a.jpg"},
                               {},
                               {{"/d/a.pdf", "/d/a.pdf"}},
                               0,
                               false},
                      Scenario{"SkipSkipsOnlyExistingOnes",
                               Build,
                               ExistsSkip,
                               false,
                               {"/d/a.pdf"},
                               {},
                               {},
                               {{"/d/a.pdf", ""}, {"/d/b.pdf", "/d/b.pdf"}},
                               0,
                               false},
                      Scenario{"AskWithANewName",
                               Build,
                               ExistsAskNewName,
                               false,
                               {"/d/Report.pdf", "/d/new.pdf"},
                               {},
                               {Answer{ExistsAskNewName, "new"}, Answer{ExistsAskNewName, "newer"}},
                               {{"/d/Report.pdf", "/d/newer.pdf"}},
                               2,
                               false},
                      Scenario{"AskThenCancelSkipsThisOneAndAsksAgain",
                               Build,
                               ExistsAskNewName,
                               false,
                               {"/d/a.pdf", "/d/b.pdf"},
                               {},
                               {kCancel, Answer{ExistsAskNewName, "c"}},
                               {{"/d/a.pdf", ""}, {"/d/b.pdf", "/d/c.pdf"}},
                               2,
                               false},
                      Scenario{"AnsweredSkipHoldsForTheJob",
                               Build,
                               ExistsAskNewName,
                               false,
                               {"/d/a.pdf", "/d/b.pdf"},
                               {},
                               {Answer{ExistsSkip, ""}},
                               {{"/d/a.pdf", ""}, {"/d/b.pdf", ""}},
                               1,
                               false},
                      Scenario{"AnsweredRenameHoldsForTheJob",
                               Build,
                               ExistsAskNewName,
                               false,
                               {"/d/a.pdf", "/d/b.pdf"},
                               {},
                               {Answer{ExistsAutoRename, ""}},
                               {{"/d/a.pdf", "/d/a (1).pdf"}, {"/d/b.pdf", "/d/b (1).pdf"}},
                               1,
                               false},
                      Scenario{"OverwriteOfASourceAsksWithOverwriteDisabled",
                               Build,
                               ExistsOverwrite,
                               true,
                               {"/d/a.pdf"},
                               {"/d/a.pdf"},
                               {Answer{ExistsAskNewName, "a2"}},
                               {{"/d/a.pdf", "/d/a2.pdf"}, {"/d/z.pdf", "/d/z.pdf"}},
                               1,
                               true},
                      Scenario{"OverwriteAnswerCannotReplaceASource",
                               Build,
                               ExistsAskNewName,
                               true,
                               {"/d/a.pdf"},
                               {"/d/a.pdf"},
                               {Answer{ExistsOverwrite, ""}},
                               {{"/d/a.pdf", ""}},
                               1,
                               true},
                      Scenario{"ToolAsksUntilAnswered",
                               Tool,
                               ExistsOverwrite,
                               true,
                               {"/o/a_1.pdf", "/o/a_2.pdf"},
                               {"/s/a.pdf"},
                               {Answer{ExistsOverwrite, ""}},
                               {{"/o/a_1.pdf", "/o/a_1.pdf"}, {"/o/a_2.pdf", "/o/a_2.pdf"}},
                               1,
                               false},
                      Scenario{"ToolDestinationThatIsALaterSourceAsks",
                               Tool,
                               ExistsOverwrite,
                               true,
                               {"/o/x.pdf", "/s/a_1.pdf"},
                               {"/s/a.pdf", "/s/a_1.pdf"},
                               {Answer{ExistsOverwrite, ""}, Answer{ExistsAskNewName, "safe"}},
                               {{"/o/x.pdf", "/o/x.pdf"}, {"/s/a_1.pdf", "/s/safe.pdf"}},
                               2,
                               true},
                      Scenario{"NothingExistsNothingAsked",
                               Build,
                               ExistsAskNewName,
                               true,
                               {},
                               {},
                               {},
                               {{"/d/a.pdf", "/d/a.pdf"}},
                               0,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first answer is a new name and the second a Cancel, so the second question shows what was
// kept from the first.
TEST(CDestinationExistsPolicyTest, AnswersComeBackAsTheNextQuestionsDefaults)
{
    ScriptedPrompt prompt;
    prompt.script = {Answer{ExistsAskNewName, "first"}, kCancel};
    CDestinationExistsPolicy policy(Build, ExistsAskNewName, {}, false, &prompt);
    // Matches by ending, so both destinations are taken while /d/first.pdf is free and settles the
    // first question at once.
    policy.SetFileExistsForTesting(
        [](const QString& p) { return p.endsWith(QLatin1String("a.pdf")) || p.endsWith(QLatin1String("b.pdf")); });
    policy.ResolveDestination(QStringLiteral("/d/a.pdf"));
    policy.ResolveDestination(QStringLiteral("/d/b.pdf"));
    // Must stop the test on failure, because the lines below index both questions.
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].Choice, ExistsAskNewName);
    EXPECT_EQ(prompt.asked[0].ExistingFileName, QStringLiteral("a.pdf"));
    EXPECT_EQ(prompt.asked[1].NewFileName, QStringLiteral("first"));
    // The Cancel has not wiped the choice given before it. After the reset, -1 stands for no
    // remembered choice.
    EXPECT_EQ(policy.GetRememberedExistsChoice(), ExistsAskNewName);
    policy.ResetRememberedExistsChoice();
    EXPECT_EQ(policy.GetRememberedExistsChoice(), -1);
}

TEST(CDestinationExistsPolicyTest, SourcesCompareByTheirCanonicalPath)
{
    TempDir dir;
    const QString source = dir.writeFile(QStringLiteral("in/a.pdf"), "%PDF");
    CDestinationExistsPolicy policy(Tool, ExistsOverwrite, {source}, true, nullptr);
    // The spelling differs from the source path but leads to the same file, so comparing plain
    // strings would miss it.
    EXPECT_TRUE(policy.IsDestinationASource(dir.path() + QStringLiteral("/in/../in/./a.pdf")));
    // A name that differs only in case does not count as the source.
    EXPECT_FALSE(policy.IsDestinationASource(dir.path() + QStringLiteral("/in/A.pdf")));
    // Without a way to ask, an existing destination is skipped rather than overwritten.
    EXPECT_TRUE(policy.ResolveDestination(source).Skip);
}

// Fault guarded: a destination that is a link was asked about by the
// link's name, while the file replaced is the one it leads to.
TEST(CDestinationExistsPolicyTest, QuestionAboutALinkNamesTheFileItLeadsTo)
{
    // No fake lookup is installed here: the policy has to follow a real link to find the target.
    TempDir dir;
    const QString target = dir.writeFile(QStringLiteral("elsewhere/kept.pdf"), "%PDF");
    const QString link = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(QFile::link(target, link));
    ScriptedPrompt prompt;
    // The reply does not matter, only the question, so a Cancel ends it after one round.
    prompt.script = {kCancel};
    CDestinationExistsPolicy policy(Build, ExistsAskNewName, {}, false, &prompt);
    policy.ResolveDestination(link);
    ASSERT_EQ(prompt.asked.size(), 1u);
    // An ordinary file is named without its folder, as "a.pdf" above. For a link the full target
    // path is expected, since the target is in another folder.
    EXPECT_EQ(prompt.asked[0].ExistingFileName, target);
}

// Answers every question with a new name, for as long as it is asked.
class EndlessNewNames : public IDestinationExistsPrompt
{
public:
    int asked = 0;
    bool AskDestinationExists(DestinationExistsQuestion& question) override
    {
        ++asked;
        question.Choice = ExistsAskNewName;
        // The same name each time. With a lookup that reports everything as taken, no reply can
        // end the search, so the policy has to.
        question.NewFileName = QStringLiteral("again");
        return true;
    }
};

struct BoundCase {
    const char* name;
    int configured;
    int cancelAfter; // lookups before the job is cancelled; -1 never
    // True when the search used up its bound, false when the cancel check ended it.
    bool noFreeName;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the raw bytes of the struct.
void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class NumberedNameBound : public ::testing::TestWithParam<BoundCase>
{
};

// A folder where every name seems taken, as the folder of a path cut at a
// zero byte is: the search ends at its bound with no name (the job then
// says the file can't be created), or as skipped once the job is cancelled.
// Fault guarded: the loop had neither a bound nor a look at the job's
// state: the build spun at full speed for ever, deaf to Cancel and SIGTERM.
TEST_P(NumberedNameBound, EndsAtTheBoundOrOnCancel)
{
    const BoundCase& c = GetParam();
    EndlessNewNames prompt;
    CDestinationExistsPolicy policy(Build, c.configured, {}, false, &prompt);
    // Serves both as the measure of work done and as the clock for the cancel check, so the moment
    // of cancelling is exact and needs no thread or timer.
    int lookups = 0;
    policy.SetFileExistsForTesting([&](const QString&) {
        ++lookups;
        return true;
    });
    // Turns true as soon as the given number of lookups is made: with 5, a sixth lookup would fail
    // the count below.
    policy.SetCancelCheck([&] { return c.cancelAfter >= 0 && lookups >= c.cancelAfter; });
    const CDestinationExistsPolicy::Resolution result = policy.ResolveDestination(QStringLiteral("/d/Report.pdf"));
    EXPECT_TRUE(result.Path.isEmpty());
    EXPECT_EQ(result.NoFreeName, c.noFreeName);
    // The two outcomes exclude each other: a search that ran out is not a skip, and a cancelled
    // one does not claim that no name was free.
    EXPECT_EQ(result.Skip, !c.noFreeName);
    EXPECT_FALSE(result.Overwrite);
    // One lookup for the wanted name itself plus kMaxNumberedName alternatives.
    const int bound = CDestinationExistsPolicy::kMaxNumberedName + 1;
    EXPECT_EQ(lookups, c.cancelAfter >= 0 ? c.cancelAfter : bound);
}

// Typed names and generated numbers are held to the same bound, so the first two rows expect the
// same number of lookups.
INSTANTIATE_TEST_SUITE_P(Searches, NumberedNameBound,
                         ::testing::Values(BoundCase{"EveryNumberTaken", ExistsAutoRename, -1, true},
                                           BoundCase{"EveryTypedNameTaken", ExistsAskNewName, -1, true},
                                           BoundCase{"CancelStopsTheNumbers", ExistsAutoRename, 5, false},
                                           BoundCase{"CancelStopsTheQuestions", ExistsAskNewName, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name taken while its document was written gets the policy again: the
// next free number, whichever number it had.
TEST(CDestinationExistsPolicyTest, TakenNameGetsTheNextFreeNumber)
{
    // No prompt is needed, because automatic renaming finds its name without asking.
    CDestinationExistsPolicy policy(Build, ExistsAutoRename, {}, false, nullptr);
    // Captured by reference below, so the name inserted later is seen by the same policy.
    QSet<QString> existing{QStringLiteral("/d/w.pdf")};
    policy.SetFileExistsForTesting([&](const QString& p) { return existing.contains(p); });
    const CDestinationExistsPolicy::Resolution first = policy.ResolveDestination(QStringLiteral("/d/w.pdf"));
    ASSERT_EQ(first.Path, QStringLiteral("/d/w (1).pdf"));
    existing.insert(first.Path); // another build took it meanwhile
    // Takes the name first wanted as well as the one that was lost. Numbering goes on from the
    // former, which gives "w (2)" and not "w (1) (1)".
    const CDestinationExistsPolicy::Resolution again = policy.ResolveTakenName(QStringLiteral("/d/w.pdf"), first.Path);
    EXPECT_EQ(again.Path, QStringLiteral("/d/w (2).pdf"));
    EXPECT_FALSE(again.Overwrite);
}

} // namespace

// The real program started over profiles that are not what they should
// be, and closed over one it cannot write: the start stays quick and
// small, the file is set aside with a message, a failed save is told.

#include "app/frame/CDefaultSettingsHost.h"
#include "app/frame/CMainFrame.h"
#include "platform/CProfileStore.h"
#include "ProgramRun.h"
#include "ScriptedPrompts.h"
#include "SmallFileSystem.h"
#include "TempProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

struct MeasuredRun {
    int exitCode = -1; // -1: killed as hung
    long maxResidentKb = 0;
};

// A start still running after this long is taken for hung (a FIFO profile
// hung it for good). The sanitized program takes up to half a minute to
// start on a machine busy with twice as many processes as cores, so the
// bound is far beyond that; what a hostile profile costs shows in the
// peak memory and the kept profile instead.
constexpr int kStartHangSeconds = 300;

// Runs the program with the quit-when-started hook and measures its peak
// memory. A child's peak counts from the memory of the process it was
// forked from, which for this test grows with the hostile profile it
// writes: the program is started by a small program of its own instead.
MeasuredRun runMeasured(const ProgramRun& run, int seconds = kStartHangSeconds)
{
    QProcessEnvironment env = run.Environment();
    env.insert(QStringLiteral("VELMORA_QUIT_WHEN_STARTED"), QStringLiteral("1"));
    // Under the address sanitizer, freed blocks held back for checking and
    // stack frames moved to the heap made the peak of two like starts
    // differ by a hundred megabytes on a busy machine; without them it is
    // the program's own. (A build without the sanitizer ignores this.)
    QStringList sanitizer = env.value(QStringLiteral("ASAN_OPTIONS")).split(u':', Qt::SkipEmptyParts);
    sanitizer << QStringLiteral("quarantine_size_mb=0") << QStringLiteral("detect_stack_use_after_return=0");
    env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer.join(u':'));
    QProcess measuring;
    measuring.setProcessEnvironment(env);
    measuring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    measuring.start(QStringLiteral(VELMORA_PEAK_MEMORY_PROGRAM), {QStringLiteral(VELMORA_BINARY)});
    MeasuredRun result;
    if (!ProgramRun::EndsWithin(measuring, seconds * 1000))
        return result; // the program ends with the measuring one
    const QList<QByteArray> said = measuring.readAllStandardOutput().simplified().split(' ');
    EXPECT_EQ(measuring.exitCode(), 0) << "the measuring program failed";
    if (said.size() == 2) {
        result.exitCode = said.at(0).toInt();
        result.maxResidentKb = said.at(1).toLong();
    }
    return result;
}

QStringList setAsideNames(const ProgramRun& run)
{
    return QDir(QFileInfo(run.ProfilePath()).path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QStringLiteral(".refused-"));
}

struct HostileProfileCase {
    const char* name;
    bool setAside; // the file is refused whole (else only the value is)
    std::function<bool(const QString& path)> make;
};

class HostileProfileStartTest : public testing::TestWithParam<HostileProfileCase>
{
};

// Writes `values` as the profile at `path`, which must stay within the
// size a profile may have (else it would be set aside whole).
bool writeProfile(const QString& path, const QMap<QString, QVariant>& values)
{
    QByteArray text;
    QString reason;
    QFile file(path);
    const bool made = CProfileStore::FormatIniFile(values, text, reason);
    EXPECT_TRUE(made) << reason.toStdString();
    EXPECT_LE(text.size(), CProfileStore::kMaxFileSize);
    return made && text.size() <= CProfileStore::kMaxFileSize && file.open(QIODevice::WriteOnly)
           && file.write(text) == text.size();
}

bool toolbarStateProfile(const QString& path, int separators)
{
    QByteArray state = QByteArray::fromHex("02000000FFFFFFFF");
    state.append(QByteArray(separators * 4, '\0'));
    return writeProfile(path, {{QStringLiteral("PDFBuildToolBarState/ToolbarStateInfo"), state}});
}

// The address bar's history: every entry, and the current text, near
// 90,000 characters long.
bool longAddressHistoryProfile(const QString& path)
{
    QMap<QString, QVariant> values;
    for (int n = 0; n <= 20; ++n)
        values.insert(QStringLiteral("Address Bar/MRU List") + (n < 20 ? QString::number(n) : QString()),
                      QStringLiteral("/%1/").arg(n) + QString(90000, u'd'));
    return writeProfile(path, values);
}

// A list of faces chosen for embedding, of `count` names, written line by
// line: what the test makes stays small, since the measured program starts
// as a copy of it.
bool longFontListProfile(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray name = "FontEmbedding\\FontEmbedding_SelectedFontMru";
    file.write("[Settings]\n" + name + "Count=" + QByteArray::number(count) + "\n");
    for (int i = 0; i < count; ++i)
        file.write(name + QByteArray::number(i) + "=F" + QByteArray::number(i) + "\n");
    return file.size() <= CProfileStore::kMaxFileSize;
}

} // namespace

// Fault guarded: a profile of 91 MB took 100 s and 3 GB to start, a FIFO
// hung the start, a toolbar state of 200,000 separators kept it going for
// minutes, huge history entries and long name lists were read and kept
// whole. What the start read shows in its peak memory and in the profile
// it writes at close, each against a start with a sound profile.
TEST_P(HostileProfileStartTest, StartsQuicklyAndSmall)
{
    ProgramRun sound;
    const MeasuredRun baseline = runMeasured(sound);
    ASSERT_EQ(baseline.exitCode, 0);

    ProgramRun run;
    QDir().mkpath(QFileInfo(run.ProfilePath()).path());
    ASSERT_TRUE(GetParam().make(run.ProfilePath()));
    const MeasuredRun hostile = runMeasured(run);
    ASSERT_EQ(hostile.exitCode, 0) << "killed: the start did not end";
    RecordProperty("sound_kb", int(baseline.maxResidentKb));
    RecordProperty("hostile_kb", int(hostile.maxResidentKb));
    EXPECT_LT(hostile.maxResidentKb, baseline.maxResidentKb + 100 * 1024)
        << "sound start " << baseline.maxResidentKb << " KB, this one " << hostile.maxResidentKb << " KB";
    EXPECT_EQ(setAsideNames(run).size(), GetParam().setAside ? 1 : 0);
    EXPECT_TRUE(QFileInfo(run.ProfilePath()).isFile()) << "the closing program wrote a sound profile";
    const qint64 soundKept = QFileInfo(sound.ProfilePath()).size();
    const qint64 kept = QFileInfo(run.ProfilePath()).size();
    EXPECT_LT(kept, soundKept + 512 * 1024) << "kept at close: " << kept << " bytes, after a sound start " << soundKept;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, HostileProfileStartTest,
    testing::Values(HostileProfileCase{"Oversized", true,
                                       [](const QString& path) {
                                           QFile file(path);
                                           if (!file.open(QIODevice::WriteOnly))
                                               return false;
                                           QByteArray junk;
                                           for (int i = 0; i < 100000; ++i)
                                               junk += "[S" + QByteArray::number(i) + "]\nk=v\n";
                                           for (int i = 0; i < 20; ++i)
                                               file.write(junk);
                                           return file.size() > CProfileStore::kMaxFileSize;
                                       }},
                    HostileProfileCase{
                        "Fifo", true,
                        [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
                    HostileProfileCase{"ToolbarStateOf200000Separators", false,
                                       [](const QString& path) { return toolbarStateProfile(path, 200000); }},
                    HostileProfileCase{"AddressHistoryOfHugeEntries", false, longAddressHistoryProfile},
                    // More than a settings page shows, and fewer values than a profile may have.
                    HostileProfileCase{"FontListOf5000Names", false,
                                       [](const QString& path) { return longFontListProfile(path, 5000); }},
                    // More values than a profile may have.
                    HostileProfileCase{"FontListOf35000Names", true,
                                       [](const QString& path) { return longFontListProfile(path, 35000); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: every failed profile write at close was silent, and on a
// full disk the profile was left empty.
TEST(ProfileAtCloseTest, AProfileThatCannotBeWrittenIsToldOnceAndKept)
{
    SmallFileSystem fs(64);
    if (!fs.mounted())
        GTEST_SKIP() << fs.skipReason().toStdString();
    const QString path = fs.filePath(QStringLiteral("profile.conf"));
    {
        CProfileStore first(path);
        first.WriteProfileInt(QStringLiteral("Main Frame"), QStringLiteral("ViewMode_FileListViewMode"), 32816);
        ASSERT_TRUE(first.Flush());
    }
    const QByteArray before = readFileBytes(path);
    CProfileStore store(path);
    CProfileStore::SetCurrent(&store);
    ScriptedPrompts prompts;
    {
        CDefaultSettingsHost settings;
        CMainFrame frame(AppStartMode::Normal, &settings);
        frame.show();
        fs.fill();
        frame.close();
        frame.close();
    }
    CProfileStore::SetCurrent(nullptr);
    ASSERT_EQ(prompts.texts().size(), 1) << prompts.texts().join(u'\n').toStdString();
    EXPECT_TRUE(prompts.texts().first().contains(QStringLiteral("could not be saved")));
    EXPECT_TRUE(prompts.texts().first().contains(QStringLiteral("No space left on device")));
    EXPECT_EQ(prompts.requests().first().icon, MessageIcon::Warning);
    EXPECT_EQ(readFileBytes(path), before);
}

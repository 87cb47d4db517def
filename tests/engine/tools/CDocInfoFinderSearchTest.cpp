#include "engine/tools/CDocInfoFinderSearch.h"

#include "engine/sources/CPdfFileInfoReader.h"
#include "engine/tools/CFinderProgressRelay.h"
#include "EventWait.h"
#include "FinderTree.h"
#include "ImageFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the GUI thread's events until `done` holds (false after `boundMs`,
// a minute unless a search of thousands of files asks for more).
bool waitUntil(const std::function<bool()>& done, int boundMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// Holds a worker thread at a chosen point until the test lets it go. Armed,
// it holds the next thread that comes; a release lets that one go even
// when the latch is armed again at once.
class Latch
{
public:
    void arm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    void hold()
    {
        std::unique_lock lock(m_mutex);
        if (!m_armed)
            return;
        m_armed = false;
        const int generation = m_generation;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_generation != generation; });
        m_held = false;
    }
    bool waitHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_held; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
        ++m_generation;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_held = false;
    int m_generation = 0;
};

// The relay, with a latch in the find worker's turn (its first record).
class HeldProgress : public CFinderProgressRelay
{
public:
    void SetFileProgress(int done, int count) override
    {
        CFinderProgressRelay::SetFileProgress(done, count);
        if (done == 1)
            turn.hold();
        if (onFileProgress)
            onFileProgress();
    }
    Latch turn;
    std::function<void()> onFileProgress; // on the find worker
};

enum class Worker { NeverRun, Walking, Waits, Works };

struct Row {
    int readTurn;
    FinderCommandState command;
    FinderPhase phase;
    Worker read;
    Worker find;
    bool timer;
};

const char* workerName(Worker w)
{
    switch (w) {
    case Worker::NeverRun: return "suspended (never run)";
    case Worker::Walking: return "running";
    case Worker::Waits: return "suspended, waiting";
    case Worker::Works: break;
    }
    return "working";
}

QString describe(const Row& row)
{
    auto command = [](FinderCommandState s) {
        return s == FinderCommandState::Run ? "Run" : s == FinderCommandState::Pause ? "Pause" : "Cancel";
    };
    auto phase = [](FinderPhase p) { return p == FinderPhase::Run ? "Run" : p == FinderPhase::Idle ? "Idle" : "Stop"; };
    return QStringLiteral("turn %1, %2, %3, read %4, find %5, timer %6")
        .arg(row.readTurn)
        .arg(QLatin1String(command(row.command)), QLatin1String(phase(row.phase)), QLatin1String(workerName(row.read)),
             QLatin1String(workerName(row.find)))
        .arg(row.timer ? "set" : "killed");
}

class FinderSearchTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        search.SetTickInterval(0);
        search.SetReaderThreads(2);
        QObject::connect(&progress, &CFinderProgressRelay::resultsAdded, [this](const QList<DragDropFileItem>& items) {
            for (const DragDropFileItem& item : items)
                results << item.FullPath;
        });
        QObject::connect(&progress, &CFinderProgressRelay::resultsCleared, [this] { results.clear(); });
        QObject::connect(&search, &CDocInfoFinderSearch::finished, [this](bool wasCancelled) {
            ended = true;
            cancelled = wasCancelled;
        });
        search.SetReadFunction([this](const QString& path, PdfFileInfo& info) {
            const bool read = CPdfFileInfoReader::ReadPdfFileInfo(path, info);
            ++readsDone;
            return read;
        });
        search.SetWalkHooks(
            [this](unsigned total) {
                filesSeen = total;
                if (total == holdAtFile)
                    walk.hold();
            },
            [this](int records) {
                std::lock_guard lock(batchMutex);
                batches << records;
            });
    }

    // `count` PDF files titled "alpha <i>" in `folder`.
    QStringList makePdfs(const QString& folder, int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << dir.writeFile(QStringLiteral("%1/f%2.pdf").arg(folder).arg(i, 5, 10, QLatin1Char('0')),
                                   MiniPdf::bytes({QStringLiteral("alpha %1").arg(i), {}, {}, {}}));
        return paths;
    }

    void start(const QString& folder, const QString& phrase = QStringLiteral("alpha"))
    {
        search.Start({{folder}, true, CDocInfoSearchTerms(phrase, 1, false, false)});
    }

    Worker readState() const { return stateOf(search.ReadInfoWorker(), neverTicked); }
    Worker findState() const { return stateOf(search.FindWorker(), findNeverRun); }
    static Worker stateOf(const CFinderWorker& worker, bool neverRun)
    {
        if (!worker.IsSuspended())
            return Worker::Works;
        if (neverRun)
            return Worker::NeverRun;
        return worker.IsWaiting() ? Worker::Waits : Worker::Walking;
    }
    QString now() const
    {
        Row row{search.ReadTurn(), search.CommandState(), search.FindPhase(),
                readState(),       findState(),           search.IsTimerRunning()};
        return describe(row);
    }
    // Waits for the workers to come to rest in `row`.
    void expectRow(const char* step, const Row& row)
    {
        EXPECT_TRUE(waitUntil([&] { return now() == describe(row); }))
            << step << ": " << qPrintable(now()) << "\n expected " << qPrintable(describe(row));
    }
    QList<int> handedOver()
    {
        std::lock_guard lock(batchMutex);
        return batches;
    }

    // A failed test lets held threads go before the search joins them.
    void TearDown() override
    {
        walk.release();
        progress.turn.release();
    }

    TempDir dir;
    HeldProgress progress;
    Latch walk;
    std::atomic<unsigned> holdAtFile{0};
    std::atomic<unsigned> filesSeen{0};
    std::atomic<int> readsDone{0};
    std::mutex batchMutex;
    QList<int> batches;
    QStringList results;
    bool ended = false;
    bool cancelled = false;
    bool neverTicked = true;
    bool findNeverRun = true;
    // Last, so that it ends before what its hooks use.
    CDocInfoFinderSearch search{progress};
};

using C = FinderCommandState;
using P = FinderPhase;
using W = Worker;

class FinderTurnTableTest : public FinderSearchTest, public ::testing::WithParamInterface<int>
{
};

// The turns of a search without Pause or Cancel, step by step, with a
// batch limit of 4: 4 files give one batch, 5 files two (4 and 1).
TEST_P(FinderTurnTableTest, TurnsFollowTheTable)
{
    const int files = GetParam();
    const QStringList paths = makePdfs(QStringLiteral("t"), files);
    search.SetBatchLimit(4);
    holdAtFile = 1;
    walk.arm();
    start(dir.filePath("t"));
    expectRow("dialog opened", {1, C::Pause, P::Idle, W::NeverRun, W::NeverRun, true});

    search.Tick();
    neverTicked = false;
    ASSERT_TRUE(walk.waitHeld());
    expectRow("first tick", {1, C::Run, P::Idle, W::Works, W::NeverRun, true});
    walk.release();
    expectRow("4th record stored", {0, C::Pause, P::Idle, W::Waits, W::NeverRun, true});

    search.Tick();
    findNeverRun = false;
    expectRow("turn done", {1, C::Pause, P::Idle, W::Waits, W::Waits, true});
    search.Tick();
    if (files > 4) {
        expectRow("walk ends with 1 record", {0, C::Pause, P::Idle, W::Waits, W::Waits, true});
        search.Tick();
        expectRow("turn done", {1, C::Pause, P::Idle, W::Waits, W::Waits, true});
        search.Tick();
    }
    ASSERT_TRUE(waitUntil([&] { return ended; })) << qPrintable(now());
    EXPECT_FALSE(search.IsTimerRunning());
    EXPECT_FALSE(search.ReadInfoWorker().IsStarted()) << "joined";
    EXPECT_FALSE(search.FindWorker().IsStarted()) << "joined";
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(results, paths) << "found order, each file once";
    EXPECT_EQ(handedOver(), files > 4 ? (QList<int>{4, 1}) : (QList<int>{4}));
    EXPECT_EQ(progress.Texts().Found, static_cast<unsigned>(files));
    EXPECT_EQ(progress.Texts().TotalFiles, static_cast<unsigned>(files));
}

INSTANTIATE_TEST_SUITE_P(LimitAndOneMore, FinderTurnTableTest, ::testing::Values(4, 5));

TEST_F(FinderSearchTest, FoldersWithoutFilesEndAfterTheFirstTickWithoutTheFindWorker)
{
    dir.makeDir(QStringLiteral("empty/sub"));
    start(dir.filePath("empty"));
    search.Tick();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(progress.Texts().Found, 0u);
    EXPECT_FALSE(progress.Texts().TotalFiles.has_value()) << "the total stays empty";
}

TEST_F(FinderSearchTest, PauseDuringTheWalkHoldsItAtTheNextFile)
{
    const QStringList paths = makePdfs(QStringLiteral("p"), 6);
    holdAtFile = 2;
    walk.arm();
    start(dir.filePath("p"));
    search.Tick();
    ASSERT_TRUE(walk.waitHeld());
    search.Pause();
    EXPECT_FALSE(search.IsTimerRunning());
    walk.release();
    ASSERT_TRUE(waitUntil([&] { return search.ReadInfoWorker().IsWaiting(); }));
    EXPECT_EQ(search.CommandState(), C::Pause);
    EXPECT_EQ(filesSeen, 2u) << "no file is read while paused";
    holdAtFile = 4;
    walk.arm();
    search.Continue();
    ASSERT_TRUE(walk.waitHeld());
    EXPECT_EQ(search.CommandState(), C::Run);
    EXPECT_TRUE(search.IsTimerRunning());
    walk.release();
    ASSERT_TRUE(waitUntil([&] {
        search.Tick();
        return ended;
    }));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(results, paths) << "the walk went on from the file where it stopped";
    EXPECT_EQ(progress.Texts().TotalFiles, 6u);
}

class FinderPauseInTurnTest : public FinderSearchTest, public ::testing::WithParamInterface<bool>
{
};

// Pause while the find worker matches: the turn completes, then nothing
// happens until Continue. Continue pressed before the turn completes only
// restarts the timer; the next tick hands the turn back.
TEST_P(FinderPauseInTurnTest, TurnEndsAndTheWalkWaitsForContinue)
{
    const bool continueDuringTurn = GetParam();
    const QStringList paths = makePdfs(QStringLiteral("p"), 5);
    search.SetBatchLimit(3);
    progress.turn.arm();
    start(dir.filePath("p"));
    search.Tick();
    ASSERT_TRUE(waitUntil([&] { return search.ReadTurn() == 0 && search.ReadInfoWorker().IsWaiting(); }));
    search.Tick();
    ASSERT_TRUE(progress.turn.waitHeld());
    search.Pause();
    EXPECT_FALSE(search.IsTimerRunning());
    if (continueDuringTurn) {
        search.Continue();
        EXPECT_TRUE(search.ReadInfoWorker().IsSuspended()) << "the walk holds a handed-over batch";
        EXPECT_TRUE(search.IsTimerRunning());
    }
    progress.turn.release();
    ASSERT_TRUE(waitUntil([&] { return search.ReadTurn() == 1 && search.FindWorker().IsWaiting(); }));
    EXPECT_TRUE(search.ReadInfoWorker().IsWaiting());
    if (continueDuringTurn) {
        search.Tick();
    } else {
        QCoreApplication::processEvents(); // what the turn posted
        EXPECT_TRUE(search.ReadInfoWorker().IsWaiting()) << "nothing happens until Continue";
        search.Continue();
    }
    ASSERT_TRUE(waitUntil([&] {
        search.Tick();
        return ended;
    }));
    EXPECT_EQ(results, paths);
}

INSTANTIATE_TEST_SUITE_P(ContinueBeforeOrAfter, FinderPauseInTurnTest, ::testing::Bool());

// Cancel during the walk: the records read so far are still matched and
// listed; the walk reads no further file.
TEST_F(FinderSearchTest, CancelDuringTheWalkMatchesWhatWasRead)
{
    const QStringList paths = makePdfs(QStringLiteral("c"), 6);
    holdAtFile = 3;
    walk.arm();
    start(dir.filePath("c"));
    search.Tick();
    ASSERT_TRUE(walk.waitHeld());
    ASSERT_TRUE(waitUntil([&] { return readsDone == 3; }));
    search.Cancel();
    EXPECT_EQ(search.CommandState(), C::Cancel);
    EXPECT_EQ(search.FindPhase(), P::Stop);
    walk.release();
    ASSERT_TRUE(waitUntil([&] { return search.ReadTurn() == 0 && search.ReadInfoWorker().IsWaiting(); }));
    search.Tick();
    ASSERT_TRUE(waitUntil([&] { return search.ReadTurn() == 1 && search.FindWorker().IsWaiting(); }));
    search.Tick();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(results, paths.mid(0, 3));
    EXPECT_EQ(filesSeen, 3u);
}

// Cancel while the find worker matches a full batch: that batch adds
// nothing and the walk does not go on.
TEST_F(FinderSearchTest, CancelDuringAFullTurnAddsNothing)
{
    makePdfs(QStringLiteral("c"), 6);
    search.SetBatchLimit(3);
    progress.turn.arm();
    start(dir.filePath("c"));
    search.Tick();
    ASSERT_TRUE(waitUntil([&] { return search.ReadTurn() == 0 && search.ReadInfoWorker().IsWaiting(); }));
    search.Tick();
    ASSERT_TRUE(progress.turn.waitHeld());
    search.Cancel();
    EXPECT_TRUE(search.ReadInfoWorker().IsSuspended()) << "Cancel does not resume a walk holding a handed-over batch";
    progress.turn.release();
    ASSERT_TRUE(waitUntil([&] { return search.ReadTurn() == 1 && search.FindWorker().IsWaiting(); }));
    search.Tick();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(progress.Texts().Found, 0u);
    EXPECT_EQ(handedOver(), QList<int>{3});
}

// Pause after Cancel holds the search until Continue; it then ends as
// cancelled without reading further files.
TEST_F(FinderSearchTest, PauseAfterCancelHoldsUntilContinue)
{
    const QStringList paths = makePdfs(QStringLiteral("c"), 6);
    holdAtFile = 2;
    walk.arm();
    start(dir.filePath("c"));
    search.Tick();
    ASSERT_TRUE(walk.waitHeld());
    ASSERT_TRUE(waitUntil([&] { return readsDone == 2; }));
    search.Cancel();
    search.Pause();
    EXPECT_EQ(search.CommandState(), C::Cancel) << "Cancel stays";
    walk.release();
    ASSERT_TRUE(waitUntil([&] { return search.ReadInfoWorker().IsWaiting(); }));
    EXPECT_EQ(search.ReadTurn(), 1) << "held at its check, nothing handed over";
    search.Continue();
    EXPECT_EQ(search.CommandState(), C::Cancel);
    ASSERT_TRUE(waitUntil([&] {
        search.Tick();
        return ended;
    }));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(filesSeen, 2u);
    EXPECT_EQ(results, paths.mid(0, 2));
}

TEST_F(FinderSearchTest, DestroyingARunningSearchJoinsItsThreads)
{
    makePdfs(QStringLiteral("d"), 40);
    auto running = std::make_unique<CDocInfoFinderSearch>(progress);
    running->SetBatchLimit(7);
    running->SetTickInterval(1);
    running->Start({{dir.filePath("d")}, true, CDocInfoSearchTerms(QStringLiteral("alpha"), 1, false, false)});
    ASSERT_TRUE(waitUntil([&] { return running->ReadTurn() == 0 || !running->IsRunning(); }));
    running.reset();
    SUCCEED() << "no hang, and the sanitizers saw no thread touch a freed search";
}

// The search end to end on the tree the folder walk is tested on, with a
// timer of its own: each field, several words, case and whole word,
// with and without subfolders.
struct EndToEndCase {
    const char* name;
    const char* phrase;
    int field;
    bool matchCase;
    bool wholeWord;
    bool subfolders;
    QStringList found;
};

void PrintTo(const EndToEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class FinderEndToEndTest : public FinderSearchTest, public ::testing::WithParamInterface<EndToEndCase>
{
};

TEST_P(FinderEndToEndTest, FindsTheMatchingPdfFilesInFoundOrder)
{
    const EndToEndCase& c = GetParam();
    FinderTree tree;
    // The tree's unreadable folder is listed by root; the walk's own test
    // shows it passed over for a user.
    search.SetTickInterval(10);
    search.Start({{tree.path()},
                  c.subfolders,
                  CDocInfoSearchTerms(QString::fromUtf8(c.phrase), c.field, c.matchCase, c.wholeWord)});
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    QStringList expected;
    for (const QString& relative : c.found)
        expected << tree.file(relative);
    if (::geteuid() == 0 && c.subfolders && QString::fromUtf8(c.phrase) == QStringLiteral("alpha") && c.field == 1)
        expected.insert(1, tree.file("locked/secret.pdf"));
    EXPECT_EQ(results, expected);
    EXPECT_FALSE(cancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Tree, FinderEndToEndTest,
    ::testing::Values(
        EndToEndCase{"TitleWithSubfolders", "alpha", 1, false, false, true, {"a.pdf"}},
        EndToEndCase{"KeywordsWithSubfolders", "alpha", 3, false, false, true, {"sub/deep/c.pdf"}},
        EndToEndCase{"AuthorWithoutSubfolders", "ann", 0, false, false, false, {"REPORT.PDF"}},
        EndToEndCase{"AuthorWithSubfolders", "ann", 0, false, false, true, {"REPORT.PDF", "sub/b.pdf"}},
        EndToEndCase{"SubjectWord", "FINANCE", 2, false, false, true, {"REPORT.PDF"}},
        EndToEndCase{"SeveralWords", "gamma  beta", 1, false, false, true, {"sub/b.pdf", "sub/deep/c.pdf"}},
        EndToEndCase{"MatchCaseOn", "report", 1, true, false, true, {"sub/b.pdf"}},
        EndToEndCase{"MatchCaseOff", "report", 1, false, false, true, {"REPORT.PDF", "sub/b.pdf"}},
        EndToEndCase{"WholeWordRefusesPartOfAWord", "port", 1, false, true, true, {}},
        EndToEndCase{"PartOfAWordWithoutWholeWord", "port", 1, false, false, true, {"REPORT.PDF", "sub/b.pdf"}},
        EndToEndCase{"WholeWordPhrase", "beta report", 1, false, true, true, {"sub/b.pdf"}},
        EndToEndCase{"TitleWithoutSubfolders", "gamma", 1, false, false, false, {}},
        EndToEndCase{"SubjectAsStored", "finance", 2, false, false, true, {"REPORT.PDF"}},
        EndToEndCase{
            "SeveralWordsInFoundOrder", "gamma  quarterly", 1, false, false, true, {"REPORT.PDF", "sub/deep/c.pdf"}},
        EndToEndCase{"MatchCaseOnCapital", "Report", 1, true, false, true, {"REPORT.PDF"}},
        EndToEndCase{"MatchCaseOffCapitals", "REPORT", 1, false, false, true, {"REPORT.PDF", "sub/b.pdf"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinderSearchTest, DamagedAndLockedFilesMatchNothing)
{
    dir.writeFile(QStringLiteral("m/damaged.pdf"), "%PDF-1.4\nnot really\n");
    dir.writeFile(QStringLiteral("m/ok.pdf"), MiniPdf::bytes({QStringLiteral("-"), {}, {}, {}}));
    ASSERT_TRUE(ImageFixtures::encryptPdf(dir.filePath("m/ok.pdf"), dir.filePath("m/locked.pdf"), QStringLiteral("u"),
                                          QStringLiteral("o"), 128, true));
    for (const char* phrase : {"-", "*"}) {
        CDocInfoFinderSearch one(progress);
        one.SetTickInterval(10);
        bool done = false;
        QObject::connect(&one, &CDocInfoFinderSearch::finished, [&] { done = true; });
        results.clear();
        one.Start({{dir.filePath("m")}, false, CDocInfoSearchTerms(QString::fromLatin1(phrase), 1, false, false)});
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(results, phrase == std::string("-") ? QStringList{dir.filePath("m/ok.pdf")} : QStringList{})
            << phrase << ": only a real title holds the mark";
    }
}

// Ticks as fast as the GUI thread can make them, racing many small
// hand-overs: no batch is lost and every file comes once, in found order.
// (A stress run: it did not catch, on this machine, the window in which a
// tick could resume a walk that was handing over; the turn lock closes it.)
TEST_F(FinderSearchTest, TicksRacingHandOversLoseNoFile)
{
    const QStringList paths = makePdfs(QStringLiteral("r"), 300);
    search.SetBatchLimit(7);
    search.SetTickInterval(1);
    start(dir.filePath("r"));
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < 20; ++i)
            search.Tick();
        return ended;
    }));
    EXPECT_EQ(results, paths);
}

// With the real limit, 20,001 files give batches of 10,000, 10,000 and 1.
TEST_F(FinderSearchTest, RealLimitGivesBatchesOfTenThousand)
{
    const QString folder = dir.makeDir(QStringLiteral("many"));
    for (int i = 0; i < 20001; ++i) {
        const QByteArray name = QFile::encodeName(QStringLiteral("%1/n%2.txt").arg(folder).arg(i));
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    search.SetTickInterval(5);
    start(folder);
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(handedOver(), (QList<int>{10000, 10000, 1}));
    EXPECT_EQ(progress.Texts().TotalFiles, 20001u);
}

// Thousands of PDF files, read on the pool, never on the GUI thread.
TEST_F(FinderSearchTest, ThousandsOfPdfFilesAreReadOffTheGuiThread)
{
    QStringList expected;
    for (int i = 0; i < 2000; ++i) {
        const QString title = i % 4 == 0 ? QStringLiteral("alpha %1").arg(i) : QStringLiteral("omega %1").arg(i);
        const QString path = dir.writeFile(QStringLiteral("k/%1/f%2.pdf").arg(i % 7).arg(i, 4, 10, QLatin1Char('0')),
                                           MiniPdf::bytes({title, {}, {}, {}}));
        if (i % 4 == 0)
            expected << path;
    }
    std::sort(expected.begin(), expected.end());
    std::mutex threadsMutex;
    std::set<std::thread::id> readers;
    search.SetReaderThreads(4);
    search.SetReadFunction([&](const QString& path, PdfFileInfo& info) {
        {
            std::lock_guard lock(threadsMutex);
            readers.insert(std::this_thread::get_id());
        }
        return CPdfFileInfoReader::ReadPdfFileInfo(path, info);
    });
    search.SetBatchLimit(300);
    search.SetTickInterval(5);
    start(dir.filePath("k"));
    // A hang bound: the sanitized search of these files took over a minute
    // on a machine busy with twice as many processes as cores.
    ASSERT_TRUE(waitUntil([&] { return ended; }, kLargeWorkHangMs));
    EXPECT_EQ(results, expected);
    EXPECT_FALSE(readers.empty());
    EXPECT_EQ(readers.count(std::this_thread::get_id()), 0u) << "no information read on the GUI thread";
    EXPECT_LE(readers.size(), 4u);
}

// Fault guarded: the walk, the find worker and a reader on every core ran
// at the GUI thread's priority, so on a busy machine the window went
// unpainted for a tenth of a second and more. Every thread of a search
// now runs below the GUI thread.
TEST_F(FinderSearchTest, EveryThreadOfASearchRunsBelowTheGuiThread)
{
    makePdfs(QStringLiteral("n/a"), 6);
    makePdfs(QStringLiteral("n/b"), 6);
    std::mutex niceMutex;
    std::map<std::string, std::set<int>> niceOf;
    auto record = [&](const char* thread) {
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        std::lock_guard lock(niceMutex);
        niceOf[thread].insert(nice);
    };
    search.SetReaderThreads(3);
    search.SetReadFunction([&](const QString& path, PdfFileInfo& info) {
        record("reader");
        return CPdfFileInfoReader::ReadPdfFileInfo(path, info);
    });
    search.SetWalkHooks([&](unsigned) { record("walk"); }, {});
    progress.onFileProgress = [&] { record("find"); };
    search.SetBatchLimit(4);
    search.SetTickInterval(5);
    start(dir.filePath("n"));
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    progress.onFileProgress = nullptr;
    const int gui = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    const std::set<int> low{std::min(gui + CFinderWorker::kNice, 19)};
    EXPECT_EQ(niceOf["reader"], low);
    EXPECT_EQ(niceOf["walk"], low);
    EXPECT_EQ(niceOf["find"], low);
    EXPECT_EQ(results.size(), 12);
}

// Fault guarded: a pool's thread runs task after task; lowered at each
// task's start, it would sink to the lowest priority after two.
TEST(FinderWorkerPriorityTest, APoolThreadIsLoweredOnceHoweverManyTasksItRuns)
{
    int before = 0;
    int after = 0;
    std::thread thread([&] {
        before = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        for (int task = 0; task < 3; ++task)
            CFinderWorker::LowerThisThreadsPriorityOnce();
        after = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    });
    thread.join();
    EXPECT_EQ(after, std::min(before + CFinderWorker::kNice, 19));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), before) << "the calling thread keeps its own";
}

} // namespace

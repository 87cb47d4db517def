// Lists folders of 10,000 and 100,000 files (1 % PDF files) with the
// browser's list in its real widget, against `find -printf` (the floor),
// QFileSystemModel and pdfinfo run on every PDF file; and drops 10,000
// files (10 % PDF files) in one drop on the collecting list, against
// pdfinfo on each of its PDF files. Each peer runs as a child process,
// interleaved with the others, the median of several runs reported. See
// README.md.

#include "BenchProcess.h"
#include "GapWatch.h"

#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CShellItemModel.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What one child process reports. A field at -1 means that step was not seen; the peers' loops and
// handlers test for < 0 so that they record a moment once. Peers without a step leave it at -1,
// and the tables then print -1.0.
struct Times {
    double firstRows = -1; // ms
    double allRows = -1; // ms: every size and time
    double pdfInfo = -1; // ms: every PDF file's information
    double longestGap = 0; // ms between two ticks of a 10 ms timer
};

// Child side of the hand-over to the measuring process: four numbers on one line, in the order in
// which readTimes takes them, so a new field has to be added to both. The stream is a temporary,
// so the file is closed when the statement ends.
void writeTimes(const std::string& path, const Times& t)
{
    std::ofstream(path) << t.firstRows << ' ' << t.allRows << ' ' << t.pdfInfo << ' ' << t.longestGap << '\n';
}

// Parent side of the hand-over. When the file cannot be opened, the extractions do nothing and the
// fields keep their defaults.
Times readTimes(const std::string& path)
{
    Times t;
    std::ifstream(path) >> t.firstRows >> t.allRows >> t.pdfInfo >> t.longestGap;
    return t;
}

// Times one navigation of the real list. The first rows come from a signal, while the other two
// moments are polled between rounds of event processing, so they are as fine as one round. Running
// out of time returns 1 without writing any times.
int runOurs(const QString& folder, const std::string& out)
{
    CFileBrowser browser;
    browser.List()->resize(900, 600);
    browser.List()->show();
    Times times;
    QElapsedTimer clock;
    GapWatch gaps;
    // Connected before Navigate, so that the first insertion cannot be missed.
    QObject::connect(browser.Listing(), &QAbstractItemModel::rowsInserted, [&] {
        if (times.firstRows < 0)
            times.firstRows = clock.nsecsElapsed() / 1e6;
    });
    clock.start();
    browser.Navigate(folder);
    while (times.pdfInfo < 0) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The folder is compared as well, because a loaded state alone does not tell which folder
        // it belongs to.
        if (times.allRows < 0 && browser.Listing()->IsLoaded() && browser.Listing()->CurrentFolder() == folder) {
            times.allRows = clock.nsecsElapsed() / 1e6;
            // Without an insertion signal until now, the first rows count as shown together with
            // the last.
            if (times.firstRows < 0)
                times.firstRows = times.allRows;
        }
        // A pending count of zero means something only once all rows are there; before that it
        // could just mean that nothing had been asked for yet. Both moments can fall in the same
        // round, so pdfInfo is never earlier than allRows.
        if (times.allRows >= 0 && browser.Model()->PdfInfoPending() == 0)
            times.pdfInfo = clock.nsecsElapsed() / 1e6;
        // Ten minutes, in milliseconds.
        if (clock.elapsed() > 600000)
            return 1;
    }
    times.longestGap = gaps.longest;
    writeTimes(out, times);
    return 0;
}

// The same measurement for Qt's own model, without a view and without PDF information, so pdfInfo
// stays at -1. Unlike runOurs, it writes its times after a timeout too; the exit status 1 then
// tells that the folder was not loaded.
int runFileSystemModel(const QString& folder, const std::string& out)
{
    QFileSystemModel model;
    Times times;
    QElapsedTimer clock;
    GapWatch gaps;
    bool loaded = false;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        if (times.firstRows < 0)
            times.firstRows = clock.nsecsElapsed() / 1e6;
    });
    QObject::connect(&model, &QFileSystemModel::directoryLoaded, [&] {
        times.allRows = clock.nsecsElapsed() / 1e6;
        loaded = true;
    });
    clock.start();
    model.setRootPath(folder);
    while (!loaded && clock.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    times.longestGap = gaps.longest;
    writeTimes(out, times);
    return loaded ? 0 : 1;
}

// One drop of every file of the folder on the collecting list, the way
// another program sends it: percent-encoded file URLs, CR LF.
int runDrop(const QString& folder, const std::string& out)
{
    QByteArray uriList;
    // toEncoded does the percent-encoding: a name "a b.pdf" is sent as "a%20b.pdf". Subfolders are
    // left out by the filter.
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        uriList += QUrl::fromLocalFile(folder + QLatin1Char('/') + name).toEncoded() + "\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    CFileListView list(CFileListConfig::DragDropFileList());
    list.resize(900, 600);
    list.show();
    Times times;
    QElapsedTimer clock;
    GapWatch gaps;
    QObject::connect(list.Model(), &QAbstractItemModel::rowsInserted, [&] {
        if (times.firstRows < 0)
            times.firstRows = clock.nsecsElapsed() / 1e6;
    });
    // The drop returns at once; the records follow from a worker.
    QObject::connect(list.Model(), &CFileListModel::addingFinished,
                     [&] { times.allRows = clock.nsecsElapsed() / 1e6; });
    // Handles the events of showing the list first, so that they do not count in the drop's time.
    QApplication::processEvents();
    clock.start();
    // The drop is started from a timer rather than called directly, so it runs inside the loop
    // below, between the gap watch's ticks: time the drop handler blocks shows up as a gap. The
    // references to locals hold because that loop runs before the function returns.
    QTimer::singleShot(0, [&] {
        // A drop follows a drag enter, as in a real drag, and both go to the viewport, which is
        // the widget that receives drag events in a Qt item view.
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.ListCtrl()->viewport(), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.ListCtrl()->viewport(), &drop);
    });
    while (times.pdfInfo < 0) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The pending count is looked at only after addingFinished, since records are still
        // arriving until then.
        if (times.allRows >= 0 && list.Model()->PdfInfoPending() == 0)
            times.pdfInfo = clock.nsecsElapsed() / 1e6;
        if (clock.elapsed() > 600000)
            return 1;
    }
    times.longestGap = gaps.longest;
    writeTimes(out, times);
    // A drop that left the list empty is a failed run, even though its times were written.
    return list.Model()->rowCount() > 0 ? 0 : 1;
}

// A shown empty folder fills with `count` files, made by a thread as fast as
// it can: the longest gap of the GUI thread from the first file until every
// row is shown (or QFileSystemModel has them all), and when that was.
int runGrow(const QString& folder, int count, bool ours, const std::string& out)
{
    // The folder and whatever it holds are deleted, so the count starts from nothing in each run.
    // Never point the grow peers at a folder worth keeping.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::unique_ptr<CFileBrowser> browser;
    std::unique_ptr<QFileSystemModel> model;
    std::function<int()> rows;
    QElapsedTimer clock;
    clock.start();
    if (ours) {
        browser = std::make_unique<CFileBrowser>();
        browser->List()->resize(900, 600);
        browser->List()->show();
        browser->Navigate(folder);
        // The listing holds one row besides the files: 200,000 files make 200,001 rows, less one.
        // While it still stands at another folder the answer is 0, so foreign rows are not
        // counted.
        rows = [&] { return browser->Listing()->CurrentFolder() == folder ? browser->Listing()->rowCount() - 1 : 0; };
    } else {
        model = std::make_unique<QFileSystemModel>();
        const QModelIndex root = model->setRootPath(folder);
        // The root index is captured by value because it goes out of scope with this block, while
        // the lambda is called later; the model outlives the block and can be captured by
        // reference.
        rows = [&, root] { return model->rowCount(root); };
    }
    while (clock.elapsed() < 1000) // shown and watched
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    Times times;
    // Created after the settling second, so that building and showing the widget does not count as
    // a gap.
    GapWatch gaps;
    clock.restart();
    // The files are made in a thread of their own, so that the GUI thread's gaps come from
    // following the folder and not from creating files. The thread uses the caller's folder and
    // count by reference, which the join below makes valid.
    std::thread maker([&] {
        const QByteArray base = QFile::encodeName(folder);
        // Closing at once keeps one descriptor open at a time, however many files are made.
        for (int i = 0; i < count; ++i)
            ::close(::open(base + "/f" + QByteArray::number(i) + ".jpg", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    });
    while (rows() < count && clock.elapsed() < 600000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (times.firstRows < 0 && rows() > 0)
            times.firstRows = clock.nsecsElapsed() / 1e6;
    }
    // Needed on the timeout path as well: destroying a std::thread that was not joined ends the
    // program. The clock is read after it, so allRows includes any wait for the maker.
    maker.join();
    times.allRows = clock.nsecsElapsed() / 1e6;
    times.longestGap = gaps.longestUntilNow();
    writeTimes(out, times);
    // The loop ends at count or more, but the check is for equality, so surplus rows fail the run
    // just as missing ones do.
    return rows() == count ? 0 : 1;
}

// `count` files, every `pdfEvery`-th a two-page PDF, the others empty ".jpg" files.
void makeFolder(const QString& folder, int count, int pdfEvery = 100)
{
    // QDir::count includes "." and "..", hence the 2: a folder of 10,000 files is kept when it has
    // at least 10,002 entries. Only the number is checked, not the share of PDF files.
    if (QDir(folder).exists() && QDir(folder).count() >= uint(count + 2))
        return;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // File number 0 is the PDF that the others are copied from, so the loop starts at 1. With
    // 10,000 files and every 100th a PDF, numbers 0, 100, ... 9900 give 100 of them.
    const QString pdf = folder + "/0.pdf";
    {
        // The painter is destroyed before the writer, and both before the first copy, so the PDF
        // is finished on disk when it is copied.
        QPdfWriter writer(pdf);
        writer.setTitle("Bench");
        QPainter painter(&writer);
        painter.drawText(100, 100, "Page 1");
        writer.newPage();
        painter.drawText(100, 100, "Page 2");
    }
    for (int i = 1; i < count; ++i) {
        if (i % pdfEvery == 0)
            QFile::copy(pdf, QStringLiteral("%1/%2.pdf").arg(folder).arg(i));
        else
            QFile(QStringLiteral("%1/%2.jpg").arg(folder).arg(i)).open(QIODevice::WriteOnly);
    }
}

// With BENCH_SLOW_EVENTS=MS in the environment, every gap of more than MS
// between two ticks of a plain QTimer (the gap watch's) is printed with the
// events of 1 ms or more the GUI thread took in it, each with the GUI
// thread's CPU time in it (less than its time: the thread waited for a
// core), and the count and time of the shorter ones: where a gap comes from.
class TracingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    // Measures the outermost delivery of an event; what handlers send from inside it counts in its
    // time. A timer tick closes the interval since the previous tick, prints it if it was too
    // long, and starts a new list, to which the tick itself is then added.
    bool notify(QObject* receiver, QEvent* event) override
    {
        // Events of other threads pass through notify too; they and nested ones are delivered
        // unmeasured.
        if (m_slowMs <= 0 || m_depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const qint64 start = m_clock.nsecsElapsed();
        const double cpuStart = threadCpuMs();
        // Type and class name are taken before the delivery, because the receiver may be deleted
        // by it.
        const int type = event->type();
        const char* name = receiver ? receiver->metaObject()->className() : "-";
        if (type == QEvent::Timer && std::strcmp(name, "QTimer") == 0) {
            // With a limit of 50, ticks at 1000 ms and 1080 ms give a gap of 80 ms and are
            // printed. The lists are cleared after a short interval as well, so a report covers
            // one interval.
            if ((start - m_lastTick) / 1e6 > m_slowMs) {
                std::fprintf(stderr, "gap of %.1f ms at %.1f ms:", (start - m_lastTick) / 1e6, start / 1e6);
                for (const auto& [ms, what] : m_events)
                    std::fprintf(stderr, " %s %.1f;", what.c_str(), ms);
                std::fprintf(stderr, " %d shorter events %.1f;", m_small, m_smallMs);
                std::fprintf(stderr, "\n");
            }
            m_lastTick = start;
            m_events.clear();
            m_small = 0;
            m_smallMs = 0;
        }
        // Makes the events sent by this handler take the early return above, so that their time is
        // not counted twice.
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = (m_clock.nsecsElapsed() - start) / 1e6;
        if (ms < 1) {
            ++m_small;
            m_smallMs += ms;
        } else {
            char cpu[32];
            std::snprintf(cpu, sizeof cpu, " (cpu %.1f)", threadCpuMs() - cpuStart);
            m_events.emplace_back(ms, std::string(name) + "/" + std::to_string(type) + cpu);
        }
        return done;
    }

private:
    // CPU time of the calling thread, so both readings have to come from the thread that delivers
    // the event. 2 s and 500,000 ns give 2000.5 ms.
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }
    // An unset or non-numeric variable reads as 0, which switches the tracing off.
    double m_slowMs = qEnvironmentVariableIntValue("BENCH_SLOW_EVENTS");
    int m_depth = 0;
    int m_small = 0;
    double m_smallMs = 0;
    // Started while the member is initialised, since a QElapsedTimer gives no defined time before
    // its start. m_lastTick being 0, the first interval is counted from here.
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    qint64 m_lastTick = 0;
    std::vector<std::pair<double, std::string>> m_events;
};

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the application object, which picks its platform plugin when it is
    // constructed. A platform already chosen in the environment is kept, and the child processes
    // inherit it.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TracingApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Gives the argument after the first occurrence of the name. A name that is missing, or is the
    // last argument with no value behind it, gives the fallback.
    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const QString peer = option("--peer", "");
    // Child mode: the benchmark starts its own executable with --peer, runs one measurement and
    // leaves. A name that none of the tests match, such as "qfsm", runs QFileSystemModel.
    if (!peer.isEmpty()) {
        const QString folder = option("--dir", "");
        const std::string out = option("--out", "").toStdString();
        if (peer == "drop")
            return runDrop(folder, out);
        if (peer == "grow-ours" || peer == "grow-qfsm")
            return runGrow(folder, option("--count", "200000").toInt(), peer == "grow-ours", out);
        return peer == "ours" ? runOurs(folder, out) : runFileSystemModel(folder, out);
    }
    const QString work = option("--work", QDir::tempPath() + "/velmora-list-bench");
    const int runs = option("--runs", "3").toInt();
    const QStringList counts = option("--counts", "10000,100000").split(',', Qt::SkipEmptyParts);
    const int dropCount = option("--drop", "10000").toInt();
    const int growCount = option("--grow", "200000").toInt();
    const std::string self = bench::selfPath();
    int status = 0;
    for (const QString& countText : counts) {
        const int count = countText.toInt();
        const QString folder = QStringLiteral("%1/%2").arg(work).arg(count);
        makeFolder(folder, count);
        // Reads the folder once unmeasured, so that the peer that happens to run first does not
        // alone pay for a cold cache.
        bench::measure("warm", {"find", folder.toStdString(), "-maxdepth", "1", "-printf", ""});
        const std::string dir = folder.toStdString();
        const std::string out = (work + "/times.txt").toStdString();
        std::map<std::string, std::vector<std::pair<bench::Run, Times>>> results;
        // All four peers run in each round, so a change in the machine's load during the benchmark
        // touches them alike.
        for (int run = 0; run < runs; ++run) {
            results["find -printf"].push_back(
                {bench::measure("find", {"sh", "-c", "find \"$0\" -maxdepth 1 -printf '%f %s %T@\\n' >/dev/null", dir}),
                 {}});
            // The elements of a braced list are evaluated from left to right, so the child has
            // ended before its times are read. The peers share one file, so it must be read before
            // the next child overwrites it.
            results["QFileSystemModel"].push_back(
                {bench::measure("qfsm", {self, "--peer", "qfsm", "--dir", dir, "--out", out}), readTimes(out)});
            results["ours"].push_back(
                {bench::measure("ours", {self, "--peer", "ours", "--dir", dir, "--out", out}), readTimes(out)});
            results["pdfinfo each PDF"].push_back(
                {bench::measure("pdfinfo",
                                {"sh", "-c", "for f in \"$0\"/*.pdf; do pdfinfo \"$f\" >/dev/null; done", dir}),
                 {}});
        }
        std::printf("\n%d files (%d PDF), median of %d interleaved runs\n", count, count / 100, runs);
        std::printf("%-18s %9s %11s %11s %11s %9s %9s\n", "peer", "wall s", "first ms", "all ms", "pdf ms", "gap ms",
                    "peak MB");
        std::map<std::string, std::pair<bench::Run, Times>> median;
        // Sorted by wall time, and the middle run is taken whole: with 3 runs that is index 1,
        // with 4 the upper middle, index 2. The other columns belong to that run and are not
        // medians of their own.
        for (auto& [name, list] : results) {
            std::sort(list.begin(), list.end(),
                      [](const auto& a, const auto& b) { return a.first.seconds < b.first.seconds; });
            median[name] = list[list.size() / 2];
            const auto& [r, t] = median[name];
            std::printf("%-18s %9.3f %11.1f %11.1f %11.1f %9.1f %9.1f%s\n", name.c_str(), r.seconds, t.firstRows,
                        t.allRows, t.pdfInfo, t.longestGap, r.peakMB, r.ok ? "" : "  (failed)");
        }
        const Times& ours = median["ours"].second;
        const Times& qfsm = median["QFileSystemModel"].second;
        // In milliseconds, like the fields of Times it is compared with.
        const double pdfinfo = median["pdfinfo each PDF"].first.seconds * 1000;
        std::printf("first rows %.1f ms (target < 200); longest gap %.1f ms (target <= 50); all rows %.2fx "
                    "QFileSystemModel (target <= 2); PDF information %.2fx pdfinfo (target < 1)\n",
                    ours.firstRows, ours.longestGap, ours.allRows / qfsm.allRows, ours.pdfInfo / pdfinfo);
        std::fflush(stdout);
        // A missed target is remembered and the remaining parts still run. For example, all rows
        // in 300 ms against 140 ms for QFileSystemModel miss, as 300 is more than 280.
        if (ours.firstRows >= 200 || ours.longestGap > 50 || ours.allRows > 2 * qfsm.allRows || ours.pdfInfo >= pdfinfo)
            status = 2;
    }
    if (dropCount > 0) {
        // The prefix keeps this folder apart from the listing folders: makeFolder goes by the
        // number of entries and would accept one of the same size with a tenth of the PDF files.
        const QString folder = QStringLiteral("%1/drop-%2").arg(work).arg(dropCount);
        makeFolder(folder, dropCount, 10);
        bench::measure("warm", {"find", folder.toStdString(), "-maxdepth", "1", "-printf", ""});
        const std::string dir = folder.toStdString();
        const std::string out = (work + "/times.txt").toStdString();
        std::vector<std::pair<bench::Run, Times>> drops;
        std::vector<bench::Run> pdfinfos;
        for (int run = 0; run < runs; ++run) {
            drops.push_back(
                {bench::measure("drop", {self, "--peer", "drop", "--dir", dir, "--out", out}), readTimes(out)});
            if (run > 0)
                continue; // pdfinfo on a thousand files takes minutes: once is enough to compare
            pdfinfos.push_back(bench::measure(
                "pdfinfo", {"sh", "-c", "for f in \"$0\"/*.pdf; do pdfinfo \"$f\" >/dev/null; done", dir}));
        }
        std::sort(drops.begin(), drops.end(),
                  [](const auto& a, const auto& b) { return a.first.seconds < b.first.seconds; });
        std::sort(pdfinfos.begin(), pdfinfos.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
        const auto& [r, t] = drops[drops.size() / 2];
        // Holds a single run from the first round, so the middle is index 0.
        const double pdfinfo = pdfinfos[pdfinfos.size() / 2].seconds * 1000;
        std::printf("\none drop of %d files (%d PDF) on the collecting list, median of %d interleaved runs\n",
                    dropCount, dropCount / 10, runs);
        std::printf("%-18s %9s %11s %11s %11s %9s %9s\n", "peer", "wall s", "first ms", "all ms", "pdf ms", "gap ms",
                    "peak MB");
        std::printf("%-18s %9.3f %11.1f %11.1f %11.1f %9.1f %9.1f%s\n", "ours (drop)", r.seconds, t.firstRows,
                    t.allRows, t.pdfInfo, t.longestGap, r.peakMB, r.ok ? "" : "  (failed)");
        std::printf("%-18s %9.3f  (one run)\n", "pdfinfo each PDF", pdfinfo / 1000);
        std::printf("first rows %.1f ms (target < 200); longest gap %.1f ms (target <= 50); PDF information %.2fx "
                    "pdfinfo\n",
                    t.firstRows, t.longestGap, t.pdfInfo / pdfinfo);
        std::fflush(stdout);
        // The ratio to pdfinfo is printed for information here and does not affect the status.
        if (t.firstRows >= 200 || t.longestGap > 50)
            status = 2;
    }
    if (growCount > 0) {
        const std::string dir = QStringLiteral("%1/grow-%2").arg(work).arg(growCount).toStdString();
        const std::string out = (work + "/times.txt").toStdString();
        const std::string count = std::to_string(growCount);
        std::map<std::string, std::vector<std::pair<bench::Run, Times>>> results;
        for (int run = 0; run < runs; ++run) {
            // The two peers fill the same folder in turn, which works because runGrow empties it
            // first.
            for (const char* peer : {"grow-ours", "grow-qfsm"}) {
                results[peer].push_back(
                    {bench::measure(peer, {self, "--peer", peer, "--dir", dir, "--count", count, "--out", out}),
                     readTimes(out)});
            }
        }
        std::printf("\na shown folder filling with %d files, median of %d interleaved runs, load %.2f\n", growCount,
                    runs, bench::loadAverage());
        std::printf("%-18s %9s %11s %11s %9s %9s\n", "peer", "wall s", "first ms", "all ms", "gap ms", "peak MB");
        for (auto& [name, list] : results) {
            // Sorted by longest gap instead of wall time, since the gap is what this part judges;
            // the wall time and memory shown belong to the run with the middle gap.
            std::sort(list.begin(), list.end(),
                      [](const auto& a, const auto& b) { return a.second.longestGap < b.second.longestGap; });
            const auto& [r, t] = list[list.size() / 2];
            std::printf("%-18s %9.3f %11.1f %11.1f %9.1f %9.1f%s  gaps", name.c_str(), r.seconds, t.firstRows,
                        t.allRows, t.longestGap, r.peakMB, r.ok ? "" : "  (failed)");
            // Prints the gaps of all runs in rising order: 31 38 55 means a median of 38, which
            // meets the target although one run did not.
            for (const auto& [each, times] : list)
                std::printf(" %.0f", times.longestGap);
            std::printf("\n");
            // Only the program's own list is judged. Here a failed middle run misses the target
            // too, whatever its gap.
            if (name == "grow-ours" && (t.longestGap > 50 || !r.ok))
                status = 2;
        }
        std::printf("longest gap target <= 50 ms\n");
        std::fflush(stdout);
    }
    // 0 when the judged targets were met, 2 when one was missed.
    return status;
}

// The program's start to its first paint and close, against a bare Qt main
// window (a menu bar and a label) that does the same, with no dead mount
// and with one: a FUSE file system that answers nothing, as a network mount
// whose server went away, in a mount namespace of each run's own. Rows run
// interleaved (one round runs each once, in a turning order); medians of
// the rounds, with the load average, and the program's time against the
// bare window's in each state. A run still going after the bound is killed
// and counted as hung.
//
//   start_paint [rounds]     (default 7; the program is the build's velmora)
//   start_paint --bare       (the bare window itself)

#include "BenchProcess.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kHangMs = 30000;

// Quits once the window has painted, as the program does with
// VELMORA_QUIT_WHEN_PAINTED.
class QuitWhenPainted : public QObject
{
public:
    explicit QuitWhenPainted(QWidget* window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [window = m_window] {
                window->close();
                QApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget* m_window;
};

int runBare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.setCentralWidget(new QLabel(QStringLiteral("Velmora PDF Manager (Lite Edition)")));
    window.resize(800, 600);
    QuitWhenPainted watch(&window);
    window.show();
    return app.exec();
}

struct Row {
    const char* name;
    bool program; // velmora, else the bare window
    bool deadMount;
};

// One start and close; -1 when it could not run, -2 when it hung.
double runOnce(const Row& row, const QString& self)
{
    TempDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"config", "data", "runtime", "tmp"})
        home.makeDir(QString::fromLatin1(folder));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program watches for its first paint only while it marks its start.
    env.insert(QStringLiteral("VELMORA_START_TIMES"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMORA_QUIT_WHEN_PAINTED"), QStringLiteral("1"));
    // A thread left on the dead mount cannot be stopped for a leak check.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess process;
    process.setProcessEnvironment(env);
    std::unique_ptr<StalledFileSystem> dead;
    if (row.deadMount) {
        dead = StalledFileSystem::dead(home.makeDir(QStringLiteral("dead")));
        if (!dead->mounted())
            return -1;
        dead->runPrivately(process, true);
    }
    QElapsedTimer clock;
    clock.start();
    if (row.program)
        process.start(QStringLiteral(VELMORA_PROGRAM), {});
    else
        process.start(self, {QStringLiteral("--bare")});
    const bool ended = process.waitForFinished(kHangMs);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    dead.reset(); // ends the mount's waits before a hung run is killed
    if (!ended) {
        process.kill();
        process.waitForFinished();
        return -2;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::vector<Row> rows = {{"velmora", true, false},
                                   {"bare window", false, false},
                                   {"velmora, dead mount", true, true},
                                   {"bare window, dead mount", false, true}};
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, int> failures;
    std::vector<double> loads;
    for (int round = 0; round < rounds; ++round) {
        for (size_t turn = 0; turn < rows.size(); ++turn) {
            const Row& row = rows[(turn + size_t(round)) % rows.size()];
            const double ms = runOnce(row, QCoreApplication::applicationFilePath());
            if (ms < 0)
                ++failures[row.name];
            else
                times[row.name].push_back(ms);
            if (ms == -2)
                std::printf("%s: hung, killed after %d ms\n", row.name, kHangMs);
        }
        loads.push_back(bench::loadAverage());
    }
    std::printf("start to first paint and close, median of %d rounds (load average %.1f)\n", rounds,
                bench::median(loads));
    for (const Row& row : rows) {
        std::printf("  %-26s %8.1f ms", row.name, bench::median(times[row.name]));
        if (failures[row.name] > 0)
            std::printf("   (%d runs failed or hung)", failures[row.name]);
        std::printf("\n");
    }
    for (const char* state : {"", ", dead mount"}) {
        const double program = bench::median(times[std::string("velmora") + state]);
        const double bare = bench::median(times[std::string("bare window") + state]);
        if (program > 0 && bare > 0)
            std::printf("  velmora / bare window%-12s %5.2fx\n", state, program / bare);
    }
    return 0;
}

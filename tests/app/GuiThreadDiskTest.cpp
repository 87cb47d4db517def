// The real program on an X server with a window manager, its home folder
// and every folder a user works in on a file system of the test's own that
// records which thread asked for each look at a path. A user's path may be
// slow, dead or hostile, so the window's own thread (the process's main
// thread) never stats, opens, lists, checks access of or resolves one: each
// journey a user makes, driven with keys as a user drives it, is checked
// for any request that thread waited for. An offending request is printed
// with what the window's thread was running then (a debugger's backtrace,
// taken while the request is held, where gdb is installed).

#include "DesktopWindows.h"
#include "EventWait.h"
#include "ImageFixtures.h"
#include "MiniPdf.h"
#include "PdfCheck.h"
#include "ProgramRun.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"
#include "ThreadWaitWatch.h"
#include "UserInput.h"
#include "WindowManager.h"
#include "WindowWaitReport.h"

#include "platform/CPlaceGates.h"
#include "platform/CProfileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

namespace {

using DesktopWindows::xdotool;

// What gdb says the process's main thread runs: the library calls on top,
// then the program's own frames.
QString mainThreadBacktrace(qint64 pid)
{
    const QByteArray command =
        "timeout -k 10 120 gdb -nx -batch -p " + QByteArray::number(pid) + " -ex 'thread 1' -ex bt 2>/dev/null";
    FILE* gdb = ::popen(command.constData(), "r");
    if (gdb == nullptr)
        return {};
    QByteArray output;
    char chunk[4096];
    while (const size_t got = std::fread(chunk, 1, sizeof chunk, gdb))
        output.append(chunk, qsizetype(got));
    ::pclose(gdb);
    QStringList frames;
    for (const QString& line : QString::fromLocal8Bit(output).split(u'\n')) {
        if (line.startsWith(u'#'))
            frames << QStringLiteral("    ") + line.simplified();
    }
    // gdb prints the selected thread's frame once more on switching to it.
    frames.removeDuplicates();
    const auto ours = [](const QString& frame) { return frame.contains(QStringLiteral(" at ../../src/")); };
    const qsizetype first = std::find_if(frames.begin(), frames.end(), ours) - frames.begin();
    QStringList shown = frames.mid(0, std::min<qsizetype>(first, 10));
    for (qsizetype k = first; k < frames.size() && shown.size() < 16; ++k) {
        if (ours(frames.at(k)))
            shown << frames.at(k);
    }
    return shown.join(u'\n');
}

// Files of the desktop's own that the toolkit and the X libraries read by
// name at their start (relative to the home folder): the user's settings
// for every program, not a path of the user's work.
const char* const kToolkitFiles[] = {".Xdefaults",
                                     ".Xdefaults-",
                                     ".XCompose",
                                     ".config/XCompose",
                                     ".config/kdeglobals",
                                     ".config/gtk-3.0",
                                     ".config/QtProject",
                                     ".config/user-dirs.dirs",
                                     ".config/fontconfig",
                                     ".local/share/fonts",
                                     ".fonts",
                                     ".icons",
                                     ".local/share/icons",
                                     ".local/share/mime",
                                     ".cache"};

// Threads the toolkit may start of its own while a journey runs on the
// silent disk: a dialog's, a font or icon reader's, a pool's.
constexpr int kToolkitThreads = 3;

bool isUnder(const QString& path, const QString& folder)
{
    return path.startsWith(folder + u'/');
}

class GuiThreadDisk;

struct Journey {
    const char* name;
    // Drives the journey from the started window and waits for its end.
    std::function<void(GuiThreadDisk&)> drive;
    bool fromStart = false; // the start itself is the journey
    // Started as the file manager starts it for a list of files, the
    // program builds them and ends: no main window to drive.
    bool listBuild = false;
};

void PrintTo(const Journey& journey, std::ostream* out)
{
    *out << journey.name;
}

class GuiThreadDisk : public testing::TestWithParam<Journey>
{
public:
    void SetUp() override
    {
        if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(wm.running());
        backing = root.makeDir(QStringLiteral("backing"));
        disk = std::make_unique<RecordingFileSystem>(root.makeDir(QStringLiteral("mount")), backing);
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
        home = disk->path() + QStringLiteral("/home");
        makeFolders();
        run.SetEnvironmentValue(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.SetEnvironmentValue(QStringLiteral("HOME"), home);
        run.SetEnvironmentValue(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        run.SetEnvironmentValue(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        // The toolkit's input method reads the user's compose table at a
        // key, on the window's thread (~/.config/XCompose, unless named
        // here): the desktop's, not the program's, look.
        if (const QString compose = QStringLiteral("/usr/share/X11/locale/en_US.UTF-8/Compose");
            QFileInfo::exists(compose))
            run.SetEnvironmentValue(QStringLiteral("XCOMPOSEFILE"), compose);
        // The X cursor library reads the pointer's shapes during a drag
        // from the cursor themes' folders, ~/.icons first, on the window's
        // thread: the desktop's look too, named here off the user's disk.
        run.SetEnvironmentValue(QStringLiteral("XCURSOR_PATH"), QStringLiteral("/usr/share/icons:/usr/share/pixmaps"));
        gdb = !QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty();
        // Every blocking wait the window's thread makes on a worker is
        // reported by the program itself, however short the disk made it.
        run.SetEnvironmentValue(WindowWaitReport::Variable(), QStringLiteral("1"));
    }

    void TearDown() override
    {
        if (waits)
            waits->stop();
        // The program goes first, then the mount, in every outcome. A
        // thread waiting on a request the file system has read ends only
        // once it is answered, even when killed.
        if (program.state() != QProcess::NotRunning)
            program.kill();
        if (disk)
            disk->setAnswering(true);
        program.waitForFinished(kProgramHangMs);
        disk.reset();
        expectNoBlockingWaitReported();
    }

    // Fault guarded: the window's thread waited on a worker through a
    // blocking form of the door, which the futex watch sees only when
    // the wait happens to last the bound.
    void expectNoBlockingWaitReported()
    {
        const QString found = WindowWaitReport::Found(program.readAllStandardError(), QStringLiteral(VELMORA_BINARY));
        EXPECT_TRUE(found.isEmpty()) << "the window's thread waited on a worker:\n" << found.toStdString();
    }

    // The folder a user works in, as the program sees it, and the same
    // folder in the file system's backing, where the test looks.
    QString user(const QString& relative) const { return home + u'/' + relative; }
    QString backed(const QString& relative) const { return backing + QStringLiteral("/home/") + relative; }

    void start()
    {
        program.setProcessEnvironment(run.Environment());
        program.start(QStringLiteral(VELMORA_BINARY), {});
        ASSERT_TRUE(program.waitForStarted());
        pid = program.processId();
        disk->holdFrom(pid, [this](const RecordingFileSystem::Request& request) {
            return gdb && worthABacktrace(request) ? mainThreadBacktrace(pid) : QString();
        });
        watchTheWindowsThread();
        // Each backtrace holds the window's thread for seconds.
        ASSERT_TRUE(UserInput::waitFor([&] { return !windowsOfProgram().isEmpty(); }, kProgramHangMs))
            << "the main window did not appear";
        mainWindow = DesktopWindows::activeMainWindow([this] { return windowsOfProgram(); });
        ASSERT_FALSE(mainWindow.isEmpty()) << "the main window did not appear";
        // The start folder is listed, then the window answers.
        ASSERT_TRUE(UserInput::waitFor([&] { return listed(user(QStringLiteral("photos"))); }))
            << "the start folder was never listed";
        ASSERT_TRUE(answersAKey()) << "the main window does not answer";
    }

    // The program started for a file manager's list of the photos, to
    // build them into one PDF in their folder.
    void startListBuild()
    {
        QByteArray list = "<Current Folder>\r\n" + QFile::encodeName(user(QStringLiteral("photos")))
                          + "\r\n<Destination PDF File>\r\nAlbum.pdf\r\n<Current Selected Files>\r\n";
        for (int k = 0; k < 3; ++k)
            list += QByteArray::number(k) + ".jpg\r\n";
        QFile file(backed(QStringLiteral("list.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(list) == list.size());
        file.close();
        program.setProcessEnvironment(run.Environment());
        program.start(QStringLiteral(VELMORA_BINARY),
                      {QStringLiteral("VelmoraExt_ShlInvoke_FileList_AllToOne"), user(QStringLiteral("list.txt"))});
        ASSERT_TRUE(program.waitForStarted());
        pid = program.processId();
        disk->holdFrom(pid, [this](const RecordingFileSystem::Request& request) {
            return gdb && worthABacktrace(request) ? mainThreadBacktrace(pid) : QString();
        });
        watchTheWindowsThread();
    }

    // The window's thread (the process's main thread) watched while the
    // disk holds a request: a wait on a worker that waits on the disk
    // shows as one futex wait as long as the door's bound.
    void watchTheWindowsThread()
    {
        waits = std::make_unique<ThreadWaitWatch>(
            pid, pid, CPlaceGates::kAnswerBound, [this] { return disk->holding(); },
            [this] { return gdb ? QStringLiteral("where it waits:\n") + mainThreadBacktrace(pid) : QString(); });
    }

    // Fault guarded: the window's thread waited on a worker stuck on the
    // disk (a join, a blocking wait on the door's answer), which no
    // request of its own shows.
    void expectNoLongWaitOnTheWindowsThread()
    {
        waits->stop();
        EXPECT_TRUE(waits->offence().isEmpty())
            << "the window's thread waited while the disk held a request: " << waits->offence().toStdString();
    }

    // The disk stops answering, the program at rest: its threads now are
    // what each later look at the disk is measured against.
    void diskDies()
    {
        threadsAtRest = ThreadWaitWatch::threadsOf(pid);
        disk->setAnswering(false);
    }

    // Fault guarded: each look at the silent disk (a visit, a refresh, a
    // write) left a thread of its own waiting there, so a folder visited
    // again and again piled them up. The place holds at most its own
    // threads; the toolkit may start a few of its own on the way (a
    // dialog's, a pool's); threads still at work end and are waited for.
    void expectThreadsWithinTheBound()
    {
        const int bound = threadsAtRest + CPlaceGates::kThreadsPerPlace + kToolkitThreads;
        EXPECT_TRUE(UserInput::waitFor([&] { return ThreadWaitWatch::threadsOf(pid) <= bound; }))
            << "the program holds " << ThreadWaitWatch::threadsOf(pid) << " threads on the silent disk, more than "
            << bound << " (" << threadsAtRest << " at rest):\n"
            << ThreadWaitWatch::describeThreads(pid).toStdString();
    }

    // Whether the folder has been listed (by any thread) since `mark`.
    bool listed(const QString& folder, int since = 0) const
    {
        const auto requests = disk->requestsSince(since);
        return std::any_of(requests.begin(), requests.end(), [&](const RecordingFileSystem::Request& request) {
            return request.operation == QStringLiteral("READDIR") && request.path == folder;
        });
    }

    QStringList windowsOfProgram() const { return ProgramRun::VisibleWindows(pid); }

    // Whether the window the keys go to bears this title.
    bool keysGoToWindowNamed(const QString& title) const
    {
        return xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}) == title;
    }

    bool showsWindowNamed(const QString& title) const
    {
        const QStringList windows = windowsOfProgram();
        return std::any_of(windows.begin(), windows.end(), [&](const QString& window) {
            return xdotool({QStringLiteral("getwindowname"), window}) == title;
        });
    }

    // The main window answers a user: Alt+V opens its View menu, which
    // Escape closes again. Whatever the window's thread had queued ran
    // before. False at once when another window of the program keeps the
    // keys (a dialog that opened meanwhile, modal over the main window):
    // they would go to it.
    bool answersAKey()
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
        if (xdotool({QStringLiteral("getactivewindow")}) != mainWindow)
            return false;
        const int before = int(windowsOfProgram().size());
        xdotool({QStringLiteral("key"), QStringLiteral("alt+v")});
        if (!UserInput::waitFor([&] { return windowsOfProgram().size() > before; }))
            return false;
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        return UserInput::waitFor([&] { return windowsOfProgram().size() == before; });
    }

    // A click in the file list's empty part, below its rows: the list
    // has the keys then.
    void focusFileList() const
    {
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"),
                       {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), mainWindow});
        geometry.waitForFinished(kEventWaitMs);
        int width = 0;
        int height = 0;
        for (const QString& line : QString::fromLatin1(geometry.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("WIDTH=")))
                width = line.mid(6).toInt();
            if (line.startsWith(QStringLiteral("HEIGHT=")))
                height = line.mid(7).toInt();
        }
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), mainWindow, QString::number(width * 9 / 10),
                 QString::number(height * 5 / 8), QStringLiteral("click"), QStringLiteral("1")});
    }

    // Keys pressed one after another ("Tab Tab Up").
    void keys(const QString& keys) const
    {
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys.split(u' '));
    }
    void type(const QString& text) const
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }

    bool isToolkitFile(const QString& path) const
    {
        if (!isUnder(path, home))
            return false;
        const QString relative = path.mid(home.size() + 1);
        return std::any_of(std::begin(kToolkitFiles), std::end(kToolkitFiles), [&](const char* file) {
            const QString name = QString::fromLatin1(file);
            return relative == name || isUnder(relative, name) || relative.startsWith(name + u'.')
                   || (name.endsWith(u'-') && relative.startsWith(name));
        });
    }

    // Whether a request from the window's thread is one to take its
    // backtrace for: not a toolkit's file, not a folder looked up on the
    // way to a path, not the same question in a folder seen already.
    bool worthABacktrace(const RecordingFileSystem::Request& request)
    {
        if (isToolkitFile(request.path))
            return false;
        if (request.operation == QStringLiteral("LOOKUP") && request.path.startsWith(disk->path())
            && QFileInfo(backing + request.path.mid(disk->path().size())).isDir())
            return false;
        // A name typed key by key asks for a path per key: one will do.
        const QString kind = request.operation + u' ' + QFileInfo(request.path).path();
        const std::lock_guard lock(tracedMutex);
        if (traced.contains(kind) || traced.size() >= backtracesPerJourney())
            return false;
        traced << kind;
        return true;
    }

    // The requests the window's thread waited for since `mark`, one line
    // each (repeats counted), with what it ran for those held. A folder
    // looked up on the way to the next path asked is part of that look;
    // the toolkit's own files are left out.
    QString offences(int mark) const
    {
        const auto requests = disk->waitedForBy(pid, mark);
        QStringList lines;
        QMap<QString, int> repeats;
        for (size_t k = 0; k < requests.size(); ++k) {
            const RecordingFileSystem::Request& request = requests[k];
            const bool onTheWay = request.operation == QStringLiteral("LOOKUP") && k + 1 < requests.size()
                                  && isUnder(requests[k + 1].path, request.path);
            if (onTheWay || isToolkitFile(request.path))
                continue;
            const QString line = RecordingFileSystem::describe(request);
            if (repeats[line]++ == 0)
                lines << line + (request.note.isEmpty() ? QString() : u'\n' + request.note);
        }
        for (QString& line : lines) {
            const QString key = line.section(u'\n', 0, 0);
            if (repeats.value(key) > 1)
                line.replace(0, key.size(), key + QStringLiteral(" (%1 times)").arg(repeats.value(key)));
        }
        return lines.join(u'\n');
    }

    // A backtrace takes gdb seconds: enough to place the first few holes,
    // or as many as VELMORA_GUI_DISK_BACKTRACES says when hunting them.
    static int backtracesPerJourney()
    {
        bool given = false;
        const int wanted = qEnvironmentVariableIntValue("VELMORA_GUI_DISK_BACKTRACES", &given);
        return given ? wanted : 3;
    }

    WindowManager wm;
    TempDir root;
    QString backing;
    QString home;
    std::unique_ptr<RecordingFileSystem> disk;
    std::unique_ptr<ThreadWaitWatch> waits; // on the window's thread, from the start
    int threadsAtRest = 0; // when the disk stopped answering
    ProgramRun run;
    QProcess program;
    qint64 pid = 0;
    QString mainWindow;
    bool gdb = false;
    std::mutex tracedMutex;
    QStringList traced; // the questions and folders whose backtrace was taken

private:
    void makeFolders()
    {
        for (int k = 0; k < 3; ++k) {
            const QString name = QStringLiteral("photos/%1.jpg").arg(k);
            QDir().mkpath(QFileInfo(backed(name)).path());
            ASSERT_TRUE(ImageFixtures::writeImage(backed(name), ImageFixtures::pattern(120, 80, k), "JPEG"));
        }
        ASSERT_TRUE(QDir().mkpath(backed(QStringLiteral("papers"))));
        ASSERT_TRUE(
            MiniPdf::write(backed(QStringLiteral("papers/report.pdf")), {QStringLiteral("Report"), {}, {}, {}}));
        for (const char* folder : {"out", "albums/summer", ".config", ".local/share"})
            ASSERT_TRUE(QDir().mkpath(backed(QString::fromLatin1(folder))));
        // The program starts in the folder of photos, and has been in
        // another before.
        QMap<QString, QVariant> values{
            {QStringLiteral("Address Bar/MRU List"), user(QStringLiteral("photos"))},
            {QStringLiteral("Address Bar/MRU List0"), user(QStringLiteral("photos"))},
            {QStringLiteral("Address Bar/MRU List1"), user(QStringLiteral("albums/summer"))}};
        QByteArray text;
        QString reason;
        ASSERT_TRUE(CProfileStore::FormatIniFile(values, text, reason)) << reason.toStdString();
        const QString profile =
            backed(QStringLiteral(".config/Dornwick Software/Velmora PDF Manager (Lite Edition).conf"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(profile).path()));
        QFile file(profile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    }
};

// Journeys -----------------------------------------------------------------

void nothingMore(GuiThreadDisk&)
{
}

// Alt+F4 closes the window; the program saves what it keeps and ends.
void closeTheWindow(GuiThreadDisk& run)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), run.mainWindow});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    ASSERT_TRUE(run.program.waitForFinished(kProgramHangMs)) << "the program did not close";
}

// The profile as the program names it, and where the test looks at it.
const QString kProfile = QStringLiteral(".config/Dornwick Software/Velmora PDF Manager (Lite Edition).conf");

// A folder typed into the address bar, then Enter.
void goThroughTheAddressBar(GuiThreadDisk& run, const QString& folder)
{
    const int mark = run.disk->count();
    run.focusFileList();
    run.keys(QStringLiteral("Tab"));
    run.keys(QStringLiteral("ctrl+a"));
    run.type(run.user(folder));
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.listed(run.user(folder), mark); }))
        << "the typed folder was never listed";
}

void typeIntoTheAddressBar(GuiThreadDisk& run)
{
    goThroughTheAddressBar(run, QStringLiteral("papers"));
}

// The folder of an earlier run picked from the address bar's history.
void pickFromTheHistory(GuiThreadDisk& run)
{
    const int mark = run.disk->count();
    run.focusFileList();
    run.keys(QStringLiteral("Tab alt+Down"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() > 1; })) << "no history list";
    run.keys(QStringLiteral("Down Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.listed(run.user(QStringLiteral("albums/summer")), mark); }))
        << "the folder picked from the history was never listed";
}

// Backspace goes up to the home folder; a letter typed there selects the
// folder it starts, which Enter opens.
void walkTheFileList(GuiThreadDisk& run)
{
    const int mark = run.disk->count();
    run.focusFileList();
    run.keys(QStringLiteral("BackSpace"));
    ASSERT_TRUE(run.answersAKey());
    run.focusFileList();
    run.keys(QStringLiteral("o Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.listed(run.user(QStringLiteral("out")), mark); }))
        << "Enter did not open the folder";
}

// The tree has the keys after the address bar: Up goes to the folder
// above, three times, and Right opens it.
void walkTheTree(GuiThreadDisk& run)
{
    const int mark = run.disk->count();
    run.focusFileList();
    run.keys(QStringLiteral("Tab Tab Up"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.listed(run.user(QStringLiteral("papers")), mark); }))
        << "the folder above in the tree was never listed";
    run.keys(QStringLiteral("Up Up Right"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.listed(run.user(QStringLiteral("albums")), mark); }))
        << "the folder opened in the tree was never listed";
}

// A build from the Build menu, whose end the program says in a box that
// Enter closes.
void buildFromTheMenu(GuiThreadDisk& run, const QString& menuKey, const QStringList& made)
{
    run.keys(QStringLiteral("alt+b"));
    run.keys(menuKey);
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(QStringLiteral("Building...")); }, kProgramHangMs))
        << "the build never said it ended";
    for (const QString& file : made)
        EXPECT_TRUE(QFileInfo::exists(run.backed(file))) << file.toStdString() << " was not built";
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return !run.showsWindowNamed(QStringLiteral("Building...")); }));
}

void buildAll(GuiThreadDisk& run)
{
    run.focusFileList();
    buildFromTheMenu(run, QStringLiteral("a"),
                     {QStringLiteral("photos/0.pdf"), QStringLiteral("photos/1.pdf"), QStringLiteral("photos/2.pdf")});
}

void buildSelected(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("1"));
    buildFromTheMenu(run, QStringLiteral("s"), {QStringLiteral("photos/1.pdf")});
    EXPECT_FALSE(QFileInfo::exists(run.backed(QStringLiteral("photos/0.pdf"))));
}

// Recursive building on, from the home folder: the photos below it too.
void buildRecursively(GuiThreadDisk& run)
{
    run.keys(QStringLiteral("alt+b"));
    run.keys(QStringLiteral("r"));
    run.focusFileList();
    run.keys(QStringLiteral("BackSpace"));
    ASSERT_TRUE(run.answersAKey());
    buildFromTheMenu(run, QStringLiteral("a"), {QStringLiteral("0.pdf")});
}

// The file list's menu (the Menu key) and its New Folder.
void makeANewFolder(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("Menu"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() > 1; })) << "no menu";
    run.keys(QStringLiteral("f Return"));
    ASSERT_TRUE(UserInput::waitFor([&] {
        return !QDir(run.backed(QStringLiteral("photos"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
    })) << "no new folder was made";
}

// Ctrl+N edits the selected file's name in place.
void renameAFile(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("0 ctrl+n ctrl+a"));
    run.type(QStringLiteral("zero.jpg"));
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return QFileInfo::exists(run.backed(QStringLiteral("photos/zero.jpg"))); }))
        << "the file was not renamed";
}

// Del, and Yes to the question.
void moveToTheTrash(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("0 Delete"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(QStringLiteral("Delete")); })) << "no question";
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return !QFileInfo::exists(run.backed(QStringLiteral("photos/0.jpg"))); }))
        << "the file was not moved to the trash";
}

// A file copied or cut from the file list's menu, pasted into another
// folder from the same menu.
void pasteElsewhere(GuiThreadDisk& run, const QString& menuKey, bool moved)
{
    run.focusFileList();
    run.keys(QStringLiteral("0 Menu"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() > 1; })) << "no menu";
    run.keys(menuKey);
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() == 1; })) << "the menu stayed";
    goThroughTheAddressBar(run, QStringLiteral("out"));
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.focusFileList();
    run.keys(QStringLiteral("Menu"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() > 1; })) << "no menu";
    run.keys(QStringLiteral("p Return"));
    ASSERT_TRUE(
        UserInput::waitFor([&] { return QFileInfo::exists(run.backed(QStringLiteral("out/0.jpg"))); }, kProgramHangMs))
        << "the file was not pasted";
    if (moved) {
        EXPECT_TRUE(UserInput::waitFor([&] { return !QFileInfo::exists(run.backed(QStringLiteral("photos/0.jpg"))); }))
            << "the cut file stayed";
    }
}

void copyAndPaste(GuiThreadDisk& run)
{
    pasteElsewhere(run, QStringLiteral("c"), false);
}

void cutAndPaste(GuiThreadDisk& run)
{
    pasteElsewhere(run, QStringLiteral("t"), true);
}

// Options > Save settings: a name typed into the file dialog.
void saveSettings(GuiThreadDisk& run)
{
    run.keys(QStringLiteral("alt+o"));
    run.keys(QStringLiteral("a"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(QStringLiteral("Save As")); }))
        << "no file dialog";
    run.keys(QStringLiteral("ctrl+a"));
    run.type(run.user(QStringLiteral("out/mine.vmp")));
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(QStringLiteral("Save Settings")); }))
        << "the save never said it ended";
    EXPECT_TRUE(QFileInfo::exists(run.backed(QStringLiteral("out/mine.vmp")))) << "the settings were not saved";
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() == 1; }));
}

// Options > Load settings: the file dialog opens on the user's folders,
// and Escape closes it.
void openLoadSettings(GuiThreadDisk& run)
{
    const int before = int(run.windowsOfProgram().size());
    run.keys(QStringLiteral("alt+o"));
    run.keys(QStringLiteral("l"));
    ASSERT_TRUE(UserInput::waitFor([&] { return int(run.windowsOfProgram().size()) > before; })) << "no dialog";
    run.keys(QStringLiteral("Escape"));
    ASSERT_TRUE(UserInput::waitFor([&] { return int(run.windowsOfProgram().size()) == before; }))
        << "Escape did not close the dialog";
}

// Ctrl+F in the file list: the finder looks through what the folder's
// PDFs hold, found with Enter; Escape closes it once it has (the window's
// thread takes the keys in order).
void findInTheFolder(GuiThreadDisk& run)
{
    goThroughTheAddressBar(run, QStringLiteral("papers"));
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.focusFileList();
    run.keys(QStringLiteral("ctrl+f"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() > 1; })) << "no finder";
    // Tab goes from the field's kind to the text to find.
    run.keys(QStringLiteral("Tab"));
    run.type(QStringLiteral("Report"));
    run.keys(QStringLiteral("Return Escape"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() == 1; })) << "the finder stayed";
}

// The list's photos built into one PDF; the program ends by itself.
void buildTheList(GuiThreadDisk& run)
{
    ASSERT_TRUE(run.program.waitForFinished(kProgramHangMs)) << "the list build did not end";
    EXPECT_EQ(run.program.exitCode(), 0) << run.program.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(run.backed(QStringLiteral("photos/Album.pdf")))) << "no PDF was built";
}

// Tools > PDF File Merger, its Add Files dialog, a PDF typed into it: the
// tool reads what the PDF holds for its list.
void addFilesToTheMerger(GuiThreadDisk& run)
{
    const int mark = run.disk->count();
    run.keys(QStringLiteral("alt+t"));
    run.keys(QStringLiteral("m"));
    ASSERT_TRUE(UserInput::waitFor([&] {
        return run.showsWindowNamed(QStringLiteral("PDF Tools (Velmora PDF Manager)"));
    })) << "no tools window";
    run.keys(QStringLiteral("alt+a"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(QStringLiteral("Open")); })) << "no file dialog";
    run.type(run.user(QStringLiteral("papers/report.pdf")));
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] {
        const auto requests = run.disk->requestsSince(mark);
        return std::any_of(requests.begin(), requests.end(), [&](const RecordingFileSystem::Request& request) {
            return request.operation == QStringLiteral("READ")
                   && request.path == run.user(QStringLiteral("papers/report.pdf"));
        });
    })) << "the tool never read the PDF";
    ASSERT_TRUE(UserInput::waitFor([&] { return !run.showsWindowNamed(QStringLiteral("Open")); }));
    run.keys(QStringLiteral("Escape"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() == 1; })) << "the tools window stayed";
}

// View > Compact mode > the drag-and-drop file list only, clicked: the
// list Add Folders fills.
void showTheDragDropList(GuiThreadDisk& run)
{
    run.keys(QStringLiteral("alt+v"));
    run.keys(QStringLiteral("c"));
    run.keys(QStringLiteral("d"));
    ASSERT_TRUE(run.answersAKey());
    run.focusFileList();
}

// Options > Settings, the keys then going to the settings window.
void openTheSettings(GuiThreadDisk& run)
{
    run.keys(QStringLiteral("alt+o"));
    run.keys(QStringLiteral("s"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.keysGoToWindowNamed(QStringLiteral("Settings")); }))
        << "no settings window";
}

// Options > Settings, which opens on its General page with the list of
// pages holding the keys; Tab goes on to the destination folder's
// choices, Down picks "Set destination PDF file path:", and Tab goes on
// past its field to its "...".
void openTheDestinationFolderChooser(GuiThreadDisk& run)
{
    openTheSettings(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.keys(QStringLiteral("Tab Tab Tab Tab Tab Down Tab Tab space"));
}

// A folder typed into the chooser, taken with Enter; Escape then closes
// the settings.
void chooseTheDestinationFolder(GuiThreadDisk& run)
{
    openTheDestinationFolderChooser(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const QString chooser = QStringLiteral("Set destination PDF file path:");
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(chooser); })) << "no folder chooser";
    run.type(run.user(QStringLiteral("out")));
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return !run.showsWindowNamed(chooser); }))
        << "Enter did not choose the folder";
    run.keys(QStringLiteral("Escape"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() == 1; })) << "the settings stayed";
}

// Settings > Watermarks: an image watermark (Down in the type box), whose
// "..." opens the image chooser.
void openTheWatermarkImageChooser(GuiThreadDisk& run)
{
    openTheSettings(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // The list of pages has the keys: "w" picks Watermarks.
    run.keys(QStringLiteral("w Tab Tab Tab Down Tab Tab space"));
}

// A photo typed into the image chooser, taken with Enter.
void chooseAWatermarkImage(GuiThreadDisk& run)
{
    openTheWatermarkImageChooser(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(QStringLiteral("Open")); })) << "no image chooser";
    run.type(run.user(QStringLiteral("photos/0.jpg")));
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return !run.showsWindowNamed(QStringLiteral("Open")); }))
        << "Enter did not choose the image";
    run.keys(QStringLiteral("Escape"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() == 1; })) << "the settings stayed";
}

// Ctrl+D in the drag-and-drop list: a folder typed into the folder
// chooser, taken with Enter; the list reads the files in it.
void addAFolderToTheList(GuiThreadDisk& run)
{
    showTheDragDropList(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.focusFileList();
    run.keys(QStringLiteral("ctrl+d"));
    const QString chooser = QStringLiteral("Add selected folder to drag&drop file list:");
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(chooser); })) << "no folder chooser";
    const int mark = run.disk->count();
    run.type(run.user(QStringLiteral("photos")));
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(UserInput::waitFor([&] { return !run.showsWindowNamed(chooser); }))
        << "Enter did not choose the folder";
    ASSERT_TRUE(UserInput::waitFor([&] { return run.listed(run.user(QStringLiteral("photos")), mark); }))
        << "the list never read the folder";
}

// The Options menu, whose items say whether the file manager's menu is on.
void openTheOptionsMenu(GuiThreadDisk& run)
{
    run.keys(QStringLiteral("alt+o"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() > 1; })) << "no menu";
    run.keys(QStringLiteral("Escape"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() == 1; })) << "the menu stayed";
}

const Journey kJourneys[] = {
    {"Start", nothingMore, true},
    {"Close", closeTheWindow},
    {"AddressBar", typeIntoTheAddressBar},
    {"AddressBarHistory", pickFromTheHistory},
    {"FileList", walkTheFileList},
    {"FolderTree", walkTheTree},
    {"BuildAll", buildAll},
    {"BuildSelected", buildSelected},
    {"RecursiveBuild", buildRecursively},
    {"NewFolder", makeANewFolder},
    {"Rename", renameAFile},
    {"MoveToTrash", moveToTheTrash},
    {"CopyPaste", copyAndPaste},
    {"CutPaste", cutAndPaste},
    {"SaveSettings", saveSettings},
    {"LoadSettingsDialog", openLoadSettings},
    {"Finder", findInTheFolder},
    {"OptionsMenu", openTheOptionsMenu},
    {"ToolsAddFiles", addFilesToTheMerger},
    {"DestinationFolderChooser", chooseTheDestinationFolder},
    {"WatermarkImage", chooseAWatermarkImage},
    {"AddFolders", addAFolderToTheList},
    {"ListFileBuild", buildTheList, false, true},
};

// Journeys on a disk that stopped answering ---------------------------------

// What a program prints, run to its end; empty when it does not end.
QByteArray outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kEventWaitMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

// The text of the message box that has the keys, as its Ctrl+C copies it
// to the clipboard, read from the X server's clipboard; waits until it
// holds `expected` and returns what was read last.
QString messageHolding(const GuiThreadDisk& run, const QString& expected)
{
    QString text;
    UserInput::waitFor([&] {
        run.keys(QStringLiteral("ctrl+c"));
        text = QString::fromUtf8(outputOf(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                                    QStringLiteral("clipboard")}));
        return text.contains(expected);
    });
    return text;
}

// The refusal the window shows says the disk does not answer, read as the
// user reads it: the disk's own message, or `expected` where a refusal
// says so in words of its own.
bool saysTheDiskDoesNotAnswer(const GuiThreadDisk& run, QString expected = {})
{
    if (expected.isEmpty())
        expected = QStringLiteral("The disk %1 does not answer").arg(run.disk->path());
    const QString said = messageHolding(run, expected);
    EXPECT_TRUE(said.contains(expected)) << "the refusal read: " << said.toStdString();
    return said.contains(expected);
}

// A write on the silent disk (New Folder, Rename, Move to Trash) is
// refused at once where the disk is known not to answer; else its progress
// window (titled `progress`) waits for the disk and the user cancels it
// with Escape. Either way the user then reads that the disk does not
// answer.
bool saysAWriteWaitsOnTheDisk(const GuiThreadDisk& run, const QString& progress)
{
    const QString expected = QStringLiteral("The disk %1 does not answer").arg(run.disk->path());
    QString said;
    const bool told = UserInput::waitFor([&] {
        for (const QString& window : run.windowsOfProgram()) {
            if (xdotool({QStringLiteral("getwindowname"), window}) == progress) {
                xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
                run.keys(QStringLiteral("Escape"));
                return false;
            }
        }
        run.keys(QStringLiteral("ctrl+c"));
        said = QString::fromUtf8(outputOf(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                                    QStringLiteral("clipboard")}));
        return said.contains(expected);
    });
    EXPECT_TRUE(told) << "the outcome read: " << said.toStdString();
    return told;
}

// The window answers though the disk does not: a refusal the action
// brought goes with Escape, then the View menu opens and closes.
bool answersWhileDead(GuiThreadDisk& run)
{
    return UserInput::waitFor([&] {
        if (run.windowsOfProgram().size() > 1) {
            run.keys(QStringLiteral("Escape"));
            return false;
        }
        return run.answersAKey();
    });
}

void newFolderOnADeadDisk(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("Menu"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.windowsOfProgram().size() > 1; })) << "no menu";
    run.keys(QStringLiteral("f Return"));
    saysAWriteWaitsOnTheDisk(run, QStringLiteral("New Folder"));
    EXPECT_TRUE(answersWhileDead(run)) << "the window froze";
}

void renameOnADeadDisk(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("0 ctrl+n ctrl+a"));
    run.type(QStringLiteral("zero.jpg"));
    run.keys(QStringLiteral("Return"));
    saysAWriteWaitsOnTheDisk(run, QStringLiteral("Rename"));
    EXPECT_TRUE(answersWhileDead(run)) << "the window froze";
}

void trashOnADeadDisk(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("0 Delete"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(QStringLiteral("Delete")); })) << "no question";
    run.keys(QStringLiteral("Return"));
    saysAWriteWaitsOnTheDisk(run, QStringLiteral("Move to Trash"));
    EXPECT_TRUE(answersWhileDead(run)) << "the window froze";
}

void buildOnADeadDisk(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("alt+b"));
    run.keys(QStringLiteral("a"));
    // The build's closing message names the sources left out.
    saysTheDiskDoesNotAnswer(run, QStringLiteral("their disk does not answer; they were not built"));
    EXPECT_TRUE(answersWhileDead(run)) << "the window froze";
}

void treeOnADeadDisk(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("Tab Tab Up"));
    EXPECT_TRUE(answersWhileDead(run)) << "the window froze";
}

// Options > Save settings: the file dialog opens at once, its folders
// looked at on workers; the user sees it, and Escape closes it.
void saveSettingsOnADeadDisk(GuiThreadDisk& run)
{
    run.keys(QStringLiteral("alt+o"));
    run.keys(QStringLiteral("a"));
    ASSERT_TRUE(UserInput::waitFor([&] { return run.showsWindowNamed(QStringLiteral("Save As")); }))
        << "no file dialog";
    EXPECT_TRUE(answersWhileDead(run)) << "the window froze";
}

// The destination folder's "..." with the home folder silent: the chooser
// opens elsewhere and says why, or not at all; the window answers.
void destinationFolderOnADeadDisk(GuiThreadDisk& run)
{
    openTheDestinationFolderChooser(run);
    EXPECT_TRUE(answersWhileDead(run)) << "the window froze";
}

// The folder shown refreshed with F5, and a folder beside it typed into
// the address bar, again and again: each visit of the silent disk is
// waited for or refused, and none keeps a thread of its own there.
void revisitADeadFolder(GuiThreadDisk& run)
{
    for (int visit = 0; visit < 8; ++visit) {
        run.focusFileList();
        run.keys(QStringLiteral("F5"));
        ASSERT_TRUE(answersWhileDead(run)) << "the window froze after F5";
        run.focusFileList();
        run.keys(QStringLiteral("Tab ctrl+a"));
        run.type(run.user(visit % 2 == 0 ? QStringLiteral("papers") : QStringLiteral("photos")));
        run.keys(QStringLiteral("Return"));
        ASSERT_TRUE(answersWhileDead(run)) << "the window froze after a visit";
    }
}

// Alt+F4 with the disk silent: the window goes, the write is given up
// once the disk has said nothing for the bound, the user reads that the
// settings were not saved, and the program ends with the file as it was.
void closeOnADeadDisk(GuiThreadDisk& run)
{
    const QByteArray before = readFileBytes(run.backed(kProfile));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), run.mainWindow});
    xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    QString box;
    ASSERT_TRUE(UserInput::waitFor(
        [&] {
            for (const QString& window : run.windowsOfProgram()) {
                if (window != run.mainWindow
                    && xdotool({QStringLiteral("getwindowname"), window}) == CProfileStore::ApplicationName())
                    box = window;
            }
            return !box.isEmpty();
        },
        kProgramHangMs))
        << "the close told nothing";
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    const QString expected = QStringLiteral("The settings could not be saved to \"%1\": the disk %2 does not answer.")
                                 .arg(run.user(kProfile), run.disk->path());
    const QString said = messageHolding(run, expected);
    EXPECT_TRUE(said.contains(expected)) << "the message read: " << said.toStdString();
    EXPECT_EQ(readFileBytes(run.backed(kProfile)), before);
    run.keys(QStringLiteral("Return"));
    ASSERT_TRUE(run.program.waitForFinished(kProgramHangMs)) << "the program did not end";
    EXPECT_EQ(run.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.program.exitCode(), 0);
}

const Journey kDeadJourneys[] = {
    {"Close", closeOnADeadDisk},
    {"FolderTree", treeOnADeadDisk},
    {"BuildAll", buildOnADeadDisk},
    {"NewFolder", newFolderOnADeadDisk},
    {"Rename", renameOnADeadDisk},
    {"MoveToTrash", trashOnADeadDisk},
    {"SaveSettings", saveSettingsOnADeadDisk},
    {"DestinationFolderChooser", destinationFolderOnADeadDisk},
    {"Revisit", revisitADeadFolder},
};

class GuiThreadDiskDead : public GuiThreadDisk
{
};

} // namespace

// Fault guarded: a look at a user's path on the window's thread holds the
// window for as long as the disk takes, for good on a disk that stopped
// answering.
TEST_P(GuiThreadDisk, WindowThreadNeverWaitsOnTheUsersDisk)
{
    if (GetParam().listBuild)
        startListBuild();
    else
        start();
    ASSERT_FALSE(HasFatalFailure());
    const bool fromStart = GetParam().fromStart || GetParam().listBuild;
    const int mark = fromStart ? 0 : disk->count();
    if (!fromStart) {
        // The journey's own looks get the backtraces from here.
        const std::lock_guard lock(tracedMutex);
        traced.clear();
    }
    GetParam().drive(*this);
    ASSERT_FALSE(HasFatalFailure());
    if (program.state() == QProcess::Running) {
        ASSERT_TRUE(answersAKey()) << "the main window does not answer after the journey";
    }
    const QString found = offences(mark);
    EXPECT_TRUE(found.isEmpty()) << "the window's thread waited on the user's disk:\n" << found.toStdString();
    expectNoLongWaitOnTheWindowsThread();
}

INSTANTIATE_TEST_SUITE_P(Journeys, GuiThreadDisk, testing::ValuesIn(kJourneys),
                         [](const testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

// Fault guarded: the window froze for good when the user acted in a folder
// whose disk had stopped answering (a network share whose server went
// away): it must go on answering, and refuse or wait elsewhere.
TEST_P(GuiThreadDiskDead, WindowAnswersWhenTheDiskStopsAnswering)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    const int mark = disk->count();
    diskDies();
    GetParam().drive(*this);
    expectNoLongWaitOnTheWindowsThread();
    expectThreadsWithinTheBound();
    // What the window's thread waits for, held by the disk for good.
    const QString found = offences(mark);
    EXPECT_TRUE(found.isEmpty()) << "the window's thread waits on the silent disk:\n"
                                 << found.toStdString()
                                 << (HasFailure() && gdb
                                         ? "\nwhere it waits:\n" + mainThreadBacktrace(pid).toStdString()
                                         : std::string());
}

INSTANTIATE_TEST_SUITE_P(DeadJourneys, GuiThreadDiskDead, testing::ValuesIn(kDeadJourneys),
                         [](const testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

// Journeys through drags and the PDF tools window ----------------------------

namespace {

// Where a window is on the screen, as the X server has it.
QRect geometryOf(const QString& window)
{
    QRect frame;
    const QByteArray shell =
        outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    for (const QString& line : QString::fromLatin1(shell).split(u'\n')) {
        const int value = line.section(u'=', 1).toInt();
        if (line.startsWith(QStringLiteral("X=")))
            frame.moveLeft(value);
        else if (line.startsWith(QStringLiteral("Y=")))
            frame.moveTop(value);
        else if (line.startsWith(QStringLiteral("WIDTH=")))
            frame.setWidth(value);
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            frame.setHeight(value);
    }
    return frame;
}

QString windowNamed(const GuiThreadDisk& run, const QString& title)
{
    for (const QString& window : run.windowsOfProgram()) {
        if (xdotool({QStringLiteral("getwindowname"), window}) == title)
            return window;
    }
    return {};
}

// The colour of the selected rows of a list that has the keys: the
// program draws with the toolkit's own style, as this test does.
bool isSelectionColour(const QColor& colour)
{
    const QColor selection = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    return std::abs(colour.red() - selection.red()) < 24 && std::abs(colour.green() - selection.green()) < 24
           && std::abs(colour.blue() - selection.blue()) < 24;
}

// A point on the first selected row of the main window's file list, on the
// screen, found where the screen shows the selection's colour in the list's
// name column; none while the screen shows no selection there.
std::optional<QPoint> firstSelectedRow(const GuiThreadDisk& run)
{
    const QRect frame = geometryOf(run.mainWindow);
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    if (shot.isNull())
        return std::nullopt;
    const int x = frame.width() * 45 / 100;
    for (int y = frame.height() / 8; y < frame.height() * 7 / 10; ++y) {
        if (isSelectionColour(shot.pixelColor(x, y)) && isSelectionColour(shot.pixelColor(x, y + 6)))
            return frame.topLeft() + QPoint(x, y + 6);
    }
    return std::nullopt;
}

// A drag with the X server's pointer, paced like a hand so that both ends
// answer the drag's messages between the steps.
bool dragOnTheScreen(QPoint from, QPoint to)
{
    QStringList steps;
    const auto moveTo = [&](QPoint point) {
        steps << QStringLiteral("mousemove") << QString::number(point.x()) << QString::number(point.y())
              << QStringLiteral("sleep") << QStringLiteral("0.3");
    };
    moveTo(from);
    steps << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.3");
    moveTo(from + QPoint(12, 6));
    moveTo(from + QPoint(24, 12));
    moveTo((from + to) / 2);
    moveTo(to);
    moveTo(to + QPoint(3, 0));
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), steps);
    if (!pointer.waitForFinished(kEventWaitMs)) {
        pointer.kill();
        pointer.waitForFinished();
        return false;
    }
    return pointer.exitStatus() == QProcess::NormalExit && pointer.exitCode() == 0;
}

// Whether any thread has read the file since `mark`: a list took it.
bool wasRead(const GuiThreadDisk& run, const QString& path, int mark)
{
    const auto requests = run.disk->requestsSince(mark);
    return std::any_of(requests.begin(), requests.end(), [&](const RecordingFileSystem::Request& request) {
        return request.operation == QStringLiteral("READ") && request.path == path;
    });
}

// A PDF of `pages` empty pages in the user's folder, made by qpdf.
void writePdf(const GuiThreadDisk& run, const QString& name, int pages)
{
    const QString page = run.root.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(MiniPdf::write(page, {name, {}, {}, {}}));
    QStringList arguments{QStringLiteral("--empty"), QStringLiteral("--pages")};
    for (int k = 0; k < pages; ++k)
        arguments << page;
    arguments << QStringLiteral("--") << run.backed(name);
    ASSERT_TRUE(PdfCheck::run(QStringLiteral("qpdf"), arguments).ok()) << name.toStdString();
}

// The selected rows of the main window's file list dragged to `to`.
void dragTheSelection(GuiThreadDisk& run, QPoint to)
{
    std::optional<QPoint> row;
    ASSERT_TRUE(UserInput::waitFor([&] { return (row = firstSelectedRow(run)).has_value(); }))
        << "the screen shows no selected row in the file list";
    ASSERT_TRUE(dragOnTheScreen(*row, to)) << "the pointer could not be driven";
}

// A file of the papers folder dragged from the browser's list to the list
// of files to build below it, which reads what the PDF holds.
void dragToTheFileList(GuiThreadDisk& run)
{
    goThroughTheAddressBar(run, QStringLiteral("papers"));
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const int mark = run.disk->count();
    run.focusFileList();
    run.keys(QStringLiteral("r"));
    const QRect frame = geometryOf(run.mainWindow);
    dragTheSelection(run, frame.topLeft() + QPoint(frame.width() / 2, frame.height() * 85 / 100));
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(UserInput::waitFor([&] { return wasRead(run, run.user(QStringLiteral("papers/report.pdf")), mark); }))
        << "the file list never read the dropped PDF";
}

// A tool of the PDF tools window, as its page is reached and run.
struct ToolRun {
    QString menuKey; // in the Tools menu
    QString caption; // of the job's closing message
    QString success; // the closing message of a job that wrote everything
    QStringList sources; // in the papers folder, in the order the list sorts them
    QString outputName; // the merger's file name; the others keep the sources' names
    int outputPages = 0; // in every PDF the job writes, together
};

int pagesWritten(const GuiThreadDisk& run)
{
    int pages = 0;
    for (const QFileInfo& file : QDir(run.backed(QStringLiteral("out"))).entryInfoList({QStringLiteral("*.pdf")})) {
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(file.filePath(), &report)) << report.toStdString();
        pages += PdfCheck::pageCount(file.filePath());
    }
    return pages;
}

// The tool's page opened from the Tools menu, and the sources dragged
// onto it from the browser's list; returns the point of the tool's list
// they were dropped on.
QPoint putTheSources(GuiThreadDisk& run, const ToolRun& tool)
{
    writePdf(run, QStringLiteral("papers/memo.pdf"), 2);
    writePdf(run, QStringLiteral("papers/report.pdf"), 3);
    if (testing::Test::HasFatalFailure())
        return {};
    const int listing = run.disk->count();
    goThroughTheAddressBar(run, QStringLiteral("papers"));
    if (testing::Test::HasFatalFailure())
        return {};
    // The main list reads what each PDF holds too, on its own time: the
    // tool's reads are counted only after those, else Start may come
    // before the tool's list holds its sources.
    for (const QString& source : tool.sources) {
        EXPECT_TRUE(UserInput::waitFor([&] {
            return wasRead(run, run.user(QStringLiteral("papers/") + source), listing);
        })) << "the main list never read "
            << source.toStdString();
    }
    const int mark = run.disk->count();
    run.focusFileList();
    // The first source selected by its letter, then the next ones.
    run.keys(tool.sources.front().left(1));
    for (qsizetype k = 1; k < tool.sources.size(); ++k)
        run.keys(QStringLiteral("shift+Down"));
    std::optional<QPoint> row;
    EXPECT_TRUE(UserInput::waitFor([&] { return (row = firstSelectedRow(run)).has_value(); }))
        << "the screen shows no selected row in the file list";
    run.keys(QStringLiteral("alt+t"));
    run.keys(tool.menuKey);
    const QString title = QStringLiteral("PDF Tools (Velmora PDF Manager)");
    EXPECT_TRUE(UserInput::waitFor([&] { return !windowNamed(run, title).isEmpty(); })) << "no tools window";
    const QString tools = windowNamed(run, title);
    if (!row || tools.isEmpty())
        return {};
    // Beside the main window's rows, so that both ends of the drag show.
    xdotool(
        {QStringLiteral("windowmove"), QStringLiteral("--sync"), tools, QStringLiteral("900"), QStringLiteral("100")});
    const QRect frame = geometryOf(tools);
    const QPoint list = frame.topLeft() + QPoint(frame.width() * 3 / 4, frame.height() / 3);
    EXPECT_TRUE(dragOnTheScreen(*row, list)) << "the pointer could not be driven";
    for (const QString& source : tool.sources) {
        EXPECT_TRUE(UserInput::waitFor([&] {
            return wasRead(run, run.user(QStringLiteral("papers/") + source), mark);
        })) << "the tool never read "
            << source.toStdString();
    }
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), tools});
    return list;
}

// A click in the tool's list gives it the keys; Tab goes on through the
// list's buttons to the destination's fields, where the name (the
// merger's) and the location are typed, and on to the start button for
// all the sources.
void startTheTool(const GuiThreadDisk& run, const ToolRun& tool, QPoint list, const QString& location)
{
    xdotool({QStringLiteral("mousemove"), QString::number(list.x()), QString::number(list.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    if (!tool.outputName.isEmpty()) {
        run.keys(QStringLiteral("Tab Tab Tab Tab Tab Tab"));
        run.type(tool.outputName);
        run.keys(QStringLiteral("Tab"));
    } else {
        run.keys(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab"));
    }
    run.type(location);
    // On past ">>" and Options to the start for all the sources.
    run.keys(QStringLiteral("Tab Tab Tab space"));
}

// The job's closing message says it succeeded, and what it wrote is whole.
void runTheTool(GuiThreadDisk& run, const ToolRun& tool)
{
    const QPoint list = putTheSources(run, tool);
    ASSERT_FALSE(testing::Test::HasFailure());
    startTheTool(run, tool, list, run.user(QStringLiteral("out")));
    ASSERT_TRUE(UserInput::waitFor([&] { return !windowNamed(run, tool.caption).isEmpty(); }, kProgramHangMs))
        << "the job never said it ended";
    const QString said = messageHolding(run, tool.caption);
    EXPECT_TRUE(said.contains(tool.success)) << said.toStdString();
    run.keys(QStringLiteral("Return"));
    EXPECT_EQ(pagesWritten(run), tool.outputPages);
}

void mergeTwoPdfs(GuiThreadDisk& run)
{
    runTheTool(run, {QStringLiteral("m"),
                     QStringLiteral("PDF File Merger"),
                     QStringLiteral("Merging source PDF files successful!"),
                     {QStringLiteral("memo.pdf"), QStringLiteral("report.pdf")},
                     QStringLiteral("merged"),
                     5});
}

void splitAPdf(GuiThreadDisk& run)
{
    runTheTool(run, {QStringLiteral("s"),
                     QStringLiteral("PDF File Splitter"),
                     QStringLiteral("Splitting source PDF files successful!"),
                     {QStringLiteral("report.pdf")},
                     {},
                     3});
}

void extractPages(GuiThreadDisk& run)
{
    runTheTool(run, {QStringLiteral("e"),
                     QStringLiteral("PDF Page Extractor"),
                     QStringLiteral("Extracting source PDF pages successful!"),
                     {QStringLiteral("report.pdf")},
                     {},
                     3});
}

// The remover's first choice takes the first page away.
void removePages(GuiThreadDisk& run)
{
    runTheTool(run, {QStringLiteral("r"),
                     QStringLiteral("PDF Page Remover"),
                     QStringLiteral("Removing PDF pages successful!"),
                     {QStringLiteral("report.pdf")},
                     {},
                     2});
}

const Journey kDragAndToolJourneys[] = {
    {"DragToTheFileList", dragToTheFileList}, {"ToolsMerge", mergeTwoPdfs}, {"ToolsSplit", splitAPdf},
    {"ToolsExtract", extractPages},           {"ToolsRemove", removePages},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(DragAndToolJourneys, GuiThreadDisk, testing::ValuesIn(kDragAndToolJourneys),
                         [](const testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

namespace {

// The file list's first photo dragged to the list of files to build while
// the disk does not answer.
void dragToTheFileListOnADeadDisk(GuiThreadDisk& run)
{
    run.focusFileList();
    run.keys(QStringLiteral("0"));
    const QRect frame = geometryOf(run.mainWindow);
    dragTheSelection(run, frame.topLeft() + QPoint(frame.width() / 2, frame.height() * 85 / 100));
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    saysTheDiskDoesNotAnswer(run);
    EXPECT_TRUE(answersWhileDead(run)) << "the window froze";
}

// The merger's sources taken while the disk answers; it stops answering
// before the merge starts into a folder on it.
void mergeOnADeadDisk(GuiThreadDisk& run)
{
    const ToolRun merger{QStringLiteral("m"),
                         QStringLiteral("PDF File Merger"),
                         {},
                         {QStringLiteral("memo.pdf"), QStringLiteral("report.pdf")},
                         QStringLiteral("merged"),
                         0};
    run.disk->setAnswering(true);
    const QPoint list = putTheSources(run, merger);
    ASSERT_FALSE(testing::Test::HasFailure());
    run.diskDies();
    startTheTool(run, merger, list, run.user(QStringLiteral("out")));
    saysTheDiskDoesNotAnswer(run);
    EXPECT_TRUE(answersWhileDead(run)) << "the window froze";
}

const Journey kDeadDragAndToolJourneys[] = {
    {"DragToTheFileList", dragToTheFileListOnADeadDisk},
    {"ToolsMerge", mergeOnADeadDisk},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(DeadDragAndToolJourneys, GuiThreadDiskDead, testing::ValuesIn(kDeadDragAndToolJourneys),
                         [](const testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

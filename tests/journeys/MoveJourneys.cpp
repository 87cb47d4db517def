// A folder cut in the main window and pasted onto another file system (a
// disk of the test's own): the move copies, then removes only what it
// copied and what is still as it was copied; what stayed is named in the
// message the user sees.

#include "app/frame/CMainFrame.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CPasteJob.h"
#include "MainWindowJourney.h"
#include "SmallFileSystem.h"
#include "ThreadFileRights.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMessageBox>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const QString kProject = QStringLiteral("Project");
const QString kStick = QStringLiteral("USB stick");

// The folder to move, its files by relative path as they were.
QMap<QString, QByteArray> makeProject(const QString& journeyFolder)
{
    const QMap<QString, QByteArray> files = {
        {QStringLiteral("grown.txt"), "line 0\n"},
        {QStringLiteral("photo.raw"), QByteArray(300 * 1024, 'p')},
        {QStringLiteral("readme.txt"), "readme"},
        {QStringLiteral("shared/plan.txt"), "plan"},
        {QStringLiteral("shared/deeper/notes.txt"), "notes"},
    };
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = QDir(journeyFolder).filePath(kProject + QLatin1Char('/') + file.key());
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(file.value());
    }
    return files;
}

// A program writing into the folder while it is moved: once started, each
// round appends a numbered line to grown.txt and adds a file, until stopped.
class FolderWriter
{
public:
    explicit FolderWriter(QString folder)
        : m_folder(std::move(folder))
    {
    }
    ~FolderWriter() { Stop(); }
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    void Start()
    {
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }

    // Ends the writing; returns the number of rounds written.
    int Stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_rounds;
    }
    // Waits until `more` rounds have been written after the call began.
    bool WaitForRounds(int more)
    {
        std::unique_lock lock(m_mutex);
        const int until = m_rounds + more;
        return m_changed.wait_for(lock, std::chrono::milliseconds(kEventWaitMs), [&] { return m_rounds >= until; });
    }

private:
    void run()
    {
        const QByteArray grown = QFile::encodeName(m_folder + QStringLiteral("/grown.txt"));
        for (int round = 1;; ++round) {
            {
                std::unique_lock lock(m_mutex);
                // Paced like a program that writes now and then.
                if (m_changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return m_stop; }))
                    return;
            }
            const int fd = ::open(grown.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const QByteArray line = "line " + QByteArray::number(round) + "\n";
            const bool appended = fd >= 0 && ::write(fd, line.constData(), line.size()) == line.size();
            if (fd >= 0)
                ::close(fd);
            QFile added(m_folder + QStringLiteral("/added-%1.txt").arg(round));
            if (!appended || !added.open(QIODevice::WriteOnly) || added.write(line) != line.size())
                return; // the folder is gone: nothing more can be written
            const std::lock_guard lock(m_mutex);
            m_rounds = round;
            m_changed.notify_all();
        }
    }

    QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_rounds = 0;
    bool m_stop = false;
    std::thread m_thread;
};

class MoveJourney : public MainWindowJourney
{
protected:
    // Why the journey cannot run here ("" when it can): it needs a window
    // manager, and the stick, a disk of its own mounted in the journey folder.
    QString unavailable()
    {
        if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
            return reason;
        const QString mountPoint = folder.filePath(kStick);
        QDir().mkpath(mountPoint);
        stick = std::make_unique<SmallFileSystem>(65536, mountPoint);
        return stick->mounted() ? QString() : stick->skipReason();
    }

    // The window manager running and the main window active.
    bool setUpDesk()
    {
        wm = std::make_unique<WindowManager>();
        return wm->running() && UserInput::waitFor([&] { return WindowManager::stacking().contains(window().winId()); })
               && UserInput::activate(&window());
    }

    // Right-clicks the list at `at` and picks the menu item with the key of
    // its underlined letter, on the X server's keyboard.
    void chooseFromListMenu(QPoint at, const QString& item, const QString& key)
    {
        bool chosen = false;
        UserInput::ModalScript script([&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            if (!menu || !menuItem(menu, item) || !menuItem(menu, item)->isEnabled())
                return false;
            chosen = UserInput::pressKeyForReal(key);
            return true;
        });
        UserInput::click(listView()->viewport(), Qt::RightButton, at);
        EXPECT_TRUE(UserInput::waitFor([&] { return script.done() && !QApplication::activePopupWidget(); }))
            << item.toStdString();
        EXPECT_TRUE(chosen) << "the key did not reach the menu";
    }

    QPoint rowPoint(const QString& name) const
    {
        const QModelIndex index = browser().Listing()->index(browser().Listing()->RowOfName(name), 0);
        listView()->scrollTo(index);
        return listView()->visualRect(index).center();
    }

    // Cuts the project in the journey folder and pastes it in the stick's
    // list; gives the text of the message the paste ended with.
    QString cutAndPasteOntoTheStick(const QString& stick)
    {
        EXPECT_TRUE(openByAddress(folder.path()));
        // The folder was made after the list was: the list learns of it from the folder's watch.
        if (!UserInput::waitFor([&] { return browser().Listing()->RowOfName(kProject) >= 0; })) {
            ADD_FAILURE() << "the list never showed the folder to move";
            return {};
        }
        clickRow(kProject);
        chooseFromListMenu(rowPoint(kProject), QStringLiteral("Cu&t"), QStringLiteral("t"));
        EXPECT_TRUE(openByAddress(stick));
        QString told;
        UserInput::ModalScript message([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box)
                return false;
            told = box->text();
            box->close();
            return true;
        });
        bool finished = false;
        const QMetaObject::Connection ended =
            QObject::connect(&browser(), &CFileBrowser::pasteFinished, [&] { finished = true; });
        chooseFromListMenu(listView()->viewport()->rect().center(), QStringLiteral("&Paste"), QStringLiteral("p"));
        EXPECT_TRUE(UserInput::waitFor([&] { return finished; }, kLargeWorkHangMs)) << "the paste did not end";
        QObject::disconnect(ended);
        return told;
    }

    QString project() const { return folder.filePath(kProject); }

    std::unique_ptr<SmallFileSystem> stick; // unmounted before the journey folder goes
    std::unique_ptr<WindowManager> wm;
};

// Whether the file at `path` holds exactly `bytes`.
bool holds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

struct HookReset {
    HookReset() = default;
    HookReset(const HookReset&) = delete;
    HookReset& operator=(const HookReset&) = delete;
    ~HookReset() { CPasteJob::SetEntryHookForTesting({}); }
};

} // namespace

// A writer adds files to the folder and lines to one of its files while
// the folder moves; the copy is held between two entries, after grown.txt
// was copied, until it has written more. Afterwards every file is whole in
// at least one place, every line written is in grown.txt, and the message
// names grown.txt and what was added.
// Fault guarded: the move removed the whole source folder after the copy:
// the added files and the appended lines were nowhere, and nothing was said.
TEST_F(MoveJourney, WriterDuringAMoveOntoAnotherDiskLosesNothing)
{
    if (const QString reason = unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ASSERT_TRUE(setUpDesk());
    const QMap<QString, QByteArray> files = makeProject(folder.path());

    FolderWriter writer(project());
    bool held = false;
    const HookReset reset;
    const QString grown = project() + QStringLiteral("/grown.txt");
    bool grownCopied = false;
    // The writer starts with the move's first entry.
    CPasteJob::SetEntryHookForTesting([&](const QString& path) {
        writer.Start();
        if (grownCopied && !held)
            held = writer.WaitForRounds(20);
        grownCopied = grownCopied || path == grown;
    });
    const QString told = cutAndPasteOntoTheStick(stick->path());
    const int rounds = writer.Stop();
    EXPECT_TRUE(held) << "the copy was not held while the writer wrote";

    const QString moved = stick->filePath(kProject);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (file.key() == QStringLiteral("grown.txt"))
            continue;
        EXPECT_TRUE(holds(moved + QLatin1Char('/') + file.key(), file.value()))
            << "not whole on the stick: " << file.key().toStdString();
        EXPECT_FALSE(QFileInfo::exists(project() + QLatin1Char('/') + file.key()))
            << "left behind: " << file.key().toStdString();
    }
    QByteArray lines = "line 0\n";
    for (int round = 1; round <= rounds; ++round)
        lines += "line " + QByteArray::number(round) + "\n";
    EXPECT_TRUE(holds(grown, lines)) << "grown.txt lost lines: " << readFileBytes(grown).size() << " bytes of "
                                     << lines.size();
    for (int round = 1; round <= rounds; ++round) {
        const QString name = QStringLiteral("/added-%1.txt").arg(round);
        const QByteArray line = "line " + QByteArray::number(round) + "\n";
        EXPECT_TRUE(holds(project() + name, line) || holds(moved + name, line)) << "lost: " << name.toStdString();
    }
    EXPECT_TRUE(told.contains(grown + QStringLiteral(": changed while it was moved"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral(": added while it was moved"))) << told.toStdString();
}

// Part of the folder belongs to another user id, and the move runs as a
// user who may not delete it: everything is copied, the rest is moved, and
// what could not be removed stays whole and is named.
// Fault guarded: the failed removal was not checked: the files were left
// in both places and the move ended without a word.
TEST_F(MoveJourney, SourceTheUserMayNotDeleteStaysAndIsNamed)
{
    if (const QString reason = ThreadFileRights::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    if (const QString reason = unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ASSERT_TRUE(setUpDesk());
    const QMap<QString, QByteArray> files = makeProject(folder.path());
    ASSERT_TRUE(ThreadFileRights::giveToOtherUser(project() + QStringLiteral("/shared")));

    const HookReset reset;
    bool asUser = false;
    CPasteJob::SetEntryHookForTesting([&](const QString&) {
        if (!asUser)
            asUser = ThreadFileRights::dropOverridesOnThisThread();
    });
    const QString told = cutAndPasteOntoTheStick(stick->path());
    EXPECT_TRUE(asUser) << "the move ran with root's powers";

    const QString moved = stick->filePath(kProject);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        EXPECT_TRUE(holds(moved + QLatin1Char('/') + file.key(), file.value()))
            << "not whole on the stick: " << file.key().toStdString();
        const QString source = project() + QLatin1Char('/') + file.key();
        if (file.key().startsWith(QStringLiteral("shared/"))) {
            EXPECT_TRUE(holds(source, file.value())) << "not whole where it was: " << file.key().toStdString();
            EXPECT_TRUE(told.contains(source + QStringLiteral(": could not be removed: Permission denied")))
                << "the message: " << told.toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(source)) << "left behind: " << file.key().toStdString();
        }
    }
}

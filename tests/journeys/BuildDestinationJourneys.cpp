// Where a build from the main window writes, tried as a new user would: a
// photo dragged into the drag-and-drop list with the X server's pointer,
// rows clicked, "Build all files to PDF" chosen from the Build menu, and the
// PDF files looked for on disk. The program runs with its working folder
// elsewhere, as when it is started from a terminal in the home folder.

#include "app/frame/CMainFrame.h"
#include "app/lists/CDragDropFileListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "engine/ui/CJobEventLoop.h"
#include "EventWait.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"
#include "ImageFixtures.h"
#include "MainWindowJourney.h"
#include "PdfCheck.h"
#include "platform/CProfileStore.h"
#include "ScopedCurrentDir.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "UserInput.h"
#include "WindowManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <optional>

namespace {

const QString kSuccess = QStringLiteral("Building complete successful.");

// Answers a message box with Return once, noting what it said.
// False when it was answered before.
bool answerOnce(QMessageBox* box, QStringList& shown)
{
    if (box->property("answered").toBool())
        return false;
    shown.append(box->text());
    box->setProperty("answered", true);
    UserInput::activate(box);
    UserInput::pressKey(Qt::Key_Return);
    return true;
}

struct DestinationCase {
    const char* name;
    // false: a fresh profile; true: each list has a set folder of its own.
    bool ownFolders;
    bool dragDropListFirst;
};

void PrintTo(const DestinationCase& c, std::ostream* out)
{
    *out << c.name;
}

class BuildDestinationJourney : public MainWindowJourney, public testing::WithParamInterface<DestinationCase>
{
protected:
    // The folder the user browses: a.png, b.png and c.jpg.
    QString album() const { return folder.filePath(QStringLiteral("album")); }
    QString listed() const { return folder.filePath(QStringLiteral("listed")); }
    QString dragged() const { return folder.filePath(QStringLiteral("dragged")); }

    CFileListView* dragDropList() const { return window().GetDragDropFileListView()->List(); }

    void makeAlbum()
    {
        ASSERT_TRUE(QDir().mkpath(album()));
        for (const char* name : {"listed", "dragged"})
            ASSERT_TRUE(QDir(folder.path()).mkpath(QString::fromLatin1(name)));
        const QImage photo = ImageFixtures::pattern(64, 48, 2);
        ASSERT_TRUE(ImageFixtures::writeImage(album() + QStringLiteral("/a.png"), photo, "PNG"));
        ASSERT_TRUE(ImageFixtures::writeImage(album() + QStringLiteral("/b.png"), photo, "PNG"));
        ASSERT_TRUE(ImageFixtures::writeImage(album() + QStringLiteral("/c.jpg"), photo, "JPEG"));
    }

    // The file list builds into "listed", the drag-and-drop list into
    // "dragged", as the settings sheet would have stored them.
    void giveEachListItsFolder()
    {
        const QString section = QStringLiteral("Settings\\GeneralSettings");
        CProfileStore& store = profile.store();
        store.WriteProfileInt(section, QStringLiteral("GeneralSettings_DestinationPDFFilePathOptions"), 1);
        store.WriteProfileString(section, QStringLiteral("GeneralSettings_DestinationPDFFilePathString"), listed());
        store.WriteProfileString(
            section, QStringLiteral("GeneralSettings_DestinationPDFFilePathString_ForDragDropFileListInMainFrame"),
            dragged());
        sheet().LoadPDFSettings();
    }

    // Under the window manager, started from `home`: the window shows the
    // album, with b.png dragged into the drag-and-drop list.
    void openTheAlbumWithBDragged()
    {
        m_windowManager.emplace();
        ASSERT_TRUE(m_windowManager->running());
        m_started.emplace(home.path());
        ASSERT_TRUE(m_started->changed());
        window().showNormal();
        window().setGeometry(10, 40, 1200, 800);
        ASSERT_TRUE(UserInput::waitFor([&] { return WindowManager::stacking().contains(window().winId()); }));
        ASSERT_TRUE(UserInput::activate(&window()));
        ASSERT_TRUE(openByAddress(album()));
        dragIntoTheDragDropList(QStringLiteral("b.png"));
    }

    // A real drag of a row of the file list into the drag-and-drop list.
    void dragIntoTheDragDropList(const QString& name)
    {
        const QModelIndex index = browser().Listing()->index(browser().Listing()->RowOfName(name), 0);
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        listView()->scrollTo(index);
        const QRect row = listView()->visualRect(index);
        QWidget* target = dragDropList()->ListCtrl()->viewport();
        ASSERT_TRUE(UserInput::dragForReal(listView()->viewport(), QPoint(row.left() + 24, row.center().y()), target));
        CFileListModel* model = dragDropList()->Model();
        ASSERT_TRUE(UserInput::waitFor([&] { return model->rowCount() == 1 && !model->IsAdding(); }))
            << "the drag did not land in the drag-and-drop list";
    }

    // A click with the X server's pointer on the drag-and-drop list's row.
    void clickDragDropRow(int row)
    {
        QTreeView* view = dragDropList()->ListCtrl();
        const QRect rect = view->visualRect(dragDropList()->Model()->index(row, 0));
        ASSERT_TRUE(bringToFront());
        ASSERT_TRUE(UserInput::clickForReal(view->viewport(), QPoint(rect.left() + 24, rect.center().y())));
        ASSERT_TRUE(UserInput::waitFor([&] { return UserInput::focusWidget() == view; }))
            << "the click did not reach the drag-and-drop list";
    }

    void clickFileRow(const QString& name)
    {
        const QModelIndex index = browser().Listing()->index(browser().Listing()->RowOfName(name), 0);
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        const QRect rect = listView()->visualRect(index);
        ASSERT_TRUE(bringToFront());
        ASSERT_TRUE(UserInput::clickForReal(listView()->viewport(), QPoint(rect.left() + 24, rect.center().y())));
        ASSERT_TRUE(UserInput::waitFor([&] { return UserInput::focusWidget() == listView(); }))
            << "the click did not reach the file list";
    }

    // Build > Build all files to PDF; returns the messages the build showed,
    // each answered with Return, once the build has ended.
    QStringList buildAll()
    {
        QStringList shown;
        UserInput::ModalScript answers([&](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window))
                answerOnce(box, shown);
            return false;
        });
        chooseFromMenuBar(QStringLiteral("&Build"), QStringLiteral("Build &all files to PDF"));
        EXPECT_TRUE(UserInput::waitFor(
            [&] { return !shown.isEmpty() && !CJobEventLoop::IsRunning() && !QApplication::activeModalWidget(); },
            120000))
            << "the build did not end with a message";
        return shown;
    }

    void buildFromTheDragDropList()
    {
        clickDragDropRow(0);
        EXPECT_EQ(buildAll(), QStringList{kSuccess});
    }

    // Returns how many files the list held, the build's sources.
    int buildFromTheFileList()
    {
        clickFileRow(QStringLiteral("a.png"));
        const int sources = int(browser().GetAllItemIndexes().size());
        EXPECT_EQ(buildAll(), QStringList{kSuccess});
        return sources;
    }

    // The PDF files of a folder, each read by qpdf and poppler.
    static QStringList pdfsIn(const QString& path)
    {
        const QStringList names = QDir(path).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QString report;
            EXPECT_TRUE(PdfCheck::qpdfCheck(path + u'/' + name, &report)) << report.toStdString();
            EXPECT_EQ(PdfCheck::pageCount(path + u'/' + name), 1) << name.toStdString();
        }
        return names;
    }

    // The working folder the program runs in.
    TempDir home;

private:
    std::optional<WindowManager> m_windowManager;
    std::optional<ScopedCurrentDir> m_started;
};

} // namespace

// Fault guarded: the destination settings followed the list that had the
// focus when the window was last left, so after a build from the
// drag-and-drop list the next build from the file list wrote its PDFs
// into the working folder, an empty set folder, and said it had succeeded.
TEST_P(BuildDestinationJourney, EachBuildWritesWhereItsListSays)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    makeAlbum();
    if (GetParam().ownFolders)
        giveEachListItsFolder();
    ASSERT_NO_FATAL_FAILURE(openTheAlbumWithBDragged());

    int fileListSources = 0;
    if (GetParam().dragDropListFirst) {
        buildFromTheDragDropList();
        fileListSources = buildFromTheFileList();
    } else {
        fileListSources = buildFromTheFileList();
        buildFromTheDragDropList();
    }

    EXPECT_EQ(home.fileNames(), QStringList()) << "written into the working folder";
    EXPECT_EQ(pdfsIn(folder.path()), QStringList());
    const QStringList all = {"a.pdf", "b.pdf", "c.pdf"};
    if (GetParam().ownFolders) {
        EXPECT_EQ(pdfsIn(listed()), all);
        EXPECT_EQ(pdfsIn(dragged()), QStringList{"b.pdf"});
        EXPECT_EQ(pdfsIn(album()), QStringList());
    } else {
        // Both beside the photos, one PDF for each source (the file list
        // also takes a PDF the first build wrote there); a name taken is
        // renamed, as a new profile says.
        const QStringList written = pdfsIn(album());
        EXPECT_EQ(written.size(), fileListSources + 1) << written.join(u',').toStdString();
        for (const QString& name : all)
            EXPECT_TRUE(written.contains(name)) << written.join(u',').toStdString();
        EXPECT_EQ(pdfsIn(listed()), QStringList());
        EXPECT_EQ(pdfsIn(dragged()), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, BuildDestinationJourney,
                         testing::Values(DestinationCase{"FreshProfileDragDropListFirst", false, true},
                                         DestinationCase{"FreshProfileFileListFirst", false, false},
                                         DestinationCase{"OwnFoldersDragDropListFirst", true, true},
                                         DestinationCase{"OwnFoldersFileListFirst", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

class SettingsDestinationJourney : public BuildDestinationJourney
{
protected:
    // Options > Settings...: what the General page says about the
    // destination, then Cancel.
    std::pair<QString, QString> destinationShown()
    {
        std::pair<QString, QString> shown;
        UserInput::ModalScript sheetScript([&](QWidget* dialog) {
            auto* owner = dialog->findChild<QLabel*>(QStringLiteral("DestinationPDFFilePathList"));
            auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("DestinationPDFFilePathString"));
            if (!owner || !path)
                return false;
            shown = {owner->text(), path->text()};
            static_cast<QDialog*>(dialog)->reject();
            return true;
        });
        chooseFromMenuBar(QStringLiteral("&Options"), QStringLiteral("&Settings..."));
        EXPECT_TRUE(UserInput::waitFor([&] { return sheetScript.done() && !QApplication::activeModalWidget(); }));
        return shown;
    }
};

} // namespace

// The settings sheet shows the destination of the list the user clicked
// in last, the one the next build from there takes.
// Fault guarded: after a build from the drag-and-drop list and a click in
// the file list, the page showed the drag-and-drop list's folder.
TEST_F(SettingsDestinationJourney, SheetShowsTheDestinationOfTheListClickedLast)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    makeAlbum();
    giveEachListItsFolder();
    ASSERT_NO_FATAL_FAILURE(openTheAlbumWithBDragged());
    buildFromTheDragDropList();

    clickFileRow(QStringLiteral("a.png"));
    EXPECT_EQ(destinationShown(),
              std::make_pair(QStringLiteral("For builds from the file list and from the file manager:"), listed()));
    clickDragDropRow(0);
    EXPECT_EQ(destinationShown(), std::make_pair(QStringLiteral("For builds from the drag-and-drop list:"), dragged()));
}

// A set folder that is gone: the build names it and writes nothing
// anywhere, from the drag-and-drop list as from the file list.
TEST_F(SettingsDestinationJourney, FolderThatIsGoneIsNamedAndNothingIsWritten)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    makeAlbum();
    giveEachListItsFolder();
    ASSERT_TRUE(QDir(dragged()).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(openTheAlbumWithBDragged());

    clickDragDropRow(0);
    const QString shown = buildAll().join(u'|');
    EXPECT_TRUE(shown.contains(dragged())) << shown.toStdString();
    EXPECT_FALSE(shown.contains(kSuccess)) << shown.toStdString();
    EXPECT_EQ(home.fileNames(), QStringList()) << "written into the working folder";
    EXPECT_EQ(pdfsIn(album()), QStringList());
    EXPECT_EQ(pdfsIn(listed()), QStringList());
    EXPECT_FALSE(QFileInfo::exists(dragged()));
}

namespace {

// The photos of the album and many more: a build of them all takes long
// enough to be paused with a click while its document is open.
class RacingBuildJourney : public BuildDestinationJourney
{
protected:
    static constexpr int kMorePhotos = 30;

    QString photoPath(const QString& name) const { return album() + u'/' + name; }

    void addPhotos(const QStringList& names)
    {
        int seed = 10;
        for (const QString& name : names)
            ASSERT_TRUE(ImageFixtures::writeImage(photoPath(name), ImageFixtures::pattern(400, 300, ++seed), "PNG"));
    }

    // Every build from the file list puts all its files into one PDF named
    // after the album, as a file-manager build names it.
    void buildAllToOneNamedAfterTheAlbum()
    {
        const QString section = QStringLiteral("Settings\\GeneralSettings");
        CProfileStore& store = profile.store();
        store.WriteProfileInt(section, QStringLiteral("GeneralSettings_BuildMode"), 1);
        store.WriteProfileString(section, QStringLiteral("GeneralSettings_DestinationPDFFileNameString"),
                                 QStringLiteral("album"));
        sheet().LoadPDFSettings();
    }

    // A file of the album this program holds open that is none of the
    // photos: the document being built.
    bool documentOpen(const QStringList& photos) const
    {
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
            const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
            if (target.startsWith(album() + u'/') && !photos.contains(target.mid(album().size() + 1)))
                return true;
        }
        return false;
    }

    // A file-manager build of `photos` in the album, to its end.
    int fileManagerBuild(const QStringList& photos, QString& said)
    {
        TempDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.makeDir(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.makeDir(QStringLiteral("data")));
        env.insert(QStringLiteral("VELMORA_MESSAGES_TO_STDERR"), QStringLiteral("1"));
        QProcess build;
        build.setProcessEnvironment(env);
        build.setWorkingDirectory(album());
        build.start(QStringLiteral(VELMORA_LIST_BINARY), QStringList{QStringLiteral("all-to-one")} + photos);
        if (!build.waitForFinished(kProgramHangMs))
            return -1;
        said = QString::fromLocal8Bit(build.readAllStandardError());
        return build.exitStatus() == QProcess::NormalExit ? build.exitCode() : -1;
    }

    static QPushButton* button(QWidget* window, const QString& text)
    {
        for (QPushButton* found : window->findChildren<QPushButton*>()) {
            if (found->text() == text && found->isVisible())
                return found;
        }
        return nullptr;
    }
};

} // namespace

// The main window's build has begun its document under the album's name
// and is paused there with its Pause button, while a file-manager build
// into the same folder picks the same name (nothing had it yet) and ends.
// Continued, the main window's build finds its name taken.
// Fault guarded: the finished file was renamed over whatever had taken its
// name meanwhile: the file-manager build's PDF was lost, and both builds
// said they had succeeded.
TEST_F(RacingBuildJourney, MainWindowAndFileManagerBuildsKeepBothFiles)
{
    if (const QString reason = WindowManager::unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    makeAlbum();
    QStringList more;
    for (int i = 1; i <= kMorePhotos; ++i)
        more.append(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
    const QStringList racing{QStringLiteral("r1.png"), QStringLiteral("r2.png")};
    ASSERT_NO_FATAL_FAILURE(addPhotos(more + racing));
    const QStringList photos = QStringList{"a.png", "b.png", "c.jpg"} + more + racing;
    buildAllToOneNamedAfterTheAlbum();
    ASSERT_NO_FATAL_FAILURE(openTheAlbumWithBDragged());
    clickFileRow(QStringLiteral("a.png"));

    enum class Step { WaitingForTheDocument, Paused, Continued } step = Step::WaitingForTheDocument;
    int fileManagerCode = -1;
    QString fileManagerSaid;
    bool heldWhileTheOtherEnded = false;
    QStringList shown;
    // The script's clicks are made after it returns: the ending's message
    // can come while a click is handled, and the script must be there to
    // answer it.
    const auto later = [](QPushButton* button) {
        QTimer::singleShot(0, button, [button] { UserInput::click(button); });
    };
    // A fast build can run whole before its window is even active: it is
    // then run again, with the album as it was.
    for (int attempt = 1;; ++attempt) {
        step = Step::WaitingForTheDocument;
        bool ranWhole = false;
        UserInput::ModalScript race([&](QWidget* window) {
            // The ending's message, shown before the build could be paused
            // (the build's window, not yet gone, may still be the one
            // given here).
            if (step != Step::Continued) {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    auto* ending = qobject_cast<QMessageBox*>(top);
                    if (ending && ending->isVisible()) {
                        ranWhole = true;
                        UserInput::activate(ending);
                        UserInput::pressKey(Qt::Key_Return);
                        return true;
                    }
                }
            }
            auto* box = qobject_cast<QMessageBox*>(window);
            // The build is paused at once, and let go on until it is paused
            // with its document open.
            if (step == Step::WaitingForTheDocument) {
                QPushButton* pause = button(window, QStringLiteral("&Pause"));
                if (!pause)
                    return false;
                later(pause);
                step = Step::Paused;
                return false;
            }
            if (step == Step::Paused) {
                QPushButton* resume = button(window, QStringLiteral("&Continue"));
                if (!resume)
                    return false;
                if (!documentOpen(photos)) {
                    later(resume);
                    step = Step::WaitingForTheDocument;
                    return false;
                }
                fileManagerCode = fileManagerBuild(racing, fileManagerSaid);
                heldWhileTheOtherEnded = documentOpen(photos);
                later(resume);
                step = Step::Continued;
                return false;
            }
            return box && answerOnce(box, shown);
        });
        chooseFromMenuBar(QStringLiteral("&Build"), QStringLiteral("Build &all files to PDF"));
        ASSERT_TRUE(UserInput::waitFor(
            [&] { return race.done() && !CJobEventLoop::IsRunning() && !QApplication::activeModalWidget(); },
            kProgramHangMs))
            << "the build did not end with a message";
        if (!ranWhole)
            break;
        ASSERT_LT(attempt, 20) << "every build ran whole before it could be paused";
        for (const QString& pdf : QDir(album()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(photoPath(pdf)));
    }

    ASSERT_TRUE(heldWhileTheOtherEnded) << "the main window's build ended before the other began";
    EXPECT_EQ(fileManagerCode, 0) << fileManagerSaid.toStdString();
    EXPECT_EQ(shown, QStringList{kSuccess});
    const QStringList built = QDir(album()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    EXPECT_EQ(built, (QStringList{"album (1).pdf", "album.pdf"}));
    const std::pair<QString, int> expected[] = {{QStringLiteral("album (1).pdf"), int(photos.size())},
                                                {QStringLiteral("album.pdf"), int(racing.size())}};
    for (const auto& [name, pages] : expected) {
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(photoPath(name), &report))
            << name.toStdString() << ": " << report.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(photoPath(name)), pages) << name.toStdString();
    }
}

// Pictures of the browser for review.
// Built into velmora_browser_screenshots, which ctest does not run; run it with
// VELMORA_SCREENSHOT_DIR naming a folder (scripts/screenshots does so).

#include "BrowserFixture.h"
#include "FileTypesWait.h"

#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFileOperationsProgress.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeProxy.h"
#include "browser/CFolderTreeView.h"
#include "browser/COpenWithDialog.h"
#include "browser/CPropertiesDialog.h"
#include "browser/CShellItemModel.h"
#include "filelists/CFileFilterDialog.h"
#include "platform/LocalFileName.h"
#include "RawNames.h"
#include "ScopedEnv.h"
#include "Screenshots.h"
#include "StalledFileSystem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>

namespace {

using Screenshots::save;

// The tree beside the address bar and the list, as the main window holds them.
class BrowserWindow : public QWidget
{
public:
    // Lays out widgets that belong to the browser. Adding them to the layouts and the splitter
    // makes them children of this window for as long as it lives.
    explicit BrowserWindow(CFileBrowser& browser)
        : m_browser(browser)
    {
        auto* right = new QWidget;
        auto* rightLayout = new QVBoxLayout(right);
        rightLayout->setContentsMargins(0, 0, 0, 0);
        rightLayout->addWidget(browser.AddressBar());
        rightLayout->addWidget(browser.List());
        auto* splitter = new QSplitter(this);
        splitter->addWidget(browser.Tree());
        splitter->addWidget(right);
        // The two widths add up to the window's 1100, giving the tree 260 and the list side 840.
        splitter->setSizes({260, 840});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(splitter);
        resize(1100, 520);
    }
    // QWidget's own destructor runs after this body and deletes the remaining children. Taking the
    // three widgets out first leaves them to the browser, which would otherwise delete them a
    // second time.
    ~BrowserWindow() override
    {
        // The browser owns its widgets.
        for (QWidget* widget : {static_cast<QWidget*>(m_browser.Tree()), static_cast<QWidget*>(m_browser.List()),
                                static_cast<QWidget*>(m_browser.AddressBar())})
            widget->setParent(nullptr);
    }

private:
    // Has to outlive the window, whose destructor still uses it; the tests therefore declare the
    // browser first.
    CFileBrowser& m_browser;
};

// Shared ground for the pictures: each test gets a fresh sample folder as the shell namespace and
// default sort directions, so that a picture does not depend on the tests run before it.
class BrowserScreenshots : public ScreenshotTest
{
protected:
    void SetUp() override
    {
        ScreenshotTest::SetUp();
        ShellNamespace::SetSandboxForTesting(fixture.path());
        CFolderListingModel::ResetSortDirections();
    }
    // Runs after the test body, when its local browsers are gone, and before the fixture member
    // deletes the folder.
    void TearDown() override { ShellNamespace::SetSandboxForTesting(QString()); }

    // Opens a path and runs the event loop until the lookup, the tree's selection, the listing and
    // the pending PDF information are all done, so that a picture does not catch them half filled.
    // Returns false on a timeout. An empty path is used for the computer view.
    bool show(CFileBrowser& browser, const QString& path)
    {
        browser.Navigate(path);
        return waitUntil([&] {
            return !browser.IsLooking() && !browser.Tree()->IsSelecting() && browser.Listing()->IsLoaded()
                   && browser.Model()->PdfInfoPending() == 0;
        });
    }

    BrowserFixture fixture;
};

TEST_F(BrowserScreenshots, TheFixtureInEachViewAndComputer)
{
    CFileBrowser browser;
    {
        BrowserWindow shown(browser);
        shown.show();
        ASSERT_TRUE(show(browser, fixture.path()));
        browser.Tree()->expand(browser.Tree()->currentIndex());
        // The condition never holds, so this simply runs the event loop for 300 ms, giving the
        // expanded branch time to fill. The false it returns is expected and ignored.
        waitUntil([] { return false; }, 300);
        const std::pair<int, const char*> views[] = {{CExplorerListView::Details, "browser-details"},
                                                     {CExplorerListView::Tiles, "browser-tiles"},
                                                     {CExplorerListView::SmallIcons, "browser-small-icons"},
                                                     {CExplorerListView::List, "browser-list"}};
        for (const auto& [mode, name] : views) {
            browser.List()->SetViewMode(mode);
            save(&shown, QString::fromLatin1(name));
        }
        // The loop ends in the List mode, so Details is set again before the sorted picture is
        // taken.
        browser.List()->SetViewMode(CExplorerListView::Details);
        browser.List()->SortByColumn(5);
        save(&shown, "browser-sorted-by-pdf-pages");
        ASSERT_TRUE(show(browser, QString()));
        save(&shown, "browser-computer");
    }
}

// Names that are not UTF-8 show their bytes as escapes, in the list, the
// tree and the address bar.
TEST_F(BrowserScreenshots, NamesThatAreNotUtf8)
{
    // The byte 0xE9 opens a three-byte sequence in UTF-8, but a plain "t" follows it, so the name
    // cannot be decoded as UTF-8.
    const QString odd = RawNames::join(fixture.path(), "old archive \xe9t\xe9");
    // The system call takes the raw bytes that Encode gives back for the name, so the folder on
    // disk keeps its odd bytes.
    ASSERT_EQ(::mkdir(LocalFileName::Encode(odd).constData(), 0700), 0);
    // The first two names differ only in their invalid byte. If such bytes were shown as one
    // replacement character, both files would look the same.
    for (const QByteArray& name : {QByteArray("a\xff.pdf"), QByteArray("a\xfe.pdf"), QByteArray("r\xe9sum\xe9.jpg")}) {
        // Each file is written under a plain name and then moved to its raw one, which frees
        // "made" for the next round.
        const QString made = fixture.dir().writeFile(QStringLiteral("made"), QByteArray(300, 'x'));
        ASSERT_TRUE(RawNames::moveTo(made, RawNames::join(odd, name)));
    }
    ASSERT_EQ(::mkdir(LocalFileName::Encode(RawNames::join(odd, "dir\xff")).constData(), 0700), 0);
    CFileBrowser browser;
    BrowserWindow shown(browser);
    shown.show();
    ASSERT_TRUE(show(browser, odd));
    browser.Tree()->expand(browser.Tree()->currentIndex());
    waitUntil([] { return false; }, 300);
    save(&shown, "browser-names-not-utf8");
    shown.resize(800, 600);
    save(&shown, "browser-names-not-utf8-800x600");
}

TEST_F(BrowserScreenshots, ContextMenusOpenWithAndProperties)
{
    CFileBrowser browser;
    ASSERT_TRUE(show(browser, fixture.path()));
    // The row is selected before the list menu is built, so that the menu is made with "three.pdf"
    // as the selection.
    browser.List()->SelectRow(browser.Listing()->RowOfName("three.pdf"));
    {
        QMenu menu;
        browser.BuildListMenu(menu);
        // Unlike exec(), popup() returns at once, which lets the next line take the picture while
        // the menu is open.
        menu.popup(QPoint(0, 0));
        save(&menu, "browser-list-menu");
        menu.close();
    }
    {
        QMenu menu;
        // "sub" is looked up below the tree's current folder, so this relies on show() having
        // waited for the tree to select the fixture.
        browser.BuildTreeMenu(menu, browser.Model()->ChildNamed(browser.Tree()->CurrentSourceIndex(), "sub"));
        menu.popup(QPoint(0, 0));
        save(&menu, "browser-tree-menu");
        menu.close();
    }
    {
        TempDir data;
        // Makes the temporary folder the data home, so the two desktop entries written next, both
        // declaring application/pdf, can be found there. The dialog is destroyed before the
        // variable is restored and the folder removed.
        const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(data.path()));
        data.writeFile(
            "applications/viewer.desktop",
            "[Desktop Entry]\nType=Application\nName=Document Viewer\nMimeType=application/pdf;\nExec=viewer %f\n");
        data.writeFile(
            "applications/editor.desktop",
            "[Desktop Entry]\nType=Application\nName=PDF Editor\nMimeType=application/pdf;\nExec=editor %f\n");
        // Placed after both entries are written and before the dialog is created, because the
        // dialog is built from what is known by then.
        waitForFileTypes();
        COpenWithDialog dialog(fixture.filePath("three.pdf"));
        dialog.show();
        waitUntil([&] { return dialog.IsFilled(); });
        save(&dialog, "browser-open-with");
    }
    const int row = browser.Listing()->RowOfName("three.pdf");
    // The type is settled before the item is taken from the listing for the dialog.
    browser.Model()->EnsureType(browser.Listing()->NodeAt(row));
    CPropertiesDialog properties(browser.Listing()->Item(row));
    properties.show();
    waitUntil([&] { return properties.FactsRead(); });
    save(&properties, "browser-properties");
}

// A PDF whose information runs to its longest, and several items at once.
TEST_F(BrowserScreenshots, PropertiesOfLongValuesAndOfASelection)
{
    CFileBrowser browser;
    ASSERT_TRUE(show(browser, fixture.path()));
    const int row = browser.Listing()->RowOfName("three.pdf");
    browser.Model()->EnsureType(browser.Listing()->NodeAt(row));
    DragDropFileItem item = browser.Listing()->Item(row);
    QStringList words;
    // Adds words until the joined text has at least 511 characters. Ten words of 9 characters make
    // 99 with their spaces, and each two-digit word adds 11, so it stops at 48 words and 517
    // characters, which the next statement cuts to 511.
    while (words.join(QLatin1Char(' ')).size() < 511)
        words << QStringLiteral("keyword-%1").arg(words.size());
    item.Keywords = words.join(QLatin1Char(' ')).left(511);
    // 21 characters of text and 230 of filler make a title of 251, with a long run that offers no
    // place to wrap.
    item.Title = QStringLiteral("A title that goes on ") + QString(230, QLatin1Char('x'));
    item.Author = QStringLiteral("Author of a long name, with a second name and a third name and a fourth");
    item.Subject = QString(255, QLatin1Char('s'));
    CPropertiesDialog longValues(item);
    longValues.show();
    waitUntil([&] { return longValues.FactsRead(); });
    save(&longValues, "browser-properties-long-values");
    // On a screen of 800 by 600.
    QImage screen(800, 600, QImage::Format_RGB32);
    // A new QImage has undefined content, so the part that the dialog does not cover must be
    // filled.
    screen.fill(Qt::darkGray);
    {
        // The painter has to be finished before the image is saved, hence the block. Whatever of
        // the dialog reaches past 800 by 600 is cut off, showing how much of it fits.
        QPainter painter(&screen);
        painter.drawPixmap(0, 0, longValues.grab());
    }
    save(screen, "browser-properties-long-values-800x600");

    std::vector<int> rows;
    // A mix of a PDF, an image, a folder and a file without an extension, so the dialog has to sum
    // up unlike items.
    for (const char* name : {"three.pdf", "photo.jpg", "sub", "README"})
        rows.push_back(browser.Listing()->RowOfName(name));
    QList<DragDropFileItem> items;
    for (int at : rows) {
        browser.Model()->EnsureType(browser.Listing()->NodeAt(at));
        items << browser.Listing()->Item(at);
    }
    CPropertiesDialog selection(items);
    selection.show();
    waitUntil([&] { return selection.FactsRead(); });
    save(&selection, "browser-properties-selection");
}

TEST_F(BrowserScreenshots, TheFilterDialog)
{
    CFileFilterDialog dialog;
    dialog.SetFilterType(1);
    dialog.SetShowPDF(1);
    dialog.SetShowJPG(1);
    // DoModal() does not return while the dialog is open, so the picture is taken from a timer
    // that fires once the dialog's event loop runs. Without the reject() the test would wait there
    // forever.
    QTimer::singleShot(0, &dialog, [&] {
        save(&dialog, "file-filter-dialog");
        dialog.reject();
    });
    dialog.DoModal();
}

// A volume that does not answer (a FUSE mount whose server went away, met
// by this thread alone) after the user tried to open it in the tree: it
// stays closed, marked, with its expand button.
TEST_F(BrowserScreenshots, TheTreeWithAVolumeThatDoesNotAnswer)
{
    // Declared before the mount, so the folder is removed only after the mount object is gone.
    TempDir mounts;
    auto dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")));
    // Mounting depends on what the machine allows, so a failure skips the test. The second call is
    // made only if the mount exists.
    if (!dead->mounted() || !dead->mountInThisThread())
        GTEST_SKIP() << "a dead mount cannot be made here: " << dead->skipReason().toStdString();
    // Gives the computer two volumes, one that answers and one that does not. The function refers
    // to the local mount and fixture each time it is called, so it must be removed before they go.
    ShellNamespace::SetVolumeSourceForTesting([&] {
        return std::vector<ShellVolume>{{fixture.path(), QStringLiteral("Sandbox")},
                                        {dead->path(), QStringLiteral("Network share")}};
    });
    {
        CFileBrowser browser;
        BrowserWindow shown(browser);
        shown.show();
        ASSERT_TRUE(show(browser, QString()));
        CShellItemModel* model = browser.Model();
        // The tree works on proxy indexes, so the model's index is mapped first. It is kept as a
        // persistent index because rows may change while the event loop runs.
        const QPersistentModelIndex volume = browser.Tree()->Proxy()->mapFromSource(
            model->ChildNamed(model->ComputerIndex(), QStringLiteral("Network share")));
        ASSERT_TRUE(volume.isValid());
        browser.Tree()->expand(volume);
        // Both parts are needed: the volume is marked as not responding and the tree has closed it
        // again.
        ASSERT_TRUE(waitUntil([&] {
            return volume.data(CShellItemModel::NotRespondingRole).toBool() && !browser.Tree()->isExpanded(volume);
        }));
        save(&shown, "browser-tree-not-responding");
        shown.resize(800, 600);
        save(&shown, "browser-tree-not-responding-800x600");
    }
    ShellNamespace::SetVolumeSourceForTesting(nullptr);
}

// Move to Trash item by item, then held by its disk on the second item, on
// a screen of 800 by 600 too.
TEST_F(BrowserScreenshots, MoveToTrashProgressAndItsWaitForTheDisk)
{
    QStringList paths;
    for (const char* name : {"first.pdf", "second.pdf", "third.pdf"})
        paths << fixture.dir().writeFile(QString::fromLatin1(name), "x");
    // Atomic because this thread sets it while the hook polls it on another one. On this thread
    // the hook's loop would block the very code that lets it go.
    std::atomic<bool> letGo{false};
    // Holds the job at "second.pdf" until released; the other paths pass straight through. The
    // wait is what brings up the dialog's text about the disk.
    CDiskJob::SetStepHookForTesting([&](const QString& path) {
        if (path == paths[1])
            while (!letGo)
                QThread::msleep(10);
    });
    CFileOperationsProgress progress(CFileOperationsJob::MoveToTrash(paths), nullptr);
    progress.Start();
    QProgressDialog* dialog = progress.Dialog();
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    save(dialog, "browser-move-to-trash-progress");
    // The hook is still holding the job here, so the label stays on the waiting text while both
    // pictures are taken.
    ASSERT_TRUE(waitUntil([&] { return dialog->labelText().startsWith(QStringLiteral("Waiting for the disk")); }));
    save(dialog, "browser-move-to-trash-waiting");
    QImage screen(800, 600, QImage::Format_RGB32);
    screen.fill(Qt::darkGray);
    {
        QPainter painter(&screen);
        painter.drawPixmap(0, 0, dialog->grab());
    }
    save(screen, "browser-move-to-trash-waiting-800x600");
    // Released before waiting for the end, which could not come while the hook holds the job.
    letGo = true;
    ASSERT_TRUE(waitUntil([&] { return progress.Job()->Ended(); }));
    // Removed only once the job has ended, since the hook refers to the local paths and flag.
    CDiskJob::SetStepHookForTesting(nullptr);
}

} // namespace

// The browser on a disk that holds every request for a while (a share at
// the end of a slow line, a disk spinning up): each way the user goes to a
// folder looks at it through the door while the window goes on answering,
// the folder shown stays until the look answers, and what is shown then is
// what the disk holds.

#include "BrowserFixture.h"

#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeProxy.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "controls/combos/CHistoryCombo.h"
#include "HeldRequest.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CPlaceGates.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

class HeldDiskScene;

// Waits until the browser shows `path` whole, its look and the tree's walk over.
bool showsWhole(const CFileBrowser& browser, const QString& path)
{
    return waitUntil([&] {
        return !browser.IsLooking() && !browser.Tree()->IsSelecting() && browser.Listing()->IsLoaded()
               && browser.Listing()->CurrentFolder() == path;
    });
}

// A way the user goes to a folder beside the one shown; F5 lists the one
// shown again.
struct Way {
    const char* name;
    void (*go)(HeldDiskScene& scene, const QString& folder);
    bool refresh = false;
};

void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

// A browser over a disk of the test's own, showing its folder "a-old"
// beside "b-new" and "c-later".
class HeldDiskScene
{
public:
    // False (with `skip` said) where no file system of the test's own can
    // be mounted.
    bool mount(std::string& skip)
    {
        for (const char* file : {"a-old/one.txt", "b-new/two.txt", "b-new/three.pdf", "c-later/four.txt"})
            backing.writeFile(QString::fromLatin1(file), "x");
        disk = std::make_unique<RecordingFileSystem>(mounts.makeDir(QStringLiteral("disk")), backing.path());
        if (!disk->mounted()) {
            skip = disk->skipReason().toStdString();
            return false;
        }
        // The door's workers from now on meet the mount.
        CPlaceGates::Instance().LetIdleWorkersGo();
        sandbox.emplace(disk->path());
        browser = std::make_unique<CFileBrowser>();
        browser->List()->resize(800, 400);
        browser->List()->show();
        browser->Tree()->resize(300, 600);
        browser->Tree()->show();
        browser->Navigate(folder(QStringLiteral("a-old")));
        EXPECT_TRUE(shows(folder(QStringLiteral("a-old"))));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(browser->Tree(), kEventWaitMs));
        return true;
    }
    void unmount()
    {
        if (disk)
            disk->setAnswering(true);
        browser.reset();
        sandbox.reset();
        disk.reset();
    }

    QString folder(const QString& name) const { return disk->path() + u'/' + name; }
    bool shows(const QString& path) const { return showsWhole(*browser, path); }
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < browser->Listing()->rowCount(); ++row)
            names << browser->Listing()->Item(row).FileName;
        names.sort();
        return names;
    }
    // What the disk holds in `name`, as the list shows it.
    QStringList namesOnDisk(const QString& name) const
    {
        QStringList names = QDir(backing.filePath(name)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names << QStringLiteral("..");
        names.sort();
        return names;
    }
    void key(QWidget* to, Qt::Key key) const { QTest::keyClick(to, key); }
    QWidget* listView() const { return browser->List()->CurrentView(); }
    // A click on the folder's row in the tree, as the user chooses it.
    void clickInTree(const QString& path) const
    {
        CFolderTreeView* tree = browser->Tree();
        const QModelIndex shown = tree->CurrentSourceIndex();
        const QModelIndex sibling = browser->Model()->ChildNamed(shown.parent(), QDir(path).dirName());
        ASSERT_TRUE(sibling.isValid()) << path.toStdString();
        const QModelIndex row = tree->Proxy()->mapFromSource(sibling);
        tree->scrollTo(row);
        const QRect rect = tree->visualRect(row);
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Files from elsewhere dropped on `target`: `path` first.
    static void drop(QWidget* target, const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter({10, 10}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped({10, 10}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
    }
    // A file of the folder, named from the backing folder: the disk is not asked.
    QString fileIn(const QString& folder) const
    {
        const QStringList files = QDir(backing.filePath(QDir(folder).dirName())).entryList(QDir::Files, QDir::Name);
        return files.isEmpty() ? folder : folder + u'/' + files.constFirst();
    }

    TempDir backing;
    TempDir mounts;
    std::unique_ptr<RecordingFileSystem> disk;
    std::optional<BrowserSandbox> sandbox;
    std::unique_ptr<CFileBrowser> browser;
};

const Way kNavigate{"Navigate", [](HeldDiskScene& test, const QString& folder) { test.browser->Navigate(folder); }};
// Drops: a folder goes to itself, a file to its folder.
const Way kDropOnList{"DropOnTheList", [](HeldDiskScene& test, const QString& folder) {
                          test.drop(test.browser->List()->CurrentView()->viewport(), folder);
                      }};
const Way kDropFileOnTree{"DropAFileOnTheTree", [](HeldDiskScene& test, const QString& folder) {
                              test.drop(test.browser->Tree()->viewport(), test.fileIn(folder));
                          }};
const Way kDropOnAddressBar{"DropOnTheAddressBar", [](HeldDiskScene& test, const QString& folder) {
                                test.drop(test.browser->AddressBar()->GetHistoryCombo()->GetEditCtrl(), folder);
                            }};
const Way kRefresh{"F5", [](HeldDiskScene& test, const QString&) { test.key(test.listView(), Qt::Key_F5); }, true};
const Way kTree{"TreeClick", [](HeldDiskScene& test, const QString& folder) { test.clickInTree(folder); }};
const Way kAddressBar{"AddressBar", [](HeldDiskScene& test, const QString& folder) {
                          CHistoryCombo* combo = test.browser->AddressBar()->GetHistoryCombo();
                          combo->setEditText(folder);
                          test.key(combo->GetEditCtrl(), Qt::Key_Return);
                      }};

template <typename Param>
class HeldDiskTest : public testing::TestWithParam<Param>, protected HeldDiskScene
{
protected:
    void SetUp() override
    {
        std::string skip;
        if (!mount(skip))
            GTEST_SKIP() << skip;
    }
    void TearDown() override { unmount(); }
};

using HeldDiskVisitTest = HeldDiskTest<Way>;

} // namespace

// Fault guarded: the window's thread waited on the door for each folder
// the user went to, and froze while the disk held the look.
TEST_P(HeldDiskVisitTest, TheWindowAnswersAndTheFolderShownStaysUntilTheDiskAnswers)
{
    const Way& way = GetParam();
    const QString shown = folder(QStringLiteral("a-old"));
    const QString name = way.refresh ? QStringLiteral("a-old") : QStringLiteral("b-new");
    const QString target = folder(name);
    // Written beside the mount: the folder's watch does not hear of it.
    backing.writeFile(name + QStringLiteral("/added.pdf"), "x");
    const QStringList rowsShown = rowNames();
    QSignalSpy shownSpy(browser.get(), &CFileBrowser::folderShown);
    disk->setAnswering(false);
    way.go(*this, target);

    EXPECT_TRUE(browser->IsLooking());
    EXPECT_EQ(browser->Listing()->CurrentFolder(), shown);
    EXPECT_EQ(rowNames(), rowsShown);
    EXPECT_EQ(browser->List()->cursor().shape(), Qt::BusyCursor);
    // The window's thread answers: what it was sent runs, a key moves the
    // focus in the folder shown, and the typed path stays as typed.
    bool ran = false;
    QMetaObject::invokeMethod(
        browser->List(), [&ran] { ran = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return ran; }));
    key(listView(), Qt::Key_End);
    const int focused = browser->List()->FocusedSelectedRow();
    ASSERT_GE(focused, 0);
    EXPECT_EQ(browser->Listing()->Item(focused).FileName, QStringLiteral("one.txt"));
    if (way.go == kAddressBar.go) {
        EXPECT_EQ(browser->AddressBar()->GetHistoryCombo()->currentText(), target);
    }
    // On a machine starved for seconds the door may have called the disk
    // silent meanwhile: that is an answer too, and the visit goes on.
    if (browser->IsLooking()) {
        EXPECT_EQ(browser->Listing()->CurrentFolder(), shown);
        EXPECT_EQ(shownSpy.count(), 0);
    }

    disk->setAnswering(true);
    ASSERT_TRUE(shows(target));
    ASSERT_TRUE(waitUntil([&] { return rowNames() == namesOnDisk(name); })) << rowNames().join(u' ').toStdString();
    EXPECT_NE(browser->List()->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(browser->AddressBar()->GetHistoryCombo()->currentText(), target);
    EXPECT_TRUE(sandbox->messages.isEmpty()) << sandbox->messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, HeldDiskVisitTest,
                         testing::Values(kNavigate, kRefresh, kTree, kAddressBar, kDropOnList, kDropFileOnTree,
                                         kDropOnAddressBar),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

namespace {

struct LaterVisit {
    const char* name;
    Way earlier;
    Way later;
};

void PrintTo(const LaterVisit& visits, std::ostream* out)
{
    *out << visits.name;
}

using HeldDiskLaterVisitTest = HeldDiskTest<LaterVisit>;

} // namespace

// Fault guarded: the answer of a visit the user had already left behind
// came last and took the window back to its folder. Both looks wait on
// the disk; the earlier is answered first, and is not acted on.
TEST_P(HeldDiskLaterVisitTest, TheLaterVisitIsShownAndTheEarlierNever)
{
    const LaterVisit& visits = GetParam();
    const QString earlier = folder(visits.earlier.refresh ? QStringLiteral("a-old") : QStringLiteral("b-new"));
    const QString later = folder(visits.later.refresh ? QStringLiteral("a-old") : QStringLiteral("c-later"));
    QStringList shownFolders;
    QObject::connect(browser.get(), &CFileBrowser::folderShown, browser.get(),
                     [&](const QString& path) { shownFolders << path; });
    disk->setAnswering(false);
    visits.earlier.go(*this, earlier);
    visits.later.go(*this, later);
    disk->setAnswering(true);
    ASSERT_TRUE(shows(later));
    EXPECT_FALSE(shownFolders.contains(earlier)) << shownFolders.join(u' ').toStdString();
    EXPECT_EQ(browser->AddressBar()->GetHistoryCombo()->currentText(), later);
    EXPECT_TRUE(sandbox->messages.isEmpty()) << sandbox->messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pairs, HeldDiskLaterVisitTest,
                         testing::Values(LaterVisit{"NavigateThenNavigate", kNavigate, kNavigate},
                                         LaterVisit{"F5ThenNavigate", kRefresh, kNavigate},
                                         LaterVisit{"TreeClickThenNavigate", kTree, kNavigate},
                                         LaterVisit{"AddressBarThenNavigate", kAddressBar, kNavigate},
                                         LaterVisit{"NavigateThenTreeClick", kNavigate, kTree},
                                         LaterVisit{"NavigateThenAddressBar", kNavigate, kAddressBar},
                                         LaterVisit{"NavigateThenF5", kNavigate, kRefresh},
                                         LaterVisit{"AddressBarThenAddressBar", kAddressBar, kAddressBar},
                                         LaterVisit{"DropThenNavigate", kDropFileOnTree, kNavigate},
                                         LaterVisit{"NavigateThenDrop", kNavigate, kDropOnAddressBar},
                                         LaterVisit{"DropThenDrop", kDropOnList, kDropFileOnTree}),
                         [](const testing::TestParamInfo<LaterVisit>& info) { return std::string(info.param.name); });

// Fault guarded: whether a folder in the tree holds folders was read
// beside the door, on a thread of the model's own that the model's end
// waited for: the disk's judge never saw those looks, and the window
// waited for a slow disk as it closed.
TEST(HeldDiskSubfolders, TheTreeAsksThroughTheDoorWhetherAFolderHoldsFolders)
{
    HeldDiskScene scene;
    std::string skip;
    if (!scene.mount(skip))
        GTEST_SKIP() << skip;
    CShellItemModel* model = scene.browser->Model();
    const QModelIndex root = scene.browser->Listing()->SourceFolder().parent();
    const auto probed = [&](const char* name) {
        const QModelIndex child = model->ChildNamed(root, QString::fromLatin1(name));
        return child.isValid() ? model->Node(child)->HasSubfolders : ShellNode::Subfolders::Unknown;
    };
    ASSERT_TRUE(waitUntil([&] { return probed("b-new") != ShellNode::Subfolders::Unknown; }));
    EXPECT_EQ(probed("b-new"), ShellNode::Subfolders::No);
    // The thread that serves the disk's place ran the looks.
    const auto worker = std::make_shared<std::atomic<qint64>>(0);
    CBoundedPathQuery::Submit(
        scene.disk->path(), [worker] { *worker = ::gettid(); }, [](bool) {});
    ASSERT_TRUE(pollUntil([&] { return worker->load() != 0; }));
    int opened = 0;
    for (const RecordingFileSystem::Request& request : scene.disk->requestsSince(0)) {
        if (request.operation == QLatin1String("OPENDIR") && request.path.endsWith(QLatin1String("/b-new"))) {
            ++opened;
            EXPECT_EQ(request.thread, worker->load()) << RecordingFileSystem::describe(request).toStdString();
        }
    }
    EXPECT_GT(opened, 0) << "b-new was never opened";
    scene.unmount();
}

namespace {

// A browser over a local folder whose links lead, some of them, onto a
// disk of the test's own: another place.
class LinksAwayScene
{
public:
    bool mount(std::string& skip)
    {
        backing.makeDir(QStringLiteral("far/inner"));
        backing.writeFile(QStringLiteral("far-file.txt"), "x");
        backing.makeDir(QStringLiteral("held"));
        disk = HeldRequest::mount(mounts.makeDir(QStringLiteral("disk")), backing.path());
        if (!disk->mounted()) {
            skip = disk->skipReason().toStdString();
            return false;
        }
        sandbox.emplace(local.path());
        browser = std::make_unique<CFileBrowser>();
        return true;
    }
    ~LinksAwayScene()
    {
        browser.reset();
        sandbox.reset();
        disk.reset();
    }

    QString onDisk(const char* name) const { return disk->path() + u'/' + QString::fromLatin1(name); }
    void link(const QString& target, const char* at) const
    {
        ASSERT_TRUE(QFile::link(target, local.filePath(QString::fromLatin1(at)))) << at;
    }
    bool shows(const QString& path) const { return showsWhole(*browser, path); }
    ShellNode::Subfolders probed(const QString& name) const
    {
        const QModelIndex child = browser->Model()->ChildNamed(browser->Listing()->SourceFolder(), name);
        return child.isValid() ? browser->Model()->Node(child)->HasSubfolders : ShellNode::Subfolders::Unknown;
    }

    TempDir backing;
    TempDir mounts;
    TempDir local;
    std::unique_ptr<RecordingFileSystem> disk;
    std::optional<BrowserSandbox> sandbox;
    std::unique_ptr<CFileBrowser> browser;
};

} // namespace

// Whether a folder holds folders, for each kind of entry that may make it
// so: links count by where they lead, on this disk or another.
TEST(HeldDiskSubfolders, AFolderHoldsFoldersByWhatItsEntriesAndLinksLeadTo)
{
    LinksAwayScene scene;
    std::string skip;
    if (!scene.mount(skip))
        GTEST_SKIP() << skip;
    using Holds = ShellNode::Subfolders;
    TempDir& local = scene.local;
    local.makeDir(QStringLiteral("cases/has-sub/inner"));
    local.makeDir(QStringLiteral("cases/empty"));
    local.writeFile(QStringLiteral("cases/files-only/a.txt"), "x");
    for (const char* folder :
         {"cases/link-here", "cases/link-to-file", "cases/broken-link", "cases/link-away", "cases/link-away-to-file"})
        local.makeDir(QString::fromLatin1(folder));
    scene.link(local.filePath(QStringLiteral("cases/has-sub")), "cases/link-here/to");
    scene.link(local.filePath(QStringLiteral("cases/files-only/a.txt")), "cases/link-to-file/to");
    scene.link(local.filePath(QStringLiteral("nowhere")), "cases/broken-link/to");
    scene.link(scene.onDisk("far"), "cases/link-away/to");
    scene.link(scene.onDisk("far-file.txt"), "cases/link-away-to-file/to");
    // A link in the listed folder is looked at where it leads.
    scene.link(scene.onDisk("far"), "cases/away");
    const std::vector<std::pair<QString, Holds>> rows{
        {QStringLiteral("has-sub"), Holds::Yes},     {QStringLiteral("empty"), Holds::No},
        {QStringLiteral("files-only"), Holds::No},   {QStringLiteral("link-here"), Holds::Yes},
        {QStringLiteral("link-to-file"), Holds::No}, {QStringLiteral("broken-link"), Holds::No},
        {QStringLiteral("link-away"), Holds::Yes},   {QStringLiteral("link-away-to-file"), Holds::No},
        {QStringLiteral("away"), Holds::Yes}};
    const QString cases = local.filePath(QStringLiteral("cases"));
    scene.browser->Navigate(cases);
    ASSERT_TRUE(scene.shows(cases));
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(rows.begin(), rows.end(),
                           [&](const auto& row) { return scene.probed(row.first) != Holds::Unknown; });
    })) << "some folders were never probed";
    for (const auto& [name, holds] : rows)
        EXPECT_EQ(scene.probed(name), holds) << name.toStdString();
}

// Fault guarded: the probe followed a folder's links on the worker of the
// folder's own disk, so a link onto a disk that does not answer held that
// worker: the folder's healthy disk was judged silent and its other
// folders were said not to answer.
TEST(HeldDiskSubfolders, ALinkOntoAHeldDiskHoldsOnlyThatDisk)
{
    LinksAwayScene scene;
    std::string skip;
    if (!scene.mount(skip))
        GTEST_SKIP() << skip;
    scene.local.makeDir(QStringLiteral("probed/link-held"));
    scene.local.makeDir(QStringLiteral("probed/plain"));
    scene.link(scene.onDisk("held"), "probed/link-held/to");
    HeldRequest held(*scene.disk, scene.onDisk("held"));
    const QString probed = scene.local.filePath(QStringLiteral("probed"));
    scene.browser->Navigate(probed);
    ASSERT_TRUE(scene.shows(probed));
    ASSERT_TRUE(waitUntil([&] { return held.holding(); })) << "the link was never followed";
    ASSERT_TRUE(waitUntil([&] { return scene.probed(QStringLiteral("plain")) != ShellNode::Subfolders::Unknown; }));
    EXPECT_EQ(scene.probed(QStringLiteral("plain")), ShellNode::Subfolders::No);
    // The folders beside it, on the same disk, still list.
    const QString plain = scene.local.filePath(QStringLiteral("probed/plain"));
    scene.browser->Navigate(plain);
    ASSERT_TRUE(waitUntil([&] {
        return scene.browser->Listing()->CurrentFolder() == plain
               && (scene.browser->Listing()->IsLoaded()
                   || scene.browser->Listing()->ListingProgress() == CFolderListingModel::Progress::NotResponding);
    }));
    EXPECT_TRUE(scene.browser->Listing()->IsLoaded()) << "a folder beside the held link was said not to answer";
    EXPECT_FALSE(CBoundedPathQuery::IsSilentPlace(CBoundedPathQuery::PlaceOf(plain)));
}

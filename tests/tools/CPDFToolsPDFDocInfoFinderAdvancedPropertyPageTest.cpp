#include "tools/CPDFToolsPDFDocInfoFinderAdvancedPropertyPage.h"

#include "engine/tools/CDocInfoFinderSearch.h"
#include "filelists/CFileListModel.h"
#include "FinderTree.h"
#include "HeldPlace.h"
#include "ImageFixtures.h"
#include "MiniPdf.h"
#include "NoThreadsToBeHad.h"
#include "ScriptedPrompts.h"
#include "TempProfile.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults.h"
#include "tools/CPDFDocInfoFinderProgressDialog.h"
#include "tools/CPDFToolJobChecks.h"
#include "tools/CPDFToolsPropertySheet.h"
#include "UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

class FinderPageTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        profile = std::make_unique<TempProfile>();
        prompts = std::make_unique<ScriptedPrompts>();
        sheet = std::make_unique<CPDFToolsPropertySheet>();
        sheet->ShowPage(CPDFToolsPropertySheet::DocInfoFinderPage);
        page = qobject_cast<CPDFToolsPDFDocInfoFinderAdvancedPropertyPage*>(sheet->GetDocInfoFinderPage());
        ASSERT_NE(page, nullptr);
        CPDFDocInfoFinderProgressDialog::SetSearchSetupForTesting(
            [](CDocInfoFinderSearch& search) { search.SetTickInterval(10); });
    }
    void TearDown() override
    {
        CPDFDocInfoFinderProgressDialog::SetSearchSetupForTesting(nullptr);
        CPDFDocInfoFinderProgressDialog::SetStartedHookForTesting(nullptr);
        sheet.reset();
        prompts.reset();
        profile.reset();
    }

    template <typename T>
    T* child(const char* name) const
    {
        T* found = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void addFolder(const QString& text)
    {
        child<QLineEdit>("FolderEdit")->setText(text);
        child<QPushButton>("AddToFolderList")->click();
        ASSERT_TRUE(added());
    }
    // The folder added has been looked at and come, or refused.
    bool added() const
    {
        return UserInput::waitFor([this] { return !page->IsAddingFolder(); });
    }
    void find(const QString& phrase, int field, bool matchCase, bool wholeWord, bool subfolders)
    {
        child<QLineEdit>("FindWhat")->setText(phrase);
        child<QComboBox>("FieldType")->setCurrentIndex(field);
        child<QCheckBox>("MatchCase")->setChecked(matchCase);
        child<QCheckBox>("WholeWord")->setChecked(wholeWord);
        child<QCheckBox>("LookInSubfolders")->setChecked(subfolders);
        child<QPushButton>("Find")->click();
        ASSERT_TRUE(found());
    }
    // The Find pressed last has ended: its folders answered, and what
    // followed (a message, the search and its closing message) is done.
    bool found() const
    {
        return UserInput::waitFor([this] { return !page->IsFinding(); });
    }
    QStringList results() const
    {
        QStringList paths;
        for (const DragDropFileItem* item : page->GetFindResultsView()->Model()->DisplayOrder())
            paths << item->FullPath;
        return paths;
    }
    QStringList folders() const { return page->GetFolderListView()->ListedFolders(); }
    QString foundLabel() const
    {
        return page->GetProgressDialog()->findChild<QLabel*>(QStringLiteral("Found"))->text();
    }

    std::unique_ptr<TempProfile> profile;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<CPDFToolsPropertySheet> sheet;
    CPDFToolsPDFDocInfoFinderAdvancedPropertyPage* page = nullptr;
};

// The page end to end on a generated tree: PDF files with known
// information, one with a user password, one damaged, "REPORT.PDF",
// "report.pdf.bak", dot names, a FIFO "x.pdf", links to an ancestor and to
// a sibling, an unreadable folder (passed over for a user; root reads it).
// The rows show that each of the page's controls reaches the search: a
// field other than the first, Match case, Whole word and subfolders each
// set away from its default once; the matching rule's own cases are the
// engine's search table.
struct PageCase {
    const char* name;
    const char* phrase;
    int field;
    bool matchCase;
    bool wholeWord;
    bool subfolders;
    QStringList found;
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class FinderPageSearchTest : public FinderPageTest, public ::testing::WithParamInterface<PageCase>
{
};

TEST_P(FinderPageSearchTest, FindListsTheMatchesInFoundOrderOnce)
{
    const PageCase& c = GetParam();
    FinderTree tree;
    tree.dir.writeFile(QStringLiteral("damaged.pdf"), "%PDF-1.4\nbroken");
    tree.dir.writeFile(QStringLiteral("plain/l.pdf"),
                       MiniPdf::bytes({QStringLiteral("alpha beta report"), {}, {}, {}}));
    ASSERT_TRUE(ImageFixtures::encryptPdf(tree.file("plain/l.pdf"), tree.file("locked.pdf"), QStringLiteral("u"),
                                          QStringLiteral("o"), 128, true));
    QFile::remove(tree.file("plain/l.pdf"));
    QDir(tree.file("plain")).removeRecursively();
    addFolder(tree.path());
    find(QString::fromUtf8(c.phrase), c.field, c.matchCase, c.wholeWord, c.subfolders);
    QStringList expected;
    for (const QString& relative : c.found)
        expected << tree.file(relative);
    if (::geteuid() == 0 && c.subfolders && c.field == 1 && QString::fromUtf8(c.phrase) == QStringLiteral("alpha"))
        expected << tree.file("locked/secret.pdf"); // modes do not stop root
    EXPECT_EQ(results(), expected);
    EXPECT_EQ(prompts->texts(), QStringList{CPDFDocInfoFinderProgressDialog::DoneText()});
    EXPECT_EQ(foundLabel(), QString::number(expected.size()));
    EXPECT_TRUE(sheet->AreToolsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Tree, FinderPageSearchTest,
                         ::testing::Values(PageCase{"TitleWithoutSubfolders", "gamma", 1, false, false, false, {}},
                                           PageCase{"Keywords", "alpha", 3, false, false, true, {"sub/deep/c.pdf"}},
                                           PageCase{"CaseOnPartOfAWord", "Repo", 1, true, false, true, {"REPORT.PDF"}},
                                           PageCase{"WholeWordOn", "port", 1, false, true, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinderPageTest, SecondFindStartsEmptyAndCountsOnlyItsOwn)
{
    FinderTree tree;
    addFolder(tree.path());
    find(QStringLiteral("ann"), 0, false, false, true);
    ASSERT_EQ(results().size(), 2);
    find(QStringLiteral("gamma"), 1, false, false, true);
    EXPECT_EQ(results(), QStringList{tree.file("sub/deep/c.pdf")});
    EXPECT_EQ(foundLabel(), QStringLiteral("1"));
}

// Fault guarded: "Searching PDF Files Ok!" was shown after a cancelled
// search. Escape and the close box act as Cancel.
class FinderPageCancelTest : public FinderPageTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(FinderPageCancelTest, CancelledSearchSaysSo)
{
    const std::string how = GetParam();
    FinderTree tree;
    addFolder(tree.path());
    CPDFDocInfoFinderProgressDialog::SetStartedHookForTesting([how](CPDFDocInfoFinderProgressDialog& dialog) {
        if (how == "button")
            dialog.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        else if (how == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog waits for the search to end";
    });
    find(QStringLiteral("alpha"), 1, false, false, true);
    EXPECT_EQ(prompts->texts(), QStringList{CPDFDocInfoFinderProgressDialog::CancelledText()});
    EXPECT_TRUE(results().isEmpty());
    EXPECT_TRUE(sheet->AreToolsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ways, FinderPageCancelTest, ::testing::Values("button", "escape", "closebox"));

// Fault guarded: the answers of the looks of an earlier Find, pressed again
// before they came, started a search of their own, and the closing message
// came twice.
TEST_F(FinderPageTest, FindPressedAgainBeforeItsLooksAnsweredSearchesOnce)
{
    FinderTree tree;
    addFolder(tree.path());
    child<QLineEdit>("FindWhat")->setText(QStringLiteral("gamma"));
    child<QComboBox>("FieldType")->setCurrentIndex(1);
    child<QCheckBox>("LookInSubfolders")->setChecked(true);
    // No event runs between the presses: the first press's answers come after the second.
    child<QPushButton>("Find")->click();
    child<QPushButton>("Find")->click();
    ASSERT_TRUE(found());
    EXPECT_EQ(results(), QStringList{tree.file("sub/deep/c.pdf")});
    EXPECT_EQ(prompts->texts(), QStringList{CPDFDocInfoFinderProgressDialog::DoneText()});
}

// Fault guarded: a look that got no thread, whose disk was never asked,
// was told as a disk that does not answer.
TEST_F(FinderPageTest, ALookWithoutAThreadIsNotToldAsASilentDisk)
{
    FinderTree tree;
    TempDir other;
    addFolder(tree.path());
    {
        const NoThreadsToBeHad noThreads;
        find(QStringLiteral("gamma"), 1, false, false, true);
        child<QLineEdit>("FolderEdit")->setText(other.path());
        child<QPushButton>("AddToFolderList")->click();
        ASSERT_TRUE(added());
    }
    EXPECT_EQ(prompts->texts(), (QStringList{CPDFToolJobChecks::NoThreadText(tree.path()),
                                             CPDFToolJobChecks::NoThreadText(other.path())}));
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(folders(), QStringList{tree.path()});
    // With threads again, the same Find searches.
    find(QStringLiteral("gamma"), 1, false, false, true);
    EXPECT_EQ(results(), QStringList{tree.file("sub/deep/c.pdf")});
}

struct FolderCase {
    const char* name;
    std::function<QString(const TempDir&)> text;
    bool added;
    bool warned;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class FinderFolderCheckTest : public FinderPageTest, public ::testing::WithParamInterface<FolderCase>
{
};

// "Add to folder list >>" after "docs" is listed.
TEST_P(FinderFolderCheckTest, AddToFolderList)
{
    const FolderCase& c = GetParam();
    TempDir dir;
    dir.makeDir(QStringLiteral("docs"));
    dir.makeDir(QStringLiteral("empty"));
    addFolder(dir.filePath("docs"));
    ASSERT_EQ(folders().size(), 1);
    addFolder(c.text(dir));
    EXPECT_EQ(folders().size(), c.added ? 2 : 1);
    EXPECT_EQ(prompts->texts().size(), c.warned ? 1 : 0);
    if (c.warned) {
        EXPECT_EQ(prompts->texts().value(0),
                  QStringLiteral("Can't access folder - \n \"%1\".").arg(c.text(dir).trimmed()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FinderFolderCheckTest,
    ::testing::Values(FolderCase{"SurroundingSpacesTrimmed",
                                 [](const TempDir& d) { return "  " + d.filePath("empty") + " "; }, true, false},
                      FolderCase{"MissingFolder", [](const TempDir& d) { return d.filePath("missing"); }, false, true},
                      FolderCase{"AFileIsNoFolder", [](const TempDir& d) { return d.writeFile("f.pdf", "x"); }, false,
                                 true},
                      FolderCase{"BlankText", [](const TempDir&) { return QStringLiteral("   "); }, false, true},
                      FolderCase{"SameFolderOtherSpelling",
                                 [](const TempDir& d) { return d.filePath("docs") + "/../docs/"; }, false, false},
                      FolderCase{"MountPoint", [](const TempDir&) { return QStringLiteral("/"); }, true, false},
                      FolderCase{"EmptyFolder", [](const TempDir& d) { return d.filePath("empty"); }, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinderPageTest, MountPointShowsNoTimeAndFoldersShowTheirs)
{
    TempDir dir;
    addFolder(dir.path());
    addFolder(QStringLiteral("/"));
    CFileListModel* model = page->GetFolderListView()->Model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(model->data(model->index(0, 1)).toString().isEmpty());
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), QString());
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QStringLiteral("/"));
}

// The folder list sorts by its two columns and by no other sort command;
// the order follows the column's direction either way.
TEST_F(FinderPageTest, FolderListSortsByPathAndModifiedTimeOnly)
{
    TempDir dir;
    const QStringList byPath = {dir.makeDir(QStringLiteral("a")), dir.makeDir(QStringLiteral("b")),
                                dir.makeDir(QStringLiteral("c"))};
    const auto now = std::filesystem::file_time_type::clock::now();
    const int ageInHours[] = {1, 30, 10};
    for (int i = 0; i < byPath.size(); ++i) {
        std::filesystem::last_write_time(byPath[i].toStdString(), now - std::chrono::hours(ageInHours[i]));
        addFolder(byPath[i]);
    }
    const QStringList byTime = {byPath[1], byPath[2], byPath[0]};
    CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList* list = page->GetFolderListView();
    const std::vector<int>& directions = list->Config().SortState->Directions;
    struct SortCase {
        int command;
        int column;
        const QStringList& ascending;
    };
    for (const SortCase& c : {SortCase{ListCmd::SortByModified, 1, byTime}, SortCase{ListCmd::SortByName, 0, byPath}}) {
        ASSERT_TRUE(list->RunCommand(c.command));
        ASSERT_EQ(list->Config().SortState->ActiveColumn(), c.column);
        QStringList expected = c.ascending;
        if (directions[size_t(c.column)] == 0)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(folders(), expected) << c.command;
    }
    for (int other : {ListCmd::SortBySize, ListCmd::SortByType, ListCmd::SortByLocation, ListCmd::SortByPages})
        EXPECT_FALSE(list->RunCommand(other)) << other;
    EXPECT_EQ(folders().size(), 3);
    list->Config().SortState->Reset();
}

TEST_F(FinderPageTest, ReturnInTheFolderFieldAddsAndKeepsTheFocus)
{
    TempDir dir;
    auto* edit = child<QLineEdit>("FolderEdit");
    sheet->activateWindow();
    QApplication::setActiveWindow(sheet.get());
    edit->setFocus();
    edit->setText(dir.path());
    child<QLineEdit>("FindWhat")->setText(QStringLiteral("alpha"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(added());
    EXPECT_EQ(folders(), QStringList{dir.path()});
    EXPECT_TRUE(prompts->texts().isEmpty()) << "no Find ran";
    EXPECT_TRUE(sheet->isVisible()) << "Return closes nothing";
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(FinderPageTest, DeletedListedFolderStopsFindWithResultsCleared)
{
    FinderTree tree;
    TempDir gone;
    const QString goneFolder = gone.makeDir(QStringLiteral("gone"));
    addFolder(tree.path());
    find(QStringLiteral("ann"), 0, false, false, true);
    ASSERT_FALSE(results().isEmpty());
    addFolder(goneFolder);
    QDir(goneFolder).removeRecursively();
    find(QStringLiteral("ann"), 0, false, false, true);
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(prompts->texts().last(),
              QStringLiteral("Can't access folder \n\"%1\",\nplease remove it from folder list.").arg(goneFolder));
}

TEST_F(FinderPageTest, BlankPhraseSearchesNothing)
{
    FinderTree tree;
    addFolder(tree.path());
    find(QStringLiteral("ann"), 0, false, false, true);
    ASSERT_FALSE(results().isEmpty());
    find(QStringLiteral("  \t "), 0, false, false, true);
    EXPECT_TRUE(results().isEmpty()) << "the results are cleared first";
    EXPECT_EQ(prompts->texts().size(), 1) << "no search, no closing message";
}

TEST_F(FinderPageTest, FoldersDroppedOnThePageOrTheResultsGoToTheFolderList)
{
    TempDir dir;
    const QString a = dir.makeDir(QStringLiteral("a"));
    const QString b = dir.makeDir(QStringLiteral("b"));
    const QString file = dir.writeFile(QStringLiteral("f.pdf"), "x");
    auto drop = [this](QWidget* target, const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->GetFolderListView()->Model()->IsAdding(); }, 30000));
    };
    drop(page, {a, file, a});
    EXPECT_EQ(folders(), QStringList{a}) << "files are ignored, a folder is added once";
    drop(page->GetFindResultsView()->ListCtrl()->viewport(), {b});
    EXPECT_TRUE(results().isEmpty()) << "the result list takes no drop";
    EXPECT_EQ(folders(), (QStringList{a, b})) << "what is dropped over the results goes to the folder list";
}

// The page with a folder "docs" on a disk of the test's own.
class FinderPageOnAHeldDisk : public FinderPageTest
{
public:
    void SetUp() override
    {
        FinderPageTest::SetUp();
        place = std::make_unique<HeldPlace>();
        if (!place->mounted())
            GTEST_SKIP() << place->skipReason().toStdString();
        ASSERT_TRUE(QDir().mkpath(place->backed(QStringLiteral("docs"))));
        folder = place->path(QStringLiteral("docs"));
    }
    void TearDown() override
    {
        place.reset();
        FinderPageTest::TearDown();
    }

    std::unique_ptr<HeldPlace> place;
    QString folder;
};

// Fault guarded: the typed folder was opened and resolved on the window's
// thread, which stood still while its disk was slow and took a disk slower
// than the door's bound for one that does not answer.
TEST_F(FinderPageOnAHeldDisk, AddToFolderListWaitsForTheDiskWhileTheWindowAnswers)
{
    ASSERT_TRUE(place->Hold()) << "the disk's place never ran a look";
    child<QLineEdit>("FolderEdit")->setText(folder);
    child<QPushButton>("AddToFolderList")->click();
    const bool came = UserInput::waitFor([this] { return !page->IsAddingFolder() && !folders().isEmpty(); });
    place->Release();
    ASSERT_TRUE(came) << "the folder never came";
    EXPECT_GT(place->Answered(), 0) << "no look at the disk was held";
    EXPECT_EQ(folders(), QStringList{folder});
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(u'|').toStdString();
}

// Fault guarded: Find listed its folders on the window's thread, which
// stood still while their disk was slow, and for good on a dead one. The
// looks are held until the window's thread has served its events; the
// page shows a busy cursor meanwhile.
TEST_F(FinderPageOnAHeldDisk, FindWaitsForItsFoldersWhileTheWindowAnswers)
{
    ASSERT_TRUE(MiniPdf::write(place->backed(QStringLiteral("docs/a.pdf")), {QStringLiteral("alpha"), {}, {}, {}}));
    addFolder(folder);
    ASSERT_TRUE(place->Hold()) << "the disk's place never ran a look";
    child<QLineEdit>("FindWhat")->setText(QStringLiteral("alpha"));
    child<QComboBox>("FieldType")->setCurrentIndex(1);
    child<QPushButton>("Find")->click();
    const bool busyAtThePress = page->IsFinding() && page->cursor().shape() == Qt::BusyCursor;
    const bool ended = found();
    place->Release();
    ASSERT_TRUE(ended) << "the Find never ended";
    EXPECT_TRUE(busyAtThePress) << "no busy cursor while the folders were looked at";
    EXPECT_GT(place->Answered(), 0) << "no look at the disk was held";
    EXPECT_EQ(results(), QStringList{place->path(QStringLiteral("docs/a.pdf"))});
    EXPECT_EQ(prompts->texts(), QStringList{CPDFDocInfoFinderProgressDialog::DoneText()});
    EXPECT_NE(page->cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(sheet->AreToolsEnabled());
}

// Find with the folder's disk slow (each request answered a while after
// it came, well within the door's bound) or dead.
struct DiskCase {
    const char* name;
    std::function<void(RecordingFileSystem&)> arrange;
    bool searched; // else the disk's message
};

void PrintTo(const DiskCase& c, std::ostream* os)
{
    *os << c.name;
}

class FinderFindOnADisk : public FinderPageOnAHeldDisk, public ::testing::WithParamInterface<DiskCase>
{
};

// Fault guarded: a slow disk was taken for one that does not answer, and a
// dead one held the window for good or was called a missing folder.
TEST_P(FinderFindOnADisk, ASlowDiskIsWaitedForAndADeadOneTold)
{
    const DiskCase& c = GetParam();
    ASSERT_TRUE(MiniPdf::write(place->backed(QStringLiteral("docs/a.pdf")), {QStringLiteral("alpha"), {}, {}, {}}));
    addFolder(folder);
    c.arrange(place->disk());
    find(QStringLiteral("alpha"), 1, false, false, false);
    place->disk().setSlow(0);
    place->disk().setAnswering(true);
    if (c.searched) {
        EXPECT_EQ(results(), QStringList{folder + QStringLiteral("/a.pdf")});
        EXPECT_EQ(prompts->texts(), QStringList{CPDFDocInfoFinderProgressDialog::DoneText()});
    } else {
        EXPECT_TRUE(results().isEmpty());
        EXPECT_EQ(prompts->texts(), QStringList{CBoundedPathQuery::NoAnswerText(folder)});
    }
    EXPECT_TRUE(sheet->AreToolsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Disks, FinderFindOnADisk,
                         ::testing::Values(DiskCase{"Slow", [](RecordingFileSystem& disk) { disk.setSlow(300); }, true},
                                           DiskCase{"Dead", [](RecordingFileSystem& disk) { disk.setAnswering(false); },
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: a folder on a disk that stopped answering was refused as
// one that cannot be accessed, or the window waited for it.
TEST_F(FinderPageOnAHeldDisk, AddToFolderListSaysTheDiskDoesNotAnswer)
{
    place->disk().setAnswering(false);
    addFolder(folder);
    place->disk().setAnswering(true);
    EXPECT_EQ(prompts->texts(), QStringList{CBoundedPathQuery::NoAnswerText(folder)});
    EXPECT_TRUE(folders().isEmpty());
}

} // namespace

// The lists look at a user's disk beside the window's thread: opening a
// row, Add Folders and a drop wait for a disk whose looks are held while
// the window's thread goes on serving its events, and then do what the
// disk says; a disk that stopped answering is told as such.
#include "controls/dialogs/CStallSafeFileDialog.h"
#include "FileListFixture.h"
#include "filelists/CFileListModel.h"
#include "filelists/CFileListView.h"
#include "filelists/ListCommandIds.h"
#include "HeldPlace.h"
#include "platform/CBoundedPathQuery.h"
#include "ScriptedPrompts.h"
#include "UserInput.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("png") == 3) << path.toStdString();
}

// A list, a file and a folder of two files on a disk of the test's own.
struct HeldListScene {
    HeldPlace place;
    CFileListView view{CFileListConfig::DragDropFileList()};
    ScriptedPrompts prompts;
    QStringList opened;

    bool arrange()
    {
        if (!place.mounted())
            return false;
        for (const char* name : {"c.png", "photos/a.png", "photos/b.png"})
            writeFile(place.backed(QString::fromLatin1(name)));
        view.Config().SortState->Reset();
        view.SetOpener([this](const QString& path) {
            opened << path;
            return true;
        });
        view.show();
        return true;
    }

    // A row for the file on the disk, focused and selected.
    void showTheFile()
    {
        DragDropFileItem record;
        record.FullPath = place.path(QStringLiteral("c.png"));
        record.FileName = QStringLiteral("c.png");
        view.Model()->AddCopies({record});
        view.SelectRows({0}, 0);
    }

    // Add Folders, with the folder typed into its chooser.
    void addTheFolder(const QString& folder)
    {
        UserInput::ModalScript script([folder](QWidget* window) {
            auto* dialog = qobject_cast<CStallSafeFileDialog*>(window);
            if (!dialog)
                return false;
            dialog->setDirectory(QFileInfo(folder).path());
            dialog->selectFile(folder);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder);
            dialog->accept();
            return true;
        });
        view.RunCommand(ListCmd::AddFolders);
        EXPECT_TRUE(script.done()) << "no folder chooser";
    }

    void dropTheFolder()
    {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     QUrl::fromLocalFile(place.path(QStringLiteral("photos"))).toEncoded() + "\r\n");
        QWidget* target = view.ListCtrl()->viewport();
        QDragEnterEvent enter({20, 20}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped({20, 20}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
    }

    QStringList rowPaths() const
    {
        std::vector<int> rows(size_t(view.Model()->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        return view.Model()->PathsOf(rows);
    }
    bool added(int rows) const { return !view.Model()->IsAdding() && view.Model()->rowCount() == rows; }
};

struct HeldCase {
    const char* name;
    // Before the hold: what the list and the disk hold.
    std::function<void(HeldListScene&)> arrange;
    // What the user does while the disk is held.
    std::function<void(HeldListScene&)> act;
    // The outcome has come.
    std::function<bool(const HeldListScene&)> ended;
    // The outcome as the disk has it.
    std::function<void(const HeldListScene&)> check;
};

void PrintTo(const HeldCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListOnAHeldDisk : public testing::TestWithParam<HeldCase>
{
};

void nothingMore(HeldListScene&)
{
}

QString goneText(const HeldListScene& scene)
{
    return QStringLiteral("Can't open \"%1\":\nthe file is no longer there.")
        .arg(scene.place.path(QStringLiteral("c.png")));
}

const HeldCase kHeldCases[] = {
    {"EnterOpensTheFile", [](HeldListScene& s) { s.showTheFile(); },
     [](HeldListScene& s) { QTest::keyClick(s.view.ListCtrl(), Qt::Key_Return); },
     [](const HeldListScene& s) { return !s.opened.isEmpty(); },
     [](const HeldListScene& s) {
         EXPECT_EQ(s.opened, QStringList{s.place.path(QStringLiteral("c.png"))});
         EXPECT_TRUE(s.prompts.texts().isEmpty()) << s.prompts.texts().join(u'|').toStdString();
     }},
    {"OpenLocationOpensItsFolder", [](HeldListScene& s) { s.showTheFile(); },
     [](HeldListScene& s) { s.view.RunCommand(ListCmd::OpenLocation); },
     [](const HeldListScene& s) { return !s.opened.isEmpty(); },
     [](const HeldListScene& s) { EXPECT_EQ(s.opened, QStringList{s.place.root()}); }},
    {"EnterOnAFileThatIsGoneSaysSo",
     [](HeldListScene& s) {
         s.showTheFile();
         ASSERT_TRUE(QFile::remove(s.place.backed(QStringLiteral("c.png"))));
     },
     [](HeldListScene& s) { QTest::keyClick(s.view.ListCtrl(), Qt::Key_Return); },
     [](const HeldListScene& s) { return !s.prompts.texts().isEmpty(); },
     [](const HeldListScene& s) {
         EXPECT_EQ(s.prompts.texts(), QStringList{goneText(s)});
         EXPECT_TRUE(s.opened.isEmpty());
     }},
    {"AddFoldersAddsItsFiles", nothingMore,
     [](HeldListScene& s) { s.addTheFolder(s.place.path(QStringLiteral("photos"))); },
     [](const HeldListScene& s) { return s.added(2); },
     [](const HeldListScene& s) {
         EXPECT_EQ(s.rowPaths(), (QStringList{s.place.path(QStringLiteral("photos/a.png")),
                                              s.place.path(QStringLiteral("photos/b.png"))}));
         EXPECT_TRUE(s.prompts.texts().isEmpty()) << s.prompts.texts().join(u'|').toStdString();
     }},
    {"ADroppedFolderAddsItsFiles", nothingMore, [](HeldListScene& s) { s.dropTheFolder(); },
     [](const HeldListScene& s) { return s.added(2); },
     [](const HeldListScene& s) {
         EXPECT_EQ(s.rowPaths(), (QStringList{s.place.path(QStringLiteral("photos/a.png")),
                                              s.place.path(QStringLiteral("photos/b.png"))}));
         EXPECT_TRUE(s.prompts.texts().isEmpty()) << s.prompts.texts().join(u'|').toStdString();
     }},
};

} // namespace

// Fault guarded: the look at a row's path, at the folder Add Folders chose
// and at a dropped path was waited for on the window's thread; a disk
// slower than the door's bound was called one that does not answer, and
// the window stood still meanwhile.
TEST_P(ListOnAHeldDisk, TheWindowAnswersWhileItsLookWaitsAndTheOutcomeIsTheDisks)
{
    const HeldCase& c = GetParam();
    HeldListScene scene;
    if (!scene.arrange())
        GTEST_SKIP() << scene.place.skipReason().toStdString();
    c.arrange(scene);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(scene.place.Hold()) << "the disk's place never ran a look";
    c.act(scene);
    const bool ended = waitFor([&] { return c.ended(scene); });
    scene.place.Release();
    ASSERT_TRUE(ended) << "the list never did what the disk says";
    EXPECT_GT(scene.place.Answered(), 0) << "no look at the disk was held";
    c.check(scene);
}

INSTANTIATE_TEST_SUITE_P(Looks, ListOnAHeldDisk, testing::ValuesIn(kHeldCases),
                         [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// Fault guarded: Add Folders said nothing when the chosen folder's disk
// stopped answering after the chooser closed.
TEST(ListOnADiskThatStopsAnswering, AddFoldersSaysTheDiskDoesNotAnswer)
{
    HeldListScene scene;
    if (!scene.arrange())
        GTEST_SKIP() << scene.place.skipReason().toStdString();
    const QString folder = scene.place.path(QStringLiteral("photos"));
    // The disk stops answering once the chooser has closed, at the list's look.
    RecordingFileSystem& disk = scene.place.disk();
    CBoundedPathQuery::SetLookWatchForTesting([&disk, folder](const QString& path) {
        if (QDir::cleanPath(path) == folder && QThread::currentThread() == qApp->thread()
            && !QApplication::activeModalWidget())
            disk.setAnswering(false);
    });
    scene.addTheFolder(folder);
    const bool told = waitFor([&] { return !scene.prompts.texts().isEmpty(); });
    CBoundedPathQuery::SetLookWatchForTesting({});
    disk.setAnswering(true);
    ASSERT_TRUE(told) << "nothing was said";
    EXPECT_EQ(scene.prompts.texts(), QStringList{CBoundedPathQuery::NoAnswerText(folder)});
    EXPECT_EQ(scene.view.Model()->rowCount(), 0);
}

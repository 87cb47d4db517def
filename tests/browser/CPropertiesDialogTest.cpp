#include "browser/CPropertiesDialog.h"

#include "BrowserFixture.h"
#include "platform/ShellNamespace.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The item the list holds for a path: its name, whether it is a folder, and
// the size it listed (the dialog reads no file's size the list holds).
DragDropFileItem listed(const QString& path, quint64 size = 0)
{
    DragDropFileItem item;
    item.FullPath = path;
    item.FileName = QFileInfo(path).fileName();
    item.Size = size;
    item.Attributes = QFileInfo(path).isDir() ? ShellAttributes::kFolder : 0;
    item.TypeName = QFileInfo(path).isDir() ? QStringLiteral("Folder") : QStringLiteral("Document");
    return item;
}

bool factsRead(const CPropertiesDialog& dialog)
{
    return waitUntil([&] { return dialog.FactsRead(); });
}

// What a tool tip says, without its markup and line breaks.
QString tipText(const QString& tip)
{
    QString text = QTextDocumentFragment::fromHtml(tip).toPlainText();
    text.remove(QLatin1Char('\n'));
    text.remove(QChar::LineSeparator);
    return text;
}

// A folder of three files beside a folder that holds, at some depth, a dot
// file, a link (counted, not followed) and a file: 1000 + 24 bytes beside,
// 100 + 2000 inside.
class SelectionFixture
{
public:
    SelectionFixture()
    {
        dir.writeFile("a.pdf", QByteArray(1000, 'a'));
        dir.writeFile("b.txt", QByteArray(24, 'b'));
        dir.writeFile("box/.hidden", QByteArray(100, 'h'));
        dir.writeFile("box/inner/deep.bin", QByteArray(2000, 'd'));
        QFile::link(dir.filePath("a.pdf"), dir.filePath("box/link"));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    TempDir dir;
};

struct SelectionCase {
    const char* what;
    std::vector<const char*> names; // in the fixture; "gone.txt" does not exist
    QString selected; // "" when the line is not shown
    QString type;
    bool variousFolders;
    quint64 bytes;
    QString contains; // "" when the line is not shown
    QString notRead;
};

class CPropertiesDialogSelection : public ::testing::TestWithParam<SelectionCase>
{
};

} // namespace

// Every selected item counts: the dialog says how many there are and adds
// up what they take, with what their folders hold however deep.
// Fault guarded: the Properties of several selected files showed the
// current row alone.
TEST_P(CPropertiesDialogSelection, ShowsTheWholeSelection)
{
    const SelectionCase& c = GetParam();
    SelectionFixture fixture;
    QList<DragDropFileItem> items;
    for (const char* name : c.names)
        items << listed(fixture.path(name), QFileInfo(fixture.path(name)).size());
    CPropertiesDialog dialog(items);
    ASSERT_TRUE(factsRead(dialog));
    EXPECT_EQ(dialog.Value("Selected:"), c.selected);
    if (items.size() > 1) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Properties of %1 items").arg(items.size()));
        EXPECT_EQ(dialog.Value("Type:"), c.type);
        EXPECT_EQ(dialog.Value("Location:"), c.variousFolders ? QStringLiteral("Various folders") : fixture.dir.path());
    }
    EXPECT_TRUE(dialog.Value("Size:").endsWith(QStringLiteral("(%1 bytes)").arg(c.bytes)))
        << dialog.Value("Size:").toStdString();
    EXPECT_EQ(dialog.Value("Contains:"), c.contains);
    EXPECT_EQ(dialog.Value("Not read:"), c.notRead);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, CPropertiesDialogSelection,
    ::testing::Values(SelectionCase{"two files and a folder",
                                    {"a.pdf", "b.txt", "box"},
                                    "2 files, 1 folder",
                                    "Various types",
                                    false,
                                    3124,
                                    "3 files, 1 folder",
                                    ""},
                      SelectionCase{
                          "two files", {"a.pdf", "b.txt"}, "2 files, 0 folders", "Document", false, 1024, "", ""},
                      SelectionCase{"a folder alone", {"box"}, "", "", false, 2100, "3 files, 1 folder", ""},
                      SelectionCase{"files of two folders",
                                    {"a.pdf", "box/inner/deep.bin"},
                                    "2 files, 0 folders",
                                    "Document",
                                    true,
                                    3000,
                                    "",
                                    ""},
                      SelectionCase{"a file gone since it was listed",
                                    {"a.pdf", "gone.txt"},
                                    "2 files, 0 folders",
                                    "Document",
                                    false,
                                    1000,
                                    "",
                                    "1 item"}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) {
        QString name = QString::fromUtf8(info.param.what);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// The dialog touches no file: a selected folder whose entries do not come
// (a network mount that stopped answering) leaves it answering, saying it
// is still reading, until they come.
TEST(CPropertiesDialog, AFolderWhoseEntriesDoNotComeLeavesTheDialogAnswering)
{
    TempDir dir;
    StalledFileSystem stalled(dir.makeDir(QStringLiteral("stalled")), {QStringLiteral("a.pdf")});
    if (!stalled.mounted())
        GTEST_SKIP() << stalled.skipReason().toStdString();
    stalled.holdListings();
    DragDropFileItem folder = listed(stalled.path());
    folder.Attributes = ShellAttributes::kFolder;
    CPropertiesDialog dialog(QList<DragDropFileItem>{folder, listed(dir.path())});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
    EXPECT_EQ(dialog.Value("Size:"), QStringLiteral("Reading…"));
    EXPECT_FALSE(dialog.FactsRead());
    stalled.answerListings();
    ASSERT_TRUE(factsRead(dialog));
    // The mount is entered where it is selected, and counted as one folder
    // where the other selected folder holds it.
    EXPECT_EQ(dialog.Value("Contains:"), QStringLiteral("1 file, 1 folder"));
}

// A value too long for the dialog is laid out on a few lines, and one too
// long for these is cut and shown whole in its tool tip; a short value has
// no tip. The dialog with every value at its longest fits a screen of 800
// by 600 with room for its frame.
// Fault guarded: a PDF whose keywords ran to 511 characters made a dialog
// 4,134 pixels wide, its OK button off the screen.
TEST(CPropertiesDialog, LongValuesAreWrappedOrCutAndTheDialogFitsASmallScreen)
{
    TempDir dir;
    const QString relative = QString(120, QLatin1Char('f')) + QLatin1Char('/') + QString(120, QLatin1Char('g'))
                             + QLatin1Char('/') + QString(200, QLatin1Char('n')) + QStringLiteral(".pdf");
    DragDropFileItem item = listed(dir.writeFile(relative, "x"), 1);
    item.TypeName = QStringLiteral("PDF document");
    item.PageCountText = QStringLiteral("3");
    item.SecurityText = QStringLiteral("Unprotected");
    QStringList words;
    while (words.join(QLatin1Char(' ')).size() < 511)
        words << QStringLiteral("keyword%1").arg(words.size());
    item.Keywords = words.join(QLatin1Char(' ')).left(511);
    item.Title = QString(255, QLatin1Char('T'));
    item.Author = QStringLiteral("An <b>author</b> & co");
    item.Subject = QStringLiteral("A subject\nof two lines");
    CPropertiesDialog dialog(item);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
    ASSERT_TRUE(factsRead(dialog));

    const QSize size = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
    EXPECT_LE(size.width(), 800 - 40) << size.width();
    EXPECT_LE(size.height(), 600 - 60) << size.height();
    for (const char* label : {"Name:", "Location:", "PDF title:", "PDF keywords:"}) {
        SCOPED_TRACE(label);
        const QString whole = dialog.Value(label);
        EXPECT_NE(dialog.ShownValue(label), whole);
        EXPECT_EQ(tipText(dialog.ValueToolTip(label)), whole);
    }
    EXPECT_EQ(dialog.Value("PDF keywords:"), item.Keywords);
    EXPECT_EQ(dialog.ShownValue("PDF author:"), item.Author) << "shown as plain text";
    EXPECT_TRUE(dialog.ValueToolTip("PDF author:").isEmpty());
    EXPECT_EQ(dialog.ShownValue("PDF subject:"), QStringLiteral("A subject of two lines"));
    EXPECT_EQ(dialog.Value("PDF subject:"), item.Subject);
}

// A folder holds, besides its files, the mount point of a disk that does
// not answer (a network share whose server went away). The size walk
// counts that folder as one and never asks it: its size is not this
// folder's, and its disk would hold the walk for good.
// Fault guarded: the walk asked the mount point and waited in the kernel:
// Size stayed "Reading…", and closing the dialog held the window 9 s.
TEST(CPropertiesDialog, AMountedDiskInsideTheFolderIsOneFolderAndIsNotEntered)
{
    TempDir dir;
    const QString home = dir.makeDir(QStringLiteral("home"));
    dir.writeFile(QStringLiteral("home/a.pdf"), QByteArray(100, 'a'));
    dir.writeFile(QStringLiteral("home/sub/b.pdf"), QByteArray(50, 'b'));
    const std::unique_ptr<StalledFileSystem> dead = StalledFileSystem::dead(dir.makeDir(QStringLiteral("home/nas")));
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the file system could not be mounted";
    CPropertiesDialog dialog(listed(home));
    dialog.show();
    ASSERT_TRUE(factsRead(dialog)) << "the walk went into the dead disk";
    EXPECT_EQ(dialog.Value("Contains:"), QStringLiteral("2 files, 2 folders"));
    EXPECT_TRUE(dialog.Value("Size:").endsWith(QStringLiteral("(150 bytes)"))) << dialog.Value("Size:").toStdString();
    EXPECT_FALSE(StalledFileSystem::waitsOnFuse(QCoreApplication::applicationPid()));
}

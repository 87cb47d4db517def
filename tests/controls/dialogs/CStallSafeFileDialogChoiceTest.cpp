// What OK takes in the program's own file dialog, as a user chooses it: a
// large selection, a selection left behind by a move, a link that leads
// nowhere, and the folder a move up came from.

#include "controls/dialogs/CStallSafeFileDialog.h"

#include "controls/dialogs/CFileDialogListModel.h"
#include "controls/dialogs/CMessageBox.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/LocalFileName.h"

#include "DoorLookWatch.h"
#include "EventWait.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <unistd.h>

namespace {

QAbstractItemView* listOf(const CStallSafeFileDialog& dialog)
{
    return dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
}

QLineEdit* nameFieldOf(const CStallSafeFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The row of `name` once the list shows it.
QModelIndex rowOf(QAbstractItemView* view, const QString& name)
{
    QModelIndex row;
    UserInput::waitFor([&] {
        const int found = static_cast<CFileDialogListModel*>(view->model())->RowOfName(name);
        row = found < 0 ? QModelIndex() : view->model()->index(found, 0);
        return row.isValid() && view->visualRect(row).isValid();
    });
    return row;
}

bool clickRow(QAbstractItemView* view, const QString& name)
{
    const QModelIndex row = rowOf(view, name);
    if (!row.isValid())
        return false;
    UserInput::click(view->viewport(), Qt::LeftButton, view->visualRect(row).center());
    return true;
}

bool clickButton(const CStallSafeFileDialog& dialog, const char* name)
{
    auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
    if (!button || !UserInput::waitFor([&] { return button->isEnabled(); }))
        return false;
    UserInput::click(button);
    return true;
}

} // namespace

// Fault guarded: Ctrl+A over 3,750 files put every name in the field, which
// stopped at 32,767 characters: the last name was cut, OK looked at each
// file on the window's thread for seconds and then said "File not found".
// The rows are held as paths, the field says how many, and OK looks at
// them on a worker: all are taken, and the window's thread asks the door
// nothing.
TEST(CStallSafeFileDialogChoiceTest, AllOfALargeSelectionIsTakenWithoutALookFromTheWindowsThread)
{
    TempDir dir;
    QStringList files;
    for (int k = 0; k < 3750; ++k)
        files << dir.writeFile(QStringLiteral("p_%1.jpg").arg(k, 4, 10, QLatin1Char('0')), "x");
    dir.makeDir(QStringLiteral("a folder"));
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Add Files"), dir.path());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    ASSERT_TRUE(UserInput::activate(&dialog));
    auto* list = listOf(dialog);
    ASSERT_TRUE(UserInput::waitFor([&] { return list->model()->rowCount() == 3751; }, kLargeWorkHangMs));
    ASSERT_TRUE(clickRow(list, QStringLiteral("p_0000.jpg")));
    UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(nameFieldOf(dialog)->text(), QStringLiteral("3,750 files"));

    DoorLookWatch watch;
    UserInput::pressKey(Qt::Key_Return);
    ASSERT_TRUE(UserInput::waitFor([&] { return !dialog.isVisible(); }, kLargeWorkHangMs));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), files);
    EXPECT_EQ(watch.fromTheWindowsThread(), QStringList());
}

// Text typed over the names of rows held is taken as typed, not the rows.
TEST(CStallSafeFileDialogChoiceTest, TypingOverTheHeldRowsTakesWhatIsTyped)
{
    TempDir dir;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        dir.writeFile(QString::fromLatin1(name), "x");
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    ASSERT_TRUE(UserInput::activate(&dialog));
    ASSERT_TRUE(clickRow(listOf(dialog), QStringLiteral("a.pdf")));
    UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(nameFieldOf(dialog)->text(), QStringLiteral("\"a.pdf\" \"b.pdf\" \"c.pdf\""));
    nameFieldOf(dialog)->setFocus();
    UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
    UserInput::typeText(QStringLiteral("c.pdf"));
    UserInput::pressKey(Qt::Key_Return);
    ASSERT_TRUE(UserInput::waitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.selectedFiles(), QStringList{dir.filePath(QStringLiteral("c.pdf"))});
}

namespace {

// A way of leaving a folder after a subfolder was clicked in the chooser.
struct LeaveCase {
    const char* name;
    std::function<bool(CStallSafeFileDialog&, const QString& top)> leave;
};

void PrintTo(const LeaveCase& leave, std::ostream* out)
{
    *out << leave.name;
}

const LeaveCase kLeaves[] = {
    {"Parent", [](CStallSafeFileDialog& dialog, const QString&) { return clickButton(dialog, "toParentButton"); }},
    {"Back", [](CStallSafeFileDialog& dialog, const QString&) { return clickButton(dialog, "backButton"); }},
    {"SideBar",
     [](CStallSafeFileDialog& dialog, const QString& top) {
         dialog.setSidebarUrls({QUrl::fromLocalFile(top)});
         auto* sidebar = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
         const QModelIndex place = sidebar->model()->index(0, 0);
         if (!UserInput::waitFor([&] { return sidebar->visualRect(place).isValid(); }))
             return false;
         UserInput::click(sidebar->viewport(), Qt::LeftButton, sidebar->visualRect(place).center());
         return true;
     }},
};

class CStallSafeFileDialogStaleChoiceTest : public testing::TestWithParam<LeaveCase>
{
};

} // namespace

// Fault guarded: in the folder chooser, a subfolder clicked before Parent,
// Back or the side bar stayed in the field and Choose took it relative to
// the new folder ("Directory not found", or another folder of that name).
// The name goes with the folder; Choose takes the folder shown.
TEST_P(CStallSafeFileDialogStaleChoiceTest, ANameTheSelectionPutInTheFieldGoesWhenTheFolderChanges)
{
    TempDir dir;
    const QString top = dir.path();
    const QString middle = dir.makeDir(QStringLiteral("middle"));
    dir.makeDir(QStringLiteral("middle/inner"));
    dir.makeDir(QStringLiteral("inner")); // the unrelated folder of that name
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Choose"), top);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setDirectory(middle);
    ASSERT_TRUE(UserInput::activate(&dialog));
    ASSERT_TRUE(clickRow(listOf(dialog), QStringLiteral("inner")));
    ASSERT_EQ(nameFieldOf(dialog)->text(), QStringLiteral("inner"));
    ASSERT_TRUE(GetParam().leave(dialog, top));
    ASSERT_TRUE(UserInput::waitFor([&] { return dialog.directory().absolutePath() == top; }));
    EXPECT_EQ(nameFieldOf(dialog)->text(), QString());
    auto* choose = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    UserInput::click(choose);
    ASSERT_TRUE(UserInput::waitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.selectedFiles(), QStringList{top});
}

INSTANTIATE_TEST_SUITE_P(Ways, CStallSafeFileDialogStaleChoiceTest, testing::ValuesIn(kLeaves),
                         [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// After Parent the folder the user came from is selected (the field keeps
// nothing of it), so Enter goes back down.
TEST(CStallSafeFileDialogChoiceTest, AfterParentTheFolderCameFromIsSelected)
{
    TempDir dir;
    dir.makeDir(QStringLiteral("alpha"));
    const QString sub = dir.makeDir(QStringLiteral("zeta"));
    dir.writeFile(QStringLiteral("z.pdf"), "x");
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), sub);
    ASSERT_TRUE(UserInput::activate(&dialog));
    ASSERT_TRUE(clickButton(dialog, "toParentButton"));
    auto* list = listOf(dialog);
    EXPECT_TRUE(UserInput::waitFor([&] {
        return list->currentIndex().data(Qt::EditRole).toString() == QStringLiteral("zeta")
               && list->selectionModel()->isSelected(list->currentIndex());
    }));
    EXPECT_EQ(nameFieldOf(dialog)->text(), QString());
    list->setFocus();
    UserInput::pressKey(Qt::Key_Return);
    EXPECT_TRUE(UserInput::waitFor([&] { return dialog.directory().absolutePath() == sub; }));
}

// Fault guarded: double-clicking a link that leads nowhere said "File not
// found" of a name the user sees in the list. It says where the link leads.
TEST(CStallSafeFileDialogChoiceTest, DoubleClickingADanglingLinkSaysWhereItLeads)
{
    TempDir dir;
    const QString link = dir.filePath(QStringLiteral("old scan.pdf"));
    ASSERT_EQ(::symlink("/nowhere/scan.pdf", LocalFileName::Encode(link).constData()), 0);
    QStringList told;
    CMessageBox::SetResponderForTesting([&](const MessageRequest& request) {
        told << request.text;
        return MessageReply{MessageResult::Ok, false};
    });
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    ASSERT_TRUE(UserInput::activate(&dialog));
    auto* list = listOf(dialog);
    const QModelIndex row = rowOf(list, QStringLiteral("old scan.pdf"));
    ASSERT_TRUE(row.isValid());
    EXPECT_TRUE(row.data(CFileDialogListModel::DanglingLinkRole).toBool());
    UserInput::click(list->viewport(), Qt::LeftButton, list->visualRect(row).center());
    UserInput::doubleClick(list->viewport(), list->visualRect(row).center());
    EXPECT_TRUE(UserInput::waitFor([&] { return !told.isEmpty() && !dialog.LookingAtChoice(); }));
    CMessageBox::SetResponderForTesting(nullptr);
    EXPECT_EQ(told,
              QStringList{QStringLiteral("%1\nThe link leads to /nowhere/scan.pdf, which is not there.").arg(link)});
    EXPECT_TRUE(dialog.isVisible());
}

namespace {

struct NewFolderCase {
    const char* name;
    QFileDialog::FileMode fileMode;
    QFileDialog::AcceptMode acceptMode;
    const char* typed;
    const char* told; // "" when the folder is made
};

void PrintTo(const NewFolderCase& newFolder, std::ostream* out)
{
    *out << newFolder.name;
}

class CStallSafeFileDialogNewFolderTest : public testing::TestWithParam<NewFolderCase>
{
};

} // namespace

// New Folder where a folder is chosen or a file saved: the name is asked
// in place, the folder made, and then selected (in the chooser, what
// Choose takes); a name that cannot be a folder's is refused with why, and
// Escape lets the name be without closing the dialog.
TEST_P(CStallSafeFileDialogNewFolderTest, AskedInPlaceMadeAndSelected)
{
    const NewFolderCase& made = GetParam();
    TempDir dir;
    dir.makeDir(QStringLiteral("old"));
    QStringList told;
    CMessageBox::SetResponderForTesting([&](const MessageRequest& request) {
        told << request.text;
        return MessageReply{MessageResult::Ok, false};
    });
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("New"), dir.path());
    dialog.setFileMode(made.fileMode);
    dialog.setAcceptMode(made.acceptMode);
    ASSERT_TRUE(UserInput::activate(&dialog));
    ASSERT_TRUE(clickButton(dialog, "newFolderButton"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("newFolderEdit"));
    ASSERT_TRUE(edit && edit->isVisible());
    EXPECT_EQ(UserInput::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("New Folder"));
    UserInput::typeText(QString::fromUtf8(made.typed));
    UserInput::pressKey(Qt::Key_Return);
    const QString path = dir.filePath(QString::fromUtf8(made.typed));
    if (*made.told != '\0') {
        ASSERT_TRUE(UserInput::waitFor([&] { return !told.isEmpty(); }));
        EXPECT_TRUE(told.constFirst().startsWith(QString::fromUtf8(made.told))) << told.constFirst().toStdString();
        UserInput::pressKey(Qt::Key_Escape);
        EXPECT_FALSE(edit->isVisible());
        EXPECT_TRUE(dialog.isVisible()) << "Escape in the name closed the dialog";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("old")});
        CMessageBox::SetResponderForTesting(nullptr);
        return;
    }
    auto* list = listOf(dialog);
    ASSERT_TRUE(UserInput::waitFor(
        [&] { return list->currentIndex().data(CFileDialogListModel::PathRole).toString() == path; }));
    EXPECT_TRUE(LocalFileName::IsFolder(path));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    CMessageBox::SetResponderForTesting(nullptr);
    if (made.fileMode == QFileDialog::Directory) {
        EXPECT_EQ(nameFieldOf(dialog)->text(), QString::fromUtf8(made.typed));
        UserInput::click(
            dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok));
        ASSERT_TRUE(UserInput::waitFor([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.selectedFiles(), QStringList{path});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CStallSafeFileDialogNewFolderTest,
    testing::Values(NewFolderCase{"FolderChooser", QFileDialog::Directory, QFileDialog::AcceptOpen, "Scans 2026", ""},
                    NewFolderCase{"Save", QFileDialog::AnyFile, QFileDialog::AcceptSave, " spaced ", ""},
                    NewFolderCase{"ASlashIsRefused", QFileDialog::Directory, QFileDialog::AcceptOpen, "a/b",
                                  "A folder's name cannot hold"},
                    NewFolderCase{"ANameTakenIsRefused", QFileDialog::Directory, QFileDialog::AcceptOpen, "old",
                                  "Can't make the folder \"old\": File exists."}),
    [](const testing::TestParamInfo<NewFolderCase>& info) { return std::string(info.param.name); });

// New Folder is not offered where files are opened.
TEST(CStallSafeFileDialogChoiceTest, NewFolderIsNotOfferedWhereFilesAreOpened)
{
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), QDir::tempPath());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.show();
    EXPECT_FALSE(dialog.findChild<QAbstractButton*>(QStringLiteral("newFolderButton"))->isVisible());
}

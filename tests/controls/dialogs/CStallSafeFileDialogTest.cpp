#include "controls/dialogs/CStallSafeFileDialog.h"

#include "controls/dialogs/CFileDialogListModel.h"
#include "controls/dialogs/CMessageBox.h"

#include "BlockingVolumeReader.h"
#include "EventWait.h"
#include "platform/CBoundedPathQuery.h"
#include "StalledFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string_view>
#include <unistd.h>

namespace {

// Double-clicks a row of one of the dialog's item views, as the user does.
bool doubleClickRow(QAbstractItemView* view, const QModelIndex& row)
{
    if (!view || !UserInput::waitFor([&] { return view->visualRect(row).isValid(); }))
        return false;
    const QPoint at = view->visualRect(row).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    return true;
}

bool clickButton(CStallSafeFileDialog& dialog, const char* name)
{
    auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
    if (!button || !UserInput::waitFor([&] { return button->isEnabled(); }))
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool pressInList(CStallSafeFileDialog& dialog, Qt::Key key)
{
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view)
        return false;
    QTest::keyClick(view, key);
    return true;
}

// A key as the user presses it: to the dialog's focus widget, shortcuts first.
bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    UserInput::pressKey(key, modifiers);
    return true;
}

// Enter with rows chosen: the dialog closes, accepted, and takes `files`.
void expectEnterTakes(CStallSafeFileDialog& dialog, const QStringList& files)
{
    UserInput::pressKey(Qt::Key_Return);
    EXPECT_TRUE(UserInput::waitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), files);
}

bool shows(const CStallSafeFileDialog& dialog, const QString& path)
{
    return UserInput::waitFor([&] { return dialog.directory().absolutePath() == path; });
}

// A folder with one folder in it; where a way of moving starts (with the
// dialog's history made on the way), and the step it takes.
struct Folders {
    QString top;
    QString sub;
};
struct Move {
    const char* name;
    std::function<bool(CStallSafeFileDialog&, const Folders&)> start;
    std::function<bool(CStallSafeFileDialog&, const Folders&)> step;
    bool intoSub; // the step goes into the folder, else up to the top
};

// The row of `path` in the dialog's list, once the listing has brought it.
QModelIndex listedRow(CStallSafeFileDialog& dialog, const QString& path)
{
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QModelIndex row;
    if (view)
        UserInput::waitFor([&] {
            row = view->model()
                      ->match(view->model()->index(0, 0), CFileDialogListModel::PathRole, path, 1, Qt::MatchExactly)
                      .value(0);
            return row.isValid();
        });
    return row;
}

// Shown and listed: the listing goes through the disk's door, so a test
// that then makes the disk silent must not catch it on its way.
bool startInTop(CStallSafeFileDialog& dialog, const Folders& folders)
{
    dialog.setDirectory(folders.top);
    return shows(dialog, folders.top) && listedRow(dialog, folders.sub).isValid();
}

bool startInSub(CStallSafeFileDialog& dialog, const Folders& folders)
{
    dialog.setDirectory(folders.top);
    dialog.setDirectory(folders.sub);
    return shows(dialog, folders.sub);
}

bool backToTop(CStallSafeFileDialog& dialog, const Folders& folders)
{
    return startInSub(dialog, folders) && clickButton(dialog, "backButton") && shows(dialog, folders.top);
}

bool enterSubFromList(CStallSafeFileDialog& dialog, const Folders& folders)
{
    const QModelIndex row = listedRow(dialog, folders.sub);
    return row.isValid() && doubleClickRow(dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")), row);
}

bool enterSubFromSidebar(CStallSafeFileDialog& dialog, const Folders& folders)
{
    dialog.setSidebarUrls({QUrl::fromLocalFile(folders.sub)});
    auto* sidebar = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    if (!sidebar)
        return false;
    const QModelIndex place = sidebar->model()->index(0, 0);
    if (!UserInput::waitFor([&] { return sidebar->visualRect(place).isValid(); }))
        return false;
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualRect(place).center());
    return true;
}

const Move kMoves[] = {
    {"DoubleClickInTheList", startInTop, enterSubFromList, true},
    {"SideBar", startInTop, enterSubFromSidebar, true},
    {"BackButton", startInSub, [](auto& dialog, auto&) { return clickButton(dialog, "backButton"); }, false},
    {"ForwardButton", backToTop, [](auto& dialog, auto&) { return clickButton(dialog, "forwardButton"); }, true},
    {"ParentButton", startInSub, [](auto& dialog, auto&) { return clickButton(dialog, "toParentButton"); }, false},
    {"Backspace", startInSub, [](auto& dialog, auto&) { return pressInList(dialog, Qt::Key_Backspace); }, false},
    {"AltLeft", startInSub, [](auto&, auto&) { return pressKey(Qt::Key_Left, Qt::AltModifier); }, false},
    {"AltRight", backToTop, [](auto&, auto&) { return pressKey(Qt::Key_Right, Qt::AltModifier); }, true},
    {"AltUp", startInSub, [](auto&, auto&) { return pressKey(Qt::Key_Up, Qt::AltModifier); }, false},
};

void PrintTo(const Move& move, std::ostream* out)
{
    *out << move.name;
}

class CStallSafeFileDialogMoveTest : public ::testing::TestWithParam<Move>
{
};

} // namespace

// Fault guarded: a folder gone to from the dialog's list, its side bar,
// Back, Forward or Parent (buttons and keys) was looked up on the GUI
// thread; on a volume that does not answer (a dead network mount) that held
// the dialog and the window. Such a folder is not gone to now, and the
// dialog goes on answering; once its volume answers again it is.
TEST_P(CStallSafeFileDialogMoveTest, AFolderOnAVolumeThatDoesNotAnswerIsNotEnteredUntilItAnswers)
{
    const Move& move = GetParam();
    TempDir dir;
    const Folders folders{dir.path(), dir.makeDir(QStringLiteral("sub"))};
    const QString from = move.intoSub ? folders.top : folders.sub;
    const QString to = move.intoSub ? folders.sub : folders.top;
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kEventWaitMs));
    ASSERT_TRUE(move.start(dialog, folders));
    const QString root = CBoundedPathQuery::VolumeRootOf(folders.sub);
    {
        BlockingVolumeReader reader({1, 1});
        CVolumeSizes::Instance().Request({root});
        ASSERT_TRUE(UserInput::waitFor(
            [&] { return CVolumeSizes::Instance().StateOf(root) == CVolumeSizes::State::NotResponding; }));
        ASSERT_TRUE(move.step(dialog, folders));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.directory().absolutePath(), from);
        EXPECT_TRUE(dialog.isVisible());
        reader.release();
        ASSERT_TRUE(
            UserInput::waitFor([&] { return CVolumeSizes::Instance().StateOf(root) == CVolumeSizes::State::Ready; }));
    }
    ASSERT_TRUE(move.step(dialog, folders));
    EXPECT_TRUE(shows(dialog, to)) << dialog.directory().absolutePath().toStdString();
    dialog.reject();
}

INSTANTIATE_TEST_SUITE_P(Ways, CStallSafeFileDialogMoveTest, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<Move>& info) { return std::string(info.param.name); });

namespace {

// How many inotify instances this process holds, and how many threads it runs.
struct Held {
    int inotify = 0;
    int threads = 0;
};

Held heldByProcess()
{
    Held held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const ssize_t size = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (size > 0 && std::string_view(target, size_t(size)) == "anon_inode:inotify")
            ++held.inotify;
    }
    held.threads = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    return held;
}

// Opens a dialog in `folder`, waits until it has listed it, and closes it
// as the user does.
bool openListAndClose(const QString& folder)
{
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), folder);
    bool listed = false;
    QObject::connect(&dialog, &CStallSafeFileDialog::folderListed, &dialog,
                     [&](const QString& path) { listed = listed || QDir::cleanPath(path) == folder; });
    dialog.show();
    if (!UserInput::waitFor([&] { return listed; }))
        return false;
    dialog.reject();
    return true;
}

} // namespace

// Fault guarded: every dialog's model, with its thread and its inotify
// instance, was kept for the process's lifetime; after about 128 dialogs
// the user's whole session ran out of inotify instances.
TEST(CStallSafeFileDialogTest, DialogsOpenedAndClosedLeaveNoInotifyInstanceOrThreadBehind)
{
    TempDir dir;
    dir.writeFile(QStringLiteral("a.pdf"), "%PDF-1.4\n");
    // The first dialog starts what every later one shares.
    const int inotifyAtFirst = heldByProcess().inotify;
    ASSERT_TRUE(openListAndClose(dir.path()));
    ASSERT_TRUE(UserInput::waitFor([&] { return heldByProcess().inotify <= inotifyAtFirst; }))
        << "the first dialog's model was kept";
    const Held before = heldByProcess();
    for (int dialog = 0; dialog < 40; ++dialog)
        ASSERT_TRUE(openListAndClose(dir.path())) << "dialog " << dialog << " never listed its folder";
    // The models are freed on threads that end once they are.
    Held after;
    EXPECT_TRUE(UserInput::waitFor([&] {
        QCoreApplication::processEvents();
        after = heldByProcess();
        return after.inotify <= before.inotify && after.threads <= before.threads;
    })) << "inotify instances "
        << before.inotify << " -> " << after.inotify << ", threads " << before.threads << " -> " << after.threads;
}

namespace {

// Whether a thread of this process waits in the kernel for a FUSE file
// system's answer.
bool aThreadWaitsOnFuse()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile waitingIn(tasks.filePath(task) + QStringLiteral("/wchan"));
        if (!waitingIn.open(QIODevice::ReadOnly))
            continue;
        const QByteArray where = waitingIn.readAll();
        if (where.startsWith("fuse_") || where.startsWith("request_wait_answer"))
            return true;
    }
    return false;
}

} // namespace

// A dialog whose folder's listing does not come (a FUSE folder whose
// entries never arrive) closes without waiting for it, and the listing's
// thread ends once the listing comes: only a listing that is really held
// stays.
TEST(CStallSafeFileDialogTest, AListingHeldByTheDiskDoesNotHoldTheCloseAndEndsOnceItComes)
{
    TempDir dir;
    StalledFileSystem stalled(dir.makeDir(QStringLiteral("stalled")), {QStringLiteral("a.pdf")});
    if (!stalled.mounted())
        GTEST_SKIP() << stalled.skipReason().toStdString();
    // The first dialog starts what every later one shares (the door's
    // judge among them), which stays.
    TempDir other;
    other.writeFile(QStringLiteral("a.pdf"), "%PDF-1.4\n");
    ASSERT_TRUE(openListAndClose(other.path()));
    const int threadsBefore = heldByProcess().threads;
    stalled.holdListings();
    {
        CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), stalled.path());
        dialog.show();
        ASSERT_TRUE(UserInput::waitFor(aThreadWaitsOnFuse)) << "the dialog never listed the folder";
        // What the user sees while it waits: first that it loads, then
        // that it does not answer.
        const auto* note = dialog.findChild<QLabel*>(QStringLiteral("listingNote"));
        ASSERT_TRUE(note);
        EXPECT_TRUE(
            UserInput::waitFor([&] { return note->isVisible() && note->text() == QStringLiteral("Loading…"); }));
        EXPECT_TRUE(
            UserInput::waitFor([&] { return note->isVisible() && note->text() == QStringLiteral("Not responding"); }));
        dialog.reject();
    }
    // The dialog has gone while its listing waits.
    EXPECT_TRUE(aThreadWaitsOnFuse());
    stalled.answerListings();
    EXPECT_TRUE(UserInput::waitFor([&] { return !aThreadWaitsOnFuse() && heldByProcess().threads <= threadsBefore; }))
        << "the listing's thread stayed after its listing came";
}

namespace {

// A name typed into the name field and taken with Enter, as a user does.
struct TypedCase {
    const char* name;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
    const char* typed; // relative to the dialog's folder, or "<dir>/..."
    MessageResult answer; // to a question the dialog asks
    bool accepted;
    const char* chosen; // relative to the folder; or the folder shown when not accepted
    bool asked; // a question or warning came
};

void PrintTo(const TypedCase& typed, std::ostream* out)
{
    *out << typed.name;
}

const TypedCase kTyped[] = {
    {"OpenByName", QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, "a.pdf", MessageResult::Ok, true, "a.pdf",
     false},
    {"OpenByPath", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, "<dir>/sub/../a.pdf", MessageResult::Ok, true,
     "a.pdf", false},
    {"OpenSeveralInQuotes", QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, "\"a.pdf\" \"b.pdf\"",
     MessageResult::Ok, true, "a.pdf|b.pdf", false},
    {"OpenAMissingFileWarns", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, "none.pdf", MessageResult::Ok, false,
     "", true},
    {"AFolderNameEntersIt", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, "sub", MessageResult::Ok, false, "sub",
     false},
    {"SaveAddsTheDefaultSuffix", QFileDialog::AnyFile, QFileDialog::AcceptSave, "mine", MessageResult::Ok, true,
     "mine.vmp", false},
    {"SaveKeepsAGivenSuffix", QFileDialog::AnyFile, QFileDialog::AcceptSave, "mine.txt", MessageResult::Ok, true,
     "mine.txt", false},
    {"SaveOverAFileAsksYes", QFileDialog::AnyFile, QFileDialog::AcceptSave, "a", MessageResult::Yes, true, "a.vmp",
     true},
    {"SaveOverAFileAsksNo", QFileDialog::AnyFile, QFileDialog::AcceptSave, "a.vmp", MessageResult::No, false, "", true},
    {"SaveIntoAMissingFolderWarns", QFileDialog::AnyFile, QFileDialog::AcceptSave, "gone/mine.vmp", MessageResult::Ok,
     false, "", true},
    {"FolderModeTakesTheTypedFolder", QFileDialog::Directory, QFileDialog::AcceptOpen, "sub", MessageResult::Ok, true,
     "sub", false},
    // Fault guarded: the typed text was trimmed, so these named other files.
    {"OpenANameThatBeginsWithASpace", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, " notes.pdf",
     MessageResult::Ok, true, " notes.pdf", false},
    {"SaveANameThatEndsWithASpace", QFileDialog::AnyFile, QFileDialog::AcceptSave, "report.pdf ", MessageResult::Ok,
     true, "report.pdf ", false},
};

class CStallSafeFileDialogTypedTest : public ::testing::TestWithParam<TypedCase>
{
};

} // namespace

TEST_P(CStallSafeFileDialogTypedTest, EnterTakesTheTypedNameAsTheModeSays)
{
    const TypedCase& typed = GetParam();
    TempDir dir;
    dir.makeDir(QStringLiteral("sub"));
    for (const char* name : {"a.pdf", "b.pdf", "a.vmp", " notes.pdf", "report.pdf"})
        dir.writeFile(QString::fromLatin1(name), "%PDF-1.4\n");
    QStringList asked;
    CMessageBox::SetResponderForTesting([&](const MessageRequest& request) {
        asked << request.text;
        return MessageReply{typed.answer, false};
    });
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Choose"), dir.path());
    dialog.setFileMode(typed.mode);
    dialog.setAcceptMode(typed.accept);
    dialog.setDefaultSuffix(QStringLiteral("vmp"));
    ASSERT_TRUE(UserInput::activate(&dialog));
    ASSERT_EQ(UserInput::focusWidget(), dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        << "the name field does not have the keys at the start";
    UserInput::typeText(QString::fromUtf8(typed.typed).replace(QStringLiteral("<dir>"), dir.path()));
    UserInput::pressKey(Qt::Key_Return);
    EXPECT_TRUE(UserInput::waitFor([&] { return !dialog.LookingAtChoice(); }));
    CMessageBox::SetResponderForTesting(nullptr);

    EXPECT_EQ(dialog.result() == QDialog::Accepted, typed.accepted);
    EXPECT_EQ(dialog.isVisible(), !typed.accepted);
    EXPECT_EQ(!asked.isEmpty(), typed.asked) << asked.join(u'\n').toStdString();
    QStringList expected;
    for (const QString& name : QString::fromUtf8(typed.chosen).split(u'|', Qt::SkipEmptyParts))
        expected << dir.filePath(name);
    if (typed.accepted)
        EXPECT_EQ(dialog.selectedFiles(), expected);
    else if (!expected.isEmpty())
        EXPECT_EQ(dialog.directory().absolutePath(), expected.constFirst());
    else
        EXPECT_EQ(dialog.directory().absolutePath(), dir.path());
}

INSTANTIATE_TEST_SUITE_P(Cases, CStallSafeFileDialogTypedTest, ::testing::ValuesIn(kTyped),
                         [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// Several files chosen in the list, with Ctrl+A, stand in the name field
// in quotes (folders left out), and Enter takes them all.
TEST(CStallSafeFileDialogTest, SeveralFilesChosenInTheListStandInQuotesAndEnterTakesThem)
{
    TempDir dir;
    dir.makeDir(QStringLiteral("sub"));
    for (const char* name : {"a.pdf", "b.pdf"})
        dir.writeFile(QString::fromLatin1(name), "%PDF-1.4\n");
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    ASSERT_TRUE(UserInput::activate(&dialog));
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(UserInput::waitFor([&] { return list->model()->rowCount() == 3; }));
    const QModelIndex last = list->model()->index(2, 0);
    ASSERT_TRUE(UserInput::waitFor([&] { return list->visualRect(last).isValid(); }));
    UserInput::click(list->viewport(), Qt::LeftButton, list->visualRect(last).center());
    UserInput::pressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
              QStringLiteral("\"a.pdf\" \"b.pdf\""));
    expectEnterTakes(dialog, {dir.filePath(QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("b.pdf"))});
}

// The typed text's path: absolute as it stands, "~" the home folder, else
// in the dialog's folder; cleaned of "." and ".." steps; spaces kept.
// Nothing is asked of the disk to make it.
TEST(CStallSafeFileDialogTest, TypedTextIsMadeAPathInTheDialogsFolderOrTheHomeFolder)
{
    TempDir dir;
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    const QString home = QDir::homePath();
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral("  "), dir.filePath(QStringLiteral("  "))},
        {QStringLiteral("a.pdf"), dir.filePath(QStringLiteral("a.pdf"))},
        {QStringLiteral("sub/../b.pdf"), dir.filePath(QStringLiteral("b.pdf"))},
        {QStringLiteral("/srv//share/./c.pdf"), QStringLiteral("/srv/share/c.pdf")},
        {QStringLiteral("~"), home},
        {QStringLiteral("~/d.pdf"), home + QStringLiteral("/d.pdf")},
        {QStringLiteral("~user"), dir.filePath(QStringLiteral("~user"))},
    };
    for (const auto& [typed, path] : cases) {
        field->setText(typed);
        EXPECT_EQ(dialog.TypedPath(), path) << typed.toStdString();
    }
}

// Fault guarded: with two rows chosen the name field stayed empty, and OK
// took nothing: a row counted as chosen only when its name's cell was
// selected, and a click in another column of the details selects only that.
TEST(CStallSafeFileDialogTest, TwoRowsChosenByCellsBesideTheirNamesFillTheNameField)
{
    TempDir dir;
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        dir.writeFile(QString::fromLatin1(name), "%PDF-1.4\n");
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"), dir.path());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    ASSERT_TRUE(UserInput::activate(&dialog));
    ASSERT_TRUE(clickButton(dialog, "detailModeButton"));
    auto* details = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(details);
    ASSERT_TRUE(UserInput::waitFor([&] { return details->model()->rowCount() == 3; }));
    const QModelIndex aSize = details->model()->index(0, CFileDialogListModel::SizeColumn);
    const QModelIndex cDate = details->model()->index(2, CFileDialogListModel::DateColumn);
    ASSERT_TRUE(UserInput::waitFor([&] { return details->visualRect(cDate).isValid(); }));
    UserInput::click(details->viewport(), Qt::LeftButton, details->visualRect(aSize).center());
    UserInput::click(details->viewport(), Qt::LeftButton, details->visualRect(cDate).center(), Qt::ControlModifier);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
              QStringLiteral("\"a.pdf\" \"c.pdf\""));
    expectEnterTakes(dialog, {dir.filePath(QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("c.pdf"))});
}

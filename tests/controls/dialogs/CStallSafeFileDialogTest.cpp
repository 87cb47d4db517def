#include "controls/dialogs/CStallSafeFileDialog.h"

#include "BlockingVolumeReader.h"
#include "EventWait.h"
#include "platform/CBoundedPathQuery.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileSystemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Double-clicks a folder's row in the dialog's list, as the user enters it.
bool doubleClickRow(QFileDialog& dialog, const QString& path)
{
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* model = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
    if (!model)
        return false;
    const QModelIndex row = model->index(path);
    if (!UserInput::waitFor([&] { return view->visualRect(row).isValid(); }))
        return false;
    const QPoint at = view->visualRect(row).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    return true;
}

} // namespace

// Fault guarded: a folder entered from the dialog's list was looked up on the
// GUI thread; on a volume that does not answer (a dead network mount) that
// held the dialog and the window. Such a folder is not entered now; once
// its volume answers again it is.
TEST(CStallSafeFileDialogTest, AFolderOnAVolumeThatDoesNotAnswerIsNotEnteredUntilItAnswers)
{
    TempDir dir;
    const QString sub = dir.makeDir(QStringLiteral("sub"));
    CStallSafeFileDialog dialog(nullptr, QStringLiteral("Open"));
    dialog.setDirectory(dir.path());
    dialog.show();
    const QString root = CBoundedPathQuery::VolumeRootOf(sub);
    {
        BlockingVolumeReader reader({1, 1});
        CVolumeSizes::Instance().Request({root});
        ASSERT_TRUE(UserInput::waitFor(
            [&] { return CVolumeSizes::Instance().StateOf(root) == CVolumeSizes::State::NotResponding; }));
        ASSERT_TRUE(doubleClickRow(dialog, sub));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.directory().absolutePath(), dir.path());
        EXPECT_TRUE(dialog.isVisible());
        reader.release();
        ASSERT_TRUE(
            UserInput::waitFor([&] { return CVolumeSizes::Instance().StateOf(root) == CVolumeSizes::State::Ready; }));
    }
    ASSERT_TRUE(doubleClickRow(dialog, sub));
    EXPECT_TRUE(UserInput::waitFor([&] { return dialog.directory().absolutePath() == sub; }));
    dialog.reject();
}

// The folder tree with a volume that does not answer: a FUSE mount whose
// server went away, which only the test's own thread (and the threads it
// starts) meets, in a mount namespace of its own.

#include "browser/CFolderTreeView.h"

#include "BrowserFixture.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include "browser/CFolderTreeProxy.h"
#include "browser/CShellItemModel.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Mode = QAbstractItemModelTester::FailureReportingMode;

class DeadVolumeTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        home.makeDir(QStringLiteral("folder"));
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("sub/")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
        ShellNamespace::SetVolumeSourceForTesting([this] {
            return std::vector<ShellVolume>{{home.path(), QStringLiteral("Home disk")},
                                            {dead->path(), QStringLiteral("Dead")}};
        });
        model = std::make_unique<CShellItemModel>();
        modelTester.emplace(model.get(), Mode::Fatal);
        tree = std::make_unique<CFolderTreeView>(model.get());
        treeTester.emplace(tree->Proxy(), Mode::Fatal);
        tree->resize(400, 300);
        tree->show();
    }

    void TearDown() override
    {
        // The tree goes first, then the mount's waits end with an error.
        treeTester.reset();
        tree.reset();
        modelTester.reset();
        model.reset();
        dead.reset();
    }

    // The dead volume's row below Computer, once Computer is listed.
    QModelIndex deadVolume()
    {
        const QModelIndex desktop = model->index(0, 0);
        if (!waitUntil([&] { return model->IsLoaded(desktop); }))
            return {};
        const QModelIndex computer = model->ComputerIndex();
        tree->expand(tree->Proxy()->mapFromSource(computer));
        if (!waitUntil([&] { return model->IsLoaded(computer); }))
            return {};
        return tree->Proxy()->mapFromSource(model->ChildNamed(computer, QStringLiteral("Dead")));
    }

    // The user selects the folder and presses Right, which opens it.
    void pressRightOn(const QModelIndex& folder)
    {
        tree->setCurrentIndex(folder);
        QTest::keyClick(tree.get(), Qt::Key_Right);
    }

    // The expand button as the user sees it: the picture left of the row's
    // icon, with no row selected.
    QImage buttonOf(const QModelIndex& folder) const
    {
        const QRect row = tree->visualRect(folder);
        return tree->viewport()
            ->grab(QRect(row.left() - tree->indentation(), row.top(), tree->indentation(), row.height()))
            .toImage();
    }

    bool notResponding(const QModelIndex& folder) const
    {
        return folder.data(CShellItemModel::NotRespondingRole).toBool();
    }

    TempDir home; // holds a folder: its volume shows an expand button
    TempDir mounts;
    BrowserSandbox sandbox{home.path()};
    std::unique_ptr<StalledFileSystem> dead;
    std::unique_ptr<CShellItemModel> model;
    std::optional<QAbstractItemModelTester> modelTester;
    std::unique_ptr<CFolderTreeView> tree;
    std::optional<QAbstractItemModelTester> treeTester;
};

} // namespace

// Fault guarded: a volume that did not answer opened into an empty branch,
// which looked like a volume without folders.
TEST_F(DeadVolumeTreeTest, AVolumeThatDoesNotAnswerStaysClosedAndMarkedUntilItAnswers)
{
    // Kept across the rows Computer takes in as its volumes answer.
    const QPersistentModelIndex volume = deadVolume();
    ASSERT_TRUE(volume.isValid());
    EXPECT_TRUE(tree->Proxy()->hasChildren(volume));
    pressRightOn(volume);
    ASSERT_TRUE(waitUntil([&] { return notResponding(volume); })) << "the volume was never found not to answer";
    EXPECT_TRUE(waitUntil([&] { return !tree->isExpanded(volume); })) << "the volume stayed open, empty";
    EXPECT_EQ(volume.data().toString(), QStringLiteral("Dead (not responding)"));
    EXPECT_TRUE(tree->Proxy()->hasChildren(volume)) << "the expand button went";
    // Drawn as on the other volume, which holds a folder.
    const QModelIndex other =
        tree->Proxy()->mapFromSource(model->ChildNamed(model->ComputerIndex(), QStringLiteral("Home disk")));
    tree->setCurrentIndex(other.parent());
    EXPECT_TRUE(waitUntil([&] { return buttonOf(volume) == buttonOf(other); })) << "the expand button is not drawn";

    // Tried again while it still does not answer: it stays closed.
    pressRightOn(volume);
    EXPECT_TRUE(waitUntil([&] { return !tree->isExpanded(volume); })) << "the volume opened, empty";
    EXPECT_EQ(volume.data().toString(), QStringLiteral("Dead (not responding)"));

    dead->answerFromNow();
    ASSERT_TRUE(waitUntil([&] { return model->IsLoaded(tree->Proxy()->mapToSource(volume)); }));
    EXPECT_EQ(volume.data().toString(), QStringLiteral("Dead"));
    pressRightOn(volume);
    EXPECT_TRUE(tree->isExpanded(volume));
    ASSERT_EQ(tree->Proxy()->rowCount(volume), 1);
    EXPECT_EQ(tree->Proxy()->index(0, 0, volume).data().toString(), QStringLiteral("sub"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(tree->isExpanded(volume)) << "the volume that answered closed again";
}

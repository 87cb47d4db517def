#include "controls/dialogs/CFileDialogListModel.h"

#include "TempDir.h"
#include "UserInput.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A folder with folders and files of mixed case, a dot name, and a file
// whose name looks like a folder's.
QString makeFolder(TempDir& dir)
{
    dir.makeDir(QStringLiteral("zeta"));
    dir.makeDir(QStringLiteral("Alpha"));
    dir.makeDir(QStringLiteral(".hidden"));
    for (const char* name : {"b.PDF", "a.pdf", "C.jpg", "notes.txt", ".dot.pdf", "beta"})
        dir.writeFile(QString::fromLatin1(name), "x");
    return dir.path();
}

QStringList shown(const CFileDialogListModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row).data().toString();
    return names;
}

struct FilterCase {
    const char* name;
    QStringList patterns;
    bool foldersOnly;
    QStringList expected;
};

class CFileDialogListModelFilterTest : public testing::TestWithParam<FilterCase>
{
};

} // namespace

// What a folder's listing shows: folders first, each part by name without
// regard to case, dot names never; files only when a pattern matches them
// (without regard to case), none in folders-only mode.
TEST_P(CFileDialogListModelFilterTest, ShowsFoldersFirstThenTheFilesThePatternsMatch)
{
    const FilterCase& filter = GetParam();
    TempDir dir;
    CFileDialogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetNamePatterns(filter.patterns);
    model.SetFoldersOnly(filter.foldersOnly);
    QSignalSpy listed(&model, &CFileDialogListModel::FolderListed);
    model.SetFolder(makeFolder(dir));
    ASSERT_TRUE(UserInput::waitFor([&] { return !listed.isEmpty(); }));
    EXPECT_EQ(listed.constFirst().at(1).toBool(), true);
    EXPECT_EQ(model.ListingProgress(), CFileDialogListModel::Progress::Listed);
    EXPECT_TRUE(model.ProgressText().isEmpty());
    EXPECT_EQ(shown(model), filter.expected);
    const int alpha = model.RowOfName(QStringLiteral("Alpha"));
    ASSERT_GE(alpha, 0);
    EXPECT_TRUE(model.index(alpha).data(CFileDialogListModel::FolderRole).toBool());
    EXPECT_EQ(model.index(alpha).data(CFileDialogListModel::PathRole).toString(),
              dir.filePath(QStringLiteral("Alpha")));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, CFileDialogListModelFilterTest,
    testing::Values(
        FilterCase{"Everything", {}, false, {"Alpha", "zeta", "a.pdf", "b.PDF", "beta", "C.jpg", "notes.txt"}},
        FilterCase{"AllFilesPattern", {"*"}, false, {"Alpha", "zeta", "a.pdf", "b.PDF", "beta", "C.jpg", "notes.txt"}},
        FilterCase{"Pdf", {"*.pdf"}, false, {"Alpha", "zeta", "a.pdf", "b.PDF"}},
        FilterCase{"Images", {"*.jpg", "*.png"}, false, {"Alpha", "zeta", "C.jpg"}},
        FilterCase{"FoldersOnly", {"*.pdf"}, true, {"Alpha", "zeta"}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// A pattern changed once the folder is listed filters again without
// listing it anew, and the typed form follows the prefix given.
TEST(CFileDialogListModelTest, PatternsAndTypedPrefixApplyToWhatWasListed)
{
    TempDir dir;
    CFileDialogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy listed(&model, &CFileDialogListModel::FolderListed);
    model.SetFolder(makeFolder(dir));
    ASSERT_TRUE(UserInput::waitFor([&] { return !listed.isEmpty(); }));
    model.SetNamePatterns({QStringLiteral("*.txt")});
    EXPECT_EQ(shown(model), (QStringList{"Alpha", "zeta", "notes.txt"}));
    model.SetTypedPrefix(QStringLiteral("~/docs/"));
    EXPECT_EQ(model.index(0).data(CFileDialogListModel::TypedRole).toString(), QStringLiteral("~/docs/Alpha/"));
    EXPECT_EQ(model.index(2).data(CFileDialogListModel::TypedRole).toString(), QStringLiteral("~/docs/notes.txt"));
    EXPECT_EQ(listed.size(), 1);
}

// A folder that cannot be read is listed as such: no rows, and nothing
// that says it is still loading.
TEST(CFileDialogListModelTest, AFolderThatIsNotThereListsNothing)
{
    TempDir dir;
    CFileDialogListModel model;
    QSignalSpy listed(&model, &CFileDialogListModel::FolderListed);
    model.SetFolder(dir.filePath(QStringLiteral("gone")));
    ASSERT_TRUE(UserInput::waitFor([&] { return !listed.isEmpty(); }));
    EXPECT_FALSE(listed.constFirst().at(1).toBool());
    EXPECT_TRUE(model.Unreadable());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.ProgressText().isEmpty());
}

#include "controls/dialogs/CFileDialogListModel.h"

#include "platform/CBoundedPathQuery.h"
#include "platform/CPlaceGates.h"
#include "platform/LocalFileName.h"

#include "RawNames.h"
#include "RecordingFileSystem.h"
#include "TempDir.h"
#include "UserInput.h"

#include <QDateTime>
#include <QFile>
#include <QIcon>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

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
        names << model.index(row, 0).data().toString();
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
    EXPECT_TRUE(model.index(alpha, 0).data(CFileDialogListModel::FolderRole).toBool());
    EXPECT_EQ(model.index(alpha, 0).data(CFileDialogListModel::PathRole).toString(),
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
    EXPECT_EQ(model.index(0, 0).data(CFileDialogListModel::TypedRole).toString(), QStringLiteral("~/docs/Alpha/"));
    EXPECT_EQ(model.index(2, 0).data(CFileDialogListModel::TypedRole).toString(), QStringLiteral("~/docs/notes.txt"));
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
    // Fault guarded: a folder that could not be read looked empty.
    EXPECT_EQ(model.ProgressText(), QStringLiteral("This folder cannot be read: No such file or directory."));
}

// Fault guarded: a folder on a disk that stopped answering was called dead
// by the model's own timer, and stayed so after the disk came back until
// it was shown again. It reads "Not responding" by the door's judge and is
// listed again on its own when its disk answers.
TEST(CFileDialogListModelTest, AFolderOnADeadDiskIsNotRespondingUntilItsDiskAnswers)
{
    TempDir backing;
    TempDir mounts;
    backing.writeFile(QStringLiteral("a.pdf"), "x");
    RecordingFileSystem disk(mounts.makeDir(QStringLiteral("disk")), backing.path());
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // The door's threads made before this thread's own mount do not see it.
    CPlaceGates::Instance().LetIdleWorkersGo();
    disk.setAnswering(false);
    CFileDialogListModel model;
    QSignalSpy listed(&model, &CFileDialogListModel::FolderListed);
    model.SetFolder(disk.path());
    const bool notResponding =
        UserInput::waitFor([&] { return model.ProgressText() == QStringLiteral("Not responding"); });
    disk.setAnswering(true);
    ASSERT_TRUE(notResponding) << model.ProgressText().toStdString();
    ASSERT_TRUE(UserInput::waitFor([&] { return !listed.isEmpty(); }))
        << "the folder was not listed again when its disk answered";
    EXPECT_TRUE(listed.constFirst().at(1).toBool());
    EXPECT_EQ(shown(model), QStringList{QStringLiteral("a.pdf")});
    EXPECT_EQ(model.ProgressText(), QString());
}

// A folder on a slow disk fills as its disk answers: its rows come in
// more than one batch, each row in its place, while the folder still
// reads as being listed, and the selection stays on its entry as rows
// come before it.
TEST(CFileDialogListModelTest, AFolderOnASlowDiskFillsAsItsDiskAnswers)
{
    TempDir backing;
    TempDir mounts;
    for (const char* name : {"Zulu", "echo.pdf", "Delta", "charlie.pdf", "bravo.pdf", "alpha.pdf"}) {
        if (QChar::fromLatin1(name[0]).isUpper())
            backing.makeDir(QString::fromLatin1(name));
        else
            backing.writeFile(QString::fromLatin1(name), "x");
    }
    RecordingFileSystem disk(mounts.makeDir(QStringLiteral("disk")), backing.path());
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    CPlaceGates::Instance().LetIdleWorkersGo();
    // Each answer outlasts a bite of the listing.
    disk.setSlow(int(2 * CBoundedPathQuery::kBite.count()));
    CFileDialogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy listed(&model, &CFileDialogListModel::FolderListed);
    std::vector<bool> listedAtABatch;
    std::optional<QPersistentModelIndex> held;
    QString heldName;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&] {
        listedAtABatch.push_back(model.ListingProgress() == CFileDialogListModel::Progress::Listed);
        if (!held) {
            held = QPersistentModelIndex(model.index(model.rowCount() - 1, 0));
            heldName = held->data().toString();
        }
    });
    model.SetFolder(disk.path());
    const bool came = UserInput::waitFor([&] { return !listed.isEmpty(); });
    disk.setSlow(0);
    ASSERT_TRUE(came) << "the folder was never listed";
    EXPECT_GE(listedAtABatch.size(), 2U) << "the rows came all at once";
    EXPECT_EQ(std::count(listedAtABatch.cbegin(), listedAtABatch.cend(), true), 0);
    EXPECT_EQ(shown(model), (QStringList{"Delta", "Zulu", "alpha.pdf", "bravo.pdf", "charlie.pdf", "echo.pdf"}));
    ASSERT_TRUE(held && held->isValid());
    EXPECT_EQ(held->data().toString(), heldName);
}

// Fault guarded: a file whose name is not UTF-8 was hidden by every type
// filter and showed only under "All files".
TEST(CFileDialogListModelTest, ANameThatIsNotUtf8IsShownByTheFilterItMatches)
{
    TempDir dir;
    const RawNames::Sweeper sweep(dir.path());
    const QString raw = RawNames::join(dir.path(), "caf\xe9.JPG");
    ASSERT_TRUE(RawNames::moveTo(dir.writeFile(QStringLiteral("raw"), "x"), raw));
    dir.writeFile(QStringLiteral("notes.txt"), "x");
    CFileDialogListModel model;
    model.SetNamePatterns({QStringLiteral("*.jpg"), QStringLiteral("*.png")});
    QSignalSpy listed(&model, &CFileDialogListModel::FolderListed);
    model.SetFolder(dir.path());
    ASSERT_TRUE(UserInput::waitFor([&] { return !listed.isEmpty(); }));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data(CFileDialogListModel::PathRole).toString(), raw);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("caf\\xE9.JPG"));
}

// The details: size, type and date of each file, sortable by each column
// in either order, folders always first.
TEST(CFileDialogListModelTest, DetailsShowSizeTypeAndDateAndSortWithFoldersFirst)
{
    TempDir dir;
    dir.makeDir(QStringLiteral("zfolder"));
    dir.makeDir(QStringLiteral("afolder"));
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-10);
    const struct {
        const char* name;
        int bytes;
        int days;
    } files[] = {{"big.pdf", 3000, 1}, {"small.txt", 10, 3}, {"mid.png", 500, 2}};
    for (const auto& file : files) {
        QFile written(dir.writeFile(QString::fromLatin1(file.name), QByteArray(file.bytes, 'x')));
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        ASSERT_TRUE(written.setFileTime(base.addDays(file.days), QFileDevice::FileModificationTime));
    }
    CFileDialogListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy listed(&model, &CFileDialogListModel::FolderListed);
    model.SetFolder(dir.path());
    ASSERT_TRUE(UserInput::waitFor([&] { return !listed.isEmpty(); }));
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(CFileDialogListModel::DateColumn, Qt::Horizontal).toString(),
              QStringLiteral("Date Modified"));
    // Every row has an icon from the start: a file the plain file's until
    // the type table is read, then its type's.
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_FALSE(model.index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull()) << row;
    const int big = model.RowOfName(QStringLiteral("big.pdf"));
    EXPECT_FALSE(model.index(big, CFileDialogListModel::SizeColumn).data().toString().isEmpty());
    // The type comes once the program's type table is read.
    EXPECT_TRUE(UserInput::waitFor(
        [&] { return !model.index(big, CFileDialogListModel::TypeColumn).data().toString().isEmpty(); }));
    EXPECT_FALSE(model.index(big, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.index(big, CFileDialogListModel::DateColumn).data().toString().isEmpty());
    EXPECT_TRUE(model.index(model.RowOfName(QStringLiteral("afolder")), CFileDialogListModel::SizeColumn)
                    .data()
                    .toString()
                    .isEmpty());
    const std::pair<int, Qt::SortOrder> orders[] = {{CFileDialogListModel::SizeColumn, Qt::AscendingOrder},
                                                    {CFileDialogListModel::SizeColumn, Qt::DescendingOrder},
                                                    {CFileDialogListModel::DateColumn, Qt::DescendingOrder},
                                                    {CFileDialogListModel::NameColumn, Qt::DescendingOrder}};
    const QStringList expectedFiles[] = {
        {"small.txt", "mid.png", "big.pdf"},
        {"big.pdf", "mid.png", "small.txt"},
        {"small.txt", "mid.png", "big.pdf"},
        {"small.txt", "mid.png", "big.pdf"},
    };
    for (size_t k = 0; k < std::size(orders); ++k) {
        model.sort(orders[k].first, orders[k].second);
        QStringList folders = shown(model).mid(0, 2);
        folders.sort();
        EXPECT_EQ(folders, (QStringList{"afolder", "zfolder"})) << "order " << k;
        EXPECT_EQ(shown(model).mid(2), expectedFiles[k]) << "order " << k;
    }
}

#include "engine/tools/CFinderFolderWalk.h"

#include "engine/tools/CFinderInfoReaders.h"
#include "engine/tools/IFinderWalkHost.h"
#include "FinderTree.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Collects the batches a walk hands over, with the title read for each file.
class CollectingHost : public IFinderWalkHost
{
public:
    bool CheckCancelled() override { return cancelAfter >= 0 && static_cast<int>(total) >= cancelAfter; }
    void ListedFolderStarted(int index, int count) override
    {
        folderSteps << QStringLiteral("%1/%2").arg(index + 1).arg(count);
    }
    void FolderEntered(const QString& path) override { entered << path; }
    void FileFound(const QString&, unsigned count) override { total = count; }
    void HandOver(std::vector<DragDropFileItem>& batch) override
    {
        QStringList paths;
        for (const DragDropFileItem& item : batch) {
            paths << item.FullPath;
            titles[item.FullPath] = item.Title;
        }
        batches << paths;
        batch.clear();
    }

    int cancelAfter = -1;
    unsigned total = 0;
    QStringList folderSteps;
    QStringList entered;
    QList<QStringList> batches;
    QMap<QString, QString> titles;

    QStringList all() const
    {
        QStringList paths;
        for (const QStringList& batch : batches)
            paths += batch;
        return paths;
    }
};

void walk(CollectingHost& host, const QStringList& folders, bool recursive, int limit = CFinderFolderWalk::kBatchLimit)
{
    CFinderInfoReaders readers(2, CFinderInfoReaders::DefaultReadFunction(), [] { return false; });
    CFinderFolderWalk(host, readers, recursive, limit).Run(folders);
}

// The walk as a user whom modes stop: root lists every folder, so as root
// the walk runs in a child that has become another user. That user reaches
// the tree through a descriptor the parent opened (/proc/self/fd), whatever
// the modes of the folders above it. Gives the found paths, relative to
// `root`, in order.
QStringList walkAsUser(const QString& root, const QStringList& folders, bool recursive)
{
    auto relative = [](const QString& base, const QStringList& paths) {
        QStringList out;
        for (const QString& path : paths)
            out << path.mid(base.size() + 1);
        return out;
    };
    auto under = [](const QString& base, const QStringList& names) {
        QStringList out;
        for (const QString& name : names)
            out << (name.isEmpty() ? base : base + QLatin1Char('/') + name);
        return out;
    };
    if (::geteuid() != 0) {
        CollectingHost host;
        walk(host, under(root, folders), recursive);
        return relative(root, host.all());
    }
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int pipeFds[2];
    if (rootFd < 0 || ::pipe(pipeFds) != 0)
        return {QStringLiteral("no descriptor")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Dumpable again after the change of user, so /proc/self stays its own.
        if (::setgid(54321) != 0 || ::setuid(54321) != 0 || ::prctl(PR_SET_DUMPABLE, 1) != 0)
            _exit(3);
        const QString base = QStringLiteral("/proc/self/fd/%1").arg(rootFd);
        CollectingHost host;
        walk(host, under(base, folders), recursive);
        const QByteArray out = relative(base, host.all()).join(QLatin1Char('\n')).toUtf8();
        const bool written = ::write(pipeFds[1], out.constData(), static_cast<size_t>(out.size())) == out.size();
        _exit(written ? 0 : 4);
    }
    ::close(pipeFds[1]);
    ::close(rootFd);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("child failed")};
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Fault guarded: the recursive walk entered every folder entry, so a link
// to an ancestor recursed without end. Also: dot names, the FIFO "x.pdf"
// (opening it would hang the reader), a dangling link and the unreadable
// folder are passed over; the folder linked as "twin" gives its files once.
TEST(FinderFolderWalkTest, RecursiveWalkFindsEachRegularFileOnceInFoundOrder)
{
    FinderTree tree;
    EXPECT_EQ(walkAsUser(tree.path(), {""}, true), FinderTree::recursiveNames());
}

TEST(FinderFolderWalkTest, FlatWalkStaysInTheListedFolders)
{
    FinderTree tree;
    EXPECT_EQ(walkAsUser(tree.path(), {""}, false), FinderTree::flatNames());
    // Listed folders are walked in their order; one folder listed twice, or
    // inside another, is entered once.
    EXPECT_EQ(walkAsUser(tree.path(), {"sub", "", "twin"}, false), QStringList{"sub/b.pdf"} + FinderTree::flatNames());
}

TEST(FinderFolderWalkTest, PdfFilesAreReadAndOthersAreNot)
{
    FinderTree tree;
    CollectingHost host;
    walk(host, {tree.path()}, true);
    EXPECT_EQ(host.titles.value(tree.file("REPORT.PDF")), QStringLiteral("Quarterly Report"));
    EXPECT_EQ(host.titles.value(tree.file("sub/deep/c.pdf")), QStringLiteral("gamma"));
    EXPECT_EQ(host.titles.value(tree.file("report.pdf.bak")), QString());
    QStringList entered{tree.path(), tree.file("sub"), tree.file("sub/deep")};
    if (::geteuid() == 0)
        entered.insert(1, tree.file("locked")); // modes do not stop root
    EXPECT_EQ(host.entered, entered) << "the looped and twin folders are not entered again";
    EXPECT_EQ(host.folderSteps, QStringList{"1/1"});
}

struct BatchCase {
    const char* name;
    int files;
    int limit;
    QList<int> batches;
};

void PrintTo(const BatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class FinderBatchTest : public ::testing::TestWithParam<BatchCase>
{
};

TEST_P(FinderBatchTest, BatchesHoldAtMostTheLimit)
{
    const BatchCase& c = GetParam();
    TempDir dir;
    for (int i = 0; i < c.files; ++i)
        dir.writeFile(QStringLiteral("d%1/f%2.txt").arg(i % 3).arg(i, 5, 10, QLatin1Char('0')), "x");
    CollectingHost host;
    walk(host, {dir.path()}, true, c.limit);
    QList<int> sizes;
    for (const QStringList& batch : host.batches)
        sizes << static_cast<int>(batch.size());
    EXPECT_EQ(sizes, c.batches);
    EXPECT_EQ(host.total, static_cast<unsigned>(c.files)) << "the total runs on across batches";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FinderBatchTest,
                         ::testing::Values(BatchCase{"NoFileNoBatch", 0, 3, {}},
                                           BatchCase{"ExactMultipleEndsWithoutAnEmptyBatch", 6, 3, {3, 3}},
                                           BatchCase{"OneMoreGivesABatchOfOne", 7, 3, {3, 3, 1}},
                                           BatchCase{"BelowTheLimit", 2, 3, {2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FinderFolderWalkTest, CancelStopsTheWalkAndHandsOverWhatWasFound)
{
    FinderTree tree;
    CollectingHost host;
    host.cancelAfter = 2;
    walk(host, {tree.path(), tree.file("sub")}, true);
    EXPECT_EQ(host.all(), tree.recursiveFiles().mid(0, 2));
    EXPECT_EQ(host.folderSteps, QStringList{"1/2"}) << "the folders after a cancel are passed over";
}

TEST(FinderFolderWalkTest, MissingOrFileFolderIsPassedOverSilently)
{
    FinderTree tree;
    CollectingHost host;
    walk(host, {tree.file("missing"), tree.file("a.pdf"), tree.file("x.pdf"), tree.file("sub/deep")}, false);
    EXPECT_EQ(host.all(), QStringList{tree.file("sub/deep/c.pdf")});
}

} // namespace

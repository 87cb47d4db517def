/*
 * Builds small trees on disk, walks them with CFolderWalker and compares what its callbacks report
 * with the expected paths. KindsTree lays out one entry of each kind, and walk() turns the
 * callbacks into a Found that the tests compare list by list. The parameterized test runs one tree
 * through several choices of options; the tests after it drive a walker directly, to check what it
 * remembers between walks and when it asks whether to stop. Paths are compared in the order they
 * were reported, so the order of the walk is tested too.
 */
#include "platform/CFolderWalker.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// root: a.txt, fifo, sock, link-a -> a.txt, broken -> nowhere, .dot, sub/ (b.txt), up -> root (a link)
class KindsTree
{
public:
    KindsTree()
    {
        dir.writeFile("root/a.txt", "a");
        dir.writeFile("root/.dot", "d");
        dir.writeFile("root/sub/b.txt", "bb");
        ::mkfifo(QFile::encodeName(dir.filePath("root/fifo")).constData(), 0600);
        // QFile::link takes the target first and the link's own path second, so link-a points to
        // a.txt.
        QFile::link(dir.filePath("root/a.txt"), dir.filePath("root/link-a"));
        QFile::link(dir.filePath("root/nowhere"), dir.filePath("root/broken"));
        // Closes a loop: a walk that followed this link without remembering the root would go down
        // sub/up/sub/up.
        QFile::link(dir.filePath("root"), dir.filePath("root/sub/up"));
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(dir.filePath("root/sock"));
        // The path must be shorter than sun_path, so that the zeroed address keeps a terminating
        // null. With a longer temporary path nothing is bound and socketMade stays false.
        if (socketFd >= 0 && size_t(socketPath.size()) < sizeof address.sun_path) {
            std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
            socketMade = ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        }
    }
    ~KindsTree()
    {
        if (socketFd >= 0)
            ::close(socketFd);
    }
    QString root() const { return dir.filePath("root"); }

    TempDir dir;
    int socketFd = -1;
    bool socketMade = false;
};

struct Found {
    QStringList taken; // paths
    QStringList entered;
    QStringList notRead; // folder + name
};

// The callbacks are given by position: cancel, folder entered, file taken, entry not read. The
// empty first one means this walk is never asked to stop.
Found walk(const QString& root, CFolderWalker::Options options)
{
    Found found;
    CFolderWalker walker(
        options, {{},
                  [&](const QString& path) { found.entered << path; },
                  [&](const CFolderWalker::File& file) {
                      EXPECT_TRUE(file.folder.endsWith('/'));
                      // A link's info is expected even without statEveryFile, since the listing
                      // alone does not tell what the link leads to. For other files listed without
                      // stat, nothing is demanded of info.
                      if (options.statEveryFile || file.link) {
                          EXPECT_NE(file.info, nullptr);
                      }
                      found.taken << file.folder + QString::fromUtf8(file.name);
                  },
                  [&](const QString& folder, const QString& name, const QString&) { found.notRead << folder + name; }});
    walker.Walk(root);
    return found;
}

struct TakesCase {
    const char* name;
    CFolderWalker::Takes takes;
    bool recursive;
    bool statEveryFile;
    QStringList taken; // relative to the root
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const TakesCase& c, std::ostream* os)
{
    *os << c.name;
}

class FolderWalkerTakes : public ::testing::TestWithParam<TakesCase>
{
};

// The caller chooses what is taken; with or without stat, the same files
// come in the same order, each folder's files before its subfolders. The
// broken link is named as not read, and the link back to the root does not
// enter it again.
TEST_P(FolderWalkerTakes, TakesWhatTheCallerChoosesInNameOrder)
{
    const TakesCase& c = GetParam();
    KindsTree tree;
    // Without the socket, the cases that expect "sock" would fail for a reason that has nothing to
    // do with the walker.
    ASSERT_TRUE(tree.socketMade);
    const Found found = walk(tree.root(), {c.takes, c.recursive, c.statEveryFile});
    QStringList expected;
    for (const QString& name : c.taken)
        expected << tree.root() + '/' + name;
    EXPECT_EQ(found.taken, expected);
    // The broken link is the one entry reported here; a fifo or socket that RegularFiles passes
    // over is not reported as unread.
    EXPECT_EQ(found.notRead, QStringList{tree.root() + "/broken"});
    QStringList entered{tree.root()};
    if (c.recursive)
        entered << tree.root() + "/sub";
    EXPECT_EQ(found.entered, entered);
}

using Takes = CFolderWalker::Takes;
// No case lists .dot, so a hidden file is left out even under EveryNonFolder. "sub/b.txt" comes
// after "sock" because the root's files precede its subfolders.
INSTANTIATE_TEST_SUITE_P(
    Choices, FolderWalkerTakes,
    ::testing::Values(
        TakesCase{"RegularFilesAsked", Takes::RegularFiles, true, true, {"a.txt", "link-a", "sub/b.txt"}},
        TakesCase{"RegularFilesListed", Takes::RegularFiles, true, false, {"a.txt", "link-a", "sub/b.txt"}},
        TakesCase{"FlatRegularFiles", Takes::RegularFiles, false, false, {"a.txt", "link-a"}},
        TakesCase{
            "EveryNonFolder", Takes::EveryNonFolder, true, false, {"a.txt", "fifo", "link-a", "sock", "sub/b.txt"}},
        TakesCase{"EveryNonFolderAsked",
                  Takes::EveryNonFolder,
                  true,
                  true,
                  {"a.txt", "fifo", "link-a", "sock", "sub/b.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One walker enters each folder once over every tree it walks: a folder
// named again, or below one walked before, gives nothing.
TEST(FolderWalker, EntersEachFolderOnceOverItsTrees)
{
    KindsTree tree;
    Found found;
    CFolderWalker walker({}, {{}, [&](const QString& path) { found.entered << path; }, {}, {}});
    walker.Walk(tree.root());
    walker.Walk(tree.root() + "/sub");
    // The trailing slash spells the same root differently, and must not make it a new folder.
    walker.Walk(tree.root() + "/");
    EXPECT_EQ(found.entered, (QStringList{tree.root(), tree.root() + "/sub"}));
}

TEST(FolderWalker, RootThatIsNoFolderIsNamedAndCancelStopsAtTheNextFile)
{
    KindsTree tree;
    Found found = walk(tree.root() + "/a.txt", {});
    EXPECT_EQ(found.notRead, QStringList{tree.root() + "/a.txt"});
    EXPECT_TRUE(found.entered.isEmpty());

    int asked = 0;
    QStringList taken;
    // The third question is the first answered with yes: one before the root, two before a.txt,
    // three before the next file, which is therefore not taken.
    CFolderWalker walker({}, {[&] { return ++asked > 2; },
                              {},
                              [&](const CFolderWalker::File& file) { taken << QString::fromUtf8(file.name); },
                              {}});
    walker.Walk(tree.root());
    EXPECT_EQ(taken, QStringList{"a.txt"}) << "asked before the root, then before each file";
}

// Fault guarded: a folder of millions of entries was read whole before
// Cancel was asked again, seconds after the user had pressed it.
TEST(FolderWalker, CancelIsAskedWhileALargeFolderIsRead)
{
    TempDir dir;
    const QString root = dir.makeDir("large");
    // The count must be large enough for the walker to ask in the middle of reading; the few
    // entries of KindsTree are read without a question in between.
    for (int i = 0; i < 5000; ++i) {
        QFile file(root + QStringLiteral("/f%1").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    int asked = 0;
    QStringList entered;
    int taken = 0;
    CFolderWalker walker({}, {[&] { return ++asked > 1; },
                              [&](const QString& path) { entered << path; },
                              [&](const CFolderWalker::File&) { ++taken; },
                              {}});
    walker.Walk(root);
    // Exactly two also shows that the walker does not ask again once it was told to stop.
    EXPECT_EQ(asked, 2) << "asked before the root, then while its entries were read";
    EXPECT_TRUE(entered.isEmpty()) << "the folder was read to its end";
    EXPECT_EQ(taken, 0);
}

} // namespace

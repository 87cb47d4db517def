// Moves that cannot be a rename (onto another file system): each entry is
// copied and then removed only while it is still what was copied; what
// was added, changed or cannot be removed stays and is named; a failed or
// cancelled copy removes nothing of its source.

#include "browser/CPasteJob.h"
#include "BrowserFixture.h"
#include "SmallFileSystem.h"
#include "TempDir.h"
#include "ThreadFileRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Two folders to move, "Project" and "Other", and the disk they move to.
struct MoveScene {
    TempDir source;
    std::unique_ptr<SmallFileSystem> disk;
    CPasteJob* job = nullptr;
    QMap<QString, QByteArray> originals; // each file as it was, by relative path
    QMap<QString, QByteArray> now; // each file of the source as it is after the row's act

    void write(const QString& relative, const QByteArray& bytes)
    {
        source.writeFile(relative, bytes);
        now[relative] = bytes;
    }
    void append(const QString& relative, const QByteArray& bytes)
    {
        QFile file(source.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(bytes), bytes.size());
        now[relative] += bytes;
    }
};

void makeSources(MoveScene& scene)
{
    scene.write("Project/a.txt", "alpha");
    scene.write("Project/b.bin", QByteArray(200 * 1024, 'b'));
    scene.write("Project/log.txt", "line 1\nline 2\n");
    scene.write("Project/sub/c.txt", "gamma");
    scene.write("Project/sub/deeper/d.txt", "delta");
    QFile::link("../a.txt", scene.source.filePath("Project/sub/link"));
    scene.write("Other/o1.txt", "one");
    scene.write("Other/o2.txt", "two");
    scene.originals = scene.now;
}

// log.txt gains a line after it was copied.
void appendToCopiedFile(MoveScene& scene)
{
    scene.append("Project/log.txt", "line 3\n");
}

// New entries in a folder whose listing was copied already.
void addEntries(MoveScene& scene)
{
    scene.write("Project/new.txt", "new");
    scene.write("Project/newdir/x.txt", "x");
}

// The name now belongs to another file with the same bytes.
void replaceCopiedFile(MoveScene& scene)
{
    const QString path = scene.source.filePath("Project/a.txt");
    QFile::remove(path + ".new");
    QFile file(path + ".new");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("alpha");
    file.close();
    ASSERT_EQ(std::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
}

// The moving thread acts as a user: "Project/sub" belongs to another user id.
void dropOverrides(MoveScene&)
{
    ASSERT_TRUE(ThreadFileRights::dropOverridesOnThisThread());
}

void cancel(MoveScene& scene)
{
    scene.job->Cancel();
}

void giveSubToOtherUser(MoveScene& scene)
{
    ASSERT_TRUE(ThreadFileRights::giveToOtherUser(scene.source.filePath("Project/sub")));
}

// A named pipe in "Project/sub" and a socket in "Project": neither can be
// copied.
void addPipeAndSocket(MoveScene& scene)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(scene.source.filePath("Project/sub/pipe")).constData(), 0600), 0);
    const QByteArray path = QFile::encodeName(scene.source.filePath("Project/socket"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(socket);
}

struct MoveCase {
    const char* name;
    int diskKilobytes;
    const char* actBefore; // the act runs as the copy is about to begin this entry
    void (*act)(MoveScene&);
    void (*prepare)(MoveScene&); // nullptr: nothing more
    bool needsRoot; // another user id
    QStringList staying; // files (relative) left in the source
    QStringList kept; // "relative: reason", as the job names them
    bool projectPlaced;
    bool otherPlaced;
    int failures;
    bool cancelled;
};

const QString kPermission = QStringLiteral(": could not be removed: Permission denied");
const QString kNotCopied = QStringLiteral(": not a regular file, folder or link");

const MoveCase kMoveCases[] = {
    {"ChangedFile",
     8192,
     "Project/sub",
     appendToCopiedFile,
     nullptr,
     false,
     {"Project/log.txt"},
     {"Project/log.txt: changed while it was moved"},
     true,
     true,
     0,
     false},
    {"AddedEntries",
     8192,
     "Project/sub",
     addEntries,
     nullptr,
     false,
     {"Project/new.txt", "Project/newdir/x.txt"},
     {"Project/new.txt: added while it was moved", "Project/newdir: added while it was moved"},
     true,
     true,
     0,
     false},
    {"ReplacedFile",
     8192,
     "Project/sub",
     replaceCopiedFile,
     nullptr,
     false,
     {"Project/a.txt"},
     {"Project/a.txt: changed while it was moved"},
     true,
     true,
     0,
     false},
    {"UnremovableFiles",
     8192,
     "Project",
     dropOverrides,
     giveSubToOtherUser,
     true,
     {"Project/sub/c.txt", "Project/sub/deeper/d.txt"},
     {"Project/sub/c.txt" + kPermission, "Project/sub/link" + kPermission, "Project/sub/deeper" + kPermission,
      "Project/sub/deeper/d.txt" + kPermission},
     true,
     true,
     0,
     false},
    // "Project" does not fit: nothing of it is removed, "Other" still moves.
    {"FailedCopy",
     64,
     "Project",
     nullptr,
     nullptr,
     false,
     {"Project/a.txt", "Project/b.bin", "Project/log.txt", "Project/sub/c.txt", "Project/sub/deeper/d.txt"},
     {},
     false,
     true,
     1,
     false},
    // The pipe and the socket stay, named; everything else of "Project" moves.
    {"PipeAndSocketInside",
     8192,
     "Project",
     nullptr,
     addPipeAndSocket,
     false,
     {},
     {"Project/socket" + kNotCopied, "Project/sub/pipe" + kNotCopied},
     true,
     true,
     0,
     false},
    // Cancelled in the middle of "Other": "Project" is moved, "Other" stays whole.
    {"Cancel",
     8192,
     "Other/o2.txt",
     cancel,
     nullptr,
     false,
     {"Other/o1.txt", "Other/o2.txt"},
     {},
     true,
     false,
     1,
     true},
};

void PrintTo(const MoveCase& row, std::ostream* out)
{
    *out << row.name;
}

class MoveByCopyTest : public testing::TestWithParam<MoveCase>
{
};

QStringList relativeTo(const QString& folder, const QStringList& lines)
{
    QStringList relative;
    for (const QString& line : lines)
        relative << QDir(folder).relativeFilePath(line);
    relative.sort();
    return relative;
}

} // namespace

// Fault guarded: a move onto another file system copied the tree and then
// removed the whole source folder: what was added or appended meanwhile was
// deleted uncopied, and a source that could not be removed was left in both
// places without a word; a pipe or socket inside a folder failed the move
// of the whole folder.
TEST_P(MoveByCopyTest, RemovesOnlyWhatWasCopiedAndNamesWhatStayed)
{
    const MoveCase& row = GetParam();
    if (row.needsRoot && !ThreadFileRights::unavailable().isEmpty())
        GTEST_SKIP() << ThreadFileRights::unavailable().toStdString();
    TempDir mountFolder; // outlives the disk mounted in it
    MoveScene scene;
    scene.disk = std::make_unique<SmallFileSystem>(row.diskKilobytes, mountFolder.makeDir("disk"));
    if (!scene.disk->mounted())
        GTEST_SKIP() << scene.disk->skipReason().toStdString();
    makeSources(scene);
    if (row.prepare)
        row.prepare(scene);

    bool acted = false;
    const QString actPath = scene.source.filePath(QString::fromUtf8(row.actBefore));
    struct HookReset {
        ~HookReset() { CPasteJob::SetEntryHookForTesting({}); }
    } hookReset;
    CPasteJob::SetEntryHookForTesting([&](const QString& path) {
        if (!acted && path == actPath && row.act) {
            acted = true;
            row.act(scene);
        }
    });
    const QString target = scene.disk->path();
    CPasteJob job({scene.source.filePath("Project"), scene.source.filePath("Other")}, target, true);
    scene.job = &job;
    bool done = false;
    QObject::connect(&job, &CPasteJob::finished, [&] { done = true; });
    job.Start();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const CPasteJob::Result& result = job.GetResult();
    EXPECT_EQ(acted, row.act != nullptr);

    QStringList expectedKept = row.kept;
    expectedKept.sort();
    EXPECT_EQ(relativeTo(scene.source.path(), result.Kept).join('\n').toStdString(),
              expectedKept.join('\n').toStdString());
    EXPECT_EQ(result.Failures.size(), row.failures) << result.Failures.join('\n').toStdString();
    EXPECT_EQ(result.Cancelled, row.cancelled);
    for (auto file = scene.now.cbegin(); file != scene.now.cend(); ++file) {
        const QString inSource = scene.source.filePath(file.key());
        if (row.staying.contains(file.key()))
            EXPECT_EQ(readFileBytes(inSource).toStdString(), file.value().toStdString())
                << "not whole in the source: " << file.key().toStdString();
        else
            EXPECT_FALSE(QFileInfo::exists(inSource)) << "left in the source: " << file.key().toStdString();
    }
    for (auto file = scene.originals.cbegin(); file != scene.originals.cend(); ++file) {
        const bool placed = file.key().startsWith("Project/") ? row.projectPlaced : row.otherPlaced;
        const QString copy = QDir(target).filePath(file.key());
        if (placed)
            EXPECT_TRUE(readFileBytes(copy) == file.value()) << "not whole in the target: " << file.key().toStdString();
        else
            EXPECT_FALSE(QFileInfo::exists(copy)) << "a partial copy is left: " << file.key().toStdString();
    }
    for (const QString& name : everythingBelow(target))
        EXPECT_FALSE(name.contains(".part-")) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveByCopyTest, testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

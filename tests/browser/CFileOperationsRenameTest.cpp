// Rename and Paste put a file at a name without replacing what has it, on
// a FUSE FAT file system (no exclusive rename, no hard links) as in a plain
// folder.

#include "browser/CFileOperations.h"
#include "browser/CPasteJob.h"
#include "platform/NoReplaceRename.h"

#include "BrowserFixture.h"
#include "FatFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Result = CFileOperations::RenameResult;

// A folder on FAT (when `onFat`) or in the temporary file system.
class Ground
{
public:
    explicit Ground(bool onFat)
    {
        if (onFat)
            m_fat = std::make_unique<FatFileSystem>();
        m_path = m_fat ? m_fat->makeDir(QStringLiteral("here")) : m_dir.makeDir(QStringLiteral("here"));
    }
    QString skipReason() const { return m_fat && !m_fat->mounted() ? m_fat->skipReason() : QString(); }
    QString path() const { return m_path; }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_path + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }
    // Every entry below the folder, "name" or "folder/name", with the
    // bytes of each file ("name=bytes").
    QStringList contents() const
    {
        QStringList found;
        QDirIterator it(m_path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(m_path).relativeFilePath(path);
            found << (it.fileInfo().isDir() ? name + u'/' : name + u'=' + QString::fromUtf8(readFileBytes(path)));
        }
        found.sort();
        return found;
    }

private:
    TempDir m_dir;
    std::unique_ptr<FatFileSystem> m_fat;
    QString m_path;
};

struct RenameCase {
    const char* name;
    QStringList files; // "name=bytes", or "folder/" for an empty folder
    const char* from;
    const char* to;
    Result result;
    QStringList after;
};

void PrintTo(const RenameCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenameTest : public ::testing::TestWithParam<std::tuple<bool, RenameCase>>
{
};

// Fault guarded: on FUSE file systems (FAT, exFAT, phones, network shares)
// and NFS, which take no rename flags, every rename failed.
TEST_P(RenameTest, RenamesWithoutReplacing)
{
    const auto& [onFat, c] = GetParam();
    const Ground ground(onFat);
    if (const QString reason = ground.skipReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    for (const QString& file : c.files) {
        if (file.endsWith(u'/'))
            QDir(ground.path()).mkpath(file);
        else
            ground.write(file.section(u'=', 0, 0), file.section(u'=', 1).toUtf8());
    }
    QString reason;
    EXPECT_EQ(CFileOperations::Rename(ground.path(), QString::fromUtf8(c.from), QString::fromUtf8(c.to), &reason),
              c.result)
        << reason.toStdString();
    EXPECT_EQ(ground.contents(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Renames, RenameTest,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(
                           RenameCase{
                               "FileToAFreeName", {"a.txt=mine"}, "a.txt", "b.txt", Result::Renamed, {"b.txt=mine"}},
                           RenameCase{"FileToATakenName",
                                      {"a.txt=mine", "b.txt=theirs"},
                                      "a.txt",
                                      "b.txt",
                                      Result::TargetExists,
                                      {"a.txt=mine", "b.txt=theirs"}},
                           // Empty: fusefat itself loses what a folder it renames holds.
                           RenameCase{"FolderToAFreeName", {"d/"}, "d", "e", Result::Renamed, {"e/"}},
                           RenameCase{"FolderToAFolderName",
                                      {"d/x.txt=in", "e/"},
                                      "d",
                                      "e",
                                      Result::TargetExists,
                                      {"d/", "d/x.txt=in", "e/"}},
                           RenameCase{"MissingFile", {}, "gone.txt", "b.txt", Result::NotFound, {}})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "Fat_" : "Plain_") + std::get<1>(info.param).name;
    });

class CaseOnlyRenameTest : public ::testing::TestWithParam<bool>
{
};

// A change of case alone is made on a disk that takes both spellings for
// one name (FAT) as on one that does not; beside a file spelled exactly as
// the new name it is refused and nothing moves.
// Fault guarded: on FAT the exclusive rename's "name taken" was the file
// itself, and "photo.JPG" could not become "photo.jpg".
TEST_P(CaseOnlyRenameTest, ChangesTheCaseOfANameAndNeverReplaces)
{
    const Ground ground(GetParam());
    if (const QString reason = ground.skipReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ground.write(QStringLiteral("photo.JPG"), "mine");
    QString reason;
    EXPECT_EQ(CFileOperations::Rename(ground.path(), QStringLiteral("photo.JPG"), QStringLiteral("photo.jpg"), &reason),
              Result::Renamed)
        << reason.toStdString();
    EXPECT_EQ(ground.contents(), QStringList{QStringLiteral("photo.jpg=mine")});
    EXPECT_EQ(CFileOperations::Rename(ground.path(), QStringLiteral("photo.jpg"), QStringLiteral("Photo.Jpg"), &reason),
              Result::Renamed)
        << reason.toStdString();
    EXPECT_EQ(ground.contents(), QStringList{QStringLiteral("Photo.Jpg=mine")});
    if (GetParam())
        return; // FAT holds one spelling of a name only
    ground.write(QStringLiteral("photo.jpg"), "theirs");
    EXPECT_EQ(CFileOperations::Rename(ground.path(), QStringLiteral("Photo.Jpg"), QStringLiteral("photo.jpg"), &reason),
              Result::TargetExists);
    EXPECT_EQ(ground.contents(), (QStringList{QStringLiteral("Photo.Jpg=mine"), QStringLiteral("photo.jpg=theirs")}));
}

INSTANTIATE_TEST_SUITE_P(Grounds, CaseOnlyRenameTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Fat" : "Plain"); });

struct FatNameCase {
    const char* name;
    const char* newName;
    const char* held; // what the refusal names; "" for a trailing dot or space
};

void PrintTo(const FatNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class FatNameTest : public ::testing::TestWithParam<std::tuple<bool, FatNameCase>>
{
};

// A name a FAT disk cannot hold is refused there before anything is
// touched, naming what that disk does not allow; elsewhere it is a name.
// Fault guarded: fusefat said "Operation not permitted", or renamed the
// file to nothing it could list: the file was gone.
TEST_P(FatNameTest, IsRefusedOnFatBeforeAnythingIsTouched)
{
    const auto& [onFat, c] = GetParam();
    const Ground ground(onFat);
    if (const QString reason = ground.skipReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    ground.write(QStringLiteral("a.txt"), "mine");
    const QString newName = QString::fromUtf8(c.newName);
    QString reason;
    const Result result = CFileOperations::Rename(ground.path(), QStringLiteral("a.txt"), newName, &reason);
    if (!onFat) {
        EXPECT_EQ(result, Result::Renamed) << reason.toStdString();
        EXPECT_EQ(ground.contents(), QStringList{newName + QStringLiteral("=mine")});
        return;
    }
    EXPECT_EQ(result, Result::InvalidName);
    EXPECT_TRUE(reason.startsWith(QStringLiteral("This disk (fuse.fusefat) does not allow the characters ? * : < > \" "
                                                 "| \\ or control characters in a name, nor a name that ends in a "
                                                 "dot or a space; ")))
        << reason.toStdString();
    const QString held = QString::fromUtf8(c.held);
    EXPECT_TRUE(
        reason.endsWith(held.isEmpty() ? QStringLiteral(" ends in one.") : QStringLiteral(" holds ") + held + '.'))
        << reason.toStdString();
    EXPECT_EQ(ground.contents(), QStringList{QStringLiteral("a.txt=mine")});
}

INSTANTIATE_TEST_SUITE_P(
    Names, FatNameTest,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(FatNameCase{"Question", "a?.txt", "?"}, FatNameCase{"Star", "a*.txt", "*"},
                                         FatNameCase{"Colon", "a:b.txt", ":"}, FatNameCase{"Less", "a<b.txt", "<"},
                                         FatNameCase{"Greater", "a>b.txt", ">"}, FatNameCase{"Quote", "a\"b.txt", "\""},
                                         FatNameCase{"Bar", "a|b.txt", "|"}, FatNameCase{"Backslash", "a\\b.txt", "\\"},
                                         FatNameCase{"Control", "a\tb.txt", "control characters"},
                                         FatNameCase{"Several", "a?b*c?.txt", "? *"},
                                         FatNameCase{"TrailingDot", "a.txt.", ""},
                                         FatNameCase{"TrailingSpace", "a.txt ", ""})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "Fat_" : "Plain_") + std::get<1>(info.param).name;
    });

TEST(FatFileSystemTypeTest, FatDisksAreKnownByTheirType)
{
    for (const char* type : {"vfat", "msdos", "exfat", "fuse.fusefat", "fuse.exfat", "fuse.FAT32"})
        EXPECT_TRUE(CFileOperations::IsFatFileSystemType(type)) << type;
    for (const char* type : {"ext4", "tmpfs", "fuse.sshfs", "fuseblk", "ntfs3", ""})
        EXPECT_FALSE(CFileOperations::IsFatFileSystemType(type)) << type;
}

struct FaultScope {
    explicit FaultScope(NoReplaceRenameFault fault) { SetNoReplaceRenameFaultForTesting(fault); }
    ~FaultScope() { SetNoReplaceRenameFaultForTesting(NoReplaceRenameFault::None); }
};

// Fault guarded: a rename by link whose old name could not be removed left
// the file under both names.
TEST(RenameFaultTest, OldNameThatStaysUndoesTheRename)
{
    const Ground ground(false);
    ground.write(QStringLiteral("a.txt"), "mine");
    const FaultScope fault(NoReplaceRenameFault::OldNameStays);
    QString reason;
    EXPECT_EQ(CFileOperations::Rename(ground.path(), QStringLiteral("a.txt"), QStringLiteral("b.txt"), &reason),
              Result::Failed);
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EPERM)));
    EXPECT_EQ(ground.contents(), QStringList{QStringLiteral("a.txt=mine")});
}

class PasteTest : public ::testing::TestWithParam<bool>
{
};

// Copies get a free name, numbered when it is taken; a move within the
// file system is a rename, one from elsewhere a copy.
// Fault guarded: on FUSE file systems a pasted or moved copy "could not be
// given a free name", and a move within one left its file where it was.
TEST_P(PasteTest, CopiesAndMovesGetFreeNames)
{
    const Ground ground(GetParam());
    if (const QString reason = ground.skipReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    const TempDir elsewhere;
    const QString photo = elsewhere.writeFile(QStringLiteral("photo.jpg"), "photo");
    const QString target = ground.path() + QStringLiteral("/to");
    QDir().mkpath(target);

    // Files only: fusefat itself loses what a folder it renames holds.
    CPasteJob::Result result = paste({photo}, target, false);
    EXPECT_EQ(result.Pasted, QStringList{"photo.jpg"}) << result.Failures.join(u'\n').toStdString();
    result = paste({photo}, target, false);
    EXPECT_EQ(result.Pasted, QStringList{"photo (2).jpg"}) << result.Failures.join(u'\n').toStdString();
    const QString inPlace = ground.write(QStringLiteral("from/note.txt"), "note");
    result = paste({inPlace}, target, true);
    EXPECT_EQ(result.Pasted, QStringList{"note.txt"}) << result.Failures.join(u'\n').toStdString();
    const QString moving = elsewhere.writeFile(QStringLiteral("note.txt"), "other note");
    result = paste({moving}, target, true);
    EXPECT_EQ(result.Pasted, QStringList{"note (2).txt"}) << result.Failures.join(u'\n').toStdString();
    EXPECT_TRUE(result.Kept.isEmpty()) << result.Kept.join(u'\n').toStdString();

    EXPECT_EQ(ground.contents(), (QStringList{"from/", "to/", "to/note (2).txt=other note", "to/note.txt=note",
                                              "to/photo (2).jpg=photo", "to/photo.jpg=photo"}));
    EXPECT_FALSE(QFileInfo::exists(moving));
    EXPECT_TRUE(QFileInfo::exists(photo));
}

INSTANTIATE_TEST_SUITE_P(Grounds, PasteTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Fat" : "Plain"); });

// Fault guarded: a copy put in place by a link whose hidden temporary name
// could not be removed stayed under both names without a word.
TEST(PasteFaultTest, HiddenNameThatStaysIsSaid)
{
    const Ground ground(false);
    const TempDir elsewhere;
    const QString photo = elsewhere.writeFile(QStringLiteral("photo.jpg"), "photo");
    const FaultScope fault(NoReplaceRenameFault::OldNameStays);
    const CPasteJob::Result result = paste({photo}, ground.path(), false);
    EXPECT_EQ(result.Pasted, QStringList{"photo.jpg"});
    ASSERT_EQ(result.Failures.size(), 1);
    EXPECT_TRUE(
        result.Failures.first().startsWith(photo + QStringLiteral(": \"photo.jpg\" was made, but \".photo.jpg.part-")))
        << result.Failures.first().toStdString();
    EXPECT_TRUE(result.Failures.first().endsWith(QStringLiteral("could not be removed (%1): it is the same file")
                                                     .arg(QString::fromLocal8Bit(std::strerror(EPERM)))))
        << result.Failures.first().toStdString();
}

} // namespace

#include "tools/CPDFToolJobChecks.h"

#include "BlockingVolumeReader.h"
#include "engine/sources/CJobSources.h"
#include "NoThreadsToBeHad.h"
#include "platform/CBoundedPathQuery.h"
#include "StalledFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

DragDropFileItem item(const QString& path, quint64 size = 0)
{
    DragDropFileItem record;
    record.FullPath = path;
    record.Size = size;
    return record;
}

const QString kNameInvalid =
    QStringLiteral("Current destination PDF file name is invalid,\nplease enter destination PDF file name again.");
const QString kLocationInvalid = QStringLiteral(
    "Current destination PDF file location is invalid,\nplease set location of destination PDF file again.");

struct NameCase {
    const char* label;
    QString name;
    bool valid;
};

class FileNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(FileNameTest, RefusesTheWindowsCharactersAndNul)
{
    EXPECT_EQ(CPDFToolJobChecks::IsValidFileName(GetParam().name), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    ::testing::Values(NameCase{"plain", QStringLiteral("Report 2026"), true},
                      NameCase{"dots", QStringLiteral("a.b..c."), true},
                      NameCase{"unicode", QStringLiteral("Bericht \u00fcber \u6587\u4ef6"), true},
                      NameCase{"backslash", QStringLiteral("a\\b"), false},
                      NameCase{"colon", QStringLiteral("a:b"), false}, NameCase{"slash", QStringLiteral("a/b"), false},
                      NameCase{"star", QStringLiteral("a*"), false}, NameCase{"question", QStringLiteral("a?"), false},
                      NameCase{"quote", QStringLiteral("a\"b"), false}, NameCase{"less", QStringLiteral("<a"), false},
                      NameCase{"greater", QStringLiteral("a>"), false}, NameCase{"bar", QStringLiteral("a|b"), false},
                      NameCase{"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false}),
    [](const auto& info) { return std::string(info.param.label); });

class DestinationTest : public ::testing::Test
{
public:
    TempDir dir;
};

TEST_F(DestinationTest, ChecksInOrderAndJoinsWithOneSlash)
{
    const QString out = dir.makeDir(QStringLiteral("out"));
    const QString dotted = dir.makeDir(QStringLiteral("x."));
    dir.writeFile(QStringLiteral("file"), "x");
    struct Row {
        QString name;
        QString location;
        bool nameRequired;
        QString message;
        QString fullPath;
    } rows[] = {
        {QString(), out, true, QStringLiteral("Please enter destination PDF file name."), QString()},
        {QStringLiteral("   "), QString(), true, QStringLiteral("Please enter destination PDF file name."), QString()},
        {QStringLiteral("a"), QStringLiteral("  "), true,
         QStringLiteral("Please set location of destination PDF file."), QString()},
        // An empty location is told before a bad name.
        {QStringLiteral("a:b"), QString(), true, QStringLiteral("Please set location of destination PDF file."),
         QString()},
        {QStringLiteral("a\\b"), out, true, kNameInvalid, QString()},
        {QStringLiteral("a:b"), out, false, QString(), out + QStringLiteral("/a:b.pdf")},
        {QStringLiteral("a"), dir.filePath(QStringLiteral("missing")), true, kLocationInvalid, QString()},
        {QStringLiteral("a"), dir.filePath(QStringLiteral("file")), true, kLocationInvalid, QString()},
        {QStringLiteral("a"), out + QChar(0), true, kLocationInvalid, QString()},
        {QStringLiteral(" merged "), QStringLiteral(" ") + out + QStringLiteral("/ "), true, QString(),
         out + QStringLiteral("/merged.pdf")},
        // Trailing dots name another folder on Linux: kept.
        {QStringLiteral("m"), dotted, true, QString(), dotted + QStringLiteral("/m.pdf")},
        {QStringLiteral("m"), out + QStringLiteral("/.."), true, QString(), out + QStringLiteral("/../m.pdf")},
        {QStringLiteral("root"), QStringLiteral("/"), true, QString(), QStringLiteral("/root.pdf")},
    };
    for (const Row& row : rows) {
        CPDFToolJobChecks::Destination destination{row.name, row.location, QString()};
        EXPECT_EQ(CPDFToolJobChecks::CheckDestination(destination, row.nameRequired), row.message)
            << row.name.toStdString() << " | " << row.location.toStdString();
        EXPECT_EQ(destination.FullPath, row.fullPath) << row.name.toStdString();
        EXPECT_EQ(destination.Name, row.name.trimmed());
    }
}

// Fault guarded: the merger compared path texts without regard to case, so
// a link, "./", ".." or a hard link naming a source passed, and on Linux
// "/out/A.pdf" was refused for the different file "/out/a.pdf".
TEST_F(DestinationTest, DestinationIsASourceByAnySpelling)
{
    const QString out = dir.makeDir(QStringLiteral("out"));
    const QString source = dir.writeFile(QStringLiteral("out/a.pdf"), "%PDF");
    ASSERT_TRUE(QFile::link(source, out + QStringLiteral("/link.pdf")));
    ASSERT_EQ(
        ::link(QFile::encodeName(source).constData(), QFile::encodeName(out + QStringLiteral("/hard.pdf")).constData()),
        0);
    const std::vector<DragDropFileItem> sources{item(QString()), item(source)};
    const struct {
        QString destination;
        bool same;
    } rows[] = {
        {source, true},
        {out + QStringLiteral("/./a.pdf"), true},
        {out + QStringLiteral("/../out/a.pdf"), true},
        {out + QStringLiteral("/link.pdf"), true},
        {out + QStringLiteral("/hard.pdf"), true},
        {out + QStringLiteral("/A.pdf"), false},
        {out + QStringLiteral("/b.pdf"), false},
    };
    for (const auto& row : rows) {
        const QString message = CPDFToolJobChecks::CheckDestinationIsNoSource(row.destination, sources);
        EXPECT_EQ(!message.isEmpty(), row.same) << row.destination.toStdString();
        if (row.same) {
            EXPECT_TRUE(message.startsWith(
                QStringLiteral("Current destination PDF file name is same with one of source PDF files.\n")));
        }
    }
}

TEST_F(DestinationTest, MissingSourceFirstInListOrderIsNamed)
{
    const QString kept = dir.writeFile(QStringLiteral("kept.pdf"), "%PDF");
    const QString gone1 = dir.filePath(QStringLiteral("gone1.pdf"));
    const QString gone2 = dir.filePath(QStringLiteral("gone2.pdf"));
    EXPECT_EQ(
        CPDFToolJobChecks::CheckSourcesExist({item(kept), item(gone2), item(gone1)}),
        QStringLiteral("Can't access source PDF file \n\"%1\",\nplease remove it from source file list.").arg(gone2));
    EXPECT_EQ(CPDFToolJobChecks::CheckSourcesExist({item(kept)}), QString());
}

TEST_F(DestinationTest, FreeSpaceNamesTheMountPointAndTheShortfall)
{
    CJobSources::SetVolumeProbeForTesting([](const QString&) {
        return CJobSources::VolumeSpace{QStringLiteral("/media/usb"), 3000};
    });
    const std::vector<DragDropFileItem> sources{item(QStringLiteral("/a"), 1000), item(QStringLiteral("/b"), 2000)};
    EXPECT_EQ(CPDFToolJobChecks::CheckFreeSpace(QStringLiteral("/media/usb/out"), sources),
              QStringLiteral("Free space on disk /media/usb is not enough, please free at least 0 bytes on the disk."));
    EXPECT_EQ(CPDFToolJobChecks::CheckFreeSpace(QStringLiteral("/media/usb/out"), {item(QStringLiteral("/a"), 2999)}),
              QString());
    CJobSources::SetVolumeProbeForTesting(nullptr);
    // An empty job passes on a real volume that has any room.
    EXPECT_EQ(CPDFToolJobChecks::CheckFreeSpace(dir.path(), {}), QString());
}

// Fault guarded: a look that got no thread, whose disk was never asked,
// was told as a disk that does not answer.
TEST_F(DestinationTest, ALookThatGetsNoThreadIsToldAsSuch)
{
    const QString out = dir.makeDir(QStringLiteral("out"));
    const QString source = dir.writeFile(QStringLiteral("a.pdf"), "%PDF");
    CPDFToolJobChecks::Destination destination{QStringLiteral("m"), out, QString()};
    QString location;
    QString same;
    QString sources;
    {
        const NoThreadsToBeHad noThreads;
        location = CPDFToolJobChecks::CheckDestination(destination, true);
        same = CPDFToolJobChecks::CheckDestinationIsNoSource(out + QStringLiteral("/m.pdf"), {item(source)});
        sources = CPDFToolJobChecks::CheckSourcesExist({item(source)});
    }
    EXPECT_EQ(location, CPDFToolJobChecks::NoThreadText(out));
    EXPECT_EQ(same, CPDFToolJobChecks::NoThreadText(out + QStringLiteral("/m.pdf")));
    EXPECT_EQ(sources, CPDFToolJobChecks::NoThreadText(source));
    EXPECT_FALSE(location.contains(QStringLiteral("does not answer"))) << location.toStdString();
}

// Fault guarded: the free space was read in place on the GUI thread, and a
// destination on a volume that did not answer held the window for good.
TEST_F(DestinationTest, FreeSpaceOfADestinationWhoseDiskDoesNotAnswerIsRefusedAfterTheBound)
{
    BlockingVolumeReader reader({1'000'000, 1'000'000});
    const QString root = CBoundedPathQuery::VolumeRootOf(dir.path());
    EXPECT_EQ(CPDFToolJobChecks::CheckFreeSpace(dir.path(), {item(QStringLiteral("/a"), 1000)}),
              QStringLiteral("The disk %1 does not answer, please try again when it does.").arg(root));
    reader.release();
}

// The checks with the destination or a source on a disk that does not
// answer (a FUSE mount whose server went away, which only the test's own
// thread and the threads it starts meet).
class DeadDiskCheckTest : public DestinationTest
{
protected:
    void SetUp() override
    {
        dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("dead")), {QStringLiteral("a.pdf")});
        if (!dead->mounted())
            GTEST_SKIP() << dead->skipReason().toStdString();
        ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    }

    TempDir mounts;
    std::unique_ptr<StalledFileSystem> dead;
};

// Fault guarded: the location, the sources and the merger's destination
// were looked at on the GUI thread, which waited on the dead disk for good.
// Each check now fails with the disk's message, naming the disk that does
// not answer.
TEST_F(DeadDiskCheckTest, EachCheckIsRefusedWithTheDisksMessage)
{
    const QString text = CBoundedPathQuery::NoAnswerText(dead->path());
    CPDFToolJobChecks::Destination destination{QStringLiteral("m"), dead->path(), QString()};
    EXPECT_EQ(CPDFToolJobChecks::CheckDestination(destination, true), text);
    const QString source = dir.writeFile(QStringLiteral("a.pdf"), "%PDF");
    const QString silent = dead->filePath(QStringLiteral("a.pdf"));
    // The destination on the dead disk; a source there is left to the
    // check of the sources, which names it.
    EXPECT_EQ(CPDFToolJobChecks::CheckDestinationIsNoSource(dead->filePath(QStringLiteral("m.pdf")), {item(source)}),
              text);
    EXPECT_EQ(CPDFToolJobChecks::CheckDestinationIsNoSource(dir.filePath(QStringLiteral("m.pdf")),
                                                            {item(silent), item(source)}),
              QString());
    EXPECT_FALSE(CPDFToolJobChecks::CheckDestinationIsNoSource(source, {item(silent), item(source)}).isEmpty());
    EXPECT_EQ(CPDFToolJobChecks::CheckSourcesExist({item(source), item(silent)}), text);
}

} // namespace

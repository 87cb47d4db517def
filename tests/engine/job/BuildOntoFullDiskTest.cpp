// A destination disk that fills part-way through a build, while it still
// shows room (another program or a quota filled it): the PDF is not put
// in place, an older file of its name is kept, and the build says the
// destination's disk failed, not that a source could not be loaded.

#include "BuildRun.h"
#include "PdfCheck.h"
#include "RecordingFileSystem.h"

#include <QDir>

#include <cerrno>
#include <memory>
#include <random>

namespace {

// Each source's image data: noise, which no compression makes smaller.
// The writer holds a document's first megabyte in memory, so "All to One"
// sends the first two images to the disk while the second one loads.
constexpr int kSide = 450;
constexpr qint64 kImageBytes = qint64(kSide) * kSide * 3;
// The first image fits, the second does not.
constexpr qint64 kRoom = kImageBytes * 3 / 2;

const QByteArray kOlder = QByteArrayLiteral("the user's older file");

QImage noise(int seed)
{
    QImage image(kSide, kSide, QImage::Format_RGB888);
    std::mt19937 random(static_cast<unsigned>(seed));
    for (int y = 0; y < kSide; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < kSide * 3; ++x)
            line[x] = static_cast<uchar>(random());
    }
    return image;
}

struct FullDiskCase {
    const char* name;
    int buildMode; // 0 One to One, 1 All to One
    bool older; // a file of the failing destination's name is there
    int error;
    // What follows "Couldn't write <destination>" in the message.
    const char* said;
};

void PrintTo(const FullDiskCase& c, std::ostream* out)
{
    *out << c.name;
}

const char* const kFull = ": its disk is full.\nEnsure your free disk space is enough!";

class BuildOntoFullDiskTest : public BuildRunTest, public ::testing::WithParamInterface<FullDiskCase>
{
public:
    void SetUp() override
    {
        BuildRunTest::SetUp();
        backing = dir.makeDir(QStringLiteral("backing"));
        disk = std::make_unique<RecordingFileSystem>(out, backing);
        if (!disk->mounted())
            GTEST_SKIP() << disk->skipReason().toStdString();
        for (const char* name : {"a", "b", "c"}) {
            const QString path = source(QString::fromLatin1(name) + QStringLiteral(".png"));
            ASSERT_TRUE(ImageFixtures::writeImage(path, noise(name[0]), "PNG"));
            list.add(path);
        }
        general().WhenDestinationPDFFileExistedOptions = 1; // overwrite
        general().DestinationPDFFileNameString = QStringLiteral("all");
    }
    void TearDown() override { disk.reset(); }

    QStringList onTheDisk() const { return QDir(backing).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString backing;
    std::unique_ptr<RecordingFileSystem> disk;
};

// Fault guarded: the quiet image load took the destination's write error
// for an image that could not be loaded; the build skipped "b.png" and
// "c.png" as sources that could not be loaded, wrote on and put a damaged
// PDF (no cross-reference table) under the user's name, exit 3 for the
// sources' sake.
TEST_P(BuildOntoFullDiskTest, NothingDamagedIsPutInPlaceAndTheDiskIsBlamed)
{
    const FullDiskCase& c = GetParam();
    general().BuildMode = c.buildMode;
    const QString failing = c.buildMode == 1 ? QStringLiteral("all.pdf") : QStringLiteral("b.pdf");
    if (c.older)
        dir.writeFile(QStringLiteral("backing/") + failing, kOlder);
    disk->setFullAfter(kRoom, c.error);
    auto job = makeJob();
    run(*job);

    const QString written = c.buildMode == 1 ? QStringLiteral("No destination PDF file has been written.")
                                             : QStringLiteral("1 destination PDF file has been written.");
    EXPECT_EQ(prompts.texts().join(u'|').toStdString(),
              (QStringLiteral("Couldn't write ") + outPath(failing) + QString::fromUtf8(c.said)
               + QStringLiteral("|Building process stopped because of an error.\n") + written)
                  .toStdString());
    // A file-manager build ends with "stopped on an error" (exit 3).
    EXPECT_TRUE(job->StoppedOnError());
    EXPECT_FALSE(job->BuiltEverySource());

    QStringList expected;
    if (c.buildMode == 0)
        expected << QStringLiteral("a.pdf");
    if (c.older)
        expected << failing;
    expected.sort();
    // No temporary file either.
    EXPECT_EQ(onTheDisk(), expected);
    if (c.older) {
        EXPECT_EQ(readFileBytes(backing + u'/' + failing), kOlder);
    }
    if (c.buildMode == 0) {
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(backing + QStringLiteral("/a.pdf"), &report)) << report.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(backing + QStringLiteral("/a.pdf")), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, BuildOntoFullDiskTest,
    ::testing::Values(FullDiskCase{"AllToOne", 1, false, ENOSPC, kFull},
                      FullDiskCase{"AllToOneOverAnOlderFile", 1, true, ENOSPC, kFull},
                      FullDiskCase{"OneToOne", 0, false, ENOSPC, kFull},
                      FullDiskCase{"OneToOneOverAnOlderFile", 0, true, ENOSPC, kFull},
                      FullDiskCase{"QuotaUsedUp", 1, true, EDQUOT, ": your disk quota on its disk is used up."},
                      FullDiskCase{"InputOutputError", 0, true, EIO, ": its disk reported an input/output error."},
                      FullDiskCase{"FileTooLarge", 1, false, EFBIG, ": the file is larger than its disk can hold."},
                      FullDiskCase{"TurnedReadOnly", 0, false, EROFS, ": its disk is read-only."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

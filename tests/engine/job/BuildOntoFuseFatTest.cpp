// Builds onto a FUSE file system with neither the exclusive rename nor hard
// links (a FAT file system served by fusefat): every build mode, under Auto
// rename and Overwrite, with the name free, taken before the build and
// taken while the document is written. The PDF lands whole under the right
// name, another program's file is kept or replaced as the policy says, no
// temporary file is left, and the file opened at the end is the one built.

#include "BuildRun.h"
#include "EventWait.h"
#include "FatFileSystem.h"
#include "PdfCheck.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <tuple>

namespace {

enum class Clash { None, Before, During };

struct FatBuildCase {
    const char* name;
    int buildMode; // 0 One to One (a.png, b.png), 1 All to One ("album")
    int policy;
    Clash clash; // another program's file at the last document's name
    QStringList files; // what the folder holds afterwards
    QString opened; // the PDF opened at the end
    QString theirs; // where the other program's file stays ("" replaced or none)
};

void PrintTo(const FatBuildCase& c, std::ostream* os)
{
    *os << c.name;
}

const QByteArray kTheirs("another program's file");

// Each case on FAT, and in a plain folder of the temporary file system.
class BuildOntoFuseFatTest : public BuildRunTest, public ::testing::WithParamInterface<std::tuple<bool, FatBuildCase>>
{
public:
    void SetUp() override
    {
        BuildRunTest::SetUp();
        if (!std::get<0>(GetParam()))
            return;
        fat = std::make_unique<FatFileSystem>(true);
        if (!fat->mounted())
            return;
        out = fat->makeDir(QStringLiteral("out"));
        general().DestinationPDFFilePathString = out;
    }

    std::unique_ptr<FatFileSystem> fat;
};

QString lastName(const FatBuildCase& c)
{
    return c.buildMode == 1 ? QStringLiteral("album.pdf") : QStringLiteral("b.pdf");
}

// Whether the data of the file renamed to `name` (a path from the file
// system's root) went to the disk before the rename: a sync after the last
// write that came before it.
bool syncedBeforeRenameTo(const QStringList& requests, const QString& name)
{
    const qsizetype rename =
        requests.indexOf(QRegularExpression(QStringLiteral("^rename \\S+ ") + QRegularExpression::escape(name) + u'$'));
    if (rename < 0)
        return false;
    for (qsizetype at = rename - 1; at >= 0; --at) {
        if (requests.at(at).startsWith(QStringLiteral("fsync[")))
            return true;
        if (requests.at(at).startsWith(QStringLiteral("write[")))
            return false;
    }
    return false;
}

// Fault guarded: onto such a file system every build failed at the rename
// with "you have no permission to put the file there" (the exclusive rename
// gave EINVAL, the link fallback EPERM); Overwrite failed on the mode the
// file system cannot keep; a file replacing one whose name was taken during
// the build went over it unsynced; and after a clash the viewer was sent to
// the other program's file under the first name.
TEST_P(BuildOntoFuseFatTest, PdfLandsWholeUnderItsName)
{
    if (fat && !fat->mounted())
        GTEST_SKIP() << fat->skipReason().toStdString();
    const FatBuildCase& c = std::get<1>(GetParam());
    addImage(QStringLiteral("a.png"), "PNG", 1);
    addImage(QStringLiteral("b.png"), "PNG", 2);
    general().BuildMode = c.buildMode;
    general().DestinationPDFFileNameString = QStringLiteral("album");
    general().WhenDestinationPDFFileExistedOptions = c.policy;
    general().OpenPDFFileAutomatically = 1;
    const QString last = outPath(lastName(c));
    if (c.clash == Clash::Before) {
        QFile file(last);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTheirs);
    }
    QString opening;
    composer.beforeOpen = [&](const QString& destination) { opening = destination; };
    composer.beforeFinish = [&] {
        if (c.clash != Clash::During || opening != last)
            return;
        QFile file(last);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTheirs);
    };
    run();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Building complete successful.")});
    const auto entries = [this] {
        return QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    // The FUSE library keeps a replaced file under a hidden name until its
    // last close reaches the server, which comes after the close itself.
    pollUntil([&] { return !entries().join(u'|').contains(QStringLiteral(".fuse_hidden")); });
    EXPECT_EQ(entries(), c.files) << "no temporary file is left";
    for (const QString& name : c.files) {
        if (name == c.theirs) {
            EXPECT_EQ(readFileBytes(outPath(name)), kTheirs);
            continue;
        }
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(name), &report)) << name.toStdString() << report.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(outPath(name)), c.buildMode == 1 ? 2 : 1) << name.toStdString();
    }
    EXPECT_TRUE(log.events().contains(QStringLiteral("open:") + outPath(c.opened)))
        << log.events().join(u'|').toStdString();
    if (fat && c.policy == ExistsOverwrite && c.clash != Clash::None) {
        EXPECT_TRUE(syncedBeforeRenameTo(fat->requests(), QStringLiteral("/out/") + lastName(c)))
            << "the replacing file reached the disk only after the old one went";
    }
}

const QStringList kBoth{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")};
const QStringList kBothNumbered{QStringLiteral("a.pdf"), QStringLiteral("b (1).pdf"), QStringLiteral("b.pdf")};
const QStringList kAlbum{QStringLiteral("album.pdf")};
const QStringList kAlbumNumbered{QStringLiteral("album (1).pdf"), QStringLiteral("album.pdf")};

const FatBuildCase kFatBuildCases[] = {
    FatBuildCase{"OneToOneFree", 0, ExistsAutoRename, Clash::None, kBoth, "b.pdf", ""},
    FatBuildCase{"OneToOneAutoRenameTakenBefore", 0, ExistsAutoRename, Clash::Before, kBothNumbered, "b (1).pdf",
                 "b.pdf"},
    FatBuildCase{"OneToOneAutoRenameTakenDuring", 0, ExistsAutoRename, Clash::During, kBothNumbered, "b (1).pdf",
                 "b.pdf"},
    FatBuildCase{"OneToOneOverwriteTakenBefore", 0, ExistsOverwrite, Clash::Before, kBoth, "b.pdf", ""},
    FatBuildCase{"OneToOneOverwriteTakenDuring", 0, ExistsOverwrite, Clash::During, kBoth, "b.pdf", ""},
    FatBuildCase{"AllToOneFree", 1, ExistsAutoRename, Clash::None, kAlbum, "album.pdf", ""},
    FatBuildCase{"AllToOneAutoRenameTakenBefore", 1, ExistsAutoRename, Clash::Before, kAlbumNumbered, "album (1).pdf",
                 "album.pdf"},
    FatBuildCase{"AllToOneAutoRenameTakenDuring", 1, ExistsAutoRename, Clash::During, kAlbumNumbered, "album (1).pdf",
                 "album.pdf"},
    FatBuildCase{"AllToOneOverwriteTakenBefore", 1, ExistsOverwrite, Clash::Before, kAlbum, "album.pdf", ""},
    FatBuildCase{"AllToOneOverwriteTakenDuring", 1, ExistsOverwrite, Clash::During, kAlbum, "album.pdf", ""}};

INSTANTIATE_TEST_SUITE_P(Builds, BuildOntoFuseFatTest,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kFatBuildCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Fat_" : "Plain_")
                                    + std::get<1>(info.param).name;
                         });

} // namespace

// Hostile sources (made to crash, hang or exhaust the PDF layer) amid good
// ones, through whole builds: a build and a list-mode build each end with
// the same closing message (a list-mode build shows none only when it built
// every source) and finish, every file they leave is valid, and no
// temporary file or TIFF copy remains; Cancel while the hostile source is
// built ends either at once.

#include "BuildRun.h"
#include "HostileFiles.h"
#include "PdfCheck.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <utility>

namespace {

const QString kSuccess = QStringLiteral("Building complete successful.");
const QString kCanceled = QStringLiteral("Building process has been canceled.");
const QString kTiffPageLine = QStringLiteral("\n1 page of multi-page TIFF files could not be converted.");

// The ending of a build that built the others but not this source.
QString skippedEnding(const char* name, const char* reason, const QString& pagesLine = {})
{
    return QStringLiteral("Building complete, but not every source file was built.") + pagesLine
           + QStringLiteral("\n\n1 source file was skipped; it was not built:\n\"%1\": %2")
                 .arg(QLatin1String(name), QLatin1String(reason));
}

const char* const kDamagedPdf = "damaged, or not a PDF file";
const char* const kAboveTheLimit = "the image has more than 268435456 pixels, the limit";
const char* const kUnreadable = "cannot be read";

struct HostileSource {
    const char* name; // with the extension the build goes by
    std::function<QByteArray()> make; // null: a FIFO
    int pages; // pages it gives (once its damage is held in)
    QString ending; // the build's closing message
};

void PrintTo(const HostileSource& source, std::ostream* out)
{
    *out << source.name;
}

class BuildHostileSourcesTest : public BuildRunTest, public ::testing::WithParamInterface<HostileSource>
{
public:
    void SetUp() override
    {
        BuildRunTest::SetUp();
        sheet.snapshot.PageOptions.PageSizeStandard_ComboIndex = 0; // the page is the image
        general().BuildMode = 1;
        general().DestinationPDFFileNameString = QStringLiteral("all");
        addImage(QStringLiteral("a.png"), "PNG", 1);
        const QString bad = source(QString::fromLatin1(GetParam().name));
        if (GetParam().make)
            EXPECT_TRUE(HostileFiles::write(bad, GetParam().make()));
        else
            EXPECT_EQ(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        list.add(bad);
        // As listed before the file was swapped for this one: large enough
        // to be built (a FIFO lists as empty, the PNG is a few bytes).
        list.items.last().Size = std::max<quint64>(list.items.last().Size, 4096);
        addImage(QStringLiteral("c.png"), "PNG", 2);
    }

    // What is left in "out" is the one destination, valid, with the good
    // pages and what the hostile source gives; nothing else, below the
    // data folder neither.
    void expectOnlyTheDestination(int pages)
    {
        const QStringList left = dir.fileNames(QStringLiteral("out"));
        EXPECT_EQ(left, QStringList{QStringLiteral("all.pdf")}) << left.join(QLatin1Char('|')).toStdString();
        QString report;
        EXPECT_TRUE(PdfCheck::qpdfCheck(outPath(QStringLiteral("all.pdf")), &report)) << report.toStdString();
        EXPECT_EQ(PdfCheck::pageCount(outPath(QStringLiteral("all.pdf"))), pages);
        EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(QLatin1Char('|')).toStdString();
    }
};

TEST_P(BuildHostileSourcesTest, BuildEndsWithItsMessageAndTheGoodPages)
{
    auto job = makeJob();
    run(*job);
    EXPECT_EQ(prompts.texts(), QStringList{GetParam().ending}) << prompts.texts().join(QLatin1Char('|')).toStdString();
    expectOnlyTheDestination(2 + GetParam().pages);
}

TEST_P(BuildHostileSourcesTest, ListModeBuildFinishesWithTheGoodPages)
{
    auto job = makeJob(true);
    run(*job);
    const QStringList ending = GetParam().ending == kSuccess ? QStringList() : QStringList{GetParam().ending};
    EXPECT_EQ(messages(), ending) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(log.events().value(log.events().size() - 1), QStringLiteral("finish"));
    expectOnlyTheDestination(2 + GetParam().pages);
}

TEST_P(BuildHostileSourcesTest, CancelWhileTheHostileSourceIsBuiltEndsTheBuild)
{
    for (const bool listMode : {false, true}) {
        SCOPED_TRACE(listMode ? "list mode" : "window");
        QFile::remove(outPath(QStringLiteral("all.pdf")));
        const qsizetype shown = prompts.texts().size();
        auto job = makeJob(listMode);
        composer.beforeSource = [&job](const BuildSource& source, IBuildHost&) {
            if (source.Index == 1)
                job->OnCancelButton();
        };
        run(*job);
        EXPECT_EQ(job->GetBuildState(), BuildCancelled);
        EXPECT_EQ(prompts.texts().mid(shown), QStringList{kCanceled});
        // The page placed before the cancel is kept, as with any source.
        expectOnlyTheDestination(1);
    }
}

// Fault guarded: the question about an image refused as too large named
// the file but not the limit, so that the user could not tell what was
// wrong with it.
TEST_F(BuildRunTest, QuestionAboutATooLargeImageNamesTheFileAndTheLimit)
{
    general().SkipUnsupportedFile = 0;
    general().BuildMode = 1;
    general().DestinationPDFFileNameString = QStringLiteral("all");
    addImage(QStringLiteral("a.png"), "PNG", 1);
    for (const auto& [name, bytes] :
         {std::pair{QStringLiteral("bomb.png"), HostileFiles::pngBomb(40000, 40000, 1 << 20)},
          std::pair{QStringLiteral("huge.tif"), HostileFiles::tiffHeader(100000, 100000)}}) {
        const QString path = source(name);
        ASSERT_TRUE(HostileFiles::write(path, bytes));
        list.add(path);
    }
    prompts.push(MessageResult::Yes, false);
    prompts.push(MessageResult::Yes, false);
    auto job = makeJob();
    run(*job);
    const QString limit = QStringLiteral("The image is too large: it has more than 268435456 pixels, the limit.\n");
    EXPECT_EQ(
        prompts.texts(),
        (QStringList{QStringLiteral("Can't load image file \"bomb.png\".\n") + limit
                         + QStringLiteral("Do you want to continue building next file?"),
                     QStringLiteral("Can't load page 1 of \"huge.tif\".\n") + limit
                         + QStringLiteral("Do you want to continue building next page?"),
                     QStringLiteral("Building complete, but not every source file was built.") + kTiffPageLine
                         + QStringLiteral("\n\n2 source files were skipped; they were not built:\n"
                                          "\"bomb.png\": the image has more than 268435456 pixels, the "
                                          "limit\n\"huge.tif\": the image has more than 268435456 pixels, the limit")}))
        << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PdfCheck::pageCount(outPath(QStringLiteral("all.pdf"))), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BuildHostileSourcesTest,
    ::testing::Values(HostileSource{"PageTreeChain.pdf", [] { return HostileFiles::pageTreeChain(100000); }, 0,
                                    skippedEnding("PageTreeChain.pdf", kDamagedPdf)},
                      HostileSource{"ResourceChain.pdf", [] { return HostileFiles::resourceChain(100000); }, 0,
                                    skippedEnding("ResourceChain.pdf", kDamagedPdf)},
                      HostileSource{"ResourcesIntoPageTree.pdf", [] { return HostileFiles::resourcesIntoPageTree(); },
                                    1, kSuccess},
                      HostileSource{"DuplicatedKids.pdf", [] { return HostileFiles::duplicatedKids(40); }, 1, kSuccess},
                      HostileSource{"ContentBomb.pdf", [] { return HostileFiles::contentBomb(3, 300); }, 0,
                                    skippedEnding("ContentBomb.pdf", kDamagedPdf)},
                      HostileSource{"GigapixelHeader.tif", [] { return HostileFiles::tiffHeader(100000, 100000); }, 0,
                                    skippedEnding("GigapixelHeader.tif", kAboveTheLimit, kTiffPageLine)},
                      HostileSource{"GigapixelHeader.png", [] { return HostileFiles::pngHeader(100000, 100000); }, 0,
                                    skippedEnding("GigapixelHeader.png", kAboveTheLimit)},
                      HostileSource{"Bomb.png", [] { return HostileFiles::pngBomb(40000, 40000, 1536 * 1024); }, 0,
                                    skippedEnding("Bomb.png", kAboveTheLimit)},
                      HostileSource{"Fifo.pdf", nullptr, 0, skippedEnding("Fifo.pdf", kUnreadable)},
                      HostileSource{"Fifo.tif", nullptr, 0, skippedEnding("Fifo.tif", kUnreadable)}),
    [](const auto& info) {
        std::string name = info.param.name;
        name[name.find('.')] = '_';
        return name;
    });

} // namespace

// A folder as old archives and other systems' USB sticks leave it: names
// that are not valid UTF-8, browsed and built under their own names.

#include "BrowserFixture.h"

#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "browser/CFolderTreeView.h"
#include "browser/CShellItemModel.h"
#include "BuildJobFakes.h"
#include "controls/combos/CHistoryCombo.h"
#include "ImageFixtures.h"
#include "MiniPdf.h"
#include "PdfCheck.h"
#include "platform/LocalFileName.h"
#include "RawNames.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Builds every file of the browsed folder with the given settings, as the
// Build button does; the job's messages ("message:" lines) in `messages`.
// False when the job's checks refused to start.
bool buildAll(CFileBrowser& browser, const std::function<void(GeneralSettingsValues&)>& set, QStringList& messages)
{
    // `general` refers into the sheet's own snapshot, so whatever `set` changes is what the job
    // gets from the sheet.
    FakeSheet sheet;
    GeneralSettingsValues& general = sheet.snapshot.General;
    // Set before the caller's function runs, so a test can still override it.
    general.SkipUnsupportedFile = 1;
    set(general);
    // The log and the fakes are declared before the job that uses them, so they outlive it.
    EventLog log;
    FakeView view{log};
    FakePower power{&log};
    ScriptedPrompts prompts;
    CCreatingDestinationPDFFileDlg job(&sheet, &browser, false);
    job.SetSourceSelection(1);
    job.SetPowerService(&power);
    job.SetView(&view, &view, &view);
    // The source selection, power service and view have to be in place by now, since the checks
    // run here. On false the build is not run.
    const bool started = job.OnInitDialog();
    if (started)
        job.BuildToPdf();
    // Collected in both cases: after a refusal the messages tell why.
    messages = log.events().filter(QStringLiteral("message:"));
    return started;
}

// Holds a folder "odd" with two PDFs of two pages each, a JPEG and a subfolder with a PDF, where
// each name directly in "odd" has a byte that is not valid UTF-8. Files are first made under a
// plain name and then moved to the odd one.
class RawByteNamesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = dir.makeDir(QStringLiteral("odd"));
        // This name and the next differ only in the invalid byte, so any decoding that replaces
        // such bytes makes them one. In these literals the dot ends the hex escape; a letter from
        // a to f there would be read as part of it.
        place(makePdf(), "a\xff.pdf");
        place(makePdf(), "a\xfe.pdf");
        place(makeJpeg(1), "c\xff.jpg");
        inner = RawNames::join(folder, "dir\xff");
        // The folder is made with the system call on the encoded bytes, so the name on disk is
        // exactly the one meant.
        ASSERT_EQ(::mkdir(LocalFileName::Encode(inner).constData(), 0700), 0);
        ASSERT_TRUE(RawNames::moveTo(makePdf(), RawNames::join(inner, "inner.pdf")));
        // Static like the sort directions, so TearDown has to undo it for the tests that follow.
        ShellNamespace::SetSandboxForTesting(dir.path());
        CFolderListingModel::ResetSortDirections();
    }
    void TearDown() override { ShellNamespace::SetSandboxForTesting(QString()); }

    QString makePdf()
    {
        // Every call writes to the same path, so the file must be moved away before the next one
        // is made.
        const QString path = dir.filePath(QStringLiteral("made.pdf"));
        EXPECT_TRUE(ImageFixtures::writePdf(path, QList<QSizeF>(2, QSizeF(200, 280)), QStringLiteral("made")));
        return path;
    }
    QString makeJpeg(int seed)
    {
        const QString path = dir.filePath(QStringLiteral("made.jpg"));
        EXPECT_TRUE(ImageFixtures::writeImage(path, ImageFixtures::pattern(60, 40, seed), "JPEG"));
        return path;
    }
    void place(const QString& made, const QByteArray& name)
    {
        ASSERT_TRUE(RawNames::moveTo(made, RawNames::join(folder, name)));
    }

    void browse(CFileBrowser& browser, const QString& path)
    {
        // A failed ASSERT in here leaves only this helper; the test that called it goes on.
        browser.Navigate(path);
        ASSERT_TRUE(waitUntil([&] {
            return !browser.IsLooking() && browser.Listing()->IsLoaded() && !browser.Tree()->IsSelecting()
                   && browser.Listing()->CurrentFolder() == path;
        }));
    }

    QString shownName(CFileBrowser& browser, const QByteArray& name)
    {
        // The row is looked up by the decoded name and not by the text shown. A missing name gives
        // an empty string, so the comparison fails instead of reading row -1.
        const int row = browser.Listing()->RowOfName(LocalFileName::Decode(name));
        return row < 0 ? QString() : browser.Listing()->index(row, 0).data().toString();
    }

    void build(CFileBrowser& browser, const std::function<void(GeneralSettingsValues&)>& set)
    {
        ASSERT_TRUE(buildAll(browser, set, messages)) << messages.join(u'\n').toStdString();
    }

    int checkedPages(const QString& pdf) { return RawNames::checkedPageCount(pdf, dir.path()); }

    TempDir dir;
    // Declared after `dir`, so it is destroyed while that folder still exists.
    RawNames::Sweeper sweeper{dir.path()};
    TempDir data;
    // Points the per-user data folder at a temporary one, so the tests do not use the real one.
    // `data` has to be declared first, as its path is read here.
    const ScopedEnv dataHome{"XDG_DATA_HOME", QFile::encodeName(data.path())};
    QString folder;
    QString inner;
    QStringList messages;
};

} // namespace

// Fault guarded: "a\xff.pdf" and "a\xfe.pdf" both showed as "a\uFFFD.pdf",
// and the folder "dir\xff" holding a PDF opened empty.
TEST_F(RawByteNamesTest, NamesShowTheirBytesAndTheOddFolderListsItsPdf)
{
    CFileBrowser browser;
    browse(browser, folder);
    // The byte 0xFF is shown as four characters: a backslash, an x and two capital hex digits.
    EXPECT_EQ(shownName(browser, "a\xff.pdf"), QStringLiteral("a\\xFF.pdf"));
    EXPECT_EQ(shownName(browser, "a\xfe.pdf"), QStringLiteral("a\\xFE.pdf"));
    EXPECT_EQ(shownName(browser, "dir\xff"), QStringLiteral("dir\\xFF"));
    // The PDF information is read from the file itself.
    ASSERT_TRUE(waitUntil([&] { return browser.Model()->PdfInfoPending() == 0; }));
    const int row = browser.Listing()->RowOfName(LocalFileName::Decode("a\xff.pdf"));
    ASSERT_GE(row, 0);
    // The two pages `makePdf` writes. A file that could not be opened under its own name would
    // have no such count.
    EXPECT_EQ(browser.Listing()->Item(row).PageCountText, QStringLiteral("2"));

    browse(browser, inner);
    EXPECT_EQ(shownName(browser, "inner.pdf"), QStringLiteral("inner.pdf"));
}

// The address bar shows the folder with its escapes, and Enter on that
// text goes back to the folder.
TEST_F(RawByteNamesTest, TheAddressBarShowsAndReadsTheEscapes)
{
    CFileBrowser browser;
    browse(browser, inner);
    CHistoryCombo* combo = browser.AddressBar()->GetHistoryCombo();
    EXPECT_EQ(combo->currentText(), LocalFileName::Display(inner));
    EXPECT_TRUE(combo->currentText().endsWith(QStringLiteral("/dir\\xFF")));
    // Leaves the folder first, so that Enter really has to go somewhere.
    browse(browser, folder);
    // The typed text is the escaped form, not the path itself, so the address bar has to turn
    // "\xFF" back into the byte.
    combo->setEditText(LocalFileName::Display(inner));
    QTest::keyClick(combo->GetEditCtrl(), Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return browser.Listing()->IsLoaded() && browser.Listing()->CurrentFolder() == inner; }));
    EXPECT_GE(browser.Listing()->RowOfName(QStringLiteral("inner.pdf")), 0);
}

TEST_F(RawByteNamesTest, AllToOneReadsEverySourceAndWritesTheOddDestinationName)
{
    // Beside "odd" and not in it, so the output folder is not among the browsed entries.
    const QString out = RawNames::join(dir.path(), "out\xff");
    ASSERT_EQ(::mkdir(LocalFileName::Encode(out).constData(), 0700), 0);
    {
        CFileBrowser browser;
        browse(browser, folder);
        build(browser, [&](GeneralSettingsValues& general) {
            general.DestinationPDFFilePathOptions = 1;
            general.DestinationPDFFilePathString = out;
            // Mode 1 joins all sources into one PDF; mode 0, in the next test, writes one for
            // each.
            general.BuildMode = 1;
            general.DestinationPDFFileNameOptions = 1;
            // Given without an extension; the file expected below has ".pdf" added after the odd
            // byte.
            general.DestinationPDFFileNameString = LocalFileName::Decode("dst\xfe");
        });
    }
    EXPECT_EQ(RawNames::entries(out), QStringList{LocalFileName::Decode("dst\xfe.pdf")})
        << messages.join(u'\n').toStdString();
    // Two PDFs of 2 pages and a picture of 1 make 5. With the PDF in the subfolder it would be 7.
    EXPECT_EQ(checkedPages(RawNames::join(out, "dst\xfe.pdf")), 5);
}

TEST_F(RawByteNamesTest, OneToOneWritesEachPdfUnderItsSourcesName)
{
    const QString out = dir.makeDir(QStringLiteral("out"));
    {
        CFileBrowser browser;
        browse(browser, folder);
        build(browser, [&](GeneralSettingsValues& general) {
            general.DestinationPDFFilePathOptions = 1;
            general.DestinationPDFFilePathString = out;
            general.BuildMode = 0;
            // With 0 the names come from the sources, so no name string is set.
            general.DestinationPDFFileNameOptions = 0;
        });
    }
    // Three sources give three files, the JPEG's with its extension changed to ".pdf". Had the two
    // "a" names been merged, there would be fewer.
    EXPECT_EQ(RawNames::entries(out),
              (QStringList{LocalFileName::Decode("a\xfe.pdf"), LocalFileName::Decode("a\xff.pdf"),
                           LocalFileName::Decode("c\xff.pdf")}))
        << messages.join(u'\n').toStdString();
    EXPECT_EQ(checkedPages(RawNames::join(out, "a\xff.pdf")), 2);
    EXPECT_EQ(checkedPages(RawNames::join(out, "c\xff.pdf")), 1);
}

namespace {

// One destination name that must be refused, with the build mode it is tried in.
struct RefusedName {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* destination;
    int buildMode;
};

// Carries only the parameter; the test body makes its own folders and sets and resets the sandbox
// itself.
class RefusedDestinationNameTest : public testing::TestWithParam<RefusedName>
{
};

} // namespace

// Fault guarded: "../escaped" from a project file or the profile wrote the
// PDF above the chosen folder; an empty name wrote a hidden ".pdf".
TEST_P(RefusedDestinationNameTest, IsRefusedWithAMessageAndNothingIsWritten)
{
    const RefusedName& c = GetParam();
    TempDir dir;
    // Two levels deep, so that an escape still lands inside the temporary folder where it can be
    // seen: from a/b/out, "../escaped" leads to a/b and "../../x" leads to a.
    const QString sources = dir.makeDir(QStringLiteral("a/b"));
    const QString out = dir.makeDir(QStringLiteral("a/b/out"));
    ASSERT_TRUE(ImageFixtures::writeImage(sources + QStringLiteral("/p.jpg"), ImageFixtures::pattern(60, 40), "JPEG"));
    ShellNamespace::SetSandboxForTesting(dir.path());
    QStringList messages;
    {
        TempDir data;
        // Set before the browser is made and, as locals go in reverse order, still in force until
        // the browser is gone.
        const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(data.path()));
        CFileBrowser browser;
        browser.Navigate(sources);
        ASSERT_TRUE(waitUntil([&] {
            return !browser.IsLooking() && !browser.Tree()->IsSelecting() && browser.Listing()->IsLoaded()
                   && browser.Listing()->CurrentFolder() == sources;
        }));
        EXPECT_FALSE(buildAll(
            browser,
            [&](GeneralSettingsValues& general) {
                general.DestinationPDFFilePathOptions = 1;
                general.DestinationPDFFilePathString = out;
                general.BuildMode = c.buildMode;
                general.DestinationPDFFileNameOptions = 1;
                general.DestinationPDFFileNameString = QString::fromUtf8(c.destination);
            },
            messages));
    }
    ShellNamespace::SetSandboxForTesting(QString());
    // Has to stop the test on a mismatch, because `first` below must not be called on an empty
    // list.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    // Ties the refusal to the name: a build refused for some other reason would not pass.
    EXPECT_TRUE(messages.first().contains(QStringLiteral("file name"))) << messages.first().toStdString();
    EXPECT_TRUE(dir.fileNames(QStringLiteral("a/b/out")).isEmpty())
        << dir.fileNames(QStringLiteral("a/b/out")).join(u' ').toStdString();
    // Where "../escaped" or "../up" would have landed; the next check covers "../../x". Only files
    // count here, so the folders "out" and "b" do not appear.
    EXPECT_EQ(dir.fileNames(QStringLiteral("a/b")), QStringList{"p.jpg"});
    EXPECT_TRUE(dir.fileNames(QStringLiteral("a")).isEmpty());
}

// Both modes are covered because the string is used differently: as the whole name in mode 1 and
// as a prefix in mode 0. An empty one is refused in both.
INSTANTIATE_TEST_SUITE_P(Names, RefusedDestinationNameTest,
                         testing::Values(RefusedName{"ParentAllToOne", "../escaped", 1},
                                         RefusedName{"DeeperAllToOne", "../../x", 1},
                                         RefusedName{"EmptyAllToOne", "", 1}, RefusedName{"DotDotAllToOne", "..", 1},
                                         RefusedName{"ParentPrefixOneToOne", "../up", 0},
                                         RefusedName{"EmptyPrefixOneToOne", "", 0}),
                         [](const testing::TestParamInfo<RefusedName>& info) { return std::string(info.param.name); });

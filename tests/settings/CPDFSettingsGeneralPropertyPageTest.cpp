/*
 * Exercises the general settings page: build mode, destination file name and destination folder.
 * It checks which input OK refuses and with what message, how a typed folder is normalised before
 * it is committed, and how the file list active in the main frame decides which of two stored
 * folder settings is in use. The fixture hands a fake main frame to the sheet before loading;
 * tests set its active list or folder before they open a run. Most runs sit in their own block, so
 * the driver is gone before the committed values are examined. Tables supply the inputs, some as
 * lambdas that act on the driver.
 */
#include "settings/CPDFSettingsGeneralPropertyPage.h"

#include "ScriptedPrompts.h"
#include "SheetDriver.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QApplication>
#include <QDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kAllToOne = QStringLiteral("Convert all source files to one PDF file (\"All to One\" mode)");
const QString kOneToOne = QStringLiteral("Convert one source file to one PDF file (\"One to One\" mode)");
const QString kSameName = QStringLiteral("Destination PDF file name is same as source file name");
const QString kSetName = QStringLiteral("Set destination PDF file name:");
const QString kSamePath = QStringLiteral("Destination PDF file path is same as source file path");
const QString kSetPath = QStringLiteral("Set destination PDF file path:");
const QString kName = QStringLiteral("DestinationPDFFileNameString");
const QString kPath = QStringLiteral("DestinationPDFFilePathString");

class GeneralPageTest : public ::testing::Test
{
protected:
    GeneralPageTest()
    {
        // The folder and the frame are ready before the load, because an empty destination folder
        // is filled from the one the frame shows.
        frame.folder = dir.makeDir(QStringLiteral("listing"));
        sheet.SetMainFrame(&frame);
        sheet.LoadPDFSettings();
    }
    CPDFSettingsGeneralPropertyPage& general() { return *sheet.GetGeneralPropertyPage(); }

    // Members are destroyed in reverse order. The sheet is given a pointer to frame, so frame has
    // to be declared before it and outlive it; the profile and the folder do as well.
    TempProfile profile;
    TempDir dir;
    FakeMainFrame frame;
    CPDFSettingsPropertySheet sheet;
    ScriptedPrompts prompts;
};

} // namespace

// One way to make the page invalid, with the refusal it must cause. message is compared as a
// whole, and field is the object name of the line edit that has to receive the focus.
struct GeneralCheckCase {
    const char* name;
    // The test folder comes in as an argument because the rows are built when the suite is
    // registered, before a fixture with its folder exists.
    std::function<void(SheetDriver&, const TempDir&)> input;
    const char* message;
    MessageIcon icon;
    const char* field;
};

class GeneralCheckTable : public GeneralPageTest, public ::testing::WithParamInterface<GeneralCheckCase>
{
};

TEST_P(GeneralCheckTable, RefusesWithItsMessageAndSelectsTheField)
{
    const GeneralCheckCase& c = GetParam();
    // The "AllToOneWithoutAName" row changes the build mode in the controls, so a page that
    // committed before checking would differ from this value at the end.
    const int before = general().Committed().BuildMode;
    {
        SheetDriver run(sheet);
        c.input(run, dir);
        EXPECT_FALSE(run.ok());
        // Exactly one message: the first failed check ends the attempt. It is an ASSERT because
        // first() below needs a request to be there.
        ASSERT_EQ(prompts.requests().size(), 1);
        const MessageRequest request = prompts.requests().first();
        EXPECT_EQ(request.text.toStdString(), c.message);
        EXPECT_EQ(request.caption, QStringLiteral("General Settings"));
        EXPECT_EQ(request.icon, c.icon);
        QLineEdit* field = run.edit(QLatin1String(c.field));
        EXPECT_EQ(run.dialog().focusWidget(), field);
        // The whole text is selected, so the next key typed replaces it. For an empty field both
        // sides are empty strings, and the focus check above is what tells the fields apart.
        EXPECT_EQ(field->selectedText(), field->text());
        EXPECT_EQ(run.dialog().GetActivePage(), &general());
    }
    EXPECT_EQ(general().Committed().BuildMode, before); // nothing of the page committed
}

// Missing input, an empty name or folder, is a Warning; input that is present but unusable is an
// Error. The two folder errors share a message, whether the path leads nowhere or to a file.
INSTANTIATE_TEST_SUITE_P(
    Checks, GeneralCheckTable,
    ::testing::Values(
        GeneralCheckCase{"AllToOneWithoutAName", [](SheetDriver& run, const TempDir&) { run.click(kAllToOne); },
                         "Please enter destination PDF file name.", MessageIcon::Warning,
                         "DestinationPDFFileNameString"},
        GeneralCheckCase{"NameWithAnAsterisk",
                         [](SheetDriver& run, const TempDir&) {
                             run.click(kSetName);
                             run.type(kName, QStringLiteral("a*b"));
                         },
                         "File name can't include following characters:\n\\ / : * ? \" < > |", MessageIcon::Error,
                         "DestinationPDFFileNameString"},
        GeneralCheckCase{"NameWithABar",
                         [](SheetDriver& run, const TempDir&) {
                             run.click(kSetName);
                             run.type(kName, QStringLiteral("left|right"));
                         },
                         "File name can't include following characters:\n\\ / : * ? \" < > |", MessageIcon::Error,
                         "DestinationPDFFileNameString"},
        GeneralCheckCase{"EmptyFolder",
                         [](SheetDriver& run, const TempDir&) {
                             // The folder field is disabled under "same as source", so the other
                             // choice is made before typing.
                             run.click(kSetPath);
                             // The field shows the listing's folder when the run opens, so it has
                             // to be cleared to reach the empty case.
                             run.type(kPath, QString());
                         },
                         "Please set destination PDF file path.", MessageIcon::Warning, "DestinationPDFFilePathString"},
        GeneralCheckCase{"MissingFolder",
                         [](SheetDriver& run, const TempDir& dir) {
                             run.click(kSetPath);
                             // filePath() where other tests use makeDir(): the row needs a path
                             // with no folder behind it.
                             run.type(kPath, dir.filePath(QStringLiteral("missing")));
                         },
                         "Destination PDF file path is invalid.", MessageIcon::Error, "DestinationPDFFilePathString"},
        GeneralCheckCase{"AFileForAFolder",
                         [](SheetDriver& run, const TempDir& dir) {
                             run.click(kSetPath);
                             // The path exists here, which shows that existence alone is not
                             // enough and that it has to be a folder.
                             run.type(kPath, dir.writeFile(QStringLiteral("file.txt"), "x"));
                         },
                         "Destination PDF file path is invalid.", MessageIcon::Error, "DestinationPDFFilePathString"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneralPageTest, AllToOneTakesTheSetNameAndOneToOneGivesTheFirstChoiceBack)
{
    SheetDriver run(sheet);
    run.click(kAllToOne);
    EXPECT_FALSE(run.button(kSameName)->isEnabled());
    EXPECT_TRUE(run.button(kSetName)->isChecked());
    EXPECT_TRUE(run.edit(kName)->isEnabled());
    // Follows the controls as they stand: no OK has been given in this test, so nothing of this
    // run is committed yet.
    EXPECT_EQ(general().GetCurrentBuildMode(), AllToOne);
    run.click(kOneToOne);
    EXPECT_TRUE(run.button(kSameName)->isEnabled());
    // Going back to one-to-one makes the same-name choice available again but does not select it;
    // the set name stays checked.
    EXPECT_TRUE(run.button(kSetName)->isChecked());
    EXPECT_EQ(general().GetCurrentBuildMode(), OneToOne);
}

TEST_F(GeneralPageTest, AnEmptyFolderIsTheListingsAndIsCommittedAtOnce)
{
    {
        SheetDriver run(sheet);
        EXPECT_EQ(run.edit(kPath)->text(), frame.folder);
        EXPECT_FALSE(run.edit(kPath)->isEnabled()); // "same as source" keeps and shows the folder
        run.cancel();
    }
    // The run ended with Cancel, yet the folder is there. Filling an empty folder from the listing
    // is not one of the edits that Cancel undoes.
    EXPECT_EQ(sheet.GetCommittedSettings().General.DestinationPDFFilePathString, frame.folder);
}

TEST_F(GeneralPageTest, TheDragDropListHasItsOwnSetFolder)
{
    const QString dragged = dir.makeDir(QStringLiteral("dragged"));
    // Set before the driver is made, since the page picks the folder setting to show by the active
    // list.
    frame.activeList = ActiveFileListDragDrop;
    {
        SheetDriver run(sheet);
        // This list offers only a set folder: "same as source" is disabled, and the field starts
        // empty where the listing's would show a folder.
        EXPECT_TRUE(run.button(kSetPath)->isChecked());
        EXPECT_FALSE(run.button(kSamePath)->isEnabled());
        EXPECT_EQ(run.edit(kPath)->text(), QString());
        run.type(kPath, dragged);
        EXPECT_TRUE(run.ok());
    }
    const PDFSettingsSnapshot values = sheet.GetCommittedSettings();
    EXPECT_EQ(values.General.DestinationPDFFilePathString_ForDragDropFileListInMainFrame, dragged);
    EXPECT_EQ(values.General.DestinationPDFFilePathString, QString()); // the listing's pair untouched
    EXPECT_EQ(values.GetDestinationPDFFilePathStringForActiveFileList(), dragged);
    frame.activeList = ActiveFileListExplorer;
    // The listing's option is still 0: setting a folder for the drag-and-drop list did not switch
    // it. The reopened page accordingly shows the listing's folder again.
    EXPECT_EQ(general().GetDestinationPDFFilePathOptionsForActiveFileList(), 0);
    SheetDriver again(sheet);
    EXPECT_EQ(again.edit(kPath)->text(), frame.folder);
}

struct FolderCase {
    const char* name;
    const char* typed; // under the test folder, which holds out/ and v1/
    const char* expected; // committed, under the test folder
};

class TrailingPointsTable : public GeneralPageTest, public ::testing::WithParamInterface<FolderCase>
{
};

// Fault guarded: trailing points were cut before "." and ".." were
// resolved, so "out/.." became "out", and "v1." named "v1" even where
// "v1." is a folder of its own.
TEST_P(TrailingPointsTable, CommitsTheFolderMeant)
{
    dir.makeDir(QStringLiteral("out"));
    dir.makeDir(QStringLiteral("v1"));
    // Both "both" and "both." exist, so cutting the point would still lead to a real folder. OK
    // would accept it, and only the comparison of the committed path can reveal the mix-up.
    dir.makeDir(QStringLiteral("both"));
    dir.makeDir(QStringLiteral("both."));
    {
        SheetDriver run(sheet);
        run.click(kSetPath);
        // Joined by hand and not cleaned, so that the trailing points reach the page exactly as
        // typed.
        run.type(kPath, dir.path() + QLatin1Char('/') + QLatin1String(GetParam().typed));
        EXPECT_TRUE(run.ok()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    }
    // Cleaning turns the "." row into the test folder's own path: "<folder>/." becomes "<folder>".
    const QString expected = QDir::cleanPath(dir.path() + QLatin1Char('/') + QLatin1String(GetParam().expected));
    EXPECT_EQ(general().GetDestinationPDFFilePathStringForActiveFileList(), expected);
}

// "out/.." climbs to the test folder and "out/." stays in out, as both end in a path step. "v1.."
// is no such step and names no folder made here, so its points go and v1 is left. "both." is a
// real folder and keeps its point.
INSTANTIATE_TEST_SUITE_P(Folders, TrailingPointsTable,
                         ::testing::Values(FolderCase{"ParentOfAFolder", "out/..", "."},
                                           FolderCase{"CurrentOfAFolder", "out/.", "out"},
                                           FolderCase{"PointsAfterAFolder", "v1..", "v1"},
                                           FolderCase{"AFolderWhoseNameEndsInAPoint", "both.", "both."},
                                           FolderCase{"PlainFolder", "out", "out"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneralPageTest, SettersChangeTheCommittedCopyOnly)
{
    general().SetBuildMode(AllToOne);
    general().SetDestinationPDFFileNameOptions(1);
    general().SetDestinationPDFFileNameString(QStringLiteral("FromTheList"));
    EXPECT_EQ(sheet.GetCommittedSettings().General.DestinationPDFFileNameString, QStringLiteral("FromTheList"));
    // Opened after the setters ran, and it still shows one-to-one with the source's name: the
    // setters do not reach the controls, and opening a run does not refill them from the committed
    // copy.
    SheetDriver run(sheet);
    EXPECT_TRUE(run.button(kOneToOne)->isChecked()); // the user's own values
    EXPECT_TRUE(run.button(kSameName)->isChecked());
}

namespace {

const QString kPageOptions = QStringLiteral("Page Options");

// What the user does in a run of the sheet opened from the drag-and-drop
// list, whose set folder starts empty.
struct DragDropFolderCase {
    const char* name;
    // typed is the path of an existing folder that the test makes beforehand; rows that leave the
    // folder alone ignore it.
    std::function<void(SheetDriver&, const QString& typed)> act;
    bool ok; // ends with OK, else with Cancel
    bool setsTheFolder; // the typed folder is committed, else it stays empty
};

class DragDropFolderTable : public GeneralPageTest, public ::testing::WithParamInterface<DragDropFolderCase>
{
};

} // namespace

// An empty folder of the drag-and-drop list follows the file list to the
// folder it shows at the time of the build.
// Fault guarded: opening the settings wrote the folder the file list showed
// then into the empty field, and OK stored it: one visit to change the page
// size pinned later builds to that folder while another was shown.
TEST_P(DragDropFolderTable, TheFolderStaysEmptyUntilTheUserSetsOne)
{
    // Named differently from the frame's "listing" folder, so a shown folder that leaks into the
    // setting cannot pass for the typed one.
    const QString typed = dir.makeDir(QStringLiteral("chosen"));
    frame.activeList = ActiveFileListDragDrop;
    {
        SheetDriver run(sheet);
        // Showing the dialog and running the event loop lets whatever the page does on becoming
        // visible happen before the field is read.
        run.dialog().show();
        QApplication::processEvents();
        QLineEdit* path = run.edit(kPath);
        EXPECT_EQ(path->text(), QString());
        EXPECT_TRUE(path->isEnabled());
        // Greyed, what an empty field means, with the folder's own name.
        const QString hint = path->placeholderText();
        // Only the two ends of the hint are compared, which leaves the middle of the path free to
        // vary with the temporary folder.
        EXPECT_TRUE(hint.startsWith(QStringLiteral("The folder the file list shows, now /"))) << hint.toStdString();
        EXPECT_TRUE(hint.endsWith(QStringLiteral("/listing"))) << hint.toStdString();
        // An ASSERT that fails inside the lambda leaves only the lambda; the test then carries on
        // to OK or Cancel.
        GetParam().act(run, typed);
        if (GetParam().ok)
            EXPECT_TRUE(run.ok()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
        else
            run.cancel();
    }
    const QString expected = GetParam().setsTheFolder ? typed : QString();
    EXPECT_EQ(general().Committed().DestinationPDFFilePathString_ForDragDropFileListInMainFrame, expected);
    sheet.SavePDFSettings();
    // Reopening the store before reading makes the check about what was saved, not about what the
    // sheet still has in memory.
    profile.reopen();
    // The default "unset" tells a missing key from a stored empty string: rows that expect an
    // empty folder need the key to be present.
    EXPECT_EQ(profile.store().GetProfileString(
                  QStringLiteral("Settings\\GeneralSettings"),
                  QStringLiteral("GeneralSettings_DestinationPDFFilePathString_ForDragDropFileListInMainFrame"),
                  QStringLiteral("unset")),
              expected);
    // The next run shows what was stored, not the folder shown now.
    frame.folder = dir.makeDir(QStringLiteral("elsewhere"));
    SheetDriver again(sheet);
    // The frame now shows "elsewhere", so for the empty rows neither that folder nor the earlier
    // "listing" may appear in the field.
    EXPECT_EQ(again.edit(kPath)->text(), expected);
}

// OK accepts an empty folder here, although the check table above refuses one typed for the
// listing. Only "FolderTyped" commits a path; the other four must leave the setting empty.
INSTANTIATE_TEST_SUITE_P(
    Runs, DragDropFolderTable,
    ::testing::Values(DragDropFolderCase{"OkAfterChangingThePageSize",
                                         [](SheetDriver& run, const QString&) {
                                             ASSERT_TRUE(run.open(kPageOptions));
                                             // A change on another page gives OK something to
                                             // commit while the folder field stays untouched.
                                             run.choose(QStringLiteral("PageSizeStandard"), 5);
                                         },
                                         true, false},
                      DragDropFolderCase{"OkUntouched", [](SheetDriver&, const QString&) {}, true, false},
                      DragDropFolderCase{"CancelUntouched", [](SheetDriver&, const QString&) {}, false, false},
                      DragDropFolderCase{"FolderTyped",
                                         [](SheetDriver& run, const QString& typed) { run.type(kPath, typed); }, true,
                                         true},
                      DragDropFolderCase{"FolderTypedAndCleared",
                                         [](SheetDriver& run, const QString& typed) {
                                             run.type(kPath, typed);
                                             // Clearing a typed folder returns to the empty
                                             // setting, and the text typed before leaves no trace.
                                             run.type(kPath, QString());
                                         },
                                         true, false}),
    [](const auto& info) { return std::string(info.param.name); });

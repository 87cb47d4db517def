/*
 * Drives the watermark page through its controls and checks persistence, the content history, the
 * enabling of options by type, and the checks OK makes on image files and rotations.
 * WatermarksTest supplies the page, a real picture and a set of extreme values; setInControls()
 * enters such a set, and expectShown() compares it with what shown() reads back. Text and image
 * watermarks share one content field, so a single pass can enter or read only one of the two
 * contents. Tests that need both therefore commit one, reopen the sheet and enter the other.
 */
#include "settings/CPDFSettingsPDFWatermarksPropertyPage.h"

#include "controls/colour/CColorPicker.h"
#include "controls/colour/CColorPickerPopup.h"
#include "platform/CProfileStore.h"
#include "settings/CPDFSettingsFileCommands.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CSpinArrows.h"
#include "SettingsPageFixture.h"
#include "StalledFileSystem.h"
#include "StampPageDriver.h"
#include "TempDir.h"

#include <QImage>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kCaption = QStringLiteral("Watermarks");
// One combo box serves both types: it holds the text for type 0 and the image path for type 1.
const QString kContent = QStringLiteral("WatermarkContent");
const QString kTextRotation = QStringLiteral("TextWatermarkRotationDegree");
const QString kImageRotation = QStringLiteral("ImageWatermarkRotationDegree");

void setInControls(SheetDriver& run, const WatermarkValues& v)
{
    run.choose(QStringLiteral("WatermarkType"), v.WatermarkType);
    // Only the content belonging to the chosen type is entered. The other one in v is ignored
    // here, so a caller who wants both stored has to run this twice with an OK in between.
    run.combo(kContent)->setEditText(v.WatermarkType ? v.ImageWatermarkContent : v.TextWatermarkContent);
    run.choose(QStringLiteral("WatermarkHorizontalPosition"), v.WatermarkHorizontalPosition);
    run.choose(QStringLiteral("WatermarkVerticalPosition"), v.WatermarkVerticalPosition);
    run.choose(QStringLiteral("TextWatermarkEffect"), v.TextWatermarkEffect);
    run.combo(QStringLiteral("TextWatermarkWebLink"))->setEditText(v.TextWatermarkWebLink);
    run.type(kTextRotation, QString::number(v.TextWatermarkRotationDegree));
    QComboBox* font = run.combo(QStringLiteral("TextWatermarkFont"));
    // findText() returns -1 for a font that is not in the list, and the combo then has no
    // selection. A comparison against v would fail, so the name must be one the machine offers.
    font->setCurrentIndex(font->findText(v.TextWatermarkFontName));
    run.page()
        ->findChild<CColorPicker*>(QStringLiteral("TextWatermarkColor"))
        ->SetColor(CColorPicker::MakeColor(v.TextWatermarkColor_R, v.TextWatermarkColor_G, v.TextWatermarkColor_B));
    run.choose(QStringLiteral("TextWatermarkRenderMode"), v.TextWatermarkRenderMode);
    run.choose(QStringLiteral("ImageWatermarkFitOptions"), v.ImageWatermarkFitOptions);
    run.combo(QStringLiteral("ImageWatermarkWebLink"))->setEditText(v.ImageWatermarkWebLink);
    run.type(kImageRotation, QString::number(v.ImageWatermarkRotationDegree));
}

WatermarkValues shown(const SheetDriver& run)
{
    WatermarkValues v;
    // The type is read first because it decides which of the two content members receives the
    // shared field. The other member keeps its default.
    v.WatermarkType = run.combo(QStringLiteral("WatermarkType"))->currentIndex();
    (v.WatermarkType ? v.ImageWatermarkContent : v.TextWatermarkContent) = run.combo(kContent)->currentText();
    v.WatermarkHorizontalPosition = run.combo(QStringLiteral("WatermarkHorizontalPosition"))->currentIndex();
    v.WatermarkVerticalPosition = run.combo(QStringLiteral("WatermarkVerticalPosition"))->currentIndex();
    v.TextWatermarkEffect = run.combo(QStringLiteral("TextWatermarkEffect"))->currentIndex();
    v.TextWatermarkWebLink = run.combo(QStringLiteral("TextWatermarkWebLink"))->currentText();
    v.TextWatermarkRotationDegree = run.edit(kTextRotation)->text().toInt();
    v.TextWatermarkFontName = run.combo(QStringLiteral("TextWatermarkFont"))->currentText();
    // A COLORREF holds red in the lowest byte, then green, then blue. The colour 255, 1, 77 is
    // 0x4D01FF: the mask gives 255, the shift by 8 gives 1 and the shift by 16 gives 0x4D, which
    // is 77.
    const COLORREF color = run.page()->findChild<CColorPicker*>(QStringLiteral("TextWatermarkColor"))->GetColor();
    v.TextWatermarkColor_R = int(color & 0xFF);
    v.TextWatermarkColor_G = int((color >> 8) & 0xFF);
    v.TextWatermarkColor_B = int((color >> 16) & 0xFF);
    v.TextWatermarkRenderMode = run.combo(QStringLiteral("TextWatermarkRenderMode"))->currentIndex();
    v.ImageWatermarkFitOptions = run.combo(QStringLiteral("ImageWatermarkFitOptions"))->currentIndex();
    v.ImageWatermarkWebLink = run.combo(QStringLiteral("ImageWatermarkWebLink"))->currentText();
    v.ImageWatermarkRotationDegree = run.edit(kImageRotation)->text().toInt();
    return v;
}

// Takes expected by value because it adjusts it before comparing. The content of the type not
// shown is cleared, as shown() cannot read it from the page.
void expectShown(const SheetDriver& run, WatermarkValues expected)
{
    WatermarkValues actual = shown(run);
    (expected.WatermarkType ? expected.TextWatermarkContent : expected.ImageWatermarkContent).clear();
    // shown() reads the font by name and does not fill the index, so copying the actual index
    // takes it out of the comparison.
    expected.TextWatermarkFontIndex = actual.TextWatermarkFontIndex;
    ExpectSamePageValues(&PDFSettingsSnapshot::Watermarks, expected, actual);
}

// Adds the watermark page's accessors and values to StampPageTest, whose picture path and
// directory the tests below use as inputs.
class WatermarksTest : public StampPageTest
{
protected:
    WatermarksTest()
        : StampPageTest(kCaption, QStringLiteral("mark.png"), QSize(30, 30), Qt::blue)
    {
    }
    // Looks at the fixture's own sheet. A sheet returned by okSaveAndLoadAProjectFile() is a
    // different one and has to be asked directly.
    CPDFSettingsPDFWatermarksPropertyPage* page() const { return sheet.GetPDFWatermarksPropertyPage(); }
    // The tests rely on the order of the result: index 0 belongs to the text rotation and index 1
    // to the image rotation.
    QList<CSpinArrows*> spins() const { return run->page()->findChildren<CSpinArrows*>(); }

    // Not static, unlike its counterpart for simpler pages, because the image content has to be
    // the fixture's existing picture or OK would refuse the page. The two rotations cover both
    // ends of the range, 360 and 0.
    WatermarkValues farEnds() const
    {
        WatermarkValues v;
        v.WatermarkType = 1;
        // The comma, the quotation marks and the Greek letters would expose a storage step that
        // splits, quotes or encodes text wrongly.
        v.TextWatermarkContent = QStringLiteral("ENTWURF, \"Αθήνα\"");
        v.ImageWatermarkContent = picture;
        v.WatermarkHorizontalPosition = 2;
        v.WatermarkVerticalPosition = 0;
        v.TextWatermarkEffect = 3;
        v.TextWatermarkWebLink = QStringLiteral("https://example.org/text");
        v.TextWatermarkRotationDegree = 360;
        v.TextWatermarkFontName = QStringLiteral("DejaVu Serif");
        // Three different channel values, so that swapping any two of them shows up as a
        // difference.
        v.TextWatermarkColor_R = 255;
        v.TextWatermarkColor_G = 1;
        v.TextWatermarkColor_B = 77;
        v.TextWatermarkRenderMode = 3;
        v.ImageWatermarkFitOptions = 4;
        v.ImageWatermarkWebLink = QStringLiteral("https://example.org/image");
        v.ImageWatermarkRotationDegree = 0;
        return v;
    }
};

} // namespace

TEST_F(WatermarksTest, AFreshProfileGivesACentredBlackText)
{
    WatermarkValues expected;
    // The font shown is taken as expected, so this test makes no demand on which font a fresh page
    // selects. The other values are compared with the defaults of WatermarkValues.
    expected.TextWatermarkFontName = shown(*run).TextWatermarkFontName;
    expectShown(*run, expected);
}

TEST_F(WatermarksTest, EveryValueSurvivesOkSaveAndANewSheetAndTheHistoriesAProjectFile)
{
    WatermarkValues v = farEnds();
    // The text first, so both contents are committed.
    v.WatermarkType = 0;
    setInControls(*run, v);
    ASSERT_TRUE(run->ok()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    // The second pass starts on a new page, with the text already committed, and adds the image
    // path with type 1. The text must survive although its field now holds the path.
    reopen();
    setInControls(*run, farEnds());
    const auto next = okSaveAndLoadAProjectFile();
    ASSERT_TRUE(next);
    // A reference into next, which therefore has to stay alive until the last check.
    const SheetDriver& again = *next->driver;
    expectShown(again, farEnds());
    EXPECT_EQ(next->sheet.GetPDFWatermarksPropertyPage()->Committed().TextWatermarkContent,
              farEnds().TextWatermarkContent);
    QComboBox* history = again.combo(kContent);
    // Two entries, one from each pass: the history is shared between the types just as the field
    // is.
    ASSERT_EQ(history->count(), 2);
    EXPECT_EQ(history->itemText(0), picture); // alphabetical: "/" before "E"
    EXPECT_EQ(history->itemText(1), farEnds().TextWatermarkContent);
}

TEST_F(WatermarksTest, CancelBringsBackEveryValue)
{
    // The values are entered but no OK follows, so the reopened page must show the defaults again
    // and the committed type must still be 0.
    setInControls(*run, farEnds());
    run->cancel();
    reopen();
    WatermarkValues expected;
    expected.TextWatermarkFontName = shown(*run).TextWatermarkFontName;
    expectShown(*run, expected);
    EXPECT_EQ(page()->Committed().WatermarkType, 0);
}

TEST_F(WatermarksTest, ReadHistoriesAreAlphabeticalAndANewEntryGoesOnTop)
{
    // Each text is committed with its own OK, since the history gains an entry at that point. The
    // entry order beta, Alpha, gamma differs from the alphabetical one, so the checks below can
    // tell sorting from mere insertion order.
    for (const char* text : {"beta", "Alpha", "gamma"}) {
        run->combo(kContent)->setEditText(QLatin1String(text));
        ASSERT_TRUE(run->ok());
        reopen();
    }
    QComboBox* history = run->combo(kContent);
    ASSERT_EQ(history->count(), 3);
    EXPECT_EQ(history->itemText(0), QStringLiteral("Alpha"));
    EXPECT_EQ(history->itemText(1), QStringLiteral("beta"));
    EXPECT_EQ(history->itemText(2), QStringLiteral("gamma"));
    // Sorting the list must not change the selection: the field still shows the last committed
    // text.
    EXPECT_EQ(history->currentText(), QStringLiteral("gamma"));
    history->setEditText(QStringLiteral("zeta"));
    ASSERT_TRUE(run->ok());
    // The profile is read directly because a reopened page would sort the list again and hide the
    // position. After Alpha, beta, gamma the new entry takes slot 0 and Alpha moves to slot 1.
    const QString section = QLatin1String(CPDFSettingsPDFWatermarksPropertyPage::kHistorySection);
    EXPECT_EQ(CProfileStore::Current().GetProfileString(section, QStringLiteral("Watermarks_WatermarkContentMRU0")),
              QStringLiteral("zeta"));
    EXPECT_EQ(CProfileStore::Current().GetProfileString(section, QStringLiteral("Watermarks_WatermarkContentMRU1")),
              QStringLiteral("Alpha"));
}

struct WatermarkTypeCase {
    const char* name;
    int type;
};

class WatermarkTypeRules : public WatermarksTest, public ::testing::WithParamInterface<WatermarkTypeCase>
{
};

TEST_P(WatermarkTypeRules, EnableTheChosenTypesOptions)
{
    // Each control is compared with image or its negation, so the same body proves for both types
    // that one group is enabled and the other disabled.
    const bool image = GetParam().type == 1;
    run->choose(QStringLiteral("WatermarkType"), GetParam().type);
    EXPECT_EQ(run->page()->findChild<QPushButton*>(QStringLiteral("WatermarkBrowse"))->isEnabled(), image);
    for (const char* name :
         {"TextWatermarkEffect", "TextWatermarkWebLink", "TextWatermarkFont", "TextWatermarkRenderMode"})
        EXPECT_EQ(run->combo(QLatin1String(name))->isEnabled(), !image) << name;
    EXPECT_EQ(run->edit(kTextRotation)->isEnabled(), !image);
    EXPECT_EQ(spins().at(0)->isEnabled(), !image);
    EXPECT_EQ(run->page()->findChild<CColorPicker*>(QStringLiteral("TextWatermarkColor"))->isEnabled(), !image);
    for (const char* name : {"ImageWatermarkFitOptions", "ImageWatermarkWebLink"})
        EXPECT_EQ(run->combo(QLatin1String(name))->isEnabled(), image) << name;
    EXPECT_EQ(run->edit(kImageRotation)->isEnabled(), image);
    EXPECT_EQ(spins().at(1)->isEnabled(), image);
}

INSTANTIATE_TEST_SUITE_P(Rules, WatermarkTypeRules,
                         ::testing::Values(WatermarkTypeCase{"Text", 0}, WatermarkTypeCase{"Image", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WatermarkImageCase {
    const char* name;
    const char* path; // "picture" and "folder" stand for the test's own
    bool passes;
};

class WatermarkImageCheck : public WatermarksTest, public ::testing::WithParamInterface<WatermarkImageCase>
{
};

TEST_P(WatermarkImageCheck, OnlyAReadableFilePasses)
{
    // The table is built without access to a fixture, so it can only carry placeholder words. They
    // are replaced here by paths that exist for this test; other entries, such as the empty one,
    // are used as they stand.
    const QString given = QLatin1String(GetParam().path);
    const QString path = given == QLatin1String("picture")  ? picture
                         : given == QLatin1String("folder") ? dir.path()
                                                            : given;
    run->choose(QStringLiteral("WatermarkType"), 1);
    run->combo(kContent)->setEditText(path);
    // Leaving for another page first makes the later check on the active page meaningful: a
    // refusal has to bring the watermark page back to the front.
    ASSERT_TRUE(run->open(QStringLiteral("General")));
    EXPECT_EQ(run->ok(), GetParam().passes);
    if (GetParam().passes) {
        EXPECT_EQ(page()->Committed().ImageWatermarkContent, path);
        return;
    }
    // Asserted rather than expected, because first() below may not be called on an empty list.
    ASSERT_EQ(prompts.requests().size(), 1);
    EXPECT_EQ(prompts.requests().first().text, QStringLiteral("Destination image file for watermark does not exist."));
    EXPECT_EQ(prompts.requests().first().caption, QStringLiteral("Watermarks"));
    EXPECT_EQ(prompts.requests().first().icon, MessageIcon::Warning);
    EXPECT_EQ(run->dialog().GetActivePage()->Caption(), kCaption);
    // A refused OK commits nothing, so the type chosen above has not replaced the initial 0.
    EXPECT_EQ(page()->Committed().WatermarkType, 0);
}

INSTANTIATE_TEST_SUITE_P(Checks, WatermarkImageCheck,
                         ::testing::Values(WatermarkImageCase{"Empty", "", false},
                                           WatermarkImageCase{"Missing", "/no/such/mark.png", false},
                                           // Fault guarded: a folder passed, and the stamp was dropped silently.
                                           WatermarkImageCase{"Folder", "folder", false},
                                           WatermarkImageCase{"Readable", "picture", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: OK looked at the image file on the GUI thread; on a disk
// that does not answer (a FUSE mount whose server went away, met by this
// thread alone) the settings window froze for good.
TEST_F(WatermarksTest, AnImageOnADiskThatDoesNotAnswerIsRefusedSayingSo)
{
    TempDir mounts;
    auto dead = StalledFileSystem::dead(mounts.makeDir(QStringLiteral("share")));
    // Where such a file system cannot be mounted the test is skipped and gives the reason, instead
    // of failing on the machine's setup.
    if (!dead->mounted())
        GTEST_SKIP() << dead->skipReason().toStdString();
    ASSERT_TRUE(dead->mountInThisThread()) << "the dead file system could not be mounted";
    run->choose(QStringLiteral("WatermarkType"), 1);
    run->combo(kContent)->setEditText(dead->filePath(QStringLiteral("mark.png")));
    ASSERT_TRUE(run->open(QStringLiteral("General")));
    EXPECT_FALSE(run->ok());
    ASSERT_EQ(prompts.requests().size(), 1);
    // The message names the mount point, not the image file beneath it.
    EXPECT_EQ(prompts.requests().first().text,
              QStringLiteral("The disk %1 does not answer, please try again when it does.").arg(dead->path()));
    EXPECT_EQ(page()->Committed().WatermarkType, 0);
    // run belongs to the fixture and would outlive the local mount. Releasing it explicitly takes
    // the dialog down before the file system its field refers to goes away.
    run.reset();
    dead.reset();
}

// The arrows and OK enforce different limits: Down does not go below 0, whereas Up takes 360 to
// 361 and leaves it to OK to refuse the value.
TEST_F(WatermarksTest, RotationsStopAtZeroButPassTheTopWhichOkRefuses)
{
    spins().at(0)->DownButton()->click();
    EXPECT_EQ(run->edit(kTextRotation)->text(), QStringLiteral("0"));
    run->type(kTextRotation, QStringLiteral("360"));
    spins().at(0)->UpButton()->click();
    EXPECT_EQ(run->edit(kTextRotation)->text(), QStringLiteral("361"));
    EXPECT_FALSE(run->ok());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Please enter an integer between 0 and 360.")});
}

// Both rotations are checked whatever the type.
TEST_F(WatermarksTest, AnImageRotationInADisabledFieldIsStillChecked)
{
    // A fresh page has the text type, which disables the image rotation, so no type needs choosing
    // before this.
    run->type(kImageRotation, QStringLiteral("400"));
    ASSERT_FALSE(run->edit(kImageRotation)->isEnabled());
    EXPECT_FALSE(run->ok());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Please enter an integer between 0 and 360.")});
}

TEST_F(WatermarksTest, TheImageChooserFillsTheField)
{
    // Has to exist with its answer before the button is clicked, and stays in scope for the rest
    // of the test.
    ScriptedImageChooser chooser;
    chooser.answers = {picture};
    // The browse button is enabled only for images, and click() on a disabled button does nothing.
    run->choose(QStringLiteral("WatermarkType"), 1);
    run->page()->findChild<QPushButton*>(QStringLiteral("WatermarkBrowse"))->click();
    EXPECT_EQ(run->combo(kContent)->currentText(), picture);
    ASSERT_TRUE(run->ok());
    EXPECT_EQ(page()->Committed().ImageWatermarkContent, picture);
}

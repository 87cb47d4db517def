/*
 * Tests the page that sets up the header and footer stamps, each either a text or an image, with
 * the same controls for both sides. The helpers build a control's object name from a pattern and
 * the side, so one function fills or reads either half. The tests take values from the controls
 * through OK, Cancel, saving and loading, and compare what is committed and shown afterwards.
 * Others cover the type switch, the image file check, the placeholder menu, the image chooser and
 * how the font is found again.
 */
#include "settings/CPDFSettingsPDFPageHeaderFooterPropertyPage.h"

#include "controls/colour/CColorPicker.h"
#include "controls/colour/CColorPickerPopup.h"
#include "controls/fonts/CTrueTypeFontCombo.h"
#include "platform/CProfileStore.h"
#include "settings/CPDFSettingsFileCommands.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "SettingsPageFixture.h"
#include "StampPageDriver.h"

#include <QImage>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Side = CPDFSettingsPDFPageHeaderFooterPropertyPage::Side;
const QString kCaption = QStringLiteral("Page Header & Footer");

// The word becomes part of object names, so it has to match the spelling used by the page exactly.
QString word(Side side)
{
    return side == Side::Header ? QStringLiteral("Header") : QStringLiteral("Footer");
}

// Puts the side into a pattern: "TextPage%1Font" with Side::Footer gives "TextPageFooterFont".
QString name(const char* pattern, Side side)
{
    return QString::fromLatin1(pattern).arg(word(side));
}

void setInControls(SheetDriver& run, Side side, const PageStampValues& v)
{
    // The type has to be chosen before the content is entered, because choosing it replaces what
    // the content field shows.
    run.choose(name("Page%1Type", side), v.Type);
    // Only the content that belongs to the chosen type is entered. The other one in v never
    // reaches the controls.
    run.combo(name("Page%1Content", side))->setEditText(v.Type ? v.ImageContent : v.TextContent);
    run.choose(name("Page%1Position", side), v.Position);
    run.combo(name("Page%1WebLink", side))->setEditText(v.WebLink);
    run.choose(name("Page%1FitMode", side), v.FitMode);
    run.choose(name("ImagePage%1FitOptions", side), v.ImageFitOptions);
    QComboBox* font = run.combo(name("TextPage%1Font", side));
    // The face is looked up by name, and findText() gives -1 for a missing one, which clears the
    // selection. The faces named in the test values therefore have to be installed where the tests
    // run.
    font->setCurrentIndex(font->findText(v.TextFontName));
    run.page()
        ->findChild<CColorPicker*>(name("TextPage%1Color", side))
        ->SetColor(CColorPicker::MakeColor(v.ColorR, v.ColorG, v.ColorB));
    run.choose(name("TextPage%1Size", side), v.TextSize);
    run.choose(name("TextPage%1Effect", side), v.TextEffect);
    run.choose(name("TextPage%1RenderMode", side), v.TextRenderMode);
}

// What the controls show; the content field stands for the chosen type.
PageStampValues shown(const SheetDriver& run, Side side)
{
    PageStampValues v;
    // The type is read first because it decides which of the two content members the next line
    // fills.
    v.Type = run.combo(name("Page%1Type", side))->currentIndex();
    (v.Type ? v.ImageContent : v.TextContent) = run.combo(name("Page%1Content", side))->currentText();
    v.Position = run.combo(name("Page%1Position", side))->currentIndex();
    v.WebLink = run.combo(name("Page%1WebLink", side))->currentText();
    v.FitMode = run.combo(name("Page%1FitMode", side))->currentIndex();
    v.ImageFitOptions = run.combo(name("ImagePage%1FitOptions", side))->currentIndex();
    QComboBox* font = run.combo(name("TextPage%1Font", side));
    v.TextFontName = font->currentText();
    v.TextFontIndex = font->currentIndex();
    // A COLORREF holds red in its lowest byte, then green, then blue. The colour 10, 200, 255 is
    // 0xFFC80A, from which the masks and shifts below take 0x0A, 0xC8 and 0xFF.
    const COLORREF color = run.page()->findChild<CColorPicker*>(name("TextPage%1Color", side))->GetColor();
    v.ColorR = int(color & 0xFF);
    v.ColorG = int((color >> 8) & 0xFF);
    v.ColorB = int((color >> 16) & 0xFF);
    v.TextSize = run.combo(name("TextPage%1Size", side))->currentIndex();
    v.TextEffect = run.combo(name("TextPage%1Effect", side))->currentIndex();
    v.TextRenderMode = run.combo(name("TextPage%1RenderMode", side))->currentIndex();
    return v;
}

// Compares the controls of one side with the expected values. Both sets are put in the Header of
// otherwise equal snapshots, whichever side they came from, so that the shared comparison can be
// used. expected is a copy because it is adjusted before comparing.
void expectShown(const SheetDriver& run, Side side, PageStampValues expected)
{
    SCOPED_TRACE(word(side).toStdString());
    PageStampValues actual = shown(run, side);
    // Only the content of the shown type is in the field.
    (expected.Type ? expected.TextContent : expected.ImageContent).clear();
    // The index depends on which fonts are installed, so it is taken over from the actual values
    // and the face is compared by name alone.
    expected.TextFontIndex = actual.TextFontIndex;
    PDFSettingsSnapshot e, a;
    e.HeaderFooter.Header = expected;
    a.HeaderFooter.Header = actual;
    ExpectSameStoredValues(e, a);
}

class HeaderFooterTest : public StampPageTest
{
protected:
    HeaderFooterTest()
        : StampPageTest(kCaption, QStringLiteral("logo.png"), QSize(40, 20), Qt::darkGreen)
    {
    }
    CPDFSettingsPDFPageHeaderFooterPropertyPage* page() const { return sheet.GetPDFPageHeaderFooterPropertyPage(); }
    QComboBox* content(Side side) const { return run->combo(name("Page%1Content", side)); }

    // A text stamp with values that are easy to damage on the way through a file: Greek letters,
    // quotes, commas, a percent sign and a placeholder in the text, and an equals sign and a comma
    // in the link. The three colour parts differ, so swapped channels would show.
    PageStampValues textHeader() const
    {
        PageStampValues v;
        v.TextContent = QStringLiteral("Seite #[PageNumber] – \"Αθήνα\", 1,5 %");
        v.WebLink = QStringLiteral("https://example.org/a?b=1,c");
        v.Position = 2;
        v.FitMode = 0;
        v.ImageFitOptions = 4;
        v.TextFontName = QStringLiteral("DejaVu Serif");
        v.TextSize = 19;
        v.TextEffect = 3;
        v.TextRenderMode = 3;
        v.ColorR = 10;
        v.ColorG = 200;
        v.ColorB = 255;
        return v;
    }
    // An image stamp that also sets a font and a colour, whose controls are disabled for this
    // type, since those values have to be kept as well. TextContent stays empty.
    PageStampValues imageFooter() const
    {
        PageStampValues v;
        v.Type = 1;
        v.ImageContent = picture;
        v.Position = 0;
        v.ImageFitOptions = 3;
        v.TextFontName = QStringLiteral("DejaVu Sans");
        v.ColorR = 128;
        v.ColorG = 128;
        v.ColorB = 128;
        return v;
    }
};

} // namespace

TEST_F(HeaderFooterTest, AFreshProfileGivesCentredTextStampsInSectionMode)
{
    for (Side side : {Side::Header, Side::Footer}) {
        PageStampValues expected;
        expectShown(*run, side, [&] {
            // The face is copied from the control, as it depends on the installed fonts, so this
            // test says nothing about it. The font cases at the end cover which one a fresh
            // profile takes. All other values are compared with the defaults of PageStampValues.
            expected.TextFontName = shown(*run, side).TextFontName;
            return expected;
        }());
        EXPECT_FALSE(run->combo(name("ImagePage%1FitOptions", side))->isEnabled());
        EXPECT_TRUE(run->combo(name("TextPage%1Font", side))->isEnabled());
    }
}

TEST_F(HeaderFooterTest, EveryValueSurvivesOkSaveAndANewSheetAndTheHistoriesAProjectFile)
{
    setInControls(*run, Side::Header, textHeader());
    setInControls(*run, Side::Footer, imageFooter());
    const auto next = okSaveAndLoadAProjectFile();
    ASSERT_TRUE(next);
    // The driver belongs to next, so next has to stay alive as long as this reference is used.
    const SheetDriver& again = *next->driver;
    expectShown(again, Side::Header, textHeader());
    expectShown(again, Side::Footer, imageFooter());
    EXPECT_EQ(next->sheet.GetPDFPageHeaderFooterPropertyPage()->GetHeader().TextFontName,
              QStringLiteral("DejaVu Serif"));
    // The history of each content field comes back with the project file and has the committed
    // entry at its top.
    EXPECT_EQ(again.combo(QStringLiteral("PageHeaderContent"))->itemText(0), textHeader().TextContent);
    EXPECT_EQ(again.combo(QStringLiteral("PageFooterContent"))->itemText(0), picture);
}

TEST_F(HeaderFooterTest, CancelBringsBackEveryValueTextsAndColoursIncluded)
{
    setInControls(*run, Side::Header, textHeader());
    ASSERT_TRUE(run->ok());
    reopen();
    // The two sets are swapped between the sides, so the cancelled session changes the header's
    // type along with its texts, font and colour. The footer was never given a value before, so
    // Cancel has to empty it again.
    setInControls(*run, Side::Header, imageFooter());
    setInControls(*run, Side::Footer, textHeader());
    run->cancel();
    reopen();
    expectShown(*run, Side::Header, textHeader());
    EXPECT_EQ(page()->GetHeader().ColorG, 200);
    // Empty because the first OK committed the footer with the untouched values of the fresh
    // profile.
    EXPECT_EQ(page()->GetFooter().TextContent, QString());
}

struct TypeRuleCase {
    const char* name;
    Side side;
    int type;
};

class HeaderFooterTypeRules : public HeaderFooterTest, public ::testing::WithParamInterface<TypeRuleCase>
{
};

// A type switch shows the other type's working content (kept as designed).
TEST_P(HeaderFooterTypeRules, EnableTheControlsOfTheChosenType)
{
    const Side side = GetParam().side;
    const bool image = GetParam().type == 1;
    content(side)->setEditText(QStringLiteral("typed before the switch"));
    run->choose(name("Page%1Type", side), GetParam().type);
    EXPECT_EQ(run->combo(name("ImagePage%1FitOptions", side))->isEnabled(), image);
    // The pattern is added to the failure message, as the loop would otherwise not tell which
    // control was wrong.
    for (const char* control : {"TextPage%1Font", "TextPage%1Size", "TextPage%1Effect", "TextPage%1RenderMode"})
        EXPECT_EQ(run->combo(name(control, side))->isEnabled(), !image) << control;
    EXPECT_EQ(run->page()->findChild<CColorPicker*>(name("TextPage%1Color", side))->isEnabled(), !image);
    // The typed text is gone in all four cases, even when Text is chosen on a page that already
    // shows text. Each choice loads the field from the working content of that type, which is
    // empty on a fresh profile.
    EXPECT_EQ(content(side)->currentText(), QString());
}

INSTANTIATE_TEST_SUITE_P(Rules, HeaderFooterTypeRules,
                         ::testing::Values(TypeRuleCase{"HeaderImage", Side::Header, 1},
                                           TypeRuleCase{"HeaderText", Side::Header, 0},
                                           TypeRuleCase{"FooterImage", Side::Footer, 1},
                                           TypeRuleCase{"FooterText", Side::Footer, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One combination of types and paths for both sides. Besides "picture", the word "folder" is
// replaced too, by the path of the test's directory.
struct ImageCheckCase {
    const char* name;
    int headerType, footerType;
    const char* headerPath; // "picture" for the test's image
    const char* footerPath;
    const char* message; // empty: OK passes
};

class HeaderFooterImageChecks : public HeaderFooterTest, public ::testing::WithParamInterface<ImageCheckCase>
{
};

TEST_P(HeaderFooterImageChecks, OnlyAReadableFilePasses)
{
    const ImageCheckCase& c = GetParam();
    // Only the two keywords are replaced. Everything else, the empty path included, is entered as
    // it stands.
    auto path = [this](const char* p) {
        const QString text = QLatin1String(p);
        return text == QLatin1String("picture") ? picture : text == QLatin1String("folder") ? dir.path() : text;
    };
    run->choose(QStringLiteral("PageHeaderType"), c.headerType);
    content(Side::Header)->setEditText(path(c.headerPath));
    run->choose(QStringLiteral("PageFooterType"), c.footerType);
    content(Side::Footer)->setEditText(path(c.footerPath));
    // OK is pressed from another page, so that a refusal has to bring this page back, as checked
    // further down.
    ASSERT_TRUE(run->open(QStringLiteral("General")));
    const bool closed = run->ok();
    // The message is empty exactly when OK should pass, so its first character alone tells the two
    // outcomes apart.
    EXPECT_EQ(closed, *c.message == 0);
    if (*c.message == 0) {
        EXPECT_EQ(page()->GetHeader().Type, c.headerType);
        return;
    }
    ASSERT_EQ(prompts.requests().size(), 1);
    EXPECT_EQ(prompts.requests().first().text, QLatin1String(c.message));
    EXPECT_EQ(prompts.requests().first().caption, QStringLiteral("PDF Page Header & Footer"));
    EXPECT_EQ(prompts.requests().first().icon, MessageIcon::Warning);
    EXPECT_EQ(run->dialog().GetActivePage()->Caption(), kCaption);
    // This matters most when the header is valid and only the footer fails: both sides have to be
    // checked before either is committed, or the header would already hold type 1 here.
    EXPECT_EQ(page()->GetHeader().Type, 0) << "nothing of the header is committed";
    EXPECT_EQ(page()->GetHeader().ImageContent, QString());
}

// The rows cover an empty path, a missing file and a folder, all with the same message for the
// side at fault. With both types at 0 the same kinds of path are plain stamp text, so nothing is
// looked up and OK passes.
INSTANTIATE_TEST_SUITE_P(
    Checks, HeaderFooterImageChecks,
    ::testing::Values(ImageCheckCase{"HeaderEmptyPath", 1, 0, "", "",
                                     "Destination image file for PDF page header does not exist."},
                      ImageCheckCase{"HeaderMissingFile", 1, 0, "/no/such/logo.png", "",
                                     "Destination image file for PDF page header does not exist."},
                      // Fault guarded: a folder passed the check and the stamp was then dropped without a word.
                      ImageCheckCase{"HeaderFolder", 1, 0, "folder", "",
                                     "Destination image file for PDF page header does not exist."},
                      ImageCheckCase{"FooterFolderWithAValidHeader", 1, 1, "picture", "folder",
                                     "Destination image file for PDF page footer does not exist."},
                      ImageCheckCase{"TextTypesAreNotChecked", 0, 0, "/no/such", "folder", ""},
                      ImageCheckCase{"BothValid", 1, 1, "picture", "picture", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: a placeholder rebuilt the content from the last committed
// text, so text typed since was lost.
TEST_F(HeaderFooterTest, APlaceholderIsAppendedToWhatTheFieldShows)
{
    // This text is in the field only and not yet committed, so the placeholder has to be added to
    // what the field shows.
    content(Side::Header)->setEditText(QStringLiteral("Page "));
    run->button(QStringLiteral("..."))->click();
    QMenu* menu = page()->GetTextContentMenu(Side::Header);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("&Text Content"));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(content(Side::Header)->currentText(), QStringLiteral("Page #[PageNumber]"));

    auto* browse = run->page()->findChild<QPushButton*>(QStringLiteral("PageFooterBrowse"));
    browse->click();
    menu = page()->GetTextContentMenu(Side::Footer);
    ASSERT_NE(menu, nullptr);
    menu->actions().at(3)->trigger();
    // A second click and the same entry again must give the placeholder twice, since each one is
    // appended and replaces nothing. The menu is asked for anew after the click instead of using
    // the earlier pointer.
    browse->click();
    page()->GetTextContentMenu(Side::Footer)->actions().at(3)->trigger();
    EXPECT_EQ(content(Side::Footer)->currentText(), QStringLiteral("#[BuildTime]#[BuildTime]"));
    ASSERT_TRUE(run->ok());
    EXPECT_EQ(page()->GetHeader().TextContent, QStringLiteral("Page #[PageNumber]"));
}

TEST_F(HeaderFooterTest, TheTextContentMenuOpensRightAlignedUnderTheButton)
{
    // The dialog has to be on screen first, since the test compares global positions of the button
    // and the menu.
    run->dialog().show();
    auto* browse = run->page()->findChild<QPushButton*>(QStringLiteral("PageHeaderBrowse"));
    browse->click();
    QMenu* menu = page()->GetTextContentMenu(Side::Header);
    ASSERT_NE(menu, nullptr);
    // The point at width and height lies one pixel past the button's last column and row, so a
    // menu whose top is at that y starts directly below the button.
    const QPoint corner = browse->mapToGlobal(QPoint(browse->width(), browse->height()));
    // QRect::right() is left plus width minus 1, so a menu from 100 with width 50 has right 149
    // and ends at the corner x of 150. Without the added 1 the comparison would be off by one
    // pixel.
    EXPECT_EQ(menu->geometry().right() + 1, corner.x());
    EXPECT_EQ(menu->geometry().top(), corner.y());
    menu->close();
}

TEST_F(HeaderFooterTest, TheImageChooserFillsTheFieldAndACancelKeepsIt)
{
    ScriptedImageChooser chooser;
    // One answer for two clicks: the first gets the picture, and the second finds the list used
    // up, which counts as a cancel and must leave the field as it is.
    chooser.answers = {picture};
    // The same button opens the placeholder menu for a text stamp, so the image type has to be
    // chosen before it leads to the chooser.
    run->choose(QStringLiteral("PageHeaderType"), 1);
    run->page()->findChild<QPushButton*>(QStringLiteral("PageHeaderBrowse"))->click();
    EXPECT_EQ(content(Side::Header)->currentText(), picture);
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_TRUE(chooser.requests.first().nameFilters.first().startsWith(QStringLiteral("All supported image files")));
    run->page()->findChild<QPushButton*>(QStringLiteral("PageHeaderBrowse"))->click();
    EXPECT_EQ(content(Side::Header)->currentText(), picture);
    ASSERT_TRUE(run->ok());
    EXPECT_EQ(page()->GetHeader().ImageContent, picture);
}

// A face name and index as a profile may hold them, and the face that should be shown for that
// pair on the fonts present now.
struct FontCase {
    const char* name;
    const char* committedName;
    int committedIndex; // -1: the index the name has now, plus one
    const char* shownName; // what the combo selects, and OK keeps
};

class HeaderFooterFonts : public HeaderFooterTest, public ::testing::WithParamInterface<FontCase>
{
};

// Fault guarded: the face was chosen by its index, so a face installed or
// removed made the next OK commit another one, and an index past the list
// was read.
TEST_P(HeaderFooterFonts, TheCommittedFaceIsKeptByName)
{
    const FontCase& c = GetParam();
    int index = c.committedIndex;
    // Storing the present index plus one imitates a list that has lost a face before this one: a
    // face now at 7 is stored with 8. Going by the index would select its neighbour, going by the
    // name finds the right one.
    if (index < 0)
        index = run->combo(QStringLiteral("TextPageHeaderFont"))->findText(QLatin1String(c.committedName)) + 1;
    // The dialog was needed only to look up the index. It is closed here so that the reopened one
    // is filled from the values loaded below.
    run->cancel();
    PDFSettingsSnapshot values;
    values.HeaderFooter.Header.TextFontName = QLatin1String(c.committedName);
    values.HeaderFooter.Header.TextFontIndex = index;
    // Written straight to the profile, since the page itself could not be made to commit a name
    // and an index that do not belong together.
    SaveEveryPage(CProfileStore::Current(), values, nullptr);
    sheet.LoadPDFSettings();
    reopen();
    EXPECT_EQ(run->combo(QStringLiteral("TextPageHeaderFont"))->currentText(), QLatin1String(c.shownName));
    ASSERT_TRUE(run->ok());
    EXPECT_EQ(page()->GetHeader().TextFontName, QLatin1String(c.shownName));
}

// A name that is found wins over the index. If it is not found, the index decides, so "Gone Sans"
// with 0 gives the first face of the list. An empty name with 0 is what a fresh profile holds and
// gives the first TrueType face instead, while an empty name with 999 selects nothing and still
// passes OK. The expected names hold only for the fixed set of fonts the tests run with.
INSTANTIATE_TEST_SUITE_P(Fonts, HeaderFooterFonts,
                         ::testing::Values(FontCase{"AFaceRemovedBeforeIt", "DejaVu Serif", -1, "DejaVu Serif"},
                                           FontCase{"ANameNoLongerInstalledFallsBackToItsIndex", "Gone Sans",
                                                    0, // the first of the fixed set
                                                    "C059"},
                                           FontCase{"AnIndexPastTheList", "", 999, ""},
                                           // Fault guarded: a fresh profile took the first face of
                                           // the list, an OpenType face that readers warned about
                                           // when it was not embedded.
                                           FontCase{"AFreshProfileTakesTheFirstTrueTypeFace", "", 0,
                                                    "DejaVu Math TeX Gyre"}),
                         [](const auto& info) { return std::string(info.param.name); });

/*
 * Drives the TIFF options page of the settings sheet through its controls and checks which fields
 * are enabled, what OK accepts or refuses, and what is committed and saved. TIFFOptionsPage hands
 * the page's own details to the shared round-trip suite, while TIFFOptionsTest and the classes
 * derived from it hold the rules peculiar to this page. Input goes in through run, and results are
 * read back from the controls, from the committed values or from the parsed page records. OK and
 * Cancel end a session, so a test that goes on editing calls reopen() first.
 */
#include "settings/CPDFSettingsMultipageTIFFImagePropertyPage.h"

#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CSpinArrows.h"
#include "SettingsPageFixture.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kCaption = QStringLiteral("TIFF Options");
const QString kStart = QStringLiteral("TIFFImageConvert_PageFrom_StartPage");
const QString kEnd = QStringLiteral("TIFFImageConvert_PageFrom_EndPage");
const QString kPreset = QStringLiteral("TIFFImageConvert_PageRange");
const QString kNumbers = QStringLiteral("TIFFImageConvert_PageNumber");
// The position in this list is the stored TIFFConvertRangeOptions value, so 0 is from/to, 1 the
// preset range and 2 the typed numbers. Reordering the labels would break setInControls(), shown()
// and the option column of the case tables.
const QStringList kRangeRadios = {QStringLiteral("Convert TIFF image pages from:"),
                                  QStringLiteral("Convert TIFF image page range:"),
                                  QStringLiteral("Convert TIFF image page numbers:")};
const QString kOnePagePerFile =
    QStringLiteral("Convert one page of TIFF image to one PDF file (\"One TIFF page to One PDF File\")");
const QString kAllPagesInOne =
    QStringLiteral("Convert all pages of TIFF image to one PDF file (\"All TIFF pages to One PDF File\")");
const QString kAllToOne = QStringLiteral("Convert all source files to one PDF file (\"All to One\" mode)");
const QString kOneToOne = QStringLiteral("Convert one source file to one PDF file (\"One to One\" mode)");

// Fills the fields of all three range options, not just those of the chosen one, so values that
// lie behind a disabled control take part in the round trip too.
void setInControls(SheetDriver& run, const MultipageTIFFValues& v)
{
    run.click(kRangeRadios.at(v.TIFFConvertRangeOptions));
    run.type(kStart, QString::number(v.TIFFImageConvert_PageFrom_StartPage));
    run.type(kEnd, QString::number(v.TIFFImageConvert_PageFrom_EndPage));
    run.choose(kPreset, v.TIFFImageConvert_PageRange_ComboIndex);
    run.type(kNumbers, v.TIFFImageConvert_PageNumber);
    run.click(v.TIFFConvertModeOptions ? kAllPagesInOne : kOnePagePerFile);
}

// The inverse of setInControls(). With no radio checked the range option keeps the default of
// MultipageTIFFValues, and text that is no number reads as 0 because toInt() fails.
MultipageTIFFValues shown(const SheetDriver& run)
{
    MultipageTIFFValues v;
    for (int i = 0; i < 3; ++i) {
        if (run.button(kRangeRadios[i])->isChecked())
            v.TIFFConvertRangeOptions = i;
    }
    v.TIFFImageConvert_PageFrom_StartPage = run.edit(kStart)->text().toInt();
    v.TIFFImageConvert_PageFrom_EndPage = run.edit(kEnd)->text().toInt();
    v.TIFFImageConvert_PageRange_ComboIndex = run.combo(kPreset)->currentIndex();
    v.TIFFImageConvert_PageNumber = run.edit(kNumbers)->text();
    v.TIFFConvertModeOptions = run.button(kAllPagesInOne)->isChecked() ? 1 : 0;
    return v;
}

// Start and end sit at the two limits of the accepted range 1 to 65535, with the start above the
// end. That pair belongs to an option that is not chosen here, since option 2 takes the typed
// numbers. Mode 0 is the opposite of what a fresh profile shows.
MultipageTIFFValues farEnds()
{
    MultipageTIFFValues v;
    v.TIFFConvertRangeOptions = 2;
    v.TIFFImageConvert_PageFrom_StartPage = 65535;
    v.TIFFImageConvert_PageFrom_EndPage = 1;
    v.TIFFImageConvert_PageRange_ComboIndex = 4;
    v.TIFFImageConvert_PageNumber = QStringLiteral("1, 3, 6-20, 8-2, -18, 6-");
    v.TIFFConvertModeOptions = 0;
    return v;
}

struct TIFFOptionsPage {
    using Values = MultipageTIFFValues;
    // A pointer to member lets the shared suite pick this page's part out of a PDFSettingsSnapshot
    // without knowing its name.
    static constexpr Values PDFSettingsSnapshot::*kMember = &PDFSettingsSnapshot::MultipageTIFF;
    static QString Caption() { return kCaption; }
    static void SetInControls(SheetDriver& run, const Values& v) { setInControls(run, v); }
    static Values Shown(const SheetDriver& run) { return shown(run); }
    static Values FarEnds() { return farEnds(); }
    static void ExpectLoaded(const CPDFSettingsPropertySheet& sheet)
    {
        // The text of farEnds() has six pieces between its commas: 1, 3, 6-20, 8-2, -18 and 6-.
        // Each gives one record, the backward 8-2 and the open ranges -18 and 6- included.
        EXPECT_EQ(sheet.GetMultipageTIFFImagePropertyPage()->GetParsedTIFFPageNumberCount(), 6);
    }
};

class TIFFOptionsTest : public SettingsPageTest<TIFFOptionsPage>
{
protected:
    CPDFSettingsMultipageTIFFImagePropertyPage* page() const { return sheet.GetMultipageTIFFImagePropertyPage(); }
    // The list follows the order of the page's child objects. The tests rely on the arrows of the
    // start field coming first and those of the end field second.
    QList<CSpinArrows*> spins() const { return run->page()->findChildren<CSpinArrows*>(); }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(TIFFOptions, SettingsPageRoundTrip, TIFFOptionsPage);

TEST_F(TIFFOptionsTest, AFreshProfileTakesTheFirstPageIntoOneFile)
{
    EXPECT_TRUE(run->button(kAllPagesInOne)->isChecked());
    EXPECT_EQ(run->combo(kPreset)->currentText(), QStringLiteral("Only convert the first page to PDF"));
    EXPECT_EQ(page()->GetParsedTIFFPageNumberCount(), 0);
}

// option is an index into kRangeRadios, and the three flags say which group of fields that choice
// enables. In each row exactly one flag is true.
struct RangeRuleCase {
    const char* name;
    int option;
    bool fromTo, preset, numbers;
};

class TIFFRangeRule : public TIFFOptionsTest, public ::testing::WithParamInterface<RangeRuleCase>
{
};

TEST_P(TIFFRangeRule, EnablesTheChosenOptionsFields)
{
    run->click(kRangeRadios.at(GetParam().option));
    EXPECT_EQ(run->edit(kStart)->isEnabled(), GetParam().fromTo);
    EXPECT_EQ(run->edit(kEnd)->isEnabled(), GetParam().fromTo);
    // The arrows have to follow their edit field, or a click on them could still change a page
    // number whose field is disabled.
    EXPECT_EQ(spins().at(0)->isEnabled(), GetParam().fromTo);
    EXPECT_EQ(spins().at(1)->isEnabled(), GetParam().fromTo);
    EXPECT_EQ(run->combo(kPreset)->isEnabled(), GetParam().preset);
    EXPECT_EQ(run->edit(kNumbers)->isEnabled(), GetParam().numbers);
}

INSTANTIATE_TEST_SUITE_P(Rules, TIFFRangeRule,
                         ::testing::Values(RangeRuleCase{"FromTo", 0, true, false, false},
                                           RangeRuleCase{"Preset", 1, false, true, false},
                                           RangeRuleCase{"Typed", 2, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file mode on the General page governs the choice on this one. All to One checks the
// all-pages radio and disables the other, and going back to One to One only lifts the lock: it
// does not bring back the earlier choice, so 1 is committed although the first click asked for one
// page per file.
TEST_F(TIFFOptionsTest, AllToOneForcesAllPagesIntoOneFileAndTheChoiceStaysAfterOneToOne)
{
    // A fresh profile already has the all-pages radio checked, so the opposite is chosen first to
    // make the forced change visible.
    run->click(kOnePagePerFile);
    ASSERT_TRUE(run->open(QStringLiteral("General")));
    run->click(kAllToOne);
    run->type(QStringLiteral("DestinationPDFFileNameString"), QStringLiteral("album"));
    ASSERT_TRUE(run->open(kCaption));
    EXPECT_TRUE(run->button(kAllPagesInOne)->isChecked());
    EXPECT_FALSE(run->button(kOnePagePerFile)->isEnabled());
    EXPECT_TRUE(run->button(kAllPagesInOne)->isEnabled());

    ASSERT_TRUE(run->open(QStringLiteral("General")));
    run->click(kOneToOne);
    ASSERT_TRUE(run->open(kCaption));
    EXPECT_TRUE(run->button(kOnePagePerFile)->isEnabled());
    EXPECT_TRUE(run->button(kAllPagesInOne)->isChecked());
    // On failure the texts of the prompts are printed, which tells what message kept OK from
    // closing the sheet.
    ASSERT_TRUE(run->ok()) << prompts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(page()->Committed().TIFFConvertModeOptions, 1);
}

// One typed text under one range option. A refused text is not committed, so its count is 0.
struct TypedListCase {
    const char* name;
    int option;
    const char* text;
    bool refused;
    int count; // records of the committed text after OK
};

class TIFFTypedList : public TIFFOptionsTest, public ::testing::WithParamInterface<TypedListCase>
{
};

TEST_P(TIFFTypedList, IsCheckedOnlyWhileChosen)
{
    const TypedListCase& c = GetParam();
    run->click(kRangeRadios.at(c.option));
    run->type(kNumbers, QLatin1String(c.text));
    // OK is pressed from another page, so a refusal also has to bring this page back to the front,
    // as checked below. Leaving the page with an invalid text is allowed.
    ASSERT_TRUE(run->open(QStringLiteral("General")));
    EXPECT_EQ(run->ok(), !c.refused);
    if (c.refused) {
        ASSERT_EQ(prompts.requests().size(), 1);
        EXPECT_EQ(prompts.requests().first().text,
                  QStringLiteral("Tiff page numbers you want to convert is invalid, please enter again."));
        EXPECT_EQ(prompts.requests().first().caption, QStringLiteral("TIFF Image Options"));
        EXPECT_EQ(prompts.requests().first().icon, MessageIcon::Warning);
        EXPECT_EQ(run->dialog().GetActivePage()->Caption(), kCaption);
        // A refused OK commits nothing, so the text is still the empty one of the fresh profile.
        EXPECT_EQ(page()->Committed().TIFFImageConvert_PageNumber, QString());
    } else {
        EXPECT_TRUE(prompts.requests().isEmpty());
        // The text is committed just as typed: "1, 0, 3" keeps its 0 although that piece gives no
        // record.
        EXPECT_EQ(page()->Committed().TIFFImageConvert_PageNumber, QLatin1String(c.text));
    }
    EXPECT_EQ(page()->GetParsedTIFFPageNumberCount(), c.count);
}

// A list is refused only if no valid piece is left. In "1, 0, 3" the 0 is dropped and two records
// remain, while "0" alone leaves none and is refused. "1-2-3" counts as one invalid piece because
// it holds three numbers. Under options 0 and 1 the same kind of text passes OK unchecked and
// gives no records.
INSTANTIATE_TEST_SUITE_P(
    Checks, TIFFTypedList,
    ::testing::Values(TypedListCase{"ExampleList", 2, "1, 3, 6-20, 8-2, -18, 6-", false, 6},
                      TypedListCase{"InvalidPiecesDroppedWhileOneIsValid", 2, "1, 0, 3", false, 2},
                      TypedListCase{"LoneHyphen", 2, "-", true, 0}, TypedListCase{"TwoHyphens", 2, "--", true, 0},
                      TypedListCase{"ThreeNumbers", 2, "1-2-3", true, 0}, TypedListCase{"Zero", 2, "0", true, 0},
                      TypedListCase{"OnlyCommas", 2, ",,,", true, 0}, TypedListCase{"Empty", 2, "", true, 0},
                      TypedListCase{"InvalidKeptUnderFromTo", 0, "0", false, 0},
                      TypedListCase{"InvalidKeptUnderPreset", 1, "--", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded: the records described the last check, not the committed
// text (none after a restart, stale after a refused OK and a Cancel).
TEST_F(TIFFOptionsTest, TheRecordsAlwaysDescribeTheCommittedText)
{
    run->click(kRangeRadios[2]);
    run->type(kNumbers, QStringLiteral("2, 4-5"));
    ASSERT_TRUE(run->ok());
    ASSERT_EQ(page()->GetParsedTIFFPageNumberCount(), 2);
    reopen();
    // The check on OK has to parse this text to refuse it, which must not disturb the two records
    // of the committed "2, 4-5".
    run->type(kNumbers, QStringLiteral("0"));
    EXPECT_FALSE(run->ok());
    run->cancel();
    // A single page is kept as a range with equal ends, so 2 becomes 2 to 2 and 4-5 becomes 4 to
    // 5.
    EXPECT_EQ(page()->GetParsedTIFFPageNumbers(),
              (std::vector<PageRangeRecord>{{QStringLiteral("2"), QStringLiteral("2")},
                                            {QStringLiteral("4"), QStringLiteral("5")}}));
    sheet.SavePDFSettings();
    // A second sheet that reads the saved profile plays the part of a restart. Its records must
    // exist right after loading, with no dialog opened and no OK pressed.
    CPDFSettingsPropertySheet restarted;
    restarted.LoadPDFSettings();
    EXPECT_EQ(restarted.GetMultipageTIFFImagePropertyPage()->GetParsedTIFFPageNumberCount(), 2);
    EXPECT_EQ(restarted.GetCommittedSettings().MultipageTIFF.TIFFImageConvert_PageNumber, QStringLiteral("2, 4-5"));
}

// The lower limit is kept by the arrows themselves, the upper one only by the check on OK: one
// click up from 65535 shows 65536, and OK then answers with the range message.
TEST_F(TIFFOptionsTest, TheSpinsStopAtOneButPassTheTopWhichOkRefuses)
{
    // The arrows are enabled under this option only, and a click on a disabled button does
    // nothing.
    run->click(kRangeRadios[0]);
    spins().at(1)->DownButton()->click();
    EXPECT_EQ(run->edit(kEnd)->text(), QStringLiteral("1"));
    run->type(kStart, QStringLiteral("65535"));
    spins().at(0)->UpButton()->click();
    EXPECT_EQ(run->edit(kStart)->text(), QStringLiteral("65536"));
    EXPECT_FALSE(run->ok());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Please enter an integer between 1 and 65535.")});
}

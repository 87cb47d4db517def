/*
 * Drives the font embedding page through its check boxes, mode buttons and two face lists, and
 * checks which controls are live, what the lists show and what is committed. The fixture's helpers
 * pick faces by exact name and plant a stored selection, so that a test can start from a profile
 * that already holds one. User input goes through the run driver; results are read from the
 * controls, or from the committed values after OK or Cancel. Embedding has to be on before faces
 * are moved, because the lists and buttons are disabled without it. The last test instead counts
 * pixel colours in painted list entries. Several faces, such as DejaVu Sans, must be installed.
 */
#include "settings/CPDFSettingsFontOptionsPropertyPage.h"

#include "controls/fonts/CFontItem.h"
#include "controls/fonts/CFontListBox.h"
#include "controls/fonts/CTrueTypeFontCombo.h"
#include "platform/CProfileStore.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "SettingsValues.h"
#include "SheetDriver.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString kCaption = QStringLiteral("Font Embedding");
const QString kEmbed = QStringLiteral("Enable font embedding into destination PDF document");
// The space before the closing quote is part of the string that the button lookups are given, so
// trimming it here changes what they search for.
const QString kSubset =
    QStringLiteral("Enable font subsetting (only embed characters used in destination PDF document) ");
const QString kSelectedMode = QStringLiteral("Embed selected fonts if used in destination PDF document");
const QString kAllMode = QStringLiteral("Embed all fonts that used in destination PDF document automatically");

class FontEmbeddingTest : public SheetPageTest
{
protected:
    FontEmbeddingTest()
        : SheetPageTest(kCaption)
    {
    }
    CPDFSettingsFontOptionsPropertyPage* page() const { return sheet.GetFontOptionsPropertyPage(); }
    // Looked up by object name on each call, not kept, so it follows whatever page run holds after
    // a reopen(). findChild() returns null when the name does not match, and callers use the
    // result directly.
    CFontListBox* installed() const { return run->page()->findChild<CFontListBox*>(QStringLiteral("TrueTypeFonts")); }
    CFontListBox* selected() const { return run->page()->findChild<CFontListBox*>(QStringLiteral("SelectedFonts")); }
    // Replaces the list's selection with the given faces. The ASSERT returns from this helper
    // only: after a missing face the calling test has failed but still runs on, with just the
    // faces before it selected.
    void pick(CFontListBox* list, const QStringList& faces)
    {
        // Without this, faces picked by an earlier call would stay selected and be added along
        // with the new ones.
        list->clearSelection();
        for (const QString& face : faces) {
            // A looser match on "DejaVu Sans" could also return "DejaVu Sans Mono".
            const QList<QListWidgetItem*> items = list->findItems(face, Qt::MatchExactly);
            ASSERT_FALSE(items.isEmpty()) << face.toStdString();
            items.first()->setSelected(true);
        }
    }
    // Saves a selection as if an earlier run had, and loads every page.
    void storeSelection(const QStringList& faces)
    {
        // Ends the open run before the values beneath it change. Callers use reopen() afterwards
        // to see the loaded values in the controls.
        run->cancel();
        PDFSettingsSnapshot values;
        // Stored as on so that a reopened page has live lists: the Cancel test adds a face without
        // ticking the box first.
        values.FontOptions.EnableFontEmbedStatus = 1;
        values.FontOptions.SelectedFontMru = faces;
        // The values go to the profile store, not to the sheet, so the sheet learns of them only
        // through the load that follows.
        SaveEveryPage(CProfileStore::Current(), values, nullptr);
        sheet.LoadPDFSettings();
    }
};

} // namespace

TEST_F(FontEmbeddingTest, AFreshProfileHasEmbeddingOffAndEverythingBelowDisabled)
{
    EXPECT_FALSE(run->button(kEmbed)->isChecked());
    // The defaults below the switch are already checked while embedding is off; only their enabled
    // state depends on it.
    EXPECT_TRUE(run->button(kSubset)->isChecked());
    EXPECT_TRUE(run->button(kSelectedMode)->isChecked());
    EXPECT_EQ(selected()->count(), 0);
    EXPECT_GT(installed()->count(), 0);
    for (QWidget* control :
         QList<QWidget*>{run->button(kSubset), run->button(kSelectedMode), run->button(kAllMode), installed(),
                         selected(), run->button(QStringLiteral("Add >>")), run->button(QStringLiteral("<< Remove"))})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

// The first three flags are input, the last three the expected enabled states. subsetAndModes
// stands for the subset box and both mode buttons, lists for both face lists.
struct EmbedRuleCase {
    const char* name;
    bool embed;
    bool allFonts;
    bool pickInstalled;
    bool subsetAndModes, lists, add;
};

class FontEmbeddingRules : public FontEmbeddingTest, public ::testing::WithParamInterface<EmbedRuleCase>
{
};

TEST_P(FontEmbeddingRules, FollowTheLiveChecks)
{
    const EmbedRuleCase& c = GetParam();
    // Switched on for all rows, even "Off", so that the face and the mode are set while their
    // controls are live. The row's own value follows last, which makes "Off" a page with a face
    // picked and embedding then withdrawn.
    run->check(kEmbed, true);
    if (c.pickInstalled)
        pick(installed(), {QStringLiteral("DejaVu Sans")});
    run->click(c.allFonts ? kAllMode : kSelectedMode);
    run->check(kEmbed, c.embed);
    EXPECT_EQ(run->button(kSubset)->isEnabled(), c.subsetAndModes);
    EXPECT_EQ(run->button(kSelectedMode)->isEnabled(), c.subsetAndModes);
    EXPECT_EQ(run->button(kAllMode)->isEnabled(), c.subsetAndModes);
    EXPECT_EQ(installed()->isEnabled(), c.lists);
    EXPECT_EQ(selected()->isEnabled(), c.lists);
    EXPECT_EQ(run->button(QStringLiteral("Add >>"))->isEnabled(), c.add);
    // Expected disabled in all rows: no row adds a face, so the selected list has nothing to
    // remove.
    EXPECT_FALSE(run->button(QStringLiteral("<< Remove"))->isEnabled());
}

// Neighbouring rows differ in one input. Picking a face changes only Add; going from selected to
// all fonts with the same pick turns off Add and both lists, but leaves the subset box and the
// modes live.
INSTANTIATE_TEST_SUITE_P(Rules, FontEmbeddingRules,
                         ::testing::Values(EmbedRuleCase{"Off", false, false, true, false, false, false},
                                           EmbedRuleCase{"SelectedNothingPicked", true, false, false, true, true,
                                                         false},
                                           EmbedRuleCase{"SelectedAFacePicked", true, false, true, true, true, true},
                                           EmbedRuleCase{"AllFonts", true, true, true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontEmbeddingTest, FacesAddedTwiceAppearOnceAlphabetically)
{
    run->check(kEmbed, true);
    // Listed out of alphabetical order, so the sorted result cannot come from simply keeping this
    // order.
    const QStringList faces = {QStringLiteral("DejaVu Serif"), QStringLiteral("C059"), QStringLiteral("DejaVu Sans")};
    // The second pass adds the same three faces again; six additions must leave three entries.
    for (int i = 0; i < 2; ++i) {
        pick(installed(), faces);
        run->click(QStringLiteral("Add >>"));
    }
    EXPECT_EQ(selected()->GetFaceNames(),
              (QStringList{QStringLiteral("C059"), QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")}));
    ASSERT_TRUE(run->ok());
    EXPECT_EQ(page()->Committed().SelectedFontMru.size(), 3);
}

TEST_F(FontEmbeddingTest, DoubleClicksAddAndRemove)
{
    run->check(kEmbed, true);
    pick(installed(), {QStringLiteral("DejaVu Serif")});
    // Emitted by hand in place of a mouse event. The pick before it matters, since first() needs a
    // non-empty selection.
    emit installed()->itemDoubleClicked(installed()->selectedItems().first());
    EXPECT_EQ(selected()->GetFaceNames(), QStringList{QStringLiteral("DejaVu Serif")});
    pick(selected(), {QStringLiteral("DejaVu Serif")});
    EXPECT_TRUE(run->button(QStringLiteral("<< Remove"))->isEnabled());
    emit selected()->itemDoubleClicked(selected()->item(0));
    EXPECT_EQ(selected()->count(), 0);
    ASSERT_TRUE(run->ok());
    EXPECT_TRUE(page()->Committed().SelectedFontMru.isEmpty());
}

TEST_F(FontEmbeddingTest, EveryValueSurvivesOkSaveAndANewSheet)
{
    run->check(kEmbed, true);
    pick(installed(), {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")});
    run->click(QStringLiteral("Add >>"));
    // Clicked after Add, because all-fonts mode disables the lists and the Add button.
    run->click(kAllMode);
    run->check(kSubset, false);
    ASSERT_TRUE(run->ok());
    sheet.SavePDFSettings();
    // A second sheet with its own load, so the values it shows have come through the profile and
    // not from the first sheet's controls.
    CPDFSettingsPropertySheet next;
    next.LoadPDFSettings();
    SheetDriver again(next);
    ASSERT_TRUE(again.open(kCaption));
    EXPECT_TRUE(again.button(kEmbed)->isChecked());
    EXPECT_TRUE(again.button(kAllMode)->isChecked());
    EXPECT_FALSE(again.button(kSubset)->isChecked());
    // The chosen faces are kept even though the stored mode is to embed all fonts.
    EXPECT_EQ(again.page()->findChild<CFontListBox*>(QStringLiteral("SelectedFonts"))->GetFaceNames(),
              (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")}));
}

TEST_F(FontEmbeddingTest, CancelBringsBackTheSwitchesAndTheList)
{
    storeSelection({QStringLiteral("DejaVu Serif")});
    reopen();
    pick(installed(), {QStringLiteral("DejaVu Sans")});
    run->click(QStringLiteral("Add >>"));
    // Switched off after the face is added, as Add is disabled once embedding is off. Cancel then
    // has two edits to undo, the list and the switch.
    run->check(kEmbed, false);
    run->cancel();
    reopen();
    EXPECT_TRUE(run->button(kEmbed)->isChecked());
    EXPECT_EQ(selected()->GetFaceNames(), QStringList{QStringLiteral("DejaVu Serif")});
    EXPECT_EQ(page()->Committed().SelectedFontMru, QStringList{QStringLiteral("DejaVu Serif")});
}

TEST_F(FontEmbeddingTest, LoadingTwiceAddsNoDuplicates)
{
    storeSelection({QStringLiteral("DejaVu Sans")});
    // storeSelection() has already loaded once, so this is the second load into the same sheet. A
    // load that appended would show the face twice.
    sheet.LoadPDFSettings();
    reopen();
    EXPECT_EQ(selected()->GetFaceNames(), QStringList{QStringLiteral("DejaVu Sans")});
    EXPECT_EQ(page()->Committed().SelectedFontMru, QStringList{QStringLiteral("DejaVu Sans")});
}

TEST_F(FontEmbeddingTest, AFaceNoLongerInstalledStaysSelectedUnshown)
{
    storeSelection({QStringLiteral("Gone Sans"), QStringLiteral("DejaVu Sans")});
    reopen();
    EXPECT_EQ(selected()->GetFaceNames(), QStringList{QStringLiteral("DejaVu Sans")});
    ASSERT_TRUE(run->ok());
    // OK on an untouched page must not drop the face that the list could not show. The stored
    // order is kept too: "Gone Sans" stays first, not sorted.
    EXPECT_EQ(sheet.GetCommittedSettings().FontOptions.SelectedFontMru,
              (QStringList{QStringLiteral("Gone Sans"), QStringLiteral("DejaVu Sans")}));
}

namespace {

enum class Mark { None, TrueType, OpenType };

// The kind a font list marks in a picture of one entry, by the colour of
// the mark's tile.
Mark markIn(const QImage& entry)
{
    int trueType = 0;
    int openType = 0;
    for (int y = 0; y < entry.height(); ++y) {
        for (int x = 0; x < entry.width(); ++x) {
            const QColor colour = entry.pixelColor(x, y);
            // The comparison adds 0 or 1, so only pixels of exactly this colour count; blended
            // edge pixels do not.
            trueType += colour == QColor(52, 101, 164);
            openType += colour == QColor(78, 154, 6);
        }
    }
    // One colour must pass 20 pixels with the other wholly absent. An entry with 150 pixels of the
    // first and 1 of the second gives None, as does one with 20 of a single colour.
    if (trueType > 20 && openType == 0)
        return Mark::TrueType;
    if (openType > 20 && trueType == 0)
        return Mark::OpenType;
    return Mark::None;
}

// What the header and footer page's font list shows for a face.
Mark markInHeaderList(const QString& face)
{
    CTrueTypeFontCombo combo;
    combo.FillFontList(-1);
    const int row = combo.findText(face);
    // A face missing from the combo yields None, which fails the caller's comparison instead of
    // painting row -1.
    if (row < 0)
        return Mark::None;
    QImage entry(300, CTrueTypeFontCombo::kItemHeight, QImage::Format_RGB32);
    QPainter painter(&entry);
    combo.PaintItem(&painter, entry.rect(), row, false, false);
    // Ended by hand so that drawing is finished before the pixels are read; the destructor would
    // run only after markIn() has returned.
    painter.end();
    return markIn(entry);
}

} // namespace

// Fault guarded: the faces to embed were all marked "T", OpenType ones too,
// while the header's font list told the two kinds apart.
TEST_F(FontEmbeddingTest, EachFaceIsMarkedByItsKindAsInTheHeaderFontList)
{
    run->check(kEmbed, true);
    run->dialog().resize(800, 600);
    run->dialog().show();
    CFontListBox* list = installed();
    QListWidgetItem* faces[2] = {};
    for (int row = 0; row < list->count(); ++row) {
        // The icon kind sits in the low byte of the item's data; the mask drops whatever the
        // higher bits hold.
        const quint32 icon = list->item(row)->data(CFontListBox::kItemDataRole).toUInt() & 0xFF;
        if (icon == quint32(CFontItem::TrueTypeIcon) && !faces[0])
            faces[0] = list->item(row);
        if (icon == quint32(CFontItem::OpenTypeIcon) && !faces[1])
            faces[1] = list->item(row);
    }
    // Both pointers are used below without a further check, so a machine lacking either kind has
    // to stop here.
    ASSERT_TRUE(faces[0] && faces[1]) << "the test needs a TrueType and an OpenType face installed";
    const Mark kinds[2] = {Mark::TrueType, Mark::OpenType};
    for (int kind = 0; kind < 2; ++kind) {
        list->clearSelection();
        // Scrolling comes before visualItemRect(), which gives the place in the viewport at the
        // current scroll position. The selection is cleared first so that no highlight is painted
        // over the row.
        list->scrollToItem(faces[kind]);
        const QRect rect = list->visualItemRect(faces[kind]);
        // Only the leftmost 24 pixels of the row are kept, the part with the mark.
        const QImage entry = list->viewport()->grab().toImage().copy(rect.left(), rect.top(), 24, rect.height());
        EXPECT_EQ(markIn(entry), kinds[kind]) << faces[kind]->text().toStdString();
        EXPECT_EQ(markInHeaderList(faces[kind]->text()), kinds[kind]) << faces[kind]->text().toStdString();
    }
}

/*
 * Drives two font list boxes in one window: one filled from the font list manager, the other
 * holding the faces a test adds to it. The tests follow faces from the manager into the rows and
 * on to the hover popup, and check selection, style bits, icon strips and refilling after a font
 * change. The manager is reached through GetFontListManager() by the tests as well, so expected
 * names and counts are mostly taken from it. Popup tests show the window first and then send mouse
 * events straight to a list's viewport.
 */
#include "controls/fonts/CFontListBox.h"

#include "controls/fonts/CFontItem.h"
#include "controls/fonts/CSelectedFontsPopup.h"
#include "EventWait.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Reads the manager at the moment of the call and keeps its order. Called again after a font
// change, it gives the new expectation.
QStringList catalogueNames()
{
    QStringList names;
    for (int i = 0; i < GetFontListManager().GetFontCount(); ++i)
        names.append(GetFontListManager().GetFontAt(i)->GetFaceName());
    return names;
}

// The two lists of the font embedding page, set up as the page does.
class CFontListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixed size matters to the popup tests, where the hovered rows must be in view; the
        // test of a cut-off row makes the window lower.
        window.resize(520, 300);
        auto* layout = new QHBoxLayout(&window);
        catalogue = new CFontListBox(0x1607, FontListName::Named(QStringLiteral("MruTest2")));
        chosen = new CFontListBox(0x11607, FontListName::Named(QStringLiteral("MruTest3")));
        layout->addWidget(catalogue);
        layout->addWidget(chosen);
        catalogue->InitDefaults();
        // Needs the style that InitDefaults() left: the mask keeps the default bits 0x400, 0x800
        // and 0x1000 and clears the others before 0x8203 is set. The chosen list keeps its default
        // list style.
        catalogue->SetListStyle((catalogue->GetListStyle() & 0x1C00) | 0x8203);
        // The first argument holds the bits to clear and the second the bits to set, so 0x800 goes
        // in here and gives extended selection.
        catalogue->ModifyWindowStyle(0x4008, 0x800, 0);
        chosen->InitDefaults();
        chosen->ModifyWindowStyle(0x4008, 0x800, 0);
    }

    // A failed ASSERT in a helper returns from the helper alone; the calling test is marked failed
    // but runs on.
    void showActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kEventWaitMs));
    }

    // Sends a hover, with no button down, to the middle of a row, in viewport coordinates as
    // visualItemRect() gives them. The real cursor stays where it is, and sendEvent() returns
    // after the event is handled, so callers can check the popup at once.
    static void moveMouse(CFontListBox* list, int row)
    {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    }

    // The layout makes both lists children of this window, which deletes them when the fixture
    // goes. The pointers below own nothing.
    QWidget window;
    CFontListBox* catalogue = nullptr;
    CFontListBox* chosen = nullptr;
};

} // namespace

TEST_F(CFontListBoxTest, TheCatalogueListShowsEveryFaceOnceInCatalogueOrder)
{
    EXPECT_EQ(catalogue->GetFaceNames(), catalogueNames());
    EXPECT_EQ(catalogue->item(0)->data(CFontListBox::kItemDataRole).toUInt(),
              quint32(GetFontListManager().GetFontAt(0)->GetIconIndex()));
    EXPECT_EQ(catalogue->GetWindowStyle(), quint32(CFontListBox::LbsExtendedSel));
    EXPECT_EQ(catalogue->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Adding to a list filled from the catalogue does nothing.
    EXPECT_FALSE(catalogue->AddFont(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(catalogue->count(), GetFontListManager().GetFontCount());
}

TEST_F(CFontListBoxTest, TheChosenListKeepsCaseSensitiveOrderAndEachFaceOnce)
{
    EXPECT_EQ(chosen->count(), 0);
    EXPECT_TRUE(chosen->AddFont(QStringLiteral("Nimbus Sans")));
    // Just two of these four names are both known and new, yet 3 is expected, so the result is not
    // the number of rows added. The repeated face must still appear once.
    EXPECT_EQ(chosen->AddFonts({QStringLiteral("DejaVu Serif"), QStringLiteral("Nimbus Sans"),
                                QStringLiteral("No Such Face"), QStringLiteral("C059")}),
              3);
    EXPECT_FALSE(chosen->AddFont(QStringLiteral("No Such Face")));
    // Names are looked up by exact case, so this spelling does not find the face listed above.
    EXPECT_FALSE(chosen->AddFont(QStringLiteral("nimbus sans")));
    EXPECT_EQ(chosen->GetFaceNames(),
              (QStringList{QStringLiteral("C059"), QStringLiteral("DejaVu Serif"), QStringLiteral("Nimbus Sans")}));
}

// Fault guarded: removal matched names without regard to case and could
// take away another face than the one selected.
TEST_F(CFontListBoxTest, RemovingASelectedFaceRemovesThatExactFace)
{
    const CFontItem* dejaVu = GetFontListManager().FindFont(QStringLiteral("DejaVu Sans"));
    ASSERT_TRUE(dejaVu);
    // The manager may already hold the lower-case face, so it is added only when absent. It
    // borrows the file of the real face, which gives two faces whose names differ in case alone.
    if (!GetFontListManager().FindFont(QStringLiteral("dejavu sans")))
        GetFontListManager().AddFontItem(
            new CFontItem(QStringLiteral("dejavu sans"), CFontItem::TrueTypeType, dejaVu->GetFilePath()));
    chosen->AddFonts({QStringLiteral("dejavu sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")});
    // Capitals sort before small letters in a case-sensitive order, which puts "dejavu sans" last,
    // after "Nimbus Sans".
    ASSERT_EQ(chosen->GetFaceNames(), (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans"),
                                                   QStringLiteral("dejavu sans")}));

    // Row 2 is the lower-case face. A match that ignored case would meet "DejaVu Sans" in row 0
    // first and remove that instead.
    chosen->item(2)->setSelected(true);
    EXPECT_EQ(chosen->RemoveSelectedFonts(), 1);
    EXPECT_EQ(chosen->GetFaceNames(), (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")}));
}

TEST_F(CFontListBoxTest, SelectionCountsAndTheWindowStyle)
{
    chosen->AddFonts({QStringLiteral("C059"), QStringLiteral("P052"), QStringLiteral("Z003")});
    chosen->item(0)->setSelected(true);
    chosen->item(2)->setSelected(true);
    EXPECT_EQ(chosen->CountSelected(), 2);

    // The same style again changes nothing; another selection kind keeps items and selection.
    EXPECT_FALSE(chosen->ModifyWindowStyle(0x4008, 0x800, 0));
    // Swaps the extended selection bit 0x800 for 0x8, which gives multiple selection. The call
    // returns true because the style really changed.
    EXPECT_TRUE(chosen->ModifyWindowStyle(0x800, 0x8, 0));
    EXPECT_EQ(chosen->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_EQ(chosen->count(), 3);
    EXPECT_EQ(chosen->CountSelected(), 2);
    EXPECT_EQ(chosen->item(2)->data(CFontListBox::kItemDataRole).toUInt(), quint32(CFontItem::OpenTypeIcon));

    // The result is the number of rows that were selected, here rows 0 and 2.
    EXPECT_EQ(chosen->ClearSelection(), 2);
    EXPECT_EQ(chosen->CountSelected(), 0);

    // Single selection: removing the selected faces is not offered there.
    EXPECT_TRUE(chosen->ModifyWindowStyle(0x8, 0, 0));
    // In single selection the current row is also the selected one, so the zero from
    // RemoveSelectedFonts() comes from the selection kind and not from an empty selection.
    chosen->setCurrentRow(1);
    EXPECT_EQ(chosen->CountSelected(), 1);
    EXPECT_EQ(chosen->RemoveSelectedFonts(), 0);
}

TEST_F(CFontListBoxTest, OwnerFilledBitEmptiesOrFillsTheList)
{
    chosen->AddFont(QStringLiteral("C059"));
    chosen->SetListStyle(chosen->GetListStyle() & ~quint32(CFontListBox::OwnerFilled));
    EXPECT_EQ(chosen->count(), GetFontListManager().GetFontCount() + 1);
    // Setting the bit again empties the list completely, including the face added by hand at the
    // start.
    chosen->SetListStyle(chosen->GetListStyle() | CFontListBox::OwnerFilled);
    EXPECT_EQ(chosen->count(), 0);
}

TEST_F(CFontListBoxTest, IconStripMustBeHundredByTwentyFour)
{
    EXPECT_FALSE(chosen->LoadIconStrip(QPixmap(16, 16)));
    QPixmap strip(100, 24);
    strip.fill(Qt::blue);
    EXPECT_TRUE(chosen->LoadIconStrip(strip));
    EXPECT_FALSE(chosen->LoadIconStrip(QStringLiteral("/nonexistent/strip.png")));
    EXPECT_FALSE(chosen->LoadIconStrip(154));
    // The program's strip 155: rows keyed blue and magenta.
    const QImage program = CFontListBox::IconStripResource(155).toImage();
    ASSERT_EQ(program.size(), QSize(100, 24));
    EXPECT_EQ(program.pixelColor(0, 0), QColor(0, 0, 255));
    // Two rows share the height of 24, so y 12 is the first pixel line of the second row.
    EXPECT_EQ(program.pixelColor(0, 12), QColor(255, 0, 255));
    EXPECT_TRUE(chosen->LoadIconStrip(155));
}

TEST_F(CFontListBoxTest, ThePopupOfTheChosenListShowsTheHoveredFaceAndTenSelectedFaces)
{
    // The expected lines are picked from these names by row number, which relies on the chosen
    // list sorting them into the order the catalogue has. The test needs at least eleven faces,
    // because item() gives null past the last row.
    const QStringList names = catalogueNames().mid(0, 12);
    chosen->AddFonts(names);
    showActive();
    // Selects eleven rows, one more than the popup lists, so the overflow line has to appear.
    for (int row = 0; row < 11; ++row)
        chosen->item(row)->setSelected(true);
    moveMouse(chosen, 1);

    CSelectedFontsPopup& popup = chosen->GetPopup();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.HasHeader());
    EXPECT_TRUE(popup.HasSeparator());
    EXPECT_EQ(popup.GetListedCount(), 10);
    EXPECT_TRUE(popup.HasOverflow());
    // Twelve lines are expected: the hovered face as header, the first ten selected faces, then
    // the overflow text. The hovered face is selected too, so its name comes twice.
    QStringList expected{names.at(1)};
    expected += names.mid(0, 10);
    expected.append(QString::fromLatin1(CSelectedFontsPopup::kOverflowText));
    EXPECT_EQ(popup.GetLineTexts(), expected);

    // Right of the list, level with the lower edge of the hovered row.
    const QRect row = chosen->visualItemRect(chosen->item(1));
    EXPECT_EQ(popup.x(), chosen->mapToGlobal(QPoint(chosen->width(), 0)).x() + 5);
    // QRect::bottom() is the last pixel line inside the row, so one is added to reach its lower
    // edge: a row from y 20 with height 20 has bottom 39 and its edge at 40.
    EXPECT_EQ(popup.y(), chosen->viewport()->mapToGlobal(QPoint(0, row.bottom() + 1)).y());

    // Moving to another row moves it; leaving the list hides it.
    moveMouse(chosen, 3);
    EXPECT_EQ(popup.GetShownName(), names.at(3));
    EXPECT_GT(popup.y(), chosen->viewport()->mapToGlobal(QPoint(0, row.bottom() + 1)).y());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chosen->viewport(), &leave);
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(CFontListBoxTest, ThePopupOfTheCatalogueListShowsOnlyTheHoveredFaceInItsOwnTypeface)
{
    showActive();
    // Row 0 is selected while row 2 is hovered, so a popup that also listed selected faces would
    // show a second line.
    catalogue->item(0)->setSelected(true);
    moveMouse(catalogue, 2);
    CSelectedFontsPopup& popup = catalogue->GetPopup();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetLineTexts(), QStringList{catalogue->item(2)->text()});
    EXPECT_FALSE(popup.HasSeparator());
    EXPECT_EQ(GetFontListManager().FindFont(catalogue->item(2)->text())->GetPreviewHeight(),
              CFontItem::kDefaultPreviewHeight);

    // The popup must disappear with its list, though the test sends no leave event here.
    catalogue->hide();
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(CFontListBoxTest, ARowCutOffAtTheBottomLeavesThePopupWhereItWas)
{
    // The low window leaves more rows than fit, so that one can be cut off at the bottom.
    window.resize(520, 120);
    showActive();
    moveMouse(catalogue, 0);
    CSelectedFontsPopup& popup = catalogue->GetPopup();
    ASSERT_TRUE(popup.isVisible());
    const QPoint before = popup.pos();

    // Finds the first row that does not fit whole. In a viewport 100 high, a row with bottom 99
    // fits and one with bottom 100 does not.
    int cut = 0;
    while (cut < catalogue->count()
           && catalogue->visualItemRect(catalogue->item(cut)).bottom() < catalogue->viewport()->height())
        ++cut;
    ASSERT_LT(cut, catalogue->count());
    // Aims at the last visible pixel line, because the centre of a cut-off row may lie below the
    // viewport, where moveMouse() would send its event.
    const QPoint at(5, catalogue->viewport()->height() - 1);
    QMouseEvent move(QEvent::MouseMove, at, catalogue->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(catalogue->viewport(), &move);
    EXPECT_EQ(popup.pos(), before);
    EXPECT_EQ(popup.GetShownName(), catalogue->item(0)->text());
}

TEST_F(CFontListBoxTest, AStyleChangeLaysThePopupOutAgainForTheSameFace)
{
    chosen->AddFonts({QStringLiteral("C059"), QStringLiteral("P052")});
    showActive();
    moveMouse(chosen, 0);
    CSelectedFontsPopup& popup = chosen->GetPopup();
    EXPECT_EQ(popup.GetLineTexts(), QStringList{QStringLiteral("C059")});
    // The same row is hovered before and after this change, so comparing face names alone would
    // leave the old text in the popup.
    chosen->SetListStyle(chosen->GetListStyle() & ~quint32(CFontListBox::PopupShowsNames));
    moveMouse(chosen, 0);
    EXPECT_EQ(popup.GetLineTexts(), QStringList{QString::fromLatin1(CSelectedFontsPopup::kSampleText)});
}

TEST_F(CFontListBoxTest, AFontChangeRefillsTheListsAndDropsFacesThatAreGone)
{
    const CFontItem* serif = GetFontListManager().FindFont(QStringLiteral("DejaVu Serif"));
    ASSERT_TRUE(serif);
    // This face exists in the manager but has no installed font of that name, so reading the fonts
    // again must drop it.
    GetFontListManager().AddFontItem(
        new CFontItem(QStringLiteral("Removed Since"), CFontItem::TrueTypeType, serif->GetFilePath()));
    chosen->AddFonts({QStringLiteral("C059"), QStringLiteral("Removed Since")});
    catalogue->item(2)->setSelected(true);
    // The name is kept as a copy, because refilling may replace the row items; the selection has
    // to be found again by name.
    const QString selected = catalogue->item(2)->text();

    GetFontListManager().OnFontChange();
    EXPECT_FALSE(GetFontListManager().FindFont(QStringLiteral("Removed Since")));
    EXPECT_EQ(chosen->GetFaceNames(), QStringList{QStringLiteral("C059")});
    EXPECT_EQ(catalogue->GetFaceNames(), catalogueNames());
    ASSERT_EQ(catalogue->selectedItems().size(), 1);
    EXPECT_EQ(catalogue->selectedItems().constFirst()->text(), selected);
}

TEST_F(CFontListBoxTest, RecentFacesComeFirstInASectionOfTheirOwn)
{
    chosen->AddFonts({QStringLiteral("C059"), QStringLiteral("P052"), QStringLiteral("Z003")});
    CRecentFontList* recent = GetFontListManager().FindRecentList(chosen);
    ASSERT_TRUE(recent);
    EXPECT_EQ(recent->GetName(), QStringLiteral("MruTest3"));
    // Adding to the recent list does not by itself count as updating the box; the test calls
    // RefreshRecentSection() before it looks at the rows.
    recent->AddFace(GetFontListManager().FindFont(QStringLiteral("Z003")));
    chosen->RefreshRecentSection();
    EXPECT_EQ(chosen->item(0)->text(), QStringLiteral("Z003"));
    // The recent mark is one bit of the item data, so it is tested with a mask instead of
    // comparing the whole value.
    EXPECT_TRUE(chosen->item(0)->data(CFontListBox::kItemDataRole).toUInt() & CFontListBox::kRecentItem);
    // Z003 now has a recent row as well as its sorted one, but GetFaceNames() must give it once.
    EXPECT_EQ(chosen->GetFaceNames(),
              (QStringList{QStringLiteral("C059"), QStringLiteral("P052"), QStringLiteral("Z003")}));
    // Relinking with a lookup that finds nothing leaves no recent face to show, so after the
    // refresh the three sorted rows remain.
    recent->Relink([](const QString&) { return nullptr; });
    chosen->RefreshRecentSection();
    EXPECT_EQ(chosen->count(), 3);
}

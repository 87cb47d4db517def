/*
 * Checks a font combo box that shows a type icon, a name and a sample for each face. Its rows are
 * compared with a separate catalogue built from the fixed font set, which works only while the
 * combo draws on the same faces. Painting is checked without a screen grab: PaintItem draws an
 * entry into an image, whose pixels are counted by colour or compared with a drawing made here.
 * Tests that change the display mode do so before FillFontList, and read the widest name and
 * sample only after it.
 */
#include "controls/fonts/CTrueTypeFontCombo.h"

#include "controls/fonts/CFontItem.h"
#include "controls/fonts/CFontListManager.h"
#include "FixedFontSet.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QStringList entries(const CTrueTypeFontCombo& combo)
{
    QStringList names;
    for (int i = 0; i < combo.count(); ++i)
        names.append(combo.itemText(i));
    return names;
}

QStringList catalogueNames()
{
    const CFontListManager catalogue(true, FixedFontSet::configFile());
    QStringList names;
    for (int i = 0; i < catalogue.GetFontCount(); ++i)
        names.append(catalogue.GetFontAt(i)->GetFaceName());
    return names;
}

// Paints one entry as the open list would and counts pixels near a colour
// to the right of x.
int pixelsNear(CTrueTypeFontCombo& combo, int index, bool selected, QColor colour, int fromX)
{
    // A new QImage has undefined contents, so the count relies on PaintItem filling the whole
    // rectangle.
    QImage image(combo.GetDroppedWidth(), CTrueTypeFontCombo::kItemHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    combo.PaintItem(&painter, image.rect(), index, selected, false);
    painter.end();
    int near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed, so antialiased edges count only when
            // close: for (60, 0, 0) a pixel of (70, 10, 5) differs by 25 and counts, while black
            // differs by 60 and does not.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 30)
                ++near;
        }
    }
    return near;
}

} // namespace

// Fault guarded: every face was marked TrueType, OpenType faces with
// PostScript outlines too.
TEST(CTrueTypeFontComboTest, ListsTheOutlineFacesSortedWithTheirRealKind)
{
    CTrueTypeFontCombo combo;
    combo.FillFontList(1);
    EXPECT_EQ(entries(combo), catalogueNames());
    EXPECT_EQ(combo.currentIndex(), 1);
    const CFontListManager catalogue(true, FixedFontSet::configFile());
    int trueType = 0;
    for (int i = 0; i < combo.count(); ++i) {
        const CFontItem* item = catalogue.FindFont(combo.itemText(i));
        ASSERT_NE(item, nullptr);
        const bool postScript = (item->GetTypeFlags() & CFontItem::PostScriptOpenType) != 0;
        EXPECT_EQ(combo.itemData(i).toInt(),
                  postScript ? CTrueTypeFontCombo::kOpenTypeItemData : CTrueTypeFontCombo::kTrueTypeItemData)
            << combo.itemText(i).toStdString();
        trueType += postScript ? 0 : 1;
    }
    // Together these two checks prove that both kinds occur; with one kind alone, the loop above
    // would pass even for a combo that marks every row alike.
    EXPECT_GT(trueType, 0);
    EXPECT_LT(trueType, combo.count()) << "the fixed set has faces of both kinds";
    // The first TrueType face (DejaVu), though OpenType faces come first.
    const int first = combo.GetFirstTrueTypeRow();
    // C059 and D050000L sort ahead of the DejaVu names, so the row expected for the fixed set is
    // 2.
    EXPECT_GT(first, 0);
    EXPECT_EQ(combo.itemData(first).toInt(), CTrueTypeFontCombo::kTrueTypeItemData);
    for (int i = 0; i < first; ++i)
        EXPECT_EQ(combo.itemData(i).toInt(), CTrueTypeFontCombo::kOpenTypeItemData);
}

TEST(CTrueTypeFontComboTest, FillingTwiceListsEveryFaceTwiceAndABadIndexSelectsNothing)
{
    CTrueTypeFontCombo combo;
    combo.FillFontList(-1);
    const int once = combo.count();
    EXPECT_EQ(combo.currentIndex(), -1);
    // Filling appends without clearing, and the index is judged against the new count: with 18
    // faces there are then 36 rows, 0 to 35, so 36 is just past the end.
    combo.FillFontList(once * 2);
    EXPECT_EQ(combo.count(), once * 2);
    EXPECT_EQ(combo.currentIndex(), -1);
    // The second copy of a face is sorted in beside the first, not added as a block at the end.
    EXPECT_EQ(combo.itemText(0), combo.itemText(1));
}

TEST(CTrueTypeFontComboTest, TheOpenListIsWideEnoughForTheWidestNameAndSample)
{
    CTrueTypeFontCombo combo;
    // The combo is made narrow so that the open list cannot reach the needed width merely by
    // matching the combo's own.
    combo.resize(80, combo.sizeHint().height());
    combo.FillFontList(0);
    EXPECT_GT(combo.GetWidestName(), 0);
    EXPECT_GT(combo.GetWidestSample(), 0);
    const int scrollBar = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
    // With a scroll bar of 16, a widest name of 150 and a widest sample of 90, the list would be
    // 16 + 35 + 150 + 90 = 291 pixels wide.
    EXPECT_EQ(combo.GetDroppedWidth(), scrollBar + 35 + combo.GetWidestName() + combo.GetWidestSample());
    EXPECT_EQ(combo.view()->itemDelegate()->sizeHint(QStyleOptionViewItem(), combo.model()->index(0, 0)).height(), 19);
    combo.show();
    combo.showPopup();
    EXPECT_GE(combo.view()->width(), combo.GetDroppedWidth());
    combo.hidePopup();
}

TEST(CTrueTypeFontComboTest, SamplesAreDarkRedExceptOnTheSelectedEntry)
{
    CTrueTypeFontCombo combo;
    combo.FillFontList(0);
    // Samples start in one column to the right of the widest name, so counting from here leaves
    // out icon and name.
    const int sampleLeft = 35 + combo.GetWidestName();
    EXPECT_GT(pixelsNear(combo, 0, false, QColor(60, 0, 0), sampleLeft), 10);
    EXPECT_EQ(pixelsNear(combo, 0, true, QColor(60, 0, 0), sampleLeft), 0);
    // Shows that the selected entry still has its sample, in the highlight's text colour; the zero
    // above would also hold if nothing were drawn.
    EXPECT_GT(pixelsNear(combo, 0, true, combo.palette().color(QPalette::HighlightedText), sampleLeft), 10);
}

TEST(CTrueTypeFontComboTest, DisplayModeZeroDrawsTheNameInItsFaceWithoutASample)
{
    CTrueTypeFontCombo combo;
    combo.SetDisplayMode(CTrueTypeFontCombo::NameInFace);
    combo.FillFontList(0);
    EXPECT_EQ(combo.GetWidestSample(), 0);
    EXPECT_EQ(pixelsNear(combo, 0, false, QColor(60, 0, 0), 0), 0);
    // Counting starts at 25 to skip the type icon, whose pixels could otherwise pass for text.
    EXPECT_GT(pixelsNear(combo, 0, false, combo.palette().color(QPalette::Text), 25), 3);
}

// Fault guarded: a symbol face's name was drawn in the face itself, so the
// font lists showed pictures where "Standard Symbols PS" and "D050000L"
// stood. Such a name is drawn, and measured, in the list's own font.
TEST(CTrueTypeFontComboTest, SymbolFacesShowTheirNamesInTheListsFont)
{
    // The field readable is the expected answer of ShowsText: whether the face can draw its own
    // name as legible text.
    struct Face {
        QString file;
        QString name;
        bool readable;
    };
    const Face faces[] = {
        {FixedFontSet::urwOpenTypeFolder() + QStringLiteral("/StandardSymbolsPS.otf"),
         QStringLiteral("Standard Symbols PS"), false},
        {FixedFontSet::urwOpenTypeFolder() + QStringLiteral("/D050000L.otf"), QStringLiteral("D050000L"), false},
        {FixedFontSet::urwType1Folder() + QStringLiteral("/StandardSymbolsPS.t1"),
         QStringLiteral("Standard Symbols PS"), false},
        {FixedFontSet::urwType1Folder() + QStringLiteral("/D050000L.t1"), QStringLiteral("D050000L"), false},
        {FixedFontSet::urwOpenTypeFolder() + QStringLiteral("/NimbusSans-Regular.otf"), QStringLiteral("Nimbus Sans"),
         true},
        {FixedFontSet::dejaVuFolder() + QStringLiteral("/DejaVuSans.ttf"), QStringLiteral("DejaVu Sans"), true},
    };
    for (const Face& face : faces) {
        SCOPED_TRACE(face.file.toStdString());
        // Proves that the file loads first, since a false from ShowsText could otherwise just mean
        // a missing file.
        ASSERT_TRUE(QRawFont(face.file, 16).isValid());
        EXPECT_EQ(CFontItem::ShowsText(face.file, 0, face.name), face.readable);
    }

    CTrueTypeFontCombo combo;
    combo.SetDisplayMode(CTrueTypeFontCombo::NameInFace);
    combo.FillFontList(0);
    const int symbols = combo.findText(QStringLiteral("Standard Symbols PS"));
    ASSERT_GE(symbols, 0);
    // The entry right of the type icon is the name as the combo's font draws it.
    QImage image(combo.GetDroppedWidth(), CTrueTypeFontCombo::kItemHeight, QImage::Format_RGB32);
    QImage expected(image.size(), QImage::Format_RGB32);
    {
        // The block ends the painter before the image is read; the same holds for the expected
        // image below.
        QPainter painter(&image);
        combo.PaintItem(&painter, image.rect(), symbols, false, false);
    }
    {
        QPainter painter(&expected);
        const int textLeft = CTrueTypeFontCombo::kIconColumn + CTrueTypeFontCombo::kGap;
        // The expected image starts undefined too, so it needs the same background before the text
        // for an exact comparison.
        painter.fillRect(expected.rect(), combo.palette().color(QPalette::Base));
        painter.setPen(combo.palette().color(QPalette::Text));
        painter.setFont(combo.font());
        painter.drawText(QRect(textLeft, 0, expected.width() - 1 - textLeft, expected.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, combo.itemText(symbols));
    }
    // The compared area starts 2 pixels right of the icon column, because the expected image has
    // no icon.
    const QRect text(CTrueTypeFontCombo::kIconColumn + 2, 0, image.width() - CTrueTypeFontCombo::kIconColumn - 2,
                     image.height());
    EXPECT_EQ(image.copy(text), expected.copy(text));
    EXPECT_GE(combo.GetWidestName(), combo.fontMetrics().horizontalAdvance(combo.itemText(symbols)));
}

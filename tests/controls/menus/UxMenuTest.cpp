/*
 * Checks a menu that keeps a record beside each of its actions, and the style that paints its
 * items in a classic and a flat look. Item tests insert, find, change and remove entries, then
 * compare both the visible actions and the records. Drawing tests paint one item into an image and
 * read single pixels, with the expected colours taken from the same palette. Shared images, the
 * image size and the theme override are static and outlive a menu, so tests that change the last
 * two set them again at their end.
 */
#include "controls/menus/UxMenu.h"

#include "controls/menus/UxMenuStyle.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "TestToolBar.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <gtest/gtest.h>

namespace {

// --- colour mixing -------------------------------------------------------------

struct MixCase {
    const char* name;
    bool tint;
    QRgb colour;
    double f;
    QRgb expected;
};

// Carries one MixCase per run; the name function at the instantiation turns the case's name into
// the test's name.
class ColourMixTable : public ::testing::TestWithParam<MixCase>
{
};

TEST_P(ColourMixTable, MixesEachChannel)
{
    const MixCase& c = GetParam();
    EXPECT_EQ(c.tint ? UxMenu::TintColour(c.colour, c.f) : UxMenu::ShadeColour(c.colour, c.f), c.expected);
}

// Tinting moves each channel towards 255 and shading towards 0, with fractions cut off: 128 + 127
// * 0.3 = 166.1 gives A6, and 255 * 0.98 = 249.9 gives F9. A mixed result has a zero top byte,
// while the factors that mean no change (0, 1.5 and -0.5 here) hand the input back whole, top byte
// included.
INSTANTIATE_TEST_SUITE_P(Table, ColourMixTable,
                         ::testing::Values(MixCase{"TintZeroKeepsTopByte", true, 0xAB123456, 0.0, 0xAB123456},
                                           MixCase{"TintAboveOneKeeps", true, 0xAB123456, 1.5, 0xAB123456},
                                           MixCase{"TintOneIsWhite", true, 0xAB123456, 1.0, 0xFFFFFF},
                                           MixCase{"TintBlackBy06", true, 0x000000, 0.6, 0x999999},
                                           MixCase{"TintGreyBy03", true, 0x808080, 0.3, 0xA6A6A6},
                                           MixCase{"ShadeWhiteBy002", false, 0xFFFFFFFF, 0.02, 0xF9F9F9},
                                           MixCase{"ShadeOneIsBlack", false, 0x123456, 1.0, 0x000000},
                                           MixCase{"ShadeNegativeKeeps", false, 0x123456, -0.5, 0x123456}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UxMenuImages, VariantsKeepTheBackgroundAndTheShape)
{
    // Pixel 0 is opaque and takes the colour under test; pixel 1 stays fully transparent and
    // stands for the background.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QColor shadow(128, 128, 128);
    EXPECT_EQ(UxMenu::MakeGreyedImage(image, shadow).pixel(0, 0), qRgb(128, 128, 128)) << "black stays the shadow";
    EXPECT_EQ(qAlpha(UxMenu::MakeGreyedImage(image, shadow).pixel(1, 0)), 0);
    // With a background colour as third argument the transparent pixel is filled with it instead
    // of staying transparent.
    EXPECT_EQ(UxMenu::MakeGreyedImage(image, shadow, Qt::red).pixel(1, 0), qRgb(255, 0, 0));
    image.setPixel(0, 0, qRgb(255, 255, 255));
    EXPECT_EQ(UxMenu::MakeGreyedImage(image, shadow).pixel(0, 0), qRgb(255, 255, 255)) << "white stays white";
    image.setPixel(0, 0, qRgb(0, 0, 0));
    // Black faded by 0.3 towards white: 255 * 0.3 = 76.5, cut to 76.
    EXPECT_EQ(UxMenu::MakeFadedImage(image).pixel(0, 0), qRgb(76, 76, 76));
    EXPECT_EQ(UxMenu::MakeShadowImage(image, shadow).pixel(0, 0), shadow.rgb());
    image.setPixel(0, 0, qRgb(192, 192, 192));
    EXPECT_EQ(UxMenu::ReplaceLightGrey(image, QColor(1, 2, 3)).pixel(0, 0), qRgb(1, 2, 3));
}

// --- items ---------------------------------------------------------------------

QIcon solidIcon(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Writes a separator as "-", so that one list comparison covers order, texts and separators.
QStringList texts(const QMenu& menu)
{
    QStringList result;
    for (const QAction* action : menu.actions())
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

TEST(UxMenu, InsertsByPositionAndByCommand)
{
    UxMenu menu;
    const QList<QPixmap> drives{QPixmap(16, 16), QPixmap(16, 16)};
    // With MF_BYPOSITION the first argument of an insertion is an index; without it, it is the
    // command of the item to insert before.
    const unsigned byPosition = UxMenu::MF_BYPOSITION | UxMenu::MF_OWNERDRAW;
    EXPECT_TRUE(menu.InsertImageItem(0, byPosition, 3000, QStringLiteral("/"), &drives, 0));
    EXPECT_TRUE(menu.InsertImageItem(UxMenu::kAppend, byPosition, 3001, QStringLiteral("/home"), &drives, 1));
    // Goes in front of command 3001, which gives the order /, /media, /home. Without an image list
    // the item has no icon.
    EXPECT_TRUE(menu.InsertImageItem(3001, UxMenu::MF_OWNERDRAW, 3002, QStringLiteral("/media"), nullptr, 0));
    EXPECT_EQ(texts(menu), QStringList({"/", "/media", "/home"}));
    EXPECT_FALSE(menu.actions()[0]->icon().isNull());
    EXPECT_TRUE(menu.actions()[1]->icon().isNull());
    EXPECT_EQ(UxMenu::CommandOf(menu.actions()[2]), 3001u);

    EXPECT_FALSE(menu.InsertImageItem(4711, 0, 3003, QStringLiteral("none"), nullptr, 0));
    EXPECT_EQ(menu.actions().size(), 3) << "a missing command adds nothing";

    EXPECT_TRUE(menu.InsertOwnerDrawnItem(1, QStringLiteral("ignored"), byPosition | UxMenu::MF_CHECKED, 0));
    EXPECT_TRUE(menu.actions()[1]->isSeparator()) << "command 0 makes a separator whatever the flags";
    // The separator has a record too, so records and actions stay parallel and one index serves
    // both.
    EXPECT_EQ(menu.ItemRecords().size(), 4);
    EXPECT_TRUE(menu.ItemRecords()[1]->flags & UxMenu::MF_SEPARATOR);
}

TEST(UxMenu, ACommandsImageIsSharedAndReplacedInPlace)
{
    // The second call for command 3100 returns the index of the first and swaps the icon behind
    // it, so an index already handed out stays valid.
    const int first = UxMenu::AddSharedImage(solidIcon(Qt::red), 3100);
    const int second = UxMenu::AddSharedImage(solidIcon(Qt::blue), 3100);
    EXPECT_EQ(first, second);
    EXPECT_EQ(UxMenu::FindSharedImage(3100), first);
    EXPECT_EQ(UxMenu::SharedImage(first).pixmap(16, 16).toImage().pixel(3, 3), QColor(Qt::blue).rgb());
    EXPECT_EQ(UxMenu::AddSharedImage(QIcon(), 3101), -1);

    UxMenu menu;
    // No icon is passed here; the item finds the shared one through its command number.
    menu.AppendOwnerDrawnItem(QStringLiteral("Blue"), 0, 3100);
    EXPECT_FALSE(menu.actions()[0]->icon().isNull()) << "the shared image shows in every menu";
}

TEST(UxMenu, MeasuresItemsLikeItDrawsThem)
{
    UxMenu empty;
    EXPECT_EQ(empty.GetMenuWidth(true), 0);
    // An empty text with command 0 makes a separator.
    empty.AppendOwnerDrawnItem(QString(), 0, 0);
    empty.AppendOwnerDrawnItem(QString(), 0, 0);
    EXPECT_EQ(empty.GetMenuWidth(true), 0) << "separators count as nothing";

    for (UxMenu::Look look : {UxMenu::ClassicLook, UxMenu::FlatLook}) {
        UxMenu menu;
        menu.SetLook(look);
        menu.AppendOwnerDrawnItem(QStringLiteral("Short"), 0, 1);
        menu.AppendOwnerDrawnItem(QStringLiteral("A much longer item"), 0, 2);
        const QFontMetrics metrics(menu.font());
        // The widest text sets the menu's width, plus a fixed 31 pixels in the flat look or 33 in
        // the classic one.
        const int pad = look == UxMenu::FlatLook ? 31 : 33;
        EXPECT_EQ(menu.GetMenuWidth(true), metrics.horizontalAdvance(QStringLiteral("A much longer item")) + pad);
        // A flat separator is 3 high whatever the font. A classic one is half of the font height
        // plus 5, but at least 9: a font height of 12 gives 17 / 2 = 8 and so 9, a height of 20
        // gives 12.
        EXPECT_EQ(UxMenuStyle::ItemHeight(metrics, true, look),
                  look == UxMenu::FlatLook ? 3 : std::max(9, (metrics.height() + 5) / 2));
        EXPECT_GE(UxMenuStyle::ItemHeight(metrics, false, look), look == UxMenu::FlatLook ? 22 : 19);
    }
}

TEST(UxMenu, FindsChangesAndRemovesItems)
{
    UxMenu menu;
    // The top level then holds Open at 0, a separator at 1, Close at 2 and View at 3; View holds
    // the commands 20 and 21. Positions below count the separator.
    menu.AppendOwnerDrawnItem(QStringLiteral("&Open"), 0, 10);
    menu.AppendOwnerDrawnItem(QString(), 0, 0);
    menu.AppendOwnerDrawnItem(QStringLiteral("&Close"), 0, 11);
    UxMenu* views = menu.AppendPopup(QStringLiteral("&View"));
    views->AppendOwnerDrawnItem(QStringLiteral("&Tiles"), 0, 20);
    views->AppendOwnerDrawnItem(QStringLiteral("&List"), 0, 21);

    EXPECT_TRUE(UxMenu::IsOwnSubmenu(views));
    EXPECT_FALSE(UxMenu::IsOwnSubmenu(&menu));
    EXPECT_EQ(menu.GetSubmenuByText(QStringLiteral("&View")), views);
    // The search by command goes down into popups. The assertion stops the test before the next
    // line would read through a null record.
    ASSERT_NE(menu.FindItemRecord(21), nullptr);
    EXPECT_EQ(menu.FindItemRecord(21)->text, QStringLiteral("&List"));
    EXPECT_EQ(menu.FindItemByText(QStringLiteral("&Tiles"))->commandId, 20u);
    EXPECT_EQ(menu.GetItemText(2, UxMenu::MF_BYPOSITION), QStringLiteral("&Close"));
    EXPECT_EQ(menu.GetItemText(20, 0), QStringLiteral("&Tiles"));
    // The new text is read back from the popup's actions, so the visible item has to change and
    // not just its record.
    EXPECT_TRUE(menu.SetItemText(21, QStringLiteral("&Details"), 0));
    EXPECT_EQ(texts(*views), QStringList({"&Tiles", "&Details"}));

    // The result is the position of the item with that mnemonic, separators counted: C belongs to
    // &Close at 2.
    EXPECT_EQ(menu.HandleMenuChar(QLatin1Char('C')), 2);
    EXPECT_EQ(menu.HandleMenuChar(QLatin1Char('x')), -1);

    // This overload takes two colours in place of an icon and still leaves the item with one.
    EXPECT_TRUE(menu.ModifyOwnerDrawnItem(20, QStringLiteral("&Tiles view"), Qt::red, Qt::black));
    EXPECT_FALSE(views->actions()[0]->icon().isNull());
    EXPECT_FALSE(menu.ModifyOwnerDrawnItem(99, QString(), QIcon()));
    EXPECT_TRUE(menu.ModifyOwnerDrawnItemByText(QStringLiteral("&Open"), QStringLiteral("&Open..."), QIcon()));

    EXPECT_TRUE(menu.RemoveMenu(20, 0)) << "by command, found in the popup";
    EXPECT_EQ(texts(*views), QStringList({"&Details"}));
    // Open, separator, Close, View shrinks to Open, View.
    EXPECT_EQ(menu.RemoveMenuByText(QStringLiteral("&Close"), 1), 2) << "mode 1 takes the separator before too";
    EXPECT_EQ(texts(menu), QStringList({"&Open...", "&View"}));
    EXPECT_EQ(menu.RemoveMenuByText(QStringLiteral("none")), -1);
    // After the removals above, position 1 is View. Its popup goes as well, so nothing may be read
    // through views from here on.
    EXPECT_TRUE(menu.DeleteMenu(1, UxMenu::MF_BYPOSITION));
    EXPECT_FALSE(UxMenu::IsOwnSubmenu(views)) << "the popup went with its item";
    EXPECT_EQ(menu.ItemRecords().size(), 1);
}

TEST(UxMenu, RebuildsRecordsAfterOtherCodeChangedTheMenu)
{
    UxMenu menu;
    menu.AppendOwnerDrawnItem(QStringLiteral("&First"), 0, 1);
    menu.AppendOwnerDrawnItem(QStringLiteral("&Second"), 0, 2);
    // Plain QMenu calls leave the records behind: there is none for Third yet, and First is about
    // to lose its action. The action's data holds the command number that a rebuilt record takes
    // over.
    QAction* added = menu.addAction(QStringLiteral("&Third"));
    added->setData(3);
    menu.removeAction(menu.actions()[0]);
    // This call has to come before the record checks, because its search brings the records in
    // line. The lower-case t also finds &Third, at position 1 now that First is gone.
    EXPECT_EQ(menu.HandleMenuChar(QLatin1Char('t')), 1) << "rebuilt before the search";
    ASSERT_EQ(menu.ItemRecords().size(), 2);
    EXPECT_EQ(menu.ItemRecords()[0]->commandId, 2u);
    EXPECT_EQ(menu.ItemRecords()[1]->text, QStringLiteral("&Third"));
}

TEST(UxMenu, LoadsAnotherMenuAndAlignsItsShortcuts)
{
    QMenu source;
    QAction* open = source.addAction(QStringLiteral("&Open"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    open->setData(10);
    source.addSeparator();
    source.addAction(QStringLiteral("A longer item"))->setData(11);
    QMenu* sub = source.addMenu(QStringLiteral("&More"));
    sub->addAction(QStringLiteral("&Inner"))->setData(12);

    UxMenu menu;
    ASSERT_TRUE(menu.LoadMenu(source));
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    // The loaded text is the label, padding spaces, a tab and the shortcut.
    const QString openText = menu.ItemRecords()[0]->text;
    EXPECT_TRUE(openText.startsWith(QStringLiteral("&Open ")));
    EXPECT_TRUE(openText.endsWith(QStringLiteral("\tCtrl+O")));
    const QFontMetrics metrics(menu.font());
    // The part before the tab must be at least as wide as the longest label plus a space, so that
    // shortcuts start in one column. The ampersand is removed before measuring because it marks
    // the mnemonic and is not drawn.
    EXPECT_GE(metrics.horizontalAdvance(openText.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'))),
              metrics.horizontalAdvance(QStringLiteral("A longer item ")));
    ASSERT_NE(menu.GetSubmenuByText(QStringLiteral("&More")), nullptr);
    EXPECT_EQ(menu.FindItemRecord(12)->text, QStringLiteral("&Inner"));
}

TEST(UxMenu, TakesToolbarImagesForItsCommands)
{
    TestBar::Bar bar;
    UxMenu menu;
    // Help is a command of the toolbar and gets its image; 999 is not and stays without one.
    menu.AppendOwnerDrawnItem(QStringLiteral("Help"), 0, TestBar::Help);
    menu.AppendOwnerDrawnItem(QStringLiteral("Other"), 0, 999);
    EXPECT_TRUE(menu.LoadToolbarImages(bar));
    EXPECT_FALSE(menu.actions()[0]->icon().isNull());
    EXPECT_TRUE(menu.actions()[1]->icon().isNull());
}

TEST(UxMenu, ClassicThemeFollowsTheDesktopSetting)
{
    TempDir config;
    {
        // Points the configuration directory at an empty temporary one, so the settings of the
        // user running the tests have no effect. The block ends the redirection before the
        // override is tested.
        ScopedEnv configHome("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        EXPECT_FALSE(UxMenu::ReadClassicThemeSetting()) << "no setting: the flat look";
        config.writeFile(QStringLiteral("gtk-3.0/settings.ini"), "[Settings]\ngtk-theme-name=Redmond Classic\n");
        EXPECT_TRUE(UxMenu::ReadClassicThemeSetting());
        // The GTK theme goes back to a modern one first, so that the KDE setting alone can account
        // for the next result.
        config.writeFile(QStringLiteral("gtk-3.0/settings.ini"), "[Settings]\ngtk-theme-name=Adwaita\n");
        config.writeFile(QStringLiteral("kdeglobals"), "[KDE]\nwidgetStyle=windows\n");
        EXPECT_TRUE(UxMenu::ReadClassicThemeSetting());
    }

    // The override decides the look without regard to the desktop setting, and a new menu takes
    // its look from it.
    UxMenu::SetClassicThemeOverride(true);
    EXPECT_FALSE(UxMenu::UsesFlatLook());
    EXPECT_EQ(UxMenu().MenuLook(), UxMenu::ClassicLook);
    UxMenu::SetClassicThemeOverride(false);
    EXPECT_EQ(UxMenu().MenuLook(), UxMenu::FlatLook);
    // Drops the override again, as it is static and would reach the menus of later tests.
    UxMenu::SetClassicThemeOverride(std::nullopt);
}

// --- drawing -------------------------------------------------------------------

struct DrawnItem {
    // The result of one drawing together with the colours it was drawn from. Tests compare with
    // these instead of fixed values, so they hold under whatever palette the application runs
    // with.
    QImage image;
    QPalette palette;
    QColor face, paper, select, shadow;
};

// Draws one item of 200 x 22 pixels at (0, 0).
DrawnItem drawItem(UxMenu::Look look, QStyleOptionMenuItem::MenuItemType type, QStyle::State state,
                   const QIcon& icon = QIcon(), bool checked = false, int height = 22,
                   const QString& text = QStringLiteral("Item"))
{
    UxMenu menu;
    menu.SetLook(look);
    QStyleOptionMenuItem option;
    // Fills palette, font, rectangle and state from the menu, so the rectangle and state of the
    // test have to be set after it.
    option.initFrom(&menu);
    option.rect = QRect(0, 0, 200, height);
    option.menuItemType = type;
    option.state = state;
    option.icon = icon;
    option.text = text;
    option.checkType = checked ? QStyleOptionMenuItem::NonExclusive : QStyleOptionMenuItem::NotCheckable;
    option.checked = checked;
    DrawnItem drawn;
    drawn.palette = option.palette;
    drawn.image = QImage(200, height, QImage::Format_ARGB32);
    // Magenta shows up any pixel the style leaves unpainted, since the expected colours differ
    // from it.
    drawn.image.fill(Qt::magenta);
    QPainter painter(&drawn.image);
    menu.style()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
    drawn.face = option.palette.color(QPalette::Button);
    // The paper is the palette's base colour shaded by 2 percent, white giving F9F9F9. Building a
    // QColor from the result makes it opaque again, which rgb() needs to equal a painted pixel.
    drawn.paper = QColor(UxMenu::ShadeColour(option.palette.color(QPalette::Base).rgb(), 0.02));
    drawn.select = option.palette.color(QPalette::Highlight);
    drawn.shadow = option.palette.color(QPalette::Dark);
    return drawn;
}

// A state without this flag draws a greyed item.
const QStyle::State kEnabled = QStyle::State_Enabled;

TEST(UxMenuStyle, SeparatorLineStartsAtTheTextColumnInTheFlatLook)
{
    // An item 3 high has its line in row 1. The line begins at x 30; before it lie the paper at 29
    // and the darker image column at 5.
    const DrawnItem flat = drawItem(UxMenu::FlatLook, QStyleOptionMenuItem::Separator, kEnabled, QIcon(), false, 3);
    EXPECT_EQ(flat.image.pixel(30, 1), flat.shadow.rgb());
    EXPECT_EQ(flat.image.pixel(29, 1), flat.paper.rgb());
    EXPECT_EQ(flat.image.pixel(5, 1), flat.face.rgb()) << "the image column runs through";

    const DrawnItem classic =
        drawItem(UxMenu::ClassicLook, QStyleOptionMenuItem::Separator, kEnabled, QIcon(), false, 9);
    EXPECT_EQ(classic.image.pixel(0, 4), classic.shadow.rgb());
}

TEST(UxMenuStyle, SelectedGreyedItemIsHighlightedOnlyInTheClassicLook)
{
    // Selected but not enabled. Both looks are read at x 150, well right of the short text, where
    // just the ground shows.
    const QStyle::State selectedGrey = QStyle::State_Selected;
    const DrawnItem classic = drawItem(UxMenu::ClassicLook, QStyleOptionMenuItem::Normal, selectedGrey);
    EXPECT_EQ(classic.image.pixel(150, 11), classic.select.rgb());
    const DrawnItem flat = drawItem(UxMenu::FlatLook, QStyleOptionMenuItem::Normal, selectedGrey);
    EXPECT_EQ(flat.image.pixel(150, 11), flat.paper.rgb());
}

TEST(UxMenuStyle, ClassicHighlightLeavesTheImageColumnOfItemsWithImages)
{
    const QStyle::State selected = kEnabled | QStyle::State_Selected;
    const DrawnItem withImage =
        drawItem(UxMenu::ClassicLook, QStyleOptionMenuItem::Normal, selected, solidIcon(Qt::green));
    // With an image the classic highlight begins after x 20 and covers 22; without one it already
    // covers x 1.
    EXPECT_NE(withImage.image.pixel(20, 11), withImage.select.rgb());
    EXPECT_EQ(withImage.image.pixel(22, 11), withImage.select.rgb());
    const DrawnItem plain = drawItem(UxMenu::ClassicLook, QStyleOptionMenuItem::Normal, selected);
    EXPECT_EQ(plain.image.pixel(1, 11), plain.select.rgb());

    const DrawnItem flat = drawItem(UxMenu::FlatLook, QStyleOptionMenuItem::Normal, selected);
    EXPECT_EQ(flat.image.pixel(0, 0), flat.select.rgb()) << "framed in the highlight colour";
    // TintColour returns a zero top byte while a pixel of the opaque image has FF there, hence the
    // OR before comparing.
    EXPECT_EQ(flat.image.pixel(150, 11), UxMenu::TintColour(flat.select.rgb(), 0.7) | 0xFF000000);
}

TEST(UxMenuStyle, CheckedItemWithImageShowsItFramedInsteadOfATick)
{
    const DrawnItem flat =
        drawItem(UxMenu::FlatLook, QStyleOptionMenuItem::Normal, kEnabled, solidIcon(Qt::green), true);
    EXPECT_EQ(flat.image.pixel(1, 1), flat.select.rgb()) << "the box is outlined";
    EXPECT_EQ(flat.image.pixel(2, 2), UxMenu::TintColour(flat.select.rgb(), 0.85) | 0xFF000000);
    EXPECT_EQ(flat.image.pixel(10, 10), QColor(Qt::green).rgb()) << "the image itself, not faded";

    const DrawnItem unchecked =
        drawItem(UxMenu::FlatLook, QStyleOptionMenuItem::Normal, kEnabled, solidIcon(Qt::green));
    // Green faded by 0.3 is (76, 255, 76): the two zero channels rise to 76.5, cut to 76, and the
    // full one cannot rise.
    EXPECT_EQ(unchecked.image.pixel(10, 10), UxMenu::TintColour(QColor(Qt::green).rgb(), 0.3) | 0xFF000000)
        << "unchecked images are faded";

    const DrawnItem classic =
        drawItem(UxMenu::ClassicLook, QStyleOptionMenuItem::Normal, kEnabled, solidIcon(Qt::green), true);
    EXPECT_EQ(classic.image.pixel(0, 1), classic.shadow.rgb()) << "sunken";
}

TEST(UxMenuStyle, ShortItemsPutTheClassicImageTwoPixelsDown)
{
    // In an item 16 high the image begins in row 2, so row 1 above it must not be green.
    const DrawnItem low =
        drawItem(UxMenu::ClassicLook, QStyleOptionMenuItem::Normal, kEnabled, solidIcon(Qt::green), false, 16);
    EXPECT_EQ(low.image.pixel(5, 2), QColor(Qt::green).rgb());
    EXPECT_NE(low.image.pixel(5, 1), QColor(Qt::green).rgb());
}

TEST(UxMenuStyle, ShortcutIsRightAlignedSixteenPixelsInside)
{
    const DrawnItem item = drawItem(UxMenu::FlatLook, QStyleOptionMenuItem::Normal, kEnabled, QIcon(), false, 22,
                                    QStringLiteral("Open\tCtrl+O"));
    // The outer loop runs from left to right, so the last dark pixel met is the rightmost one; -1
    // means nothing dark was drawn and fails the second check. Accepted are 171 to 184: the
    // shortcut ends 16 before the edge of the 200 wide item, with some room for the shape of its
    // last letter.
    int rightmost = -1;
    for (int x = 0; x < item.image.width(); ++x)
        for (int y = 0; y < item.image.height(); ++y)
            if (qGray(item.image.pixel(x, y)) < 128)
                rightmost = x;
    EXPECT_LE(rightmost, 200 - 16);
    EXPECT_GT(rightmost, 200 - 30);
}

TEST(UxMenuStyle, DrawsTicksAndDots)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    UxMenuStyle::DrawTick(&painter, 0, 0, Qt::black, false);
    // Ended before the pixels are read and the image is filled anew, so that no painter is active
    // on it meanwhile.
    painter.end();
    // Column 0 runs from 2 to 4, column 6 from 0 to 2.
    EXPECT_EQ(image.pixel(0, 2), qRgb(0, 0, 0));
    // Full strokes are 3 long: in column 0 they cover rows 2 to 4 and leave row 5 white. Column 2
    // is the lowest point of the tick and reaches row 6.
    EXPECT_EQ(image.pixel(0, 4), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(0, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(6, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 6), qRgb(0, 0, 0));
    image.fill(Qt::white);
    painter.begin(&image);
    UxMenuStyle::DrawTick(&painter, 0, 0, Qt::black, true);
    UxMenuStyle::DrawOptionDot(&painter, 0, 6, Qt::black);
    painter.end();
    EXPECT_EQ(image.pixel(0, 4), qRgb(255, 255, 255)) << "a short tick's strokes are 2 long";
    EXPECT_LT(qGray(image.pixel(3, 9)), 128);
}

TEST(UxMenuStyle, EmbossedImageIsTheShapeWithAHighlightEdge)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(1, 1, qRgb(0, 0, 200));
    // Were it taken as part of the shape, target (2, 2) would be dark grey and (3, 3) white, which
    // the last checks rule out.
    image.setPixel(2, 2, qRgb(255, 255, 255)); // light pixels count as ground
    QImage target(6, 6, QImage::Format_ARGB32);
    target.fill(Qt::gray);
    QPainter painter(&target);
    UxMenuStyle::DrawEmbossedImage(&painter, 0, 0, image, Qt::gray, Qt::white, Qt::darkGray);
    painter.end();
    EXPECT_EQ(target.pixel(1, 1), QColor(Qt::darkGray).rgb());
    EXPECT_EQ(target.pixel(2, 2), QColor(Qt::white).rgb()) << "the highlight one pixel right and down";
    EXPECT_EQ(target.pixel(3, 3), QColor(Qt::gray).rgb());
}

TEST(UxMenu, MaskColourAndImageSize)
{
    UxMenu menu;
    QPixmap image(16, 16);
    image.fill(QColor(192, 192, 192));
    menu.SetBitmapMaskColour(QColor(192, 192, 192));
    const QList<QPixmap> images{image};
    menu.InsertImageItem(UxMenu::kAppend, UxMenu::MF_BYPOSITION, 3200, QStringLiteral("Masked"), &images, 0);
    EXPECT_EQ(qAlpha(menu.actions()[0]->icon().pixmap(16, 16).toImage().pixel(4, 4)), 0);
    // The mask colour applies while an item is inserted: the same image keeps its grey in the next
    // item, and the first one was made transparent before this call.
    menu.ClearBitmapMaskColour();
    menu.InsertImageItem(UxMenu::kAppend, UxMenu::MF_BYPOSITION, 3201, QStringLiteral("Plain"), &images, 0);
    EXPECT_EQ(qAlpha(menu.actions()[1]->icon().pixmap(16, 16).toImage().pixel(4, 4)), 255);

    UxMenu::SetImageSize(QSize(20, 20));
    EXPECT_EQ(UxMenu::ImageSize(), QSize(20, 20));
    // A default QSize is -1 x -1 and therefore invalid.
    UxMenu::SetImageSize(QSize());
    EXPECT_EQ(UxMenu::ImageSize(), QSize(20, 20)) << "an invalid size is refused";
    // The size is static, so it is set back to the 16 x 15 that later drawings count on.
    UxMenu::SetImageSize(QSize(16, 15));
}

TEST(UxMenuStyle, CheckImagesReplaceTheTick)
{
    UxMenu menu;
    QPixmap off(16, 15), on(16, 15);
    off.fill(Qt::red);
    on.fill(Qt::blue);
    // The first image is for unchecked items and the second for checked ones, so the checked item
    // below must show blue.
    menu.SetCheckImages(off, on);
    ASSERT_EQ(menu.CheckImages().size(), 2);
    UxMenu* popup = menu.AppendPopup(QStringLiteral("Sub"));
    EXPECT_EQ(popup->CheckImages().size(), 2) << "popups borrow the check images";

    for (UxMenu::Look look : {UxMenu::ClassicLook, UxMenu::FlatLook}) {
        // The same menu changes its look between the drawings, and the check image has to replace
        // the tick in both.
        menu.SetLook(look);
        QStyleOptionMenuItem option;
        option.initFrom(&menu);
        option.rect = QRect(0, 0, 200, 22);
        option.state = QStyle::State_Enabled | QStyle::State_Selected;
        option.checkType = QStyleOptionMenuItem::NonExclusive;
        option.checked = true;
        option.text = QStringLiteral("Checked");
        QImage image(200, 22, QImage::Format_ARGB32);
        QPainter painter(&image);
        menu.style()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
        painter.end();
        EXPECT_EQ(image.pixel(8, 10), QColor(Qt::blue).rgb()) << "the selected check image";
    }
}

} // namespace

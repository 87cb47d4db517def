/*
 * Checks a bar that arranges child widgets as bands in rows, which the user can drag, hide, lock
 * and cut off behind a chevron. MainBands builds a window with four bands in three rows, and tests
 * send mouse events to the bar or call it directly, then read rows, styles and rectangles. A
 * changed size counts once the events are processed and RecalcLayout has run, so tests that resize
 * the window do both before they look. Menus, popups and the stored band state are checked from
 * the same starting arrangement.
 */
#include "controls/toolbars/CSizableReBar.h"

#include "controls/toolbars/CCustomizeDialog.h"
#include "controls/toolbars/CToolBarPopup.h"
#include "TempProfile.h"
#include "TestToolBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace TestBar;

namespace {

// A band child that records what the rebar tells it.
class RecordingBand : public QLineEdit, public IReBarBandChild
{
public:
    // A plain widget carries its control id in this property; the toolbars get theirs otherwise,
    // the folder toolbar through Create.
    RecordingBand() { setProperty("controlId", 1064); }
    void OnReBarChildSize(const QRect&, const QRect& child) override { lastChild = child; }
    void OnChevronPushed(const QRect&) override { }
    // The number stored here is what comes back through OnBandCommand when the item is chosen.
    void OnBandContextMenu(QMenu* menu) override { menu->addAction(QStringLiteral("Band item"))->setData(4242); }
    void OnBandCommand(int command) override { commands << command; }

    QRect lastChild;
    QList<int> commands;
};

// The main window's arrangement: build and folder toolbars and the
// address bar on rows of their own, the Go button beside the address bar.
struct MainBands {
    // Owns the bar through its layout, which makes the bar a child widget, so nothing here deletes
    // it by hand.
    QWidget window;
    CSizableReBar* rebar = new CSizableReBar;
    Bar* build = new Bar;
    Bar* folder = new Bar;
    RecordingBand* address = new RecordingBand;
    QLineEdit* go = new QLineEdit;

    // The default width has room for the four bands in one row; tests about narrow bars pass their
    // own.
    explicit MainBands(int width = 1400)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        rebar->Create(&window, 59646);
        layout->addWidget(rebar);
        layout->addStretch();
        folder->Create(nullptr, 1006);
        go->setProperty("controlId", 1058);
        go->setMaximumWidth(60);
        // RBBS_BREAK starts a new row. The Go button goes without it and joins the address bar,
        // which makes four bands in three rows.
        const unsigned breakStyle = CSizableReBar::RBBS_BREAK | CSizableReBar::RBBS_FIXEDBMP;
        rebar->AddBar(build, QString(), QPixmap(), breakStyle, QStringLiteral("&PDF Build Toolbar"));
        rebar->AddBar(folder, QString(), QPixmap(), breakStyle, QStringLiteral("&Folder Toolbar"));
        rebar->AddBar(address, QString(), QPixmap(), breakStyle, QStringLiteral("&Address Bar"));
        rebar->AddBar(go, QString(), QPixmap(), CSizableReBar::RBBS_FIXEDBMP, QStringLiteral("&Go Button"));
        window.resize(width, 300);
        window.show();
        // Lets the show and resize events arrive first, so that the bar has its final width when
        // the bands are laid out.
        QApplication::processEvents();
        rebar->RecalcLayout();
    }

    void Mouse(QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
    {
        // In Qt a move event names no button of its own; the held ones are given in buttons, which
        // is empty at the release.
        QMouseEvent event(type, QPointF(local), QPointF(rebar->mapToGlobal(local)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(rebar, &event);
    }

    // Drags the sizing edge by (dx, dy).
    void DragEdge(int dx, int dy)
    {
        // Begins on the bar's lowest pixel row, inside the sizing edge. The height is read anew
        // for each drag, as an earlier one may have changed it.
        const QPoint start(rebar->width() / 2, rebar->height() - 1);
        Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
        Mouse(QEvent::MouseMove, start + QPoint(dx, dy), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, start + QPoint(dx, dy), Qt::NoButton);
    }
};

QStringList Titles(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

TEST(CSizableReBar, DraggingTheEdgeFitsTheBandsIntoFewerOrMoreRows)
{
    MainBands bands;
    CSizableReBar& rebar = *bands.rebar;
    ASSERT_EQ(rebar.RowCount(), 3);
    const int threeRows = rebar.height();

    bands.DragEdge(40, 0);
    EXPECT_EQ(rebar.RowCount(), 3) << "a sideways movement changes nothing";

    // One pixel more than the height of the first row, upwards: enough to give up one row.
    bands.DragEdge(0, -(rebar.BandRect(0).height() + 1));
    EXPECT_EQ(rebar.RowCount(), 2);
    // The wanted height is compared, not height(), because the widget itself is resized later by
    // the window's layout.
    EXPECT_LT(rebar.sizeHint().height(), threeRows);

    bands.DragEdge(0, -200);
    EXPECT_EQ(rebar.RowCount(), 1) << "a wide bar takes every band in one row";

    // Far more height than four rows need, yet the count stops at the four bands.
    bands.DragEdge(0, 400);
    EXPECT_EQ(rebar.RowCount(), 4) << "one band per row at most";
    EXPECT_GT(rebar.sizeHint().height(), threeRows);
}

TEST(CSizableReBar, GrippersDragBandsBetweenRowsAndPlaces)
{
    MainBands bands;
    CSizableReBar& rebar = *bands.rebar;
    const QRect grip = rebar.GripperRect(1);
    ASSERT_FALSE(grip.isEmpty());
    // A point near the right end of the first row, behind the build toolbar, so the dropped band
    // lands after it as band 1.
    const QPoint intoFirstRow(rebar.width() - 50, rebar.BandRect(0).center().y());
    bands.Mouse(QEvent::MouseButtonPress, grip.center(), Qt::LeftButton);
    bands.Mouse(QEvent::MouseMove, intoFirstRow, Qt::LeftButton);
    bands.Mouse(QEvent::MouseButtonRelease, intoFirstRow, Qt::NoButton);
    EXPECT_EQ(rebar.RowCount(), 2);
    EXPECT_EQ(rebar.BandChild(1), bands.folder);
    EXPECT_EQ(rebar.BandRect(1).top(), rebar.BandRect(0).top()) << "the folder toolbar shares the first row";

    // In front of the build toolbar, then out under the bands into a row of its own.
    rebar.MoveBandTo(1, QPoint(1, rebar.BandRect(0).center().y()));
    EXPECT_EQ(rebar.BandChild(0), bands.folder);
    // The break flag belongs to the band that starts a row, so it passes to the folder toolbar
    // when that moves in front.
    EXPECT_TRUE(rebar.BandStyle(0) & CSizableReBar::RBBS_BREAK);
    EXPECT_FALSE(rebar.BandStyle(1) & CSizableReBar::RBBS_BREAK);
    // A place below the bar opens a new last row: build, then address and Go, then folder.
    rebar.MoveBandTo(0, QPoint(10, rebar.height() + 5));
    EXPECT_EQ(rebar.RowCount(), 3);
    EXPECT_EQ(rebar.BandChild(rebar.BandCount() - 1), bands.folder);

    rebar.SetLocked(true);
    EXPECT_TRUE(rebar.GripperRect(0).isEmpty()) << "a locked bar has no grippers to drag";
}

TEST(CSizableReBar, RowsAreJoinedOnlyWhereTheBandsFit)
{
    MainBands bands(380);
    // In 380 pixels the 300 of the address bar leave room for the Go button with its limit of 60,
    // but not for a toolbar as well.
    bands.address->setMinimumWidth(300);
    bands.rebar->RecalcLayout();
    bands.DragEdge(0, -300);
    EXPECT_EQ(bands.rebar->RowCount(), 2) << "the address bar does not fit beside the folder toolbar";
}

TEST(CSizableReBar, LockRemovesGrippersAndTheSizingEdge)
{
    MainBands bands;
    CSizableReBar& rebar = *bands.rebar;
    // Declared after bands and so destroyed before them. In the other order the bar, as its
    // parent, would delete an object that lives on the stack.
    QLineEdit plain;
    rebar.AddBar(&plain, QStringLiteral("Name:"), QPixmap(), 0, QString(), false, false);
    const int plainIndex = rebar.BandCount() - 1;
    EXPECT_TRUE(rebar.BandStyle(0) & CSizableReBar::RBBS_GRIPPERALWAYS);
    EXPECT_TRUE(rebar.BandStyle(plainIndex) & CSizableReBar::RBBS_NOGRIPPER);
    const int unlockedHeight = rebar.sizeHint().height();

    // SetLocked returns the state before the call: false here, true when it is unlocked below.
    EXPECT_FALSE(rebar.SetLocked(true));
    EXPECT_TRUE(rebar.IsLocked());
    for (int i = 0; i < rebar.BandCount(); ++i) {
        EXPECT_TRUE(rebar.BandStyle(i) & CSizableReBar::RBBS_NOGRIPPER);
        EXPECT_FALSE(rebar.BandStyle(i) & CSizableReBar::RBBS_GRIPPERALWAYS);
    }
    EXPECT_TRUE(rebar.SizingEdgeRect().isEmpty());
    // The grippers take no height, so locking saves just the sizing edge.
    EXPECT_EQ(rebar.sizeHint().height(), unlockedHeight - CSizableReBar::kEdgeHeight);

    QApplication::processEvents();
    const int rows = rebar.RowCount();
    bands.DragEdge(0, 300);
    EXPECT_EQ(rebar.RowCount(), rows) << "the locked bar cannot be sized";

    EXPECT_TRUE(rebar.SetLocked(false));
    EXPECT_TRUE(rebar.BandStyle(0) & CSizableReBar::RBBS_GRIPPERALWAYS);
    EXPECT_TRUE(rebar.BandStyle(plainIndex) & CSizableReBar::RBBS_NOGRIPPER) << "added without a gripper";
}

TEST(CSizableReBar, BandMenuHidesAndShowsBands)
{
    MainBands bands;
    CSizableReBar& rebar = *bands.rebar;
    QWidget* child = nullptr;
    // The point lies in the first band, whose widget comes back in child and goes along to
    // RunContextMenuCommand.
    std::unique_ptr<QMenu> menu = rebar.CreateContextMenu(rebar.mapToGlobal(QPoint(5, 5)), &child);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Titles(*menu), QStringList({"&PDF Build Toolbar", "&Folder Toolbar", "&Address Bar", "&Go Button", "-",
                                          "Lock the Toolbars", "&Customize..."}));
    EXPECT_EQ(child, bands.build);
    EXPECT_TRUE(menu->actions()[1]->isChecked());

    // A band's entry carries the control id of its widget, and running it turns the band's
    // visibility over: 1006 hides the folder toolbar here and shows it again below.
    rebar.RunContextMenuCommand(1006, child);
    EXPECT_TRUE(bands.folder->isHidden());
    // The hidden band keeps its index. Its row disappears, which leaves build in one row and
    // address and Go in the other.
    EXPECT_TRUE(rebar.BandStyle(1) & CSizableReBar::RBBS_HIDDEN);
    EXPECT_EQ(rebar.RowCount(), 2);
    // Built again because the check marks are set when the menu is made.
    menu = rebar.CreateContextMenu(rebar.mapToGlobal(QPoint(5, 5)), &child);
    EXPECT_FALSE(menu->actions()[1]->isChecked());

    rebar.RunContextMenuCommand(1006, child);
    EXPECT_FALSE(bands.folder->isHidden());
    EXPECT_EQ(rebar.RowCount(), 3);

    // A child hidden elsewhere takes its band with it at the next layout.
    bands.go->hide();
    rebar.RecalcLayout();
    EXPECT_TRUE(rebar.BandStyle(3) & CSizableReBar::RBBS_HIDDEN);
    EXPECT_TRUE(rebar.BandRect(3).isEmpty());

    rebar.RunContextMenuCommand(CSizableReBar::ID_LOCK_TOOLBARS, nullptr);
    EXPECT_TRUE(rebar.IsLocked());
}

TEST(CSizableReBar, AlwaysVisibleBandsAreGreyedAndBandItemsReachTheirBand)
{
    QWidget window;
    auto* rebar = new CSizableReBar(&window);
    auto* band = new RecordingBand;
    rebar->AddBar(band, QString(), QPixmap(), 0, QStringLiteral("&Address Bar"), true, true);
    window.resize(500, 100);
    window.show();
    // This window has no layout, so the bar is given its size by hand before the bands are placed.
    rebar->resize(500, rebar->sizeHint().height());
    rebar->RecalcLayout();

    QWidget* child = nullptr;
    std::unique_ptr<QMenu> menu = rebar->CreateContextMenu(rebar->mapToGlobal(rebar->BandRect(0).center()), &child);
    EXPECT_EQ(Titles(*menu), QStringList({"&Address Bar", "-", "Lock the Toolbars", "Band item"}));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    ASSERT_EQ(child, band);
    rebar->RunContextMenuCommand(4242, child);
    EXPECT_EQ(band->commands, QList<int>({4242}));

    rebar->SetMenuOptions(false, true);
    menu = rebar->CreateContextMenu(rebar->mapToGlobal(rebar->BandRect(0).center()), &child);
    // The first option covers the bar's own entries and the second those of the band. With both
    // off there is no menu and the result is null.
    EXPECT_EQ(Titles(*menu), QStringList({"Band item"}));
    rebar->SetMenuOptions(false, false);
    EXPECT_FALSE(rebar->CreateContextMenu(QPoint(), &child));
}

TEST(CSizableReBar, NarrowingMovesCutOffButtonsIntoTheChevronPopup)
{
    MainBands bands;
    CSizableReBar& rebar = *bands.rebar;
    EXPECT_FALSE(rebar.Chevron(0)->isVisible());
    EXPECT_TRUE(bands.build->CutOffButtons().isEmpty());

    // Wide enough for the buttons up to Settings, so Help falls off the end while Load stays in
    // view.
    bands.window.resize(bands.build->ButtonWidget(Settings)->geometry().right() + 20, 300);
    QApplication::processEvents();
    rebar.RecalcLayout();
    ASSERT_TRUE(rebar.Chevron(0)->isVisible());
    QList<int> cut;
    for (const ToolBarButtonInfo& button : bands.build->CutOffButtons())
        cut << button.command;
    EXPECT_TRUE(cut.contains(Help));
    EXPECT_FALSE(cut.contains(Load));
    // The visible part ends no later than where Help begins, so no half button shows beside the
    // chevron.
    EXPECT_LE(bands.build->VisibleWidth(), bands.build->ButtonWidget(Help)->geometry().left());

    CToolBarPopup popup(bands.build);
    QList<int> offered;
    for (const QAction* action : popup.actions())
        offered << action->data().toInt();
    EXPECT_EQ(offered, cut);
    EXPECT_TRUE(popup.ShowsText()) << "labels beside the images with the selective option";

    QList<int> commands;
    // Collects the commands in a list rather than keeping the last, so that one sent twice would
    // be noticed.
    QObject::connect(bands.build, &CToolBarEx::CommandTriggered, [&](int command) { commands << command; });
    popup.actions().last()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(commands, QList<int>({Help})) << "the popup button runs the toolbar's own command, once";

    bands.window.resize(1400, 300);
    QApplication::processEvents();
    rebar.RecalcLayout();
    EXPECT_FALSE(rebar.Chevron(0)->isVisible());
}

TEST(CSizableReBar, BandsDrawTheirColoursOrTheCommonBackground)
{
    QWidget window;
    auto* rebar = new CSizableReBar(&window);
    auto* coloured = new QLineEdit;
    auto* plain = new QLineEdit;
    // Far narrower than the 300 wide bar, so the band's ground stays visible right of the child.
    coloured->setFixedWidth(40);
    plain->setFixedWidth(40);
    // This overload gives the band a text colour and a background of its own; the next band has
    // neither and shows the common tile.
    ASSERT_TRUE(rebar->AddBar(coloured, QStringLiteral("Go"), Qt::white, QColor(10, 20, 30), CSizableReBar::RBBS_BREAK,
                              QString(), false, false));
    ASSERT_TRUE(rebar->AddBar(plain, QString(), QPixmap(), CSizableReBar::RBBS_BREAK, QString(), false, false));
    EXPECT_FALSE(rebar->AddBar(plain, QString(), QPixmap(), 0, QString())) << "a child is one band only";
    EXPECT_FALSE(rebar->AddBar(nullptr, QString(), QPixmap(), 0, QString()));
    QPixmap tile(4, 4);
    tile.fill(QColor(200, 10, 10));
    rebar->SetBandBackground(tile);
    window.resize(300, 100);
    rebar->resize(300, rebar->sizeHint().height());
    rebar->RecalcLayout();
    const QImage picture = rebar->grab().toImage();
    // Read close to the band's right end, away from the child and the title.
    EXPECT_EQ(picture.pixel(rebar->BandRect(0).right() - 2, rebar->BandRect(0).top() + 1), qRgb(10, 20, 30));
    EXPECT_EQ(picture.pixel(rebar->BandRect(1).right() - 2, rebar->BandRect(1).top() + 1), qRgb(200, 10, 10));
}

TEST(CSizableReBar, CustomizeFromTheBandMenuReachesTheToolbar)
{
    MainBands bands;
    QWidget* child = nullptr;
    std::unique_ptr<QMenu> menu = bands.rebar->CreateContextMenu(bands.rebar->mapToGlobal(QPoint(5, 5)), &child);
    ASSERT_EQ(child, bands.build);
    const int command = menu->actions().last()->data().toInt();
    EXPECT_EQ(command, CToolBarEx::ID_CUSTOMIZE);

    CToolBarEx* customizing = nullptr;
    // RunContextMenuCommand does not return while the dialog is open. The timer set beforehand
    // fires in the dialog's event loop, notes the toolbar being customized and closes the dialog;
    // without it the test would hang.
    QTimer::singleShot(0, [&] {
        customizing = CToolBarEx::Customizing();
        if (CCustomizeDialog* dialog = CCustomizeDialog::Current())
            dialog->accept();
    });
    bands.rebar->RunContextMenuCommand(command, child);
    EXPECT_EQ(customizing, bands.build);
    EXPECT_EQ(CToolBarEx::Customizing(), nullptr);
}

TEST(CSizableReBar, ChevronOpensThePopupUnderIt)
{
    MainBands bands(150);
    CSizableReBar& rebar = *bands.rebar;
    ASSERT_TRUE(rebar.Chevron(1)->isVisible());
    // The chevron's geometry is relative to the bar, while the popup reports screen coordinates,
    // so it is converted first.
    const QRect chevron(rebar.mapToGlobal(rebar.Chevron(1)->geometry().topLeft()), rebar.Chevron(1)->size());
    QRect shown;
    // Fires while the open popup holds PushChevron, takes its place and closes it. If no popup
    // opened, shown stays empty and the assertion below fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = popup->geometry();
            popup->close();
        }
    });
    rebar.PushChevron(1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_GT(shown.top(), chevron.bottom());
    EXPECT_EQ(shown.left(), chevron.left());
}

TEST(CSizableReBar, BandLayoutGoesToTheProfileAndBack)
{
    TempProfile profile;
    {
        // This window is gone before the second one is built, so the lock and the hidden band
        // found there can come only from the profile.
        MainBands bands;
        bands.rebar->ShowBand(1, false);
        bands.rebar->SetLocked(true);
        bands.rebar->SaveState(QStringLiteral("ReBarState"));
    }
    const QString info =
        profile.store().GetProfileString(QStringLiteral("ReBarState"), QStringLiteral("BandStateInfo"));
    EXPECT_TRUE(info.startsWith(QStringLiteral("wID=0404,cx=")));
    // One line for each of the four bands, the hidden one included.
    EXPECT_EQ(info.split(QLatin1Char('\n')).size(), 4);

    MainBands bands;
    ASSERT_TRUE(bands.rebar->LoadState(QStringLiteral("ReBarState")));
    EXPECT_TRUE(bands.rebar->IsLocked());
    EXPECT_TRUE(bands.folder->isHidden());

    // A state with version 2 is refused as a whole, and LoadState reports that.
    profile.store().WriteProfileInt(QStringLiteral("ReBarState"), QStringLiteral("Version"), 2);
    EXPECT_FALSE(bands.rebar->LoadState(QStringLiteral("ReBarState")));
}

// Fault guarded: the band state was split into lines whole, a million of
// them for a profile that held so many. Only a few lines per band are read.
TEST(CSizableReBar, ABandStateOfManyLinesIsReadOnlyAsFarAsTheBandsGo)
{
    TempProfile profile;
    {
        MainBands bands;
        bands.rebar->ShowBand(1, false);
        bands.rebar->SaveState(QStringLiteral("ReBarState"));
    }
    const QString saved =
        profile.store().GetProfileString(QStringLiteral("ReBarState"), QStringLiteral("BandStateInfo"));
    QString junk;
    // These lines name an id that no band here has, and they stand in front of the real state. Its
    // line that hides the folder toolbar is thus beyond the part that is read, so the toolbar
    // stays visible although LoadState succeeds.
    for (int i = 0; i < 200000; ++i)
        junk += QStringLiteral("wID=FFFF,cx=1,fStyle=00000008\n");
    profile.store().WriteProfileString(QStringLiteral("ReBarState"), QStringLiteral("BandStateInfo"), junk + saved);

    MainBands bands;
    ASSERT_TRUE(bands.rebar->LoadState(QStringLiteral("ReBarState")));
    EXPECT_FALSE(bands.folder->isHidden()) << "a line beyond those read was applied";
}

} // namespace

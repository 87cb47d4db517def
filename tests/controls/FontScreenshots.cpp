// Offscreen pictures of the font lists, the font combo and the colour
// picker with its popup, written into the folder VELMORA_SCREENSHOT_DIR
// names (scripts/screenshots sets it).
#include "controls/colour/CColorPicker.h"
#include "controls/colour/CColorPickerPopup.h"
#include "controls/fonts/CFontListBox.h"
#include "controls/fonts/CSelectedFontsPopup.h"
#include "controls/fonts/CTrueTypeFontCombo.h"
#include "Screenshots.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class FontScreenshots : public ScreenshotTest
{
protected:
    // Grabs top-level windows into one picture at their screen positions.
    void save(const QString& name, const QList<QWidget*>& windows)
    {
        // A null QRect adds nothing to a union, so the first window alone sets the area and each
        // later one widens it.
        QRect area;
        for (QWidget* w : windows)
            area |= w->frameGeometry();
        // Leaves a rim of 12 pixels on every side: one frameless window of 560 by 320 at (100,
        // 100) gives an area of 584 by 344 starting at (88, 88).
        area.adjust(-12, -12, 12, 12);
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(QColor(236, 236, 236));
        QPainter painter(&image);
        // grab() holds a window's contents without its system frame, so each picture is placed by
        // geometry(), although the area was measured with frameGeometry(). Later windows are
        // painted over earlier ones, which is why callers list the page first and its popup
        // second.
        for (QWidget* w : windows)
            painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
        // The painter has to let go of the image before it is handed on to be written.
        painter.end();
        Screenshots::save(image, name);
    }

    static void activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

TEST_F(FontScreenshots, FontListsWithSelectionsAndPopup)
{
    QWidget page;
    page.setWindowTitle(QStringLiteral("Font embedding"));
    auto* row = new QHBoxLayout(&page);
    auto* left = new QVBoxLayout;
    auto* middle = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    auto* catalogue = new CFontListBox(0x1607, FontListName::Named(QStringLiteral("MruTest2")));
    auto* chosen = new CFontListBox(0x11607, FontListName::Named(QStringLiteral("MruTest3")));
    left->addWidget(new QLabel(QStringLiteral("Installed fonts:")));
    left->addWidget(catalogue);
    middle->addStretch();
    middle->addWidget(new QPushButton(QStringLiteral("Add >>")));
    middle->addWidget(new QPushButton(QStringLiteral("<< Remove")));
    middle->addStretch();
    right->addWidget(new QLabel(QStringLiteral("Fonts to embed:")));
    right->addWidget(chosen);
    row->addLayout(left);
    row->addLayout(middle);
    row->addLayout(right);
    catalogue->InitDefaults();
    catalogue->LoadIconStrip(155);
    // Of the style in force here only the bits under 0x1C00 are kept, then 0x8203 is added: 0x1FFF
    // would become 0x9E03.
    catalogue->SetListStyle((catalogue->GetListStyle() & 0x1C00) | 0x8203);
    catalogue->ModifyWindowStyle(0x4008, 0x800, 0);
    chosen->InitDefaults();
    chosen->LoadIconStrip(155);
    chosen->ModifyWindowStyle(0x4008, 0x800, 0);
    chosen->AddFonts({QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"), QStringLiteral("Nimbus Roman"),
                      QStringLiteral("URW Gothic"), QStringLiteral("C059")});
    page.resize(560, 320);
    activate(page);
    // The catalogue needs at least six rows, since row 5 is hovered further down without being
    // selected here.
    for (int i : {0, 2, 4})
        catalogue->item(i)->setSelected(true);
    for (int i : {0, 1, 3})
        chosen->item(i)->setSelected(true);

    // Item rectangles are read after the page is shown and laid out. Row 1 is among the selected
    // rows, so this picture has the popup over a selected font.
    const QPoint at = chosen->visualItemRect(chosen->item(1)).center();
    QMouseEvent move(QEvent::MouseMove, at, chosen->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chosen->viewport(), &move);
    ASSERT_TRUE(chosen->GetPopup().isVisible());
    save(QStringLiteral("font-lists-chosen-popup"), {&page, &chosen->GetPopup()});

    // Ends the hover over the chosen list before the other list gets its own, as a real pointer
    // leaves one viewport before it enters the next.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chosen->viewport(), &leave);
    const QPoint over = catalogue->visualItemRect(catalogue->item(5)).center();
    QMouseEvent hover(QEvent::MouseMove, over, catalogue->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(catalogue->viewport(), &hover);
    ASSERT_TRUE(catalogue->GetPopup().isVisible());
    save(QStringLiteral("font-lists-catalogue-popup"), {&page, &catalogue->GetPopup()});
}

TEST_F(FontScreenshots, FontComboOpen)
{
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    layout->addWidget(new QLabel(QStringLiteral("Font:")));
    auto* combo = new CTrueTypeFontCombo;
    layout->addWidget(combo, 1);
    combo->FillFontList(3);
    page.resize(300, 60);
    activate(page);
    combo->showPopup();
    // The drop-down is a top-level window of its own, so a grab of the page would miss it;
    // view()->window() finds it for the joint picture.
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(popup->isVisible());
    save(QStringLiteral("font-combo-open"), {&page, popup});
    combo->hidePopup();
    save(QStringLiteral("font-combo-closed"), {&page});
}

TEST_F(FontScreenshots, ColourPopup)
{
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    layout->addWidget(new QLabel(QStringLiteral("Text colour:")));
    auto* picker = new CColorPicker;
    picker->setMinimumWidth(90);
    layout->addWidget(picker);
    layout->addStretch();
    page.resize(260, 50);
    activate(page);
    picker->SetColor(CColorPicker::MakeColor(0, 0, 139));
    save(QStringLiteral("colour-picker"), {&page});
    picker->click();
    // The click opens the popup, so the pointer is fetched only afterwards and checked before use.
    CColorPickerPopup* popup = picker->GetPopup();
    ASSERT_TRUE(popup);
    popup->MoveHighlight(16);
    save(QStringLiteral("colour-popup"), {&page, popup});
    QTest::keyClick(popup, Qt::Key_Escape);
}

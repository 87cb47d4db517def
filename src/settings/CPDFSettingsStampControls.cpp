/*
 * Helpers that move stamp settings between plain values and widgets: image path, font face, colour
 * and history. They keep no state of their own; results go into the caller's references or the
 * given widget. FillFontCombo and TakeFont are a pair, one selecting a face from name and index
 * and the other reading both back.
 */
#include "settings/CPDFSettingsStampControls.h"

#include "controls/colour/CColorPicker.h"
#include "controls/colour/CColorPickerPopup.h"
#include "controls/dialogs/CKvFileDialog.h"
#include "controls/fonts/CTrueTypeFontCombo.h"
#include "platform/CBoundedPathQuery.h"

#include <QCollator>
#include <QComboBox>
#include <QMenu>
#include <QScreen>

#include <algorithm>

namespace CPDFSettingsStampControls {

namespace {

// Pairs of label and patterns split by bars, with semicolons between patterns. ChooseImageFile
// lists the same eight endings again, so a new type belongs in both.
const QString kImageFilter =
    QStringLiteral("All supported image files (*.jpg, *.jpeg *.jp2, *.jpf, *.tif, *.bmp, *.gif, *.png)|"
                   "*.jpg;*.jpeg;*.jp2;*.jpf;*.tif;*.bmp;*.gif;*.png|Jpeg files (*.jpg, *jpeg)|*.jpg;*.jpeg|"
                   "Jpeg2000 files (*.jp2, *.jpf)|*.jp2;*.jpf|TIFF files (*.tif)|*.tif|BMP files (*.bmp)|*.bmp|"
                   "GIF files (*.gif)|*.gif|PNG files (*.png)|*.png||");

} // namespace

QString ImageFileProblem(const QString& path, const CSettingsPathLooks::Facts& facts, const QString& missingText)
{
    if (path.isEmpty())
        return missingText;
    // Tested before readableFile, or a disk that does not answer would be reported as a missing
    // file.
    if (facts.kind == CBoundedPathQuery::Kind::NoAnswer)
        return CBoundedPathQuery::NoAnswerText(path);
    return facts.readableFile ? QString() : missingText;
}

bool ChooseImageFile(QWidget* parent, QWidget* sheet, QString& path)
{
    CKvFileDialog dialog(true, QStringLiteral("jpg jpeg jp2 jpf tif bmp gif png"), QString(),
                         CKvFileDialog::OFN_FILEMUSTEXIST | CKvFileDialog::OFN_HIDEREADONLY, kImageFilter, parent);
    dialog.SetDisabledOwner(sheet);
    if (dialog.DoModal() != CKvFileDialog::IDOK)
        return false;
    path = dialog.GetResultPath();
    return true;
}

void FillFontCombo(CTrueTypeFontCombo* combo, const QString& name, int index)
{
    combo->SetDisplayMode(CTrueTypeFontCombo::NameInFace);
    combo->clear();
    combo->FillFontList(-1);
    int row = name.isEmpty() ? -1 : combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A fresh profile names no face: the first TrueType face, which every
    // reader can substitute when it is not embedded.
    if (row < 0 && name.isEmpty() && index == 0)
        row = combo->GetFirstTrueTypeRow();
    // A name that is not listed skips the TrueType step and is judged by its index: in a list of
    // 10, index 3 gives row 3, while 12 leaves -1 and selects nothing.
    if (row < 0 && index >= 0 && index < combo->count())
        row = index;
    combo->setCurrentIndex(row);
}

void TakeFont(const CTrueTypeFontCombo* combo, int& index, QString& name)
{
    if (combo->currentIndex() < 0)
        return;
    index = combo->currentIndex();
    name = combo->currentText();
}

void TakeColor(const CColorPicker* picker, int& red, int& green, int& blue)
{
    const COLORREF color = picker->GetColor();
    // COLORREF keeps red in the lowest byte: 0x00336699 gives red 153, green 102, blue 51.
    red = int(color & 0xFF);
    green = int((color >> 8) & 0xFF);
    blue = int((color >> 16) & 0xFF);
}

void SortHistory(QComboBox* combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries.append(combo->itemText(i));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(), collator);
    // Read before clear(), which empties the edit field. Adding items to an empty combo selects
    // the first one, so the selection is removed before the text is put back.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

void PopupUnder(QMenu* menu, QWidget* button)
{
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
    const QSize size = menu->sizeHint();
    // Right edges meet: a button ending at x 500 and a menu 180 wide give a left edge of 320.
    QPoint at(corner.x() - size.width(), corner.y());
    if (const QScreen* screen = button->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: an area from 0 to 1919 and a
        // width of 200 allow at most 1720. The max keeps the upper bound from falling below the
        // lower, which std::clamp requires; a menu wider than the area starts at its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    menu->popup(at);
}

} // namespace CPDFSettingsStampControls

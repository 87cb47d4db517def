#pragma once

#include "settings/CSettingsPathLooks.h"

#include <QString>

class CColorPicker;
class CTrueTypeFontCombo;
class QComboBox;
class QMenu;
class QWidget;

// What the header-and-footer and watermark pages share: their image file,
// their text font and their histories.
namespace CPDFSettingsStampControls {

// Only an existing, readable regular file can be stamped: a folder, a
// device or a missing path is refused on OK. From what a look at `path`
// found (CSettingsPathLooks): empty when the file is usable, else
// `missingText`, or the text that says its disk does not answer.
QString ImageFileProblem(const QString& path, const CSettingsPathLooks::Facts& facts, const QString& missingText);

// The image chooser of a stamp; true with the chosen path, false when the
// user cancelled. `sheet` is disabled while it is open.
bool ChooseImageFile(QWidget* parent, QWidget* sheet, QString& path);

// Fills the combo with the installed faces, each drawn in itself, and
// selects the committed face: by its name when listed, else by its index
// when within the list, else nothing; with neither (a fresh profile) the
// first TrueType face of the list, or its first face when it has none.
// Installed or removed fonts thus never turn a committed face into another.
void FillFontCombo(CTrueTypeFontCombo* combo, const QString& name, int index);
// The face the combo shows into `name` and `index`; with nothing selected
// both keep their values.
void TakeFont(const CTrueTypeFontCombo* combo, int& index, QString& name);

// A picker's colour as the values keep it: red, green and blue, 0 to 255.
void TakeColor(const CColorPicker* picker, int& red, int& green, int& blue);

// A history read from the profile listed alphabetically; the edit text
// stays.
void SortHistory(QComboBox* combo);

// Opens `menu` right-aligned under `button`, kept on the screen's
// available area.
void PopupUnder(QMenu* menu, QWidget* button);

} // namespace CPDFSettingsStampControls

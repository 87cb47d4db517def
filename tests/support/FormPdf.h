#pragma once

// A one-page PDF form, written byte by byte, with a field of every kind a
// user fills in: a filled text field, a ticked check box, a radio group
// with its second button chosen, a push button, a combo box with a choice
// and an unsigned signature field whose widget shows a signature. Each
// widget has its own appearance in a colour of its own, so that a page
// that loses one shows it; some widgets are marked for printing and some
// are not, as in forms found in the wild. qpdf and poppler read it without
// a warning.

#include <QByteArray>
#include <QString>

namespace FormPdf {

struct Values {
    QString text = QStringLiteral("Alice"); // the text field's value and what it shows (Latin-1)
    QString choice = QStringLiteral("Two"); // the combo box's: "One" or "Two"
    bool needAppearances = false; // the form asks viewers to make its appearances anew
};

// The field names, as the form holds them: "name", "agree", "choice",
// "go", "pick", "sig".
QByteArray bytes(const Values& values = Values());
// Writes the file; false when it cannot be written.
bool write(const QString& path, const Values& values = Values());

} // namespace FormPdf

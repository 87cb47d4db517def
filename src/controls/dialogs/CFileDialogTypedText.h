#pragma once

#include <QString>
#include <QStringList>

// What a file dialog's name field names, as users type it: the text whole,
// spaces at either end included (they are part of a name), or several names
// each in quotes ("a.pdf" "b.pdf"); "~" and "~/…" lie in the home folder, an
// absolute path stands as it is, anything else lies in the dialog's folder.
// Paths come cleaned of "." and ".." steps and doubled separators. Nothing is
// asked of the disk.
class CFileDialogTypedText
{
public:
    // None for an empty text.
    static QStringList Paths(const QString& text, const QString& folder, const QString& home);
    // One name made a path.
    static QString Path(const QString& name, const QString& folder, const QString& home);
    // Whether the text names several, in quotes.
    static bool IsQuotedList(const QString& text);
    // The names of a text of several, in quotes; an unclosed last quote
    // ends at the text's end.
    static QStringList QuotedNames(const QString& text);
    // The text a list of names stands as in the field.
    static QString Quoted(const QStringList& names);
};

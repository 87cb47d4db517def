#pragma once

#include <QFileIconProvider>
#include <QMimeType>

class QFileDialog;

// Icons and type names for the file dialogs, chosen by a file's name and
// what a stat says (folder, drive, file): a file is never opened. Qt's own
// provider reads the start of every file a dialog lists that its name does
// not type, on the GUI thread, and a read that never returns (a stalled
// network mount, /proc/kmsg) stopped the program for good.
class CFileNameIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

    // Gives the dialog, its file name completer and its side bar the
    // program's provider; call before the dialog lists anything.
    static void UseFor(QFileDialog& dialog);

    // The type a file name stands for (the first when several match), the
    // generic type when none does. Safe on any thread.
    static QMimeType TypeOfName(const QString& fileName);
    // The desktop theme's icon of a type, `fallback` when it has none.
    static QIcon IconOfType(const QMimeType& type, const QIcon& fallback);
};

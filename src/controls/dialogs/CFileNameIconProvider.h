#pragma once

#include <QFileIconProvider>
#include <QMimeType>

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

    // The icon of a listed entry, from its name and whether it is a
    // folder alone: nothing is asked of the disk. Safe on the GUI thread.
    static QIcon IconOfEntry(const QString& name, bool folder);

    // The type a file name stands for (the first when several match), the
    // generic type when none does. Safe on any thread.
    static QMimeType TypeOfName(const QString& fileName);

    // What TypeOfName says of a name, kept by the name's ending once asked:
    // the type database looks at its folders again (the home folder's
    // among them) when asked a few seconds after its last look, and on the
    // window's thread that look must not meet a home disk that stopped
    // answering. A name with no ending, or with more than one dot, is
    // asked each time. Safe on any thread.
    struct NameType {
        QString name;
        QString comment;
        QString iconName;
        QString genericIconName;
    };
    static NameType KeptTypeOfName(const QString& fileName);
    // The desktop theme's icon of a type, `fallback` when it has none.
    static QIcon IconOfType(const NameType& type, const QIcon& fallback);
};

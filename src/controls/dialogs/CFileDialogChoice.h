#pragma once

#include <QFileDialog> // the modes, whose names the callers use
#include <QString>
#include <QStringList>

class QWidget;

// What a file dialog's OK takes of the paths typed or chosen, as its mode
// says: each is looked at through the door (CBoundedPathQuery), within its
// bound, never on the GUI thread itself. Open wants files that are there;
// Save adds the default suffix to a name without one, wants its folder
// there and asks before replacing a file; a folder chooser wants a folder.
// Warnings and the question go through CMessageBox, owned by `owner`.
class CFileDialogChoice
{
public:
    struct Mode {
        QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        bool confirmOverwrite = true;
        QString defaultSuffix;
    };

    enum class Verdict {
        Take, // `paths` are chosen
        Enter, // one folder named in file mode: `path` is to be shown
        Silent, // `path` lies on a disk that does not answer
        Refused, // the user was told why (or said No)
    };
    struct Answer {
        Verdict verdict = Verdict::Refused;
        QStringList paths;
        QString path;
    };

    // `paths` absolute; none takes `folder` in a folder chooser and is
    // refused otherwise. `caption` titles the boxes.
    static Answer Check(const Mode& mode, const QStringList& paths, const QString& folder, QWidget* owner,
                        const QString& caption);
};

#pragma once

#include <QFileDialog> // the modes, whose names the callers use
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>

class QWidget;

// What a file dialog's OK takes of the paths typed or chosen, as its mode
// says, in two halves so that the window's thread never looks at a disk:
// LookAt runs on a worker and finds what each path is; Decide runs on the
// window's thread with those facts alone. Open wants files that are there;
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

    // What a look found at one path.
    struct Facts {
        enum class Kind { Missing, Folder, Other, NoAnswer };
        Kind kind = Kind::Missing;
        // Why a path that may be there could not be looked at ("Permission
        // denied"); empty when it is simply not there.
        QString reason;
        // Where a link that leads nowhere points; empty for anything else.
        QString danglingTarget;
    };
    using FactsByPath = QHash<QString, Facts>;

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

    // Every path whose facts Decide needs for `paths` (absolute; none takes
    // `folder` in a folder chooser).
    static QStringList PathsToLookAt(const Mode& mode, const QStringList& paths, const QString& folder);
    // Looks at `paths` on the calling thread (a worker): one look through
    // the door per folder and bite of kBite paths, so that thousands of
    // chosen files cost a few looks; a path whose look gets no answer is
    // NoAnswer. Stops early, with what it has, once `cancel` is set.
    static constexpr int kBite = 256;
    static FactsByPath LookAt(const QStringList& paths, const std::atomic<bool>& cancel);
    // What one path is, looked at directly (on a worker).
    static Facts FactsOf(const QString& path);

    // The verdict on `paths` from `facts` (which must hold PathsToLookAt's
    // paths); asks and warns as the mode says. `caption` titles the boxes.
    static Answer Decide(const Mode& mode, const QStringList& paths, const QString& folder, const FactsByPath& facts,
                         QWidget* owner, const QString& caption);
};

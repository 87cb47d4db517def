#pragma once

#include <QFileDialog>
#include <QStringList>

class QFileSystemModel;
class QLabel;

// Qt's own file dialog (DontUseNativeDialog) with the program's icon
// provider (CFileNameIconProvider), kept from waiting on a volume that does
// not answer (a dead network mount):
// - it starts, and goes (GoTo), only to a folder whose volume answers;
//   asked for one on such a volume, it shows the home folder instead and
//   says in a line of its own which disk does not answer;
// - its model's thread, which the model joins when it is destroyed and
//   which such a volume holds for as long as it stalls, is never waited
//   for: the dialog's destruction keeps the model, which is destroyed once
//   its thread waits for nothing (at once, unless a volume holds it), so
//   closing the dialog (or its window) never waits and leaves nothing
//   behind but a model that is really stuck;
// - a typed name on such a volume is not looked at on the GUI thread (Qt's
//   dialog asks the file system about each typed text there), and is not
//   accepted: the dialog stays open and answers, Escape closes it;
// - a folder entered from the list, the "Look in" box or the side bar, or
//   gone to with Back, Forward or Parent (their buttons and keys), on such
//   a volume is not entered (Qt's dialog looks it up on the GUI thread):
//   the dialog beeps and stays where it is.
// The question whether a path answers is bounded (CBoundedPathQuery).
class CStallSafeFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    // Starts in `folder`, or with none where the last file dialog was (as
    // Qt's own does), when its volume answers; else as GoTo says.
    explicit CStallSafeFileDialog(QWidget* parent = nullptr, const QString& caption = {}, const QString& folder = {});
    ~CStallSafeFileDialog() override;

    // Shows `folder` when its volume answers (a path that is no folder is
    // left to Qt, as setDirectory leaves it); else shows the home folder
    // (the root when that does not answer either) and says why. False when
    // it went elsewhere. The program's callers use it, never setDirectory.
    bool GoTo(const QString& folder);
    // The line that says why the dialog is not where it was asked to go
    // (kept once shown: the disk still does not answer); empty when it
    // always went where it was asked.
    QString Notice() const;

    // The typed text's path, made absolute in the dialog's folder; empty
    // for no text.
    QString TypedPath() const;
    // Whether the typed path's volume answers (no text answers).
    bool TypedPathAnswers() const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The side bar's signal is not declared where it can be named.
    void goToUrlThatAnswers(const QUrl& url);

private:
    struct Start {
        QString folder; // where the dialog starts
        QString silentDisk; // the volume that did not answer, if any
        QStringList threads; // the process's threads before the dialog
    };
    CStallSafeFileDialog(QWidget* parent, const QString& caption, const Start& start);
    // `wanted` when it answers (none: the last dialog's folder, else the
    // current one), else a folder that does.
    static Start startFor(const QString& wanted);
    void sayDiskDoesNotAnswer(const QString& disk);
    void freeModels();
    void guardTypedText();
    void guardEnteredFolders();
    void guardHistoryMoves();
    // Whether a folder may be entered; beeps when its volume does not answer.
    static bool mayEnter(const QString& path);
    // Qt's Back, Forward and Parent, each only when its folder answers.
    void goBack();
    void goForward();
    void goToParent();
    // Follows the folders shown as Qt's own history does, whose folders
    // cannot be asked: Back and Forward go to m_history's neighbours.
    void noteShown(const QString& path);

    QFileSystemModel* m_model = nullptr;
    QLabel* m_notice = nullptr;
    QStringList m_modelThreads; // the threads that came with the dialog
    QStringList m_history;
    qsizetype m_place = -1;
};

#pragma once

#include <QFileDialog>
#include <QStringList>

class QFileSystemModel;

// Qt's own file dialog (DontUseNativeDialog) with the program's icon
// provider (CFileNameIconProvider), kept from waiting on a volume that does
// not answer (a dead network mount):
// - its model's thread, which the model joins when it is destroyed and
//   which such a volume holds for as long as it stalls, is never joined:
//   the dialog's destruction hands the model over to a keeper for the
//   process's lifetime, so closing the dialog (or its window) never waits;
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
    explicit CStallSafeFileDialog(QWidget* parent = nullptr, const QString& caption = {});
    ~CStallSafeFileDialog() override;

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
    void adoptModel();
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
    QStringList m_history;
    qsizetype m_place = -1;
};

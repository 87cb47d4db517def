#pragma once

#include "controls/dialogs/CFileDialogChoice.h"
#include "controls/dialogs/CFileDialogHistory.h"
#include "platform/CUserFolders.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog> // the modes and options, whose names the callers use
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class CFileDialogListModel;
class CFileDialogNewFolder;
class QAbstractItemView;
class QStackedWidget;
class QTreeView;
class QComboBox;
class QCompleter;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QToolButton;

// The program's file and folder dialog: the folder line ("Look in") with
// Back, Forward and Parent, a side bar of places, the folder's entries, a
// name field and a type box, as users know them. It never looks at a
// user's path on the GUI thread, whose disk may be slow or not answer (a
// dead network mount):
// - folders are listed through the door (CFileDialogListModel), their
//   rows coming in as the disk gives them; one that has not come whole
//   says "Loading…", one whose disk is silent "Not responding";
// - a folder on a disk known not to answer (CBoundedPathQuery) is not
//   entered, from the list, the "Look in" box, the side bar, Back, Forward
//   or Parent (buttons and keys): the dialog beeps and stays;
// - it opens at once, and shows the folder it starts in, or is sent to
//   (GoTo), once a worker has found that the folder's disk answers (the
//   folder the last file dialog showed is read there too); asked for one
//   on a disk that does not, it shows the home folder instead and says in
//   a line of its own which disk does not answer;
// - names are taken as typed, spaces included (CFileDialogTypedText);
//   rows chosen in the list are held as paths, however many ("3,750
//   files" in the name field), and go with the name they put there when
//   the folder changes;
// - what OK takes is looked at on a worker (CFileDialogChoice), once per
//   folder and bite, through the door: the dialog goes on answering and
//   Cancel closes it meanwhile; a name on a disk that does not answer is
//   refused with the disk's message and the dialog stays open;
// - closing it never waits for a listing: one that is slow ends by itself,
//   one held by a disk that does not answer is left to the stuck rule.
// The modes, options and labels are QFileDialog's, so callers name them
// as they do there; only those the program uses are offered.
class CStallSafeFileDialog : public QDialog
{
    Q_OBJECT
public:
    // Starts in `folder`, or with none where the last file dialog was,
    // as GoTo goes: the folder is shown once its look answers, and until
    // then directory() is the folder asked for.
    explicit CStallSafeFileDialog(QWidget* parent = nullptr, const QString& caption = {}, const QString& folder = {});
    ~CStallSafeFileDialog() override;

    // Goes to `folder` once a worker has looked at it through the door:
    // there when its disk answers (a path that is no folder shows the
    // nearest folder above it that stands); else to the home folder (the
    // root when that does not answer either), saying why. The folder shown
    // meanwhile stays. `then` is called once, on the GUI thread, while
    // the dialog lives: false when the disk did not answer, or when the
    // user, or another GoTo, went elsewhere first. None (empty folder):
    // nowhere, `then` at once with true.
    using Went = std::function<void(bool there)>;
    void GoTo(const QString& folder, Went then = {});
    // Whether a GoTo (or the start) is being looked at. OK meanwhile
    // waits for it, and then takes what stands where the dialog went; it
    // is dropped when the dialog shows another folder than the one asked
    // for (its disk does not answer, or it is gone): the user stays.
    bool Going() const { return m_going; }
    // The line that says why the dialog is not where it was asked to go
    // (kept once shown: the disk still does not answer); empty when it
    // always went where it was asked.
    QString Notice() const;

    // The typed text's path, made absolute in the dialog's folder ("~" is
    // the home folder); empty for no text.
    QString TypedPath() const;

    // Shows `folder` without asking whether it stands: its listing says so.
    void setDirectory(const QString& folder);
    QDir directory() const;

    void setFileMode(QFileDialog::FileMode mode);
    QFileDialog::FileMode fileMode() const { return m_fileMode; }
    void setAcceptMode(QFileDialog::AcceptMode mode);
    QFileDialog::AcceptMode acceptMode() const { return m_acceptMode; }
    // ShowDirsOnly and DontConfirmOverwrite count; DontUseNativeDialog is
    // what this dialog is.
    void setOption(QFileDialog::Option option, bool on = true);
    bool testOption(QFileDialog::Option option) const;
    void setLabelText(QFileDialog::DialogLabel label, const QString& text);
    QString labelText(QFileDialog::DialogLabel label) const;

    // Qt's form: "PDF files (*.pdf *.PDF)"; the first is selected.
    void setNameFilters(const QStringList& filters);
    QStringList nameFilters() const { return m_nameFilters; }
    void selectNameFilter(const QString& filter);
    QString selectedNameFilter() const;
    // Added to a typed name that has no "." (a folder's aside).
    void setDefaultSuffix(const QString& suffix) { m_defaultSuffix = suffix; }
    QString defaultSuffix() const { return m_defaultSuffix; }

    // Puts a name (or a path) in the name field, and selects its row once
    // the folder is listed. Goes nowhere.
    void selectFile(const QString& name);
    // The chosen paths once accepted; before, what is selected or typed.
    QStringList selectedFiles() const;
    // Whether what OK takes is being looked at, or waits for a GoTo to
    // answer first (OK waits meanwhile).
    bool LookingAtChoice() const { return m_lookCancel != nullptr || m_acceptOnArrival; }

    void setSidebarUrls(const QList<QUrl>& urls);
    QList<QUrl> sidebarUrls() const;

    void accept() override;
    void done(int result) override;

signals:
    // The list's current entry changed (its path).
    void currentChanged(const QString& path);
    // The folder shown changed.
    void directoryEntered(const QString& folder);
    // A folder the dialog listed (the one shown, or one whose names the
    // name field offers) has arrived.
    void folderListed(const QString& folder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Start {
        QString folder; // where the dialog starts
        QString silentDisk; // the disk that did not answer, if any
        // `folder` is the one asked for (with none, the last dialog's or
        // the current one), not one found in its stead.
        bool reached = false;
    };
    // `wanted` when it answers (none: the last dialog's folder, else the
    // current one), else a folder that does. Waits on the door: workers only.
    static Start startFor(const QString& wanted);
    // GoTo's look, `wanted` absolute and clean (none: the last dialog's
    // folder).
    void lookFor(const QString& wanted, Went then);
    // The start's folder once its look answered.
    void showStart(const QString& folder);
    // The answer of GoTo number `serial`.
    void arrive(quint64 serial, const Start& start);
    // A GoTo still looked at goes no further; its `then` hears false.
    void dropGo();

    void buildWidgets();
    QWidget* buildFolderLine();
    QWidget* buildBrowser();
    void fitDetailColumns();
    void buildNameRows();
    void connectKeys();
    void sayDiskDoesNotAnswer(const QString& disk);
    // The caption, or with none what the mode says ("Open", "Save As").
    void showTitle();

    // Whether a path's disk is not known to be one that does not answer.
    static bool answers(const QString& path);
    // Whether a folder may be entered; beeps when its disk does not answer.
    static bool mayEnter(const QString& path);
    void showFolder(const QString& folder, bool record);
    // Shows a folder above the one shown, the entry that leads back down
    // selected once it is listed.
    void goUpTo(const QString& folder, bool record);
    void goBack();
    void goForward();
    void goToParent();
    void enterOrAccept(const QModelIndex& index);
    void showLookIn();
    void updateButtons();
    void showProgress();
    void selectionToNameField();
    // The rows of which any cell is selected, by their name cells, in
    // their order.
    QList<QModelIndex> chosenRows() const;
    void setNameFromSelection(const QString& text);
    void forgetSelectionName();
    void showDetails(bool on);
    // The side bar's places beyond root and home, found on a worker once
    // the user's folders are read.
    void findPlaces();
    void findPlacesIn(const CUserFolders::Table& folders);
    void addSidebarPlace(const QString& name, const QString& path);
    // "Look in" with a folder typed into it.
    void goToTypedFolder();
    // New Folder is offered where a folder is chosen or a file saved.
    void offerNewFolder();
    void selectMadeFolder(const QString& folder, const QString& name);
    void offerNamesOf(const QString& text);
    void applyNameFilter();
    void selectPendingName();

    // The names typed, each made absolute (several in quotes).
    QStringList typedPaths() const;
    QString absolute(const QString& text) const;
    // What OK takes: the rows held, else what is typed.
    QStringList chosenPaths() const;
    CFileDialogChoice::Mode choiceMode() const;
    void lookAtChoice(const QStringList& paths);
    void decide(quint64 serial, const QStringList& paths, const QString& folder,
                const CFileDialogChoice::FactsByPath& facts);
    void endLook();

    CFileDialogListModel* m_model = nullptr;
    CFileDialogListModel* m_names = nullptr; // the completer's folder
    QCompleter* m_completer = nullptr;
    QComboBox* m_lookIn = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QToolButton* m_parent = nullptr;
    QListWidget* m_sidebar = nullptr;
    QListView* m_list = nullptr;
    QTreeView* m_details = nullptr;
    QStackedWidget* m_views = nullptr;
    QToolButton* m_listMode = nullptr;
    QToolButton* m_detailMode = nullptr;
    QToolButton* m_newFolderButton = nullptr;
    CFileDialogNewFolder* m_newFolder = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_choiceNote = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_typeLabel = nullptr;
    QComboBox* m_types = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QLabel* m_notice = nullptr;

    QString m_caption;
    QString m_folder;
    CFileDialogHistory m_history;
    QFileDialog::FileMode m_fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode m_acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::Options m_options;
    QString m_acceptText;
    QStringList m_nameFilters;
    QString m_defaultSuffix;
    QString m_pendingName; // selected once the folder is listed
    bool m_pendingIsChoice = false; // and taken as the user's choice
    QStringList m_chosen; // set when accepted
    QStringList m_held; // the rows chosen, while their names stand in the field
    bool m_nameFromSelection = false;
    bool m_settingName = false;
    quint64 m_lookSerial = 0;
    std::shared_ptr<std::atomic<bool>> m_lookCancel; // while OK's choice is looked at
    QTimer m_lookNoteDelay;
    quint64 m_goSerial = 0;
    bool m_shown = false; // a folder has been shown: the start, or one gone to
    bool m_going = false;
    bool m_goSlow = false; // going long enough to say so
    bool m_acceptOnArrival = false; // OK was pressed while going
    Went m_goThen;
    QTimer m_goNoteDelay;
};

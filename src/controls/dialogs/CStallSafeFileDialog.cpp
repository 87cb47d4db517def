/*
 * Lets the user choose files or a folder while slow questions about the disk run on
 * FileDialogWorkers threads, whose answers are posted back to the dialog. Moving goes through
 * lookFor, startFor on a worker and arrive, or straight to showFolder, which sets m_folder and
 * starts the listing. Choosing goes through accept, lookAtChoice and decide, and the dialog closes
 * with a result once decide takes the paths. Each of the two paths has a serial number and a flag
 * or token, so that an answer that comes too late is dropped. The name field's text, the paths in
 * m_held and m_nameFromSelection belong together: they tell whether the field stands for chosen
 * rows or for typed text.
 */
#include "controls/dialogs/CStallSafeFileDialog.h"

#include "controls/dialogs/CFileDialogChoice.h"
#include "controls/dialogs/CFileDialogListModel.h"
#include "controls/dialogs/CFileDialogNewFolder.h"
#include "controls/dialogs/CFileDialogSideBar.h"
#include "controls/dialogs/CFileDialogTypedText.h"
#include "controls/dialogs/CFileNameIconProvider.h"
#include "controls/dialogs/CFileNamePatterns.h"
#include "controls/dialogs/FileDialogWorkers.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CDetachedWorkers.h"
#include "platform/LocalFileName.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <set>
#include <utility>

namespace {

// Where the last file dialog was, kept in the toolkit's own settings file
// (which the user's other programs share), read and written on workers,
// through the door: the settings folder may be on a disk that does not
// answer.
QString toolkitSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString lastVisitedKey()
{
    return QStringLiteral("FileDialog/lastVisited");
}

// Blocks until the door answers, so it is for a worker: startFor calls it there. No answer and no
// stored value both give an empty string, which startFor replaces by the current folder.
QString lastVisitedFolder()
{
    const auto folder = CBoundedPathQuery::Ask<QString>(toolkitSettingsFolder(), [] {
        const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        return settings.value(lastVisitedKey()).toUrl().toLocalFile();
    });
    return folder.value_or(QString());
}

// Written on a worker, through the door: the dialog has closed by then.
void rememberLastVisited(const QString& folder)
{
    const QString settingsFolder = toolkitSettingsFolder();
    // The lambda holds copies of both strings and nothing of the dialog, which may be destroyed
    // before the worker gets to it.
    FileDialogWorkers::Instance().Start(
        settingsFolder, [folder, settingsFolder](const CDetachedWorkers::Poster&, CRunningTasks::Task&) {
            CBoundedPathQuery::Look(settingsFolder, [folder] {
                QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
                settings.setValue(lastVisitedKey(), QUrl::fromLocalFile(folder));
            });
        });
}

// The text the name field shows for rows chosen in the list: their names
// while they are few, else their count ("3,750 files"); the rows
// themselves are held as paths either way.
QString nameFieldTextFor(const QStringList& names)
{
    // A single name is shown however long it is. Several are replaced by their count once the
    // quoted text passes this length; the text then cannot be read back as names, so chosenPaths
    // must take the held paths.
    constexpr qsizetype kMostShown = 1000; // characters
    const QString quoted = CFileDialogTypedText::Quoted(names);
    if (names.size() == 1 || quoted.size() <= kMostShown)
        return quoted;
    // The English locale fixes the comma as separator whatever the user's locale: 3750 names give
    // "3,750 files".
    return QStringLiteral("%1 files").arg(QLocale(QLocale::English).toString(names.size()));
}

// The folder above `path` by its text; `path` itself for the root.
QString parentOf(const QString& path)
{
    // In "/data/scans" the last slash is at 5, which leaves "/data"; in "/data" it is at 0, which
    // gives "/". A text without a slash gives -1 and so "/" too. Links are not resolved, since the
    // disk is not asked.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon, nullptr, parent));
    button->setToolTip(tip);
    // The button shows an icon and no text, so a screen reader needs the name given here.
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Starts with the widgets, then shows the folder asked for by its text alone and sends a look
// after it. The caption is stored before showTitle reads it, and the widgets exist before
// showLookIn, lookFor and updateButtons touch them.
CStallSafeFileDialog::CStallSafeFileDialog(QWidget* parent, const QString& caption, const QString& folder)
    : QDialog(parent)
{
    // No size grip: its cursor is read from the user's icon folders on
    // the GUI thread when it first shows, and the home folder may not
    // answer. The window's frame resizes it.
    m_caption = caption;
    m_lookNoteDelay.setSingleShot(true);
    m_lookNoteDelay.setInterval(CFileDialogListModel::kLoadingNoteDelayMs);
    m_goNoteDelay.setSingleShot(true);
    m_goNoteDelay.setInterval(CFileDialogListModel::kLoadingNoteDelayMs);
    // The note appears when a move has lasted for the whole delay. Taking m_going rather than true
    // keeps it away if the move has ended by the time the timer fires.
    connect(&m_goNoteDelay, &QTimer::timeout, this, [this] {
        m_goSlow = m_going;
        showProgress();
    });
    buildWidgets();
    showTitle();
    connectKeys();
    // Until the start's look answers, names typed lie in the folder asked
    // for (none: the current folder, which the look may change).
    m_folder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (!folder.isEmpty())
        m_history.Visit(m_folder);
    showLookIn();
    // An empty text is passed on as it is, not as the current folder: it tells startFor to look up
    // the folder of the last dialog.
    lookFor(folder.isEmpty() ? QString() : m_folder, {});
    updateButtons();
    m_name->setFocus();
}

CStallSafeFileDialog::~CStallSafeFileDialog() = default;

// Runs on a worker, as each KindOf may wait for a disk. The order is the wanted folder, the last
// visited one, then the current one. If "/data/old/x" is gone and "/data" is the nearest folder
// that stands, the result is "/data" with reached false and silentDisk empty.
CStallSafeFileDialog::Start CStallSafeFileDialog::startFor(const QString& wanted)
{
    QString folder = wanted.isEmpty() ? lastVisitedFolder() : wanted;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    Start start{folder, QString()};
    const CBoundedPathQuery::Kind kind = CBoundedPathQuery::KindOf(folder);
    // True just for the folder asked for itself, not for a substitute. arrive uses it to decide
    // whether an OK pressed during the look may still count.
    start.reached = kind == CBoundedPathQuery::Kind::Folder;
    if (kind == CBoundedPathQuery::Kind::NoAnswer) {
        start.silentDisk = folder;
        const QString home = QDir::homePath();
        // The home folder may lie on the silent disk as well, so it is asked about before it is
        // offered; the root is the last resort.
        start.folder = CBoundedPathQuery::KindOf(home) == CBoundedPathQuery::Kind::Folder ? home : QDir::rootPath();
    } else if (kind != CBoundedPathQuery::Kind::Folder) {
        // A remembered folder that has gone, or a file's path: the folder
        // that holds it is shown, never a name that is not there.
        start.folder = CBoundedPathQuery::NearestStandingFolder(folder);
        if (start.folder.isEmpty())
            start.folder = QDir::rootPath();
    }
    return start;
}

// The helpers create the members that the grid then places, so each must run before its widgets
// are used: m_lookIn, for one, exists after buildFolderLine and can be the label's buddy from then
// on. The button box spans rows 2 and 3, beside both the name and the type.
void CStallSafeFileDialog::buildWidgets()
{
    auto* grid = new QGridLayout(this);
    auto* lookInLabel = new QLabel(QStringLiteral("Look in:"), this);
    grid->addWidget(lookInLabel, 0, 0);
    grid->addWidget(buildFolderLine(), 0, 1, 1, 2);
    lookInLabel->setBuddy(m_lookIn);
    grid->addWidget(buildBrowser(), 1, 0, 1, 3);
    buildNameRows();
    grid->addWidget(m_nameLabel, 2, 0);
    grid->addWidget(m_name, 2, 1);
    grid->addWidget(m_typeLabel, 3, 0);
    grid->addWidget(m_types, 3, 1);
    grid->addWidget(m_buttons, 2, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    resize(640, 440);
}

QWidget* CStallSafeFileDialog::buildFolderLine()
{
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    m_lookIn = new QComboBox(line);
    m_lookIn->setObjectName(QStringLiteral("lookInCombo"));
    m_lookIn->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_lookIn->setMinimumContentsLength(20);
    m_lookIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A folder may be typed there too; Enter goes to it (eventFilter).
    m_lookIn->setEditable(true);
    // Without this the combo box would add typed text as an entry of its own, one with no folder
    // in its data.
    m_lookIn->setInsertPolicy(QComboBox::NoInsert);
    m_lookIn->installEventFilter(this);
    // Sent for the user's choice and not for changes made by showLookIn. When the folder is the
    // present one or may not be entered, the box is filled anew, so that it shows m_folder again.
    connect(m_lookIn, &QComboBox::activated, this, [this](int row) {
        const QString folder = m_lookIn->itemData(row).toString();
        if (folder != m_folder && mayEnter(folder))
            showFolder(folder, true);
        else
            showLookIn();
    });
    m_back = toolButton(line, "backButton", QStyle::SP_ArrowBack, QStringLiteral("Back"));
    m_forward = toolButton(line, "forwardButton", QStyle::SP_ArrowForward, QStringLiteral("Forward"));
    m_parent = toolButton(line, "toParentButton", QStyle::SP_FileDialogToParent, QStringLiteral("Parent Directory"));
    connect(m_back, &QToolButton::clicked, this, &CStallSafeFileDialog::goBack);
    connect(m_forward, &QToolButton::clicked, this, &CStallSafeFileDialog::goForward);
    connect(m_parent, &QToolButton::clicked, this, &CStallSafeFileDialog::goToParent);
    m_listMode = toolButton(line, "listModeButton", QStyle::SP_FileDialogListView, QStringLiteral("List View"));
    m_detailMode =
        toolButton(line, "detailModeButton", QStyle::SP_FileDialogDetailedView, QStringLiteral("Detail View"));
    // Being checkable, a button flips itself when clicked. showDetails therefore sets both
    // buttons, so a click on the one already down leaves it down.
    for (QToolButton* mode : {m_listMode, m_detailMode})
        mode->setCheckable(true);
    m_listMode->setChecked(true);
    connect(m_listMode, &QToolButton::clicked, this, [this] { showDetails(false); });
    connect(m_detailMode, &QToolButton::clicked, this, [this] { showDetails(true); });
    m_newFolderButton =
        toolButton(line, "newFolderButton", QStyle::SP_FileDialogNewFolder, QStringLiteral("Create New Folder"));
    // Stays hidden until setFileMode or setAcceptMode calls offerNewFolder and the mode has a use
    // for new folders.
    m_newFolderButton->hide();
    connect(m_newFolderButton, &QToolButton::clicked, this, [this] { m_newFolder->Ask(m_folder); });
    row->addWidget(m_lookIn);
    for (QToolButton* button : {m_back, m_forward, m_parent, m_newFolderButton, m_listMode, m_detailMode})
        row->addWidget(button);
    return line;
}

// Puts the places beside two views of one model. Connections to the selection model are made after
// the views share it, and the model's signals are connected after m_progress exists, since
// showProgress writes to that label.
QWidget* CStallSafeFileDialog::buildBrowser()
{
    auto* splitter = new QSplitter(this);
    splitter->setChildrenCollapsible(false);
    m_sidebar = new QListWidget(splitter);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setUniformItemSizes(true);
    m_sidebar->setTextElideMode(Qt::ElideRight);
    const auto goToPlace = [this](QListWidgetItem* item) {
        const QString folder = item ? item->data(Qt::UserRole).toString() : QString();
        if (!folder.isEmpty() && folder != m_folder && mayEnter(folder))
            showFolder(folder, true);
    };
    // A double click may send both signals. The second then finds that the folder is already
    // m_folder and does nothing, so the history gets one entry.
    connect(m_sidebar, &QListWidget::itemClicked, this, goToPlace);
    connect(m_sidebar, &QListWidget::itemActivated, this, goToPlace);
    // These two stand until the workers have found more. findPlacesIn compares the list with what
    // it was before adding to it, to notice a list set by a caller.
    setSidebarUrls({QUrl::fromLocalFile(QDir::rootPath()), QUrl::fromLocalFile(QDir::homePath())});
    findPlaces();

    auto* pane = new QWidget(splitter);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new CFileDialogListModel(this);
    m_views = new QStackedWidget(pane);
    m_list = new QListView(m_views);
    m_list->setObjectName(QStringLiteral("listView"));
    m_list->setModel(m_model);
    m_list->setWrapping(true);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_details = new QTreeView(m_views);
    m_details->setObjectName(QStringLiteral("treeView"));
    m_details->setModel(m_model);
    // Must follow both setModel calls: setModel gives a view a new selection model, and Qt refuses
    // a selection model that belongs to another model. Sharing it keeps the selection when the
    // user changes views, and lets the code ask m_list alone.
    m_details->setSelectionModel(m_list->selectionModel());
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setUniformRowHeights(true);
    m_details->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_details->setTextElideMode(Qt::ElideMiddle);
    m_details->setSortingEnabled(true);
    m_details->sortByColumn(CFileDialogListModel::NameColumn, Qt::AscendingOrder);
    // The spare width goes to the name column; otherwise the last column would take it and the
    // name would have no room to grow.
    m_details->header()->setStretchLastSection(false);
    m_details->header()->setSectionResizeMode(CFileDialogListModel::NameColumn, QHeaderView::Stretch);
    fitDetailColumns();
    m_views->addWidget(m_list);
    m_views->addWidget(m_details);
    m_progress = new QLabel(pane);
    m_progress->setObjectName(QStringLiteral("listingNote"));
    m_progress->setWordWrap(true);
    m_progress->hide();
    m_choiceNote = new QLabel(QStringLiteral("Looking at the chosen files…"), pane);
    m_choiceNote->setObjectName(QStringLiteral("choiceNote"));
    m_choiceNote->hide();
    // The note waits for the delay, so a look that is answered quickly does not make it flash.
    // endLook stops the timer and hides the note.
    connect(&m_lookNoteDelay, &QTimer::timeout, m_choiceNote, &QWidget::show);
    m_newFolder = new CFileDialogNewFolder(pane);
    connect(m_newFolder, &CFileDialogNewFolder::Made, this, &CStallSafeFileDialog::selectMadeFolder);
    column->addWidget(m_views);
    column->addWidget(m_newFolder);
    column->addWidget(m_progress);
    column->addWidget(m_choiceNote);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_list), static_cast<QAbstractItemView*>(m_details)}) {
        // The mode for one file or folder; setFileMode changes it to extended selection when
        // several files may be chosen.
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        // Whole rows, so that either view sees what the other selected.
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::activated, this, &CStallSafeFileDialog::enterOrAccept);
    }
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CStallSafeFileDialog::selectionToNameField);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        emit currentChanged(index.data(CFileDialogListModel::PathRole).toString());
    });
    connect(m_model, &CFileDialogListModel::ProgressChanged, this, &CStallSafeFileDialog::showProgress);
    // The pending name is selected before folderListed goes out, so that a receiver finds the
    // selection already made.
    connect(m_model, &CFileDialogListModel::FolderListed, this, [this](const QString& folder) {
        showProgress();
        selectPendingName();
        emit folderListed(folder);
    });
    splitter->addWidget(m_sidebar);
    splitter->addWidget(pane);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 460});
    return splitter;
}

void CStallSafeFileDialog::fitDetailColumns()
{
    // Wide enough for what they show as the locale writes it, a date with
    // its time above all, which a narrower column cuts in its middle.
    const QFontMetrics metrics(m_details->font());
    const QLocale locale;
    // The size is 1,073,740,800 bytes, 1,024 short of a GiB, so it is still written in MiB with
    // four digits before the point. The date has two digits in its day, month, hour and minute.
    const struct {
        int column;
        QString widest;
    } columns[] = {
        {CFileDialogListModel::SizeColumn, locale.formattedDataSize(1023 * 1024 * 1024 + 1023 * 1024)},
        {CFileDialogListModel::TypeColumn, QStringLiteral("Plain text document")},
        {CFileDialogListModel::DateColumn,
         locale.toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)), QLocale::ShortFormat)},
    };
    // Three average characters are added to the text's width for the cell's margins.
    for (const auto& fit : columns)
        m_details->header()->resizeSection(fit.column,
                                           metrics.horizontalAdvance(fit.widest) + 3 * metrics.averageCharWidth());
}

void CStallSafeFileDialog::buildNameRows()
{
    m_nameLabel = new QLabel(QStringLiteral("File &name:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileNameEdit"));
    m_nameLabel->setBuddy(m_name);
    // A second model, apart from the one the views show: the name field may hold a path such as
    // "sub/re", whose completions come from another folder than m_folder.
    m_names = new CFileDialogListModel(this);
    m_completer = new QCompleter(m_names, this);
    // The completer compares the whole text of the field, so it needs names in the form in which
    // they would be typed, with the typed folder before them. offerNamesOf sets that prefix.
    m_completer->setCompletionRole(CFileDialogListModel::TypedRole);
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    m_name->setCompleter(m_completer);
    m_completer->popup()->installEventFilter(this);
    // The completion folder is announced through the same signal as the folder in the views, so a
    // receiver must look at the path it carries.
    connect(m_names, &CFileDialogListModel::FolderListed, this, &CStallSafeFileDialog::folderListed);
    // Text the user changes is taken as typed, no longer as the rows held.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from the user's changes alone, not from setText. Without this reset,
        // chosenPaths would go on returning the rows' paths after the name was changed by hand.
        m_nameFromSelection = false;
        m_held.clear();
    });
    // Comes for the program's changes too, so the OK button follows both. m_settingName marks text
    // set by the code, for which no completions are listed.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        updateButtons();
        if (!m_settingName)
            offerNamesOf(text);
    });

    m_typeLabel = new QLabel(QStringLiteral("Files of type:"), this);
    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("fileTypeCombo"));
    m_types->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_types->setMinimumContentsLength(20);
    m_typeLabel->setBuddy(m_types);
    m_types->setEnabled(false); // until there are name filters
    connect(m_types, &QComboBox::currentIndexChanged, this, &CStallSafeFileDialog::applyNameFilter);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CStallSafeFileDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CStallSafeFileDialog::reject);
    // An empty text asks for the usual one. It needs m_buttons, hence its place at the end.
    setLabelText(QFileDialog::Accept, QString());
}

// The shortcuts work while the focus is on the dialog or one of its children. Backspace is left
// out, as it has to delete text in the fields; eventFilter gives it its meaning in the two views.
void CStallSafeFileDialog::connectKeys()
{
    const struct {
        QKeySequence keys;
        void (CStallSafeFileDialog::*move)();
    } moves[] = {{QKeySequence(Qt::ALT | Qt::Key_Left), &CStallSafeFileDialog::goBack},
                 {QKeySequence(Qt::Key_Back), &CStallSafeFileDialog::goBack},
                 {QKeySequence(Qt::ALT | Qt::Key_Right), &CStallSafeFileDialog::goForward},
                 {QKeySequence(Qt::Key_Forward), &CStallSafeFileDialog::goForward},
                 {QKeySequence(Qt::ALT | Qt::Key_Up), &CStallSafeFileDialog::goToParent}};
    for (const auto& move : moves) {
        auto* action = new QAction(this);
        action->setShortcut(move.keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, move.move);
        addAction(action);
    }
}

// Goes to a folder after a look on a worker, relative paths counting from the process's current
// folder. `then` gets false when the disk is silent or another move takes over, and true
// otherwise, even if a folder above was shown instead. It may be called before GoTo returns: for
// an empty folder, or when no worker could be started.
void CStallSafeFileDialog::GoTo(const QString& folder, Went then)
{
    if (folder.isEmpty()) {
        if (then)
            then(true);
        return;
    }
    lookFor(QDir::cleanPath(QDir::current().absoluteFilePath(folder)), std::move(then));
}

void CStallSafeFileDialog::lookFor(const QString& wanted, Went then)
{
    // Ends the move before this one, whose callback hears false. One move is followed at a time.
    dropGo();
    const quint64 serial = ++m_goSerial;
    m_going = true;
    m_goThen = std::move(then);
    m_goNoteDelay.start();
    // The dialog may be gone when the answer comes. The pointer is tested inside the posted
    // function, right before it is used.
    QPointer<CStallSafeFileDialog> self(this);
    // The last dialog's folder is read where the settings folder lies.
    const QString firstLook = wanted.isEmpty() ? toolkitSettingsFolder() : wanted;
    const bool started = FileDialogWorkers::Instance().Start(
        firstLook, [self, serial, wanted](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
            const Start start = startFor(wanted);
            post([self, serial, start] {
                if (self)
                    self->arrive(serial, start);
            });
        });
    // No thread: as for a disk that does not answer, this time.
    if (!started)
        arrive(serial, {QDir::homePath(), wanted.isEmpty() ? QDir::currentPath() : wanted, false});
}

// Takes the answer of a look. The serial sorts out one that was replaced by a newer look, and
// m_going one whose move was dropped.
void CStallSafeFileDialog::arrive(quint64 serial, const Start& start)
{
    if (serial != m_goSerial || !m_going)
        return;
    // Must be cleared before showFolder, which calls dropGo: with the flag still set, that would
    // tell the callback false and forget an OK waiting for this arrival.
    m_going = false;
    m_goSlow = false;
    m_goNoteDelay.stop();
    // Taken out of the member first, so that the callback runs once and may itself call GoTo,
    // which stores a new one there.
    const Went then = std::exchange(m_goThen, {});
    // No folder shown yet: this is the start.
    if (m_shown)
        showFolder(start.folder, true);
    else
        showStart(start.folder);
    showProgress();
    if (!start.silentDisk.isEmpty())
        sayDiskDoesNotAnswer(start.silentDisk);
    // Called after the folder and the notice are shown. If it starts another move, m_going is set
    // again, and the accept below puts the OK off once more instead of using this folder.
    if (then)
        then(start.silentDisk.isEmpty());
    // OK pressed meanwhile was meant for the folder asked for: elsewhere
    // it would take a name in a folder the user never saw. Sent on by
    // `then`, it waits for that folder too.
    if (std::exchange(m_acceptOnArrival, false)) {
        if (start.reached)
            accept();
        else
            QApplication::beep();
    }
    updateButtons();
}

void CStallSafeFileDialog::showStart(const QString& folder)
{
    if (folder != m_folder) {
        // The folder asked for was not the one opened, so its entry in the history gives way to
        // the one shown; as a new visit it would leave a step back to a folder that never opened.
        m_history.ReplaceCurrent(folder);
        showFolder(folder, false);
        return;
    }
    // The folder asked for stands: what the user began there meanwhile (a
    // name, a folder typed into "Look in", a new folder) stays, and so
    // does its listing when a new folder listed it already.
    m_shown = true;
    if (m_model->Folder() != folder)
        m_model->SetFolder(folder);
    updateButtons();
    emit directoryEntered(folder);
}

// Gives up the move without waiting for its worker, which runs on unheard. Does nothing when no
// move is going, so it can be called at will.
void CStallSafeFileDialog::dropGo()
{
    if (!m_going)
        return;
    m_going = false;
    m_acceptOnArrival = false;
    m_goSlow = false;
    // The worker may still post its answer; with the number raised, arrive does not take it for
    // that of a later move.
    ++m_goSerial;
    m_goNoteDelay.stop();
    showProgress();
    updateButtons();
    // Comes last, when flags, note and buttons are settled, because the callback may act on the
    // dialog.
    if (const Went then = std::exchange(m_goThen, {}))
        then(false);
}

QString CStallSafeFileDialog::Notice() const
{
    return m_notice ? m_notice->text() : QString();
}

void CStallSafeFileDialog::sayDiskDoesNotAnswer(const QString& disk)
{
    if (!m_notice) {
        // Made when first needed and used again after that, with the text replaced. The cast
        // relies on buildWidgets having given the dialog a grid, and the label gets a new row
        // below the ones there.
        m_notice = new QLabel(this);
        m_notice->setObjectName(QStringLiteral("diskNotAnsweringNotice"));
        m_notice->setWordWrap(true);
        m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* grid = static_cast<QGridLayout*>(layout());
        grid->addWidget(m_notice, grid->rowCount(), 0, 1, grid->columnCount());
    }
    m_notice->setText(CBoundedPathQuery::NoAnswerText(disk));
    m_notice->show();
}

// Enters the folder without asking whether it stands, unlike GoTo. The path is cleaned first, so
// that "/data/" and "/data" count as the same folder and the present one is not listed again.
void CStallSafeFileDialog::setDirectory(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    if (clean != m_folder)
        showFolder(clean, true);
}

QDir CStallSafeFileDialog::directory() const
{
    return QDir(m_folder);
}

bool CStallSafeFileDialog::answers(const QString& path)
{
    // What is known alone: a folder on a disk that is merely slow is
    // entered, and its listing says it has not come yet.
    return path.isEmpty() || !CBoundedPathQuery::IsSilentPlace(CBoundedPathQuery::PlaceOf(path));
}

// The beep is the user's answer when a disk is known to be silent. The caller then leaves the
// folder and the history as they were.
bool CStallSafeFileDialog::mayEnter(const QString& path)
{
    if (answers(path))
        return true;
    QApplication::beep();
    return false;
}

// The one place where a move changes m_folder after construction. It asks the disk nothing itself:
// the model lists the folder and reports through FolderListed. Text the user typed stays in the
// name field, and so does a pending name, which is looked for in the new listing.
void CStallSafeFileDialog::showFolder(const QString& folder, bool record)
{
    // A folder the user goes to wins over one still looked for.
    dropGo();
    m_shown = true;
    m_folder = folder;
    if (record)
        m_history.Visit(folder);
    // A name the selection put in the field was of the folder left, and
    // a new folder's name was asked for there.
    forgetSelectionName();
    m_newFolder->hide();
    m_pendingIsChoice = false;
    m_model->SetFolder(folder);
    showLookIn();
    updateButtons();
    emit directoryEntered(folder);
}

void CStallSafeFileDialog::goUpTo(const QString& folder, bool record)
{
    // Worked out before showFolder replaces m_folder. It becomes the pending name, so the listing
    // opens with the entry the user came from selected. Back and Forward come here too, though
    // they need not lead upwards.
    const QString cameFrom = CFileDialogHistory::EntryTowards(m_folder, folder);
    showFolder(folder, record);
    m_pendingName = cameFrom;
}

// Fills the box with the folder and those above it: "/data/scans" gives "/data/scans", "/data" and
// "/". Clearing also drops whatever was typed there, which is how the callers undo an entry that
// led nowhere.
void CStallSafeFileDialog::showLookIn()
{
    const QSignalBlocker quiet(m_lookIn);
    m_lookIn->clear();
    for (QString folder = m_folder;; folder = parentOf(folder)) {
        const QString name = folder == QLatin1String("/") ? folder : folder.section(u'/', -1);
        m_lookIn->addItem(CFileNameIconProvider::IconOfEntry(name, true), folder, folder);
        if (folder == QLatin1String("/") || !folder.contains(u'/'))
            break;
    }
    m_lookIn->setCurrentIndex(0);
    m_lookIn->setToolTip(m_folder);
}

void CStallSafeFileDialog::goBack()
{
    // The disk is checked before the history moves. The other way round, a refusal would leave the
    // history pointing at a folder that is not the one shown.
    if (!m_history.CanGoBack() || !mayEnter(m_history.Behind()))
        return;
    m_history.GoBack();
    goUpTo(m_history.Current(), false);
}

void CStallSafeFileDialog::goForward()
{
    if (!m_history.CanGoForward() || !mayEnter(m_history.Ahead()))
        return;
    m_history.GoForward();
    goUpTo(m_history.Current(), false);
}

void CStallSafeFileDialog::goToParent()
{
    // The root is its own parent, so nothing happens there.
    const QString parent = parentOf(m_folder);
    if (parent != m_folder && mayEnter(parent))
        goUpTo(parent, true);
}

void CStallSafeFileDialog::updateButtons()
{
    m_back->setEnabled(m_history.CanGoBack());
    m_forward->setEnabled(m_history.CanGoForward());
    m_parent->setEnabled(m_folder != QLatin1String("/"));
    // A folder chooser can be confirmed with an empty field, since the folder shown is then the
    // answer. The other modes need text or a selected row.
    const bool something =
        m_fileMode == QFileDialog::Directory || !m_name->text().isEmpty() || m_list->selectionModel()->hasSelection();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(something && !LookingAtChoice());
}

void CStallSafeFileDialog::showProgress()
{
    // A slow move comes before the model's own text, which still speaks of the folder being left.
    // An empty text hides the label and frees its space.
    const QString text = m_goSlow ? QStringLiteral("Loading…") : m_model->ProgressText();
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

// Serves double clicks and Enter in both views. A folder is entered rather than chosen, even in a
// folder chooser, where the OK button does the choosing.
void CStallSafeFileDialog::enterOrAccept(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString path = index.data(CFileDialogListModel::PathRole).toString();
    // Of several chosen, Enter takes them all.
    const bool alone = chosenRows().size() <= 1;
    if (index.data(CFileDialogListModel::FolderRole).toBool() && alone) {
        if (mayEnter(path)) {
            showFolder(path, true);
            // showFolder drops just a name that came from the selection; here typed text goes as
            // well. The blocker keeps textChanged from asking for completions.
            const QSignalBlocker quiet(m_name);
            m_name->clear();
            m_held.clear();
        }
        return;
    }
    accept();
}

void CStallSafeFileDialog::selectionToNameField()
{
    updateButtons();
    // Set while selectPendingName selects a row for the user to see; the row's name must then stay
    // out of the field.
    if (m_settingName)
        return;
    QStringList names;
    QStringList paths;
    for (const QModelIndex& index : chosenRows()) {
        const bool folder = index.data(CFileDialogListModel::FolderRole).toBool();
        // Files count in the file modes and folders in a folder chooser. Clicking a folder while
        // saving thus leaves the typed file name in place.
        if (folder != (m_fileMode == QFileDialog::Directory))
            continue;
        names << index.data(Qt::EditRole).toString();
        paths << index.data(CFileDialogListModel::PathRole).toString();
    }
    if (names.isEmpty())
        return;
    // The exact paths are kept beside the text, because the text may be a count or may not read
    // back as the same names.
    m_held = paths;
    setNameFromSelection(nameFieldTextFor(names));
}

QList<QModelIndex> CStallSafeFileDialog::chosenRows() const
{
    // A row counts whichever of its cells is selected: the name's, or
    // only another column's.
    std::set<int> rows;
    // Selecting a row yields an index for each of its cells. The set reduces them to one per row
    // and puts the rows in the order of the list, whatever the order of selection.
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    QList<QModelIndex> chosen;
    for (const int row : rows)
        chosen << m_model->index(row, CFileDialogListModel::NameColumn);
    return chosen;
}

// The flag must be down again before the user types, and m_nameFromSelection is what makes
// chosenPaths use m_held instead of reading the text.
void CStallSafeFileDialog::setNameFromSelection(const QString& text)
{
    m_settingName = true;
    m_name->setText(text);
    m_settingName = false;
    m_nameFromSelection = true;
}

void CStallSafeFileDialog::forgetSelectionName()
{
    // A typed name is the user's own and survives a change of folder, for instance when a document
    // is named first and its place is chosen after.
    if (!m_nameFromSelection)
        return;
    m_nameFromSelection = false;
    m_held.clear();
    m_settingName = true;
    m_name->clear();
    m_settingName = false;
}

void CStallSafeFileDialog::offerNewFolder()
{
    m_newFolderButton->setVisible(m_fileMode == QFileDialog::Directory || m_acceptMode == QFileDialog::AcceptSave);
}

void CStallSafeFileDialog::selectMadeFolder(const QString& folder, const QString& name)
{
    // The user has moved on since asking for the new folder; there is nothing to select in the
    // folder shown now.
    if (folder != m_folder)
        return;
    // Listed anew, the new folder is selected as if the user had clicked it.
    m_model->SetFolder(m_folder);
    m_pendingName = name;
    // Lets selectPendingName run as for a click, so a folder chooser also gets the new folder's
    // name in its field.
    m_pendingIsChoice = true;
}

void CStallSafeFileDialog::findPlaces()
{
    // The user's folders are read through the door once per process; the
    // read is asked for from a worker, as every look of the dialog is.
    FileDialogWorkers::Instance().Start(
        QDir::homePath(), [self = QPointer(this)](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
            // The table may be read already or still on its way. In both cases the answer is
            // posted, so that findPlacesIn runs where the widgets may be touched.
            CUserFolders::WhenRead([post, self] {
                post([self] {
                    if (self)
                        self->findPlacesIn(CUserFolders::Known());
                });
            });
        });
}

void CStallSafeFileDialog::findPlacesIn(const CUserFolders::Table& folders)
{
    QPointer<CStallSafeFileDialog> self(this);
    const QString home = QDir::homePath();
    // Taken before the worker starts and compared when its answer comes: if the list differs by
    // then, nothing is added.
    const QList<QUrl> defaults = sidebarUrls();
    FileDialogWorkers::Instance().Start(
        home, [self, home, defaults, folders](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
            const QList<CFileDialogSideBar::Place> places = CFileDialogSideBar::FindPlaces(home, folders);
            post([self, places, defaults] {
                // Places a caller set meanwhile stay as they were set.
                if (!self || self->sidebarUrls() != defaults)
                    return;
                for (const CFileDialogSideBar::Place& place : places)
                    self->addSidebarPlace(place.name, place.path);
            });
        });
}

void CStallSafeFileDialog::addSidebarPlace(const QString& name, const QString& path)
{
    auto* item =
        new QListWidgetItem(CFileNameIconProvider::IconOfEntry(name, true), LocalFileName::Display(name), m_sidebar);
    // The item's text is made for display, while the path stays unchanged in its data. goToPlace
    // and sidebarUrls read the data, not the text.
    item->setData(Qt::UserRole, path);
    item->setToolTip(LocalFileName::Display(path));
}

void CStallSafeFileDialog::goToTypedFolder()
{
    // Relative text counts from the folder shown. Whether the folder stands is not asked here; its
    // listing will tell.
    const QString folder = CFileDialogTypedText::Path(m_lookIn->currentText(), m_folder, QDir::homePath());
    if (folder != m_folder && mayEnter(folder))
        showFolder(folder, true);
    else
        showLookIn();
}

void CStallSafeFileDialog::showDetails(bool on)
{
    // Changes the page alone. Selection and current row stay, as both views use one selection
    // model.
    m_views->setCurrentWidget(on ? static_cast<QWidget*>(m_details) : m_list);
    m_listMode->setChecked(!on);
    m_detailMode->setChecked(on);
}

// Lists the folder that the typed text points into. "sub/re" has its last slash at 3, so "sub/" is
// the typed folder and is made absolute; "re" has none and means m_folder. Text that starts with a
// quote holds quoted names and gets no completions.
void CStallSafeFileDialog::offerNamesOf(const QString& text)
{
    if (text.startsWith(u'"'))
        return;
    const qsizetype slash = text.lastIndexOf(u'/');
    const QString typedFolder = text.left(slash + 1);
    const QString folder = typedFolder.isEmpty() ? m_folder : absolute(typedFolder);
    // Typing on within one folder would otherwise list it again at each key. A disk known to be
    // silent is not listed at all.
    if (text.isEmpty() || folder == m_names->Folder() || !answers(folder))
        return;
    m_names->SetTypedPrefix(typedFolder);
    m_names->SetFolder(folder);
}

void CStallSafeFileDialog::setFileMode(QFileDialog::FileMode mode)
{
    m_fileMode = mode;
    const bool folders = mode == QFileDialog::Directory;
    m_model->SetFoldersOnly(folders);
    m_names->SetFoldersOnly(folders);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_list), static_cast<QAbstractItemView*>(m_details)})
        view->setSelectionMode(mode == QFileDialog::ExistingFiles ? QAbstractItemView::ExtendedSelection
                                                                  : QAbstractItemView::SingleSelection);
    // Replaces a label set through setLabelText, so a caller with its own name label must set the
    // mode first.
    m_nameLabel->setText(folders ? QStringLiteral("Directory:") : QStringLiteral("File &name:"));
    m_typeLabel->setVisible(!folders);
    m_types->setVisible(!folders);
    // Hands the stored text back in. If it is empty, the button's usual text is chosen anew for
    // the new mode.
    setLabelText(QFileDialog::Accept, m_acceptText);
    showTitle();
    offerNewFolder();
    updateButtons();
}

void CStallSafeFileDialog::setAcceptMode(QFileDialog::AcceptMode mode)
{
    m_acceptMode = mode;
    setLabelText(QFileDialog::Accept, m_acceptText);
    showTitle();
    offerNewFolder();
}

void CStallSafeFileDialog::showTitle()
{
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    else if (m_fileMode == QFileDialog::Directory)
        setWindowTitle(QStringLiteral("Find Directory"));
    else
        setWindowTitle(m_acceptMode == QFileDialog::AcceptSave ? QStringLiteral("Save As") : QStringLiteral("Open"));
}

void CStallSafeFileDialog::setOption(QFileDialog::Option option, bool on)
{
    m_options.setFlag(option, on);
}

bool CStallSafeFileDialog::testOption(QFileDialog::Option option) const
{
    return m_options.testFlag(option);
}

void CStallSafeFileDialog::setLabelText(QFileDialog::DialogLabel label, const QString& text)
{
    switch (label) {
    case QFileDialog::Accept: {
        // The text is kept as given, empty or not, and not as shown. A later change of mode can
        // thus tell a caller's text from the usual "&Open", "&Save" or "&Choose".
        m_acceptText = text;
        QString shown = text;
        if (shown.isEmpty() && m_fileMode == QFileDialog::Directory)
            shown = QStringLiteral("&Choose");
        else if (shown.isEmpty())
            shown = m_acceptMode == QFileDialog::AcceptSave ? QStringLiteral("&Save") : QStringLiteral("&Open");
        m_buttons->button(QDialogButtonBox::Ok)->setText(shown);
        break;
    }
    case QFileDialog::Reject: m_buttons->button(QDialogButtonBox::Cancel)->setText(text); break;
    case QFileDialog::FileName: m_nameLabel->setText(text); break;
    case QFileDialog::FileType: m_typeLabel->setText(text); break;
    case QFileDialog::LookIn: break;
    }
}

QString CStallSafeFileDialog::labelText(QFileDialog::DialogLabel label) const
{
    switch (label) {
    case QFileDialog::Accept: return m_buttons->button(QDialogButtonBox::Ok)->text();
    case QFileDialog::Reject: return m_buttons->button(QDialogButtonBox::Cancel)->text();
    case QFileDialog::FileName: return m_nameLabel->text();
    case QFileDialog::FileType: return m_typeLabel->text();
    case QFileDialog::LookIn: break;
    }
    return QStringLiteral("Look in:");
}

void CStallSafeFileDialog::setNameFilters(const QStringList& filters)
{
    m_nameFilters = filters;
    // Clearing and filling the box would each change the current index and apply a filter. With
    // the signals held back, the filter is applied once, at the end.
    const QSignalBlocker quiet(m_types);
    m_types->clear();
    m_types->addItems(filters);
    m_types->setEnabled(!filters.isEmpty());
    applyNameFilter();
}

void CStallSafeFileDialog::selectNameFilter(const QString& filter)
{
    const int row = m_types->findText(filter);
    // A filter that is not in the list leaves the present one. A new index applies the filter
    // through currentIndexChanged.
    if (row >= 0)
        m_types->setCurrentIndex(row);
}

QString CStallSafeFileDialog::selectedNameFilter() const
{
    return m_types->currentText();
}

void CStallSafeFileDialog::applyNameFilter()
{
    // "PDF files (*.pdf *.PDF)" gives two patterns. With no filter the text is empty and so is the
    // list, which lets all names through. Listing and completion get the same patterns, so that
    // they offer the same files.
    const QStringList patterns = CFileNamePatterns::PatternsOf(m_types->currentText());
    m_model->SetNamePatterns(patterns);
    m_names->SetNamePatterns(patterns);
}

void CStallSafeFileDialog::selectFile(const QString& name)
{
    // A path in another folder stands whole in the field: going there
    // would ask whether it stands, which GoTo does through the door.
    QString shown = name;
    // With "/data" shown, "/data/a.pdf" becomes "a.pdf", while "/other/a.pdf" keeps its folder.
    if (QDir::isAbsolutePath(name) && parentOf(QDir::cleanPath(name)) == m_folder)
        shown = QDir::cleanPath(name).section(u'/', -1);
    m_pendingName = shown;
    // The text counts as typed from here on; rows held from an earlier selection would otherwise
    // win over it in chosenPaths.
    m_held.clear();
    m_nameFromSelection = false;
    m_settingName = true;
    m_name->setText(shown);
    m_settingName = false;
    selectPendingName();
}

void CStallSafeFileDialog::selectPendingName()
{
    // A name not listed yet stays pending, and the next FolderListed tries again. Once found it is
    // forgotten, so that a later listing does not take the selection away from the user.
    const int row = m_pendingName.isEmpty() ? -1 : m_model->RowOfName(m_pendingName);
    if (row < 0)
        return;
    m_pendingName.clear();
    // Selected as the user sees it; a folder the dialog came from without
    // putting its name in the field.
    const QModelIndex index = m_model->index(row, CFileDialogListModel::NameColumn);
    // With the flag set, selectionToNameField refreshes the buttons and leaves the name alone. For
    // a folder just made it is left down, and the selection acts as a click.
    m_settingName = !std::exchange(m_pendingIsChoice, false);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_settingName = false;
    m_list->scrollTo(index);
    // Both views are scrolled, as the user may change to the hidden one later.
    m_details->scrollTo(index);
}

QStringList CStallSafeFileDialog::selectedFiles() const
{
    // After an accepted choice the decided paths are the answer, whatever the field holds. Before
    // that the result follows the present state, and a folder chooser falls back on the folder
    // shown.
    if (!m_chosen.isEmpty())
        return m_chosen;
    QStringList paths = chosenPaths();
    if (paths.isEmpty() && m_fileMode == QFileDialog::Directory)
        paths << m_folder;
    return paths;
}

QStringList CStallSafeFileDialog::chosenPaths() const
{
    // The held paths come first, since a field that reads "3,750 files" would be taken for a file
    // of that name. Typed text is next, and selected rows count when the field is empty.
    if (m_nameFromSelection && !m_held.isEmpty())
        return m_held;
    QStringList paths = typedPaths();
    // A folder chooser with nothing typed takes the folder shown, never a
    // row selected for the user to see.
    if (paths.isEmpty() && m_fileMode != QFileDialog::Directory) {
        for (const QModelIndex& index : chosenRows())
            paths << index.data(CFileDialogListModel::PathRole).toString();
    }
    return paths;
}

void CStallSafeFileDialog::setSidebarUrls(const QList<QUrl>& urls)
{
    m_sidebar->clear();
    for (const QUrl& url : urls) {
        // An address that is not a local file gives an empty path and is left out. The root is
        // shown as "/", because its last section is empty.
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (path.isEmpty())
            continue;
        addSidebarPlace(path == QLatin1String("/") ? path : path.section(u'/', -1), path);
    }
}

QList<QUrl> CStallSafeFileDialog::sidebarUrls() const
{
    QList<QUrl> urls;
    for (int row = 0; row < m_sidebar->count(); ++row)
        urls << QUrl::fromLocalFile(m_sidebar->item(row)->data(Qt::UserRole).toString());
    return urls;
}

QString CStallSafeFileDialog::absolute(const QString& text) const
{
    return CFileDialogTypedText::Path(text, m_folder, QDir::homePath());
}

QString CStallSafeFileDialog::TypedPath() const
{
    const QString text = m_name->text();
    return text.isEmpty() ? QString() : absolute(text);
}

QStringList CStallSafeFileDialog::typedPaths() const
{
    return CFileDialogTypedText::Paths(m_name->text(), m_folder, QDir::homePath());
}

bool CStallSafeFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first: m_lookIn gets this filter while the widgets are still being built,
    // when m_completer does not exist yet, and events of other kinds may arrive then.
    if (event->type() != QEvent::KeyPress
        || (watched != m_list && watched != m_details && watched != m_completer->popup() && watched != m_lookIn))
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_lookIn) {
        if (!enter)
            return QDialog::eventFilter(watched, event);
        // The key ends here. Passed on, Enter would also press the default button and accept the
        // dialog.
        goToTypedFolder();
        return true;
    }
    if (watched == m_completer->popup()) {
        // Enter with none of the offered names chosen takes the text, as
        // without the list: the completer would keep it from the dialog.
        if (!enter || m_completer->popup()->currentIndex().isValid())
            return QDialog::eventFilter(watched, event);
        m_completer->popup()->hide();
        accept();
        return true;
    }
    if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) {
        goToParent();
        return true;
    }
    // The list's own Enter goes on to the dialog's default button too.
    if (enter && m_list->currentIndex().isValid()) {
        // The current cell may be in another column, so its row's name cell is used. Without a
        // current row, Enter goes the usual way to the default button.
        enterOrAccept(m_list->currentIndex().siblingAtColumn(CFileDialogListModel::NameColumn));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

CFileDialogChoice::Mode CStallSafeFileDialog::choiceMode() const
{
    // The option says not to ask and the mode wants whether to ask, hence the negation: with the
    // option unset the value is true.
    return {m_fileMode, m_acceptMode, !testOption(QFileDialog::DontConfirmOverwrite), m_defaultSuffix};
}

// Does not close the dialog; it starts a look at the chosen paths, and decide closes it later. A
// second OK during the look is ignored, so one question runs at a time.
void CStallSafeFileDialog::accept()
{
    if (LookingAtChoice())
        return;
    // OK takes what stands in the folder it was sent to, once it is there.
    if (m_going) {
        // arrive calls accept again when the folder asked for has been reached, and beeps when
        // another one was shown in its place.
        m_acceptOnArrival = true;
        updateButtons();
        return;
    }
    const QStringList paths = chosenPaths();
    if (paths.isEmpty() && m_fileMode != QFileDialog::Directory)
        return;
    lookAtChoice(paths);
}

void CStallSafeFileDialog::lookAtChoice(const QStringList& paths)
{
    const QStringList looks = CFileDialogChoice::PathsToLookAt(choiceMode(), paths, m_folder);
    // Shared by dialog and worker, so the flag lives until the later of the two lets go. It is
    // atomic because one thread sets it while the other reads it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_lookCancel = cancel;
    const quint64 serial = ++m_lookSerial;
    m_lookNoteDelay.start();
    updateButtons();
    QPointer<CStallSafeFileDialog> self(this);
    // The user may change folders while the look runs. The choice is judged by the folder that was
    // shown when OK was pressed.
    const QString folder = m_folder;
    const bool started = FileDialogWorkers::Instance().Start(
        looks.value(0),
        [self, serial, paths, folder, looks, cancel](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
            // Held by a shared pointer, so that posting the answer does not copy the whole table.
            auto facts = std::make_shared<CFileDialogChoice::FactsByPath>(CFileDialogChoice::LookAt(looks, *cancel));
            if (*cancel)
                return;
            post([self, serial, paths, folder, facts] {
                if (self)
                    self->decide(serial, paths, folder, *facts);
            });
        });
    // No thread: as for a disk that does not answer, this time.
    if (!started)
        decide(serial, paths, folder, {});
}

// Also called when no look is going, as done does, hence the test. The worker keeps its own share
// of the flag, so it still sees the cancel after the dialog has let go.
void CStallSafeFileDialog::endLook()
{
    if (m_lookCancel)
        *m_lookCancel = true;
    m_lookCancel.reset();
    m_lookNoteDelay.stop();
    m_choiceNote->hide();
    updateButtons();
}

void CStallSafeFileDialog::decide(quint64 serial, const QStringList& paths, const QString& folder,
                                  const CFileDialogChoice::FactsByPath& facts)
{
    // The number drops the answer of an older look, and the second test one that comes after
    // endLook, for example once the dialog was cancelled.
    if (serial != m_lookSerial || !LookingAtChoice())
        return;
    // Ended before the decision, so that the note is gone and OK works again whichever way the
    // verdict falls.
    endLook();
    const CFileDialogChoice::Answer answer =
        CFileDialogChoice::Decide(choiceMode(), paths, folder, facts, this, windowTitle());
    switch (answer.verdict) {
    case CFileDialogChoice::Verdict::Take:
        // Stored before QDialog::accept, whose signals may lead a receiver to call selectedFiles
        // at once.
        m_chosen = answer.paths;
        // The folder shown is remembered, not the one a typed path points into.
        rememberLastVisited(m_folder);
        // The base class's accept: the dialog's own would start another look. It ends in done,
        // which stops what is still going.
        QDialog::accept();
        break;
    case CFileDialogChoice::Verdict::Enter:
        if (mayEnter(answer.path)) {
            showFolder(answer.path, true);
            m_name->clear();
        }
        break;
    case CFileDialogChoice::Verdict::Silent:
        sayDiskDoesNotAnswer(answer.path);
        QApplication::beep();
        break;
    // The dialog stays open with the name as it was, so the user can change it.
    case CFileDialogChoice::Verdict::Refused: break;
    }
}

// Accepting and rejecting both pass through here. A GoTo still under way hears false from dropGo
// before the dialog finishes.
void CStallSafeFileDialog::done(int result)
{
    // A look still going is left to end by itself; its answer is dropped.
    endLook();
    dropGo();
    QDialog::done(result);
}

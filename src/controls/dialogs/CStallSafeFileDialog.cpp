#include "controls/dialogs/CStallSafeFileDialog.h"

#include "controls/dialogs/CFileDialogChoice.h"
#include "controls/dialogs/CFileDialogListModel.h"
#include "controls/dialogs/CFileNameIconProvider.h"
#include "platform/CBoundedPathQuery.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Where the last file dialog was, kept in the toolkit's own settings file
// (which the user's other programs share), read and written through the
// door: the settings folder may be on a disk that does not answer.
QString toolkitSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString lastVisitedKey()
{
    return QStringLiteral("FileDialog/lastVisited");
}

QString lastVisitedFolder()
{
    const auto folder = CBoundedPathQuery::Ask<QString>(toolkitSettingsFolder(), [] {
        const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        return settings.value(lastVisitedKey()).toUrl().toLocalFile();
    });
    return folder.value_or(QString());
}

void rememberLastVisited(const QString& folder)
{
    CBoundedPathQuery::Look(toolkitSettingsFolder(), [folder] {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.setValue(lastVisitedKey(), QUrl::fromLocalFile(folder));
    });
}

// The folder above `path` by its text; `path` itself for the root.
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder.endsWith(u'/') ? folder + name : folder + u'/' + name);
}

// The names of a text of several, each in quotes: "a.jpg" "b.png".
QStringList quotedNames(const QString& text)
{
    QStringList names;
    const QStringList parts = text.split(u'"');
    for (qsizetype k = 1; k < parts.size(); k += 2) {
        if (!parts.at(k).isEmpty())
            names << parts.at(k);
    }
    return names;
}

// The patterns of a filter in Qt's form, "PDF files (*.pdf *.PDF)".
QStringList patternsOf(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    return patterns.split(u' ', Qt::SkipEmptyParts);
}

QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon, nullptr, parent));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

CStallSafeFileDialog::CStallSafeFileDialog(QWidget* parent, const QString& caption, const QString& folder)
    : QDialog(parent)
{
    // No size grip: its cursor is read from the user's icon folders on
    // the GUI thread when it first shows, and the home folder may not
    // answer. The window's frame resizes it.
    m_caption = caption;
    buildWidgets();
    showTitle();
    connectKeys();
    const Start start = startFor(folder);
    showFolder(start.folder, true);
    if (!start.silentDisk.isEmpty())
        sayDiskDoesNotAnswer(start.silentDisk);
    updateButtons();
    m_name->setFocus();
}

CStallSafeFileDialog::~CStallSafeFileDialog() = default;

CStallSafeFileDialog::Start CStallSafeFileDialog::startFor(const QString& wanted)
{
    QString folder = wanted.isEmpty() ? lastVisitedFolder() : QDir::cleanPath(QDir::current().absoluteFilePath(wanted));
    if (folder.isEmpty())
        folder = QDir::currentPath();
    Start start{folder, QString()};
    const CBoundedPathQuery::Kind kind = CBoundedPathQuery::KindOf(folder);
    if (kind == CBoundedPathQuery::Kind::NoAnswer) {
        start.silentDisk = folder;
        const QString home = QDir::homePath();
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
    row->addWidget(m_lookIn);
    row->addWidget(m_back);
    row->addWidget(m_forward);
    row->addWidget(m_parent);
    return line;
}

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
    connect(m_sidebar, &QListWidget::itemClicked, this, goToPlace);
    connect(m_sidebar, &QListWidget::itemActivated, this, goToPlace);
    setSidebarUrls({QUrl::fromLocalFile(QDir::rootPath()), QUrl::fromLocalFile(QDir::homePath())});
    CFileDialogListModel::FindDesktop(this, [this](const QString& desktop) {
        QList<QUrl> places = sidebarUrls();
        if (places.size() == 2 && !places.contains(QUrl::fromLocalFile(desktop))) {
            places << QUrl::fromLocalFile(desktop);
            setSidebarUrls(places);
        }
    });

    auto* pane = new QWidget(splitter);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new CFileDialogListModel(this);
    m_list = new QListView(pane);
    m_list->setObjectName(QStringLiteral("listView"));
    m_list->setModel(m_model);
    m_list->setWrapping(true);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->installEventFilter(this);
    m_progress = new QLabel(pane);
    m_progress->setObjectName(QStringLiteral("listingNote"));
    m_progress->hide();
    column->addWidget(m_list);
    column->addWidget(m_progress);
    connect(m_list, &QListView::activated, this, &CStallSafeFileDialog::enterOrAccept);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CStallSafeFileDialog::selectionToNameField);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        emit currentChanged(index.data(CFileDialogListModel::PathRole).toString());
    });
    connect(m_model, &CFileDialogListModel::ProgressChanged, this, &CStallSafeFileDialog::showProgress);
    connect(m_model, &CFileDialogListModel::FolderListed, this, [this](const QString& folder) {
        selectPendingName();
        emit folderListed(folder);
    });
    splitter->addWidget(m_sidebar);
    splitter->addWidget(pane);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({140, 460});
    return splitter;
}

void CStallSafeFileDialog::buildNameRows()
{
    m_nameLabel = new QLabel(QStringLiteral("File &name:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("fileNameEdit"));
    m_nameLabel->setBuddy(m_name);
    m_names = new CFileDialogListModel(this);
    m_completer = new QCompleter(m_names, this);
    m_completer->setCompletionRole(CFileDialogListModel::TypedRole);
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    m_name->setCompleter(m_completer);
    m_completer->popup()->installEventFilter(this);
    connect(m_names, &CFileDialogListModel::FolderListed, this, &CStallSafeFileDialog::folderListed);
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
    setLabelText(QFileDialog::Accept, QString());
}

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

bool CStallSafeFileDialog::GoTo(const QString& folder)
{
    if (folder.isEmpty())
        return true;
    const Start start = startFor(folder);
    showFolder(start.folder, true);
    if (start.silentDisk.isEmpty())
        return true;
    sayDiskDoesNotAnswer(start.silentDisk);
    return false;
}

QString CStallSafeFileDialog::Notice() const
{
    return m_notice ? m_notice->text() : QString();
}

void CStallSafeFileDialog::sayDiskDoesNotAnswer(const QString& disk)
{
    if (!m_notice) {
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

bool CStallSafeFileDialog::mayEnter(const QString& path)
{
    if (answers(path))
        return true;
    QApplication::beep();
    return false;
}

void CStallSafeFileDialog::showFolder(const QString& folder, bool record)
{
    m_folder = folder;
    if (record) {
        m_history.resize(m_place + 1);
        m_history << folder;
        ++m_place;
    }
    m_model->SetFolder(folder);
    showLookIn();
    updateButtons();
    emit directoryEntered(folder);
}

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
    if (m_place <= 0 || !mayEnter(m_history.value(m_place - 1)))
        return;
    --m_place;
    showFolder(m_history.at(m_place), false);
}

void CStallSafeFileDialog::goForward()
{
    if (m_place + 1 >= m_history.size() || !mayEnter(m_history.value(m_place + 1)))
        return;
    ++m_place;
    showFolder(m_history.at(m_place), false);
}

void CStallSafeFileDialog::goToParent()
{
    const QString parent = parentOf(m_folder);
    if (parent != m_folder && mayEnter(parent))
        showFolder(parent, true);
}

void CStallSafeFileDialog::updateButtons()
{
    m_back->setEnabled(m_place > 0);
    m_forward->setEnabled(m_place + 1 < m_history.size());
    m_parent->setEnabled(m_folder != QLatin1String("/"));
    const bool something = m_fileMode == QFileDialog::Directory || !m_name->text().trimmed().isEmpty()
                           || m_list->selectionModel()->hasSelection();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(something);
}

void CStallSafeFileDialog::showProgress()
{
    const QString text = m_model->ProgressText();
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

void CStallSafeFileDialog::enterOrAccept(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString path = index.data(CFileDialogListModel::PathRole).toString();
    // Of several chosen, Enter takes them all.
    const bool alone = m_list->selectionModel()->selectedRows().size() <= 1;
    if (index.data(CFileDialogListModel::FolderRole).toBool() && alone) {
        if (mayEnter(path)) {
            showFolder(path, true);
            const QSignalBlocker quiet(m_name);
            m_name->clear();
        }
        return;
    }
    accept();
}

void CStallSafeFileDialog::selectionToNameField()
{
    QStringList names;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
        const bool folder = index.data(CFileDialogListModel::FolderRole).toBool();
        if (folder == (m_fileMode == QFileDialog::Directory))
            names << index.data().toString();
    }
    updateButtons();
    if (names.isEmpty())
        return;
    m_settingName = true;
    if (names.size() == 1)
        m_name->setText(names.constFirst());
    else
        m_name->setText(u'"' + names.join(QStringLiteral("\" \"")) + u'"');
    m_settingName = false;
}

void CStallSafeFileDialog::offerNamesOf(const QString& text)
{
    if (text.startsWith(u'"'))
        return;
    const qsizetype slash = text.lastIndexOf(u'/');
    const QString typedFolder = text.left(slash + 1);
    const QString folder = typedFolder.isEmpty() ? m_folder : absolute(typedFolder);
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
    m_list->setSelectionMode(mode == QFileDialog::ExistingFiles ? QAbstractItemView::ExtendedSelection
                                                                : QAbstractItemView::SingleSelection);
    m_nameLabel->setText(folders ? QStringLiteral("Directory:") : QStringLiteral("File &name:"));
    m_typeLabel->setVisible(!folders);
    m_types->setVisible(!folders);
    setLabelText(QFileDialog::Accept, m_acceptText);
    showTitle();
    updateButtons();
}

void CStallSafeFileDialog::setAcceptMode(QFileDialog::AcceptMode mode)
{
    m_acceptMode = mode;
    setLabelText(QFileDialog::Accept, m_acceptText);
    showTitle();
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
    const QSignalBlocker quiet(m_types);
    m_types->clear();
    m_types->addItems(filters);
    m_types->setEnabled(!filters.isEmpty());
    applyNameFilter();
}

void CStallSafeFileDialog::selectNameFilter(const QString& filter)
{
    const int row = m_types->findText(filter);
    if (row >= 0)
        m_types->setCurrentIndex(row);
}

QString CStallSafeFileDialog::selectedNameFilter() const
{
    return m_types->currentText();
}

void CStallSafeFileDialog::applyNameFilter()
{
    const QStringList patterns = patternsOf(m_types->currentText());
    m_model->SetNamePatterns(patterns);
    m_names->SetNamePatterns(patterns);
}

void CStallSafeFileDialog::selectFile(const QString& name)
{
    // A path in another folder stands whole in the field: going there
    // would ask whether it stands, which GoTo does through the door.
    QString shown = name;
    if (QDir::isAbsolutePath(name) && parentOf(QDir::cleanPath(name)) == m_folder)
        shown = QDir::cleanPath(name).section(u'/', -1);
    m_pendingName = shown;
    m_settingName = true;
    m_name->setText(shown);
    m_settingName = false;
    selectPendingName();
}

void CStallSafeFileDialog::selectPendingName()
{
    const int row = m_pendingName.isEmpty() ? -1 : m_model->RowOfName(m_pendingName);
    if (row < 0)
        return;
    m_pendingName.clear();
    const QSignalBlocker quiet(m_list->selectionModel());
    m_list->setCurrentIndex(m_model->index(row));
    m_list->scrollTo(m_model->index(row));
}

QStringList CStallSafeFileDialog::selectedFiles() const
{
    if (!m_chosen.isEmpty())
        return m_chosen;
    QStringList paths = typedPaths();
    if (paths.isEmpty()) {
        for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
            paths << index.data(CFileDialogListModel::PathRole).toString();
    }
    if (paths.isEmpty() && m_fileMode == QFileDialog::Directory)
        paths << m_folder;
    return paths;
}

void CStallSafeFileDialog::setSidebarUrls(const QList<QUrl>& urls)
{
    m_sidebar->clear();
    for (const QUrl& url : urls) {
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (path.isEmpty())
            continue;
        const QString name = path == QLatin1String("/") ? path : path.section(u'/', -1);
        auto* item = new QListWidgetItem(CFileNameIconProvider::IconOfEntry(name, true), name, m_sidebar);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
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
    if (text == QLatin1String("~"))
        return QDir::homePath();
    if (text.startsWith(QLatin1String("~/")))
        return joined(QDir::homePath(), text.mid(2));
    if (QDir::isAbsolutePath(text))
        return QDir::cleanPath(text);
    return joined(m_folder, text);
}

QString CStallSafeFileDialog::TypedPath() const
{
    const QString text = m_name->text().trimmed();
    return text.isEmpty() ? QString() : absolute(text);
}

QStringList CStallSafeFileDialog::typedPaths() const
{
    const QString text = m_name->text().trimmed();
    if (text.isEmpty())
        return {};
    if (!text.startsWith(u'"'))
        return {absolute(text)};
    QStringList paths;
    for (const QString& name : quotedNames(text))
        paths << absolute(name);
    return paths;
}

bool CStallSafeFileDialog::TypedPathAnswers() const
{
    const QString path = TypedPath();
    return path.isEmpty() || CBoundedPathQuery::KindOf(path) != CBoundedPathQuery::Kind::NoAnswer;
}

bool CStallSafeFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != m_list && watched != m_completer->popup()))
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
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
        enterOrAccept(m_list->currentIndex());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CStallSafeFileDialog::accept()
{
    QStringList paths = typedPaths();
    if (paths.isEmpty()) {
        for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
            paths << index.data(CFileDialogListModel::PathRole).toString();
    }
    const CFileDialogChoice::Mode mode{m_fileMode, m_acceptMode, !testOption(QFileDialog::DontConfirmOverwrite),
                                       m_defaultSuffix};
    const CFileDialogChoice::Answer answer = CFileDialogChoice::Check(mode, paths, m_folder, this, windowTitle());
    switch (answer.verdict) {
    case CFileDialogChoice::Verdict::Take:
        m_chosen = answer.paths;
        rememberLastVisited(m_folder);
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
    case CFileDialogChoice::Verdict::Refused: break;
    }
}

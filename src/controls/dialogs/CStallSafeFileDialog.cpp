#include "controls/dialogs/CStallSafeFileDialog.h"

#include "controls/dialogs/CFileNameIconProvider.h"
#include "platform/CBoundedPathQuery.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// Where Qt's own dialog starts when it is given no folder: where the last
// file dialog of the program was, which Qt keeps in its own settings.
QString lastVisitedFolder()
{
    const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    return settings.value(QStringLiteral("FileDialog/lastVisited")).toUrl().toLocalFile();
}

// The threads of this process, by id.
QStringList runningThreads()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Whether a thread has nothing a model's destruction would wait for: it
// is gone, is none of a model's (Qt names those so), or waits for work on
// its own condition, which the kernel shows as a futex wait. A model's
// thread waiting anywhere else may be held by a disk that does not answer.
bool waitsForNothing(const QString& thread)
{
    const QString task = QStringLiteral("/proc/self/task/") + thread;
    QFile name(task + QStringLiteral("/comm"));
    if (!name.open(QIODevice::ReadOnly) || !name.readAll().startsWith("QFileInfoGather"))
        return true;
    QFile waitingIn(task + QStringLiteral("/wchan"));
    return waitingIn.open(QIODevice::ReadOnly) && waitingIn.readAll().startsWith("futex");
}

// The models of dialogs that went, each with the threads that came with
// it, until their threads wait for nothing: never destroyed, so a model
// whose thread a volume holds in the kernel is kept as long as it is held.
struct KeptModel {
    QFileSystemModel* model;
    QStringList threads;
};

std::vector<KeptModel>& keptModels()
{
    static auto* const kept = new std::vector<KeptModel>;
    return *kept;
}

constexpr int kLookAgainMs = 1000;
bool g_lookScheduled = false;

// Destroys each kept model whose threads wait for nothing (the join in
// its destruction then ends at once); looks again later while any stays.
void freeModelsThatWaitForNothing()
{
    g_lookScheduled = false;
    std::erase_if(keptModels(), [](const KeptModel& kept) {
        if (!std::all_of(kept.threads.cbegin(), kept.threads.cend(), waitsForNothing))
            return false;
        delete kept.model;
        return true;
    });
    if (!keptModels().empty() && !g_lookScheduled) {
        g_lookScheduled = true;
        QTimer::singleShot(kLookAgainMs, QCoreApplication::instance(), &freeModelsThatWaitForNothing);
    }
}

} // namespace

CStallSafeFileDialog::CStallSafeFileDialog(QWidget* parent, const QString& caption, const QString& folder)
    : CStallSafeFileDialog(parent, caption, startFor(folder))
{
}

CStallSafeFileDialog::Start CStallSafeFileDialog::startFor(const QString& wanted)
{
    QString folder = wanted;
    if (folder.isEmpty())
        folder = lastVisitedFolder();
    if (folder.isEmpty())
        folder = QDir::currentPath();
    Start start{folder, QString(), {}};
    const CBoundedPathQuery::Kind kind = CBoundedPathQuery::KindOf(folder);
    if (kind == CBoundedPathQuery::Kind::NoAnswer) {
        start.silentDisk = CBoundedPathQuery::VolumeRootOf(folder);
        const QString home = QDir::homePath();
        start.folder = CBoundedPathQuery::KindOf(home) == CBoundedPathQuery::Kind::Folder ? home : QDir::rootPath();
    } else if (wanted.isEmpty() && kind != CBoundedPathQuery::Kind::Folder) {
        // A remembered folder that has gone would be taken for a file to
        // select: its name would stand in the name field, and OK would
        // say it is not found.
        start.folder = CBoundedPathQuery::NearestStandingFolder(folder);
        if (start.folder.isEmpty())
            start.folder = QDir::rootPath();
    }
    // Last: the threads the door started are not the dialog's.
    start.threads = runningThreads();
    return start;
}

CStallSafeFileDialog::CStallSafeFileDialog(QWidget* parent, const QString& caption, const Start& start)
    : QFileDialog(parent, caption, start.folder)
{
    // The model's thread is among those that came with the dialog.
    for (const QString& thread : runningThreads()) {
        if (!start.threads.contains(thread))
            m_modelThreads << thread;
    }
    // Before anything is listed: Qt's own provider reads the files.
    CFileNameIconProvider::UseFor(*this);
    // Qt's own dialog, whose widgets and model are made now.
    setOption(QFileDialog::DontUseNativeDialog);
    guardTypedText();
    guardEnteredFolders();
    guardHistoryMoves();
    if (!start.silentDisk.isEmpty())
        sayDiskDoesNotAnswer(start.silentDisk);
}

CStallSafeFileDialog::~CStallSafeFileDialog()
{
    // Before the base's destruction, which would destroy the model with it.
    freeModels();
}

void CStallSafeFileDialog::freeModels()
{
    // Taken from the dialog now, and destroyed once its views have gone
    // (they use it until then) and its thread waits for nothing.
    for (QFileSystemModel* model : findChildren<QFileSystemModel*>(Qt::FindDirectChildrenOnly)) {
        model->setParent(nullptr);
        keptModels().push_back({model, m_modelThreads});
    }
    if (!g_lookScheduled) {
        g_lookScheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), &freeModelsThatWaitForNothing);
    }
}

bool CStallSafeFileDialog::GoTo(const QString& folder)
{
    if (folder.isEmpty())
        return true;
    const Start start = startFor(folder);
    setDirectory(start.folder);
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
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(m_notice, grid->rowCount(), 0, 1, grid->columnCount());
    }
    m_notice->setText(CBoundedPathQuery::NoAnswerText(disk));
    m_notice->show();
}

void CStallSafeFileDialog::guardTypedText()
{
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QMetaObject* meta = metaObject();
    if (!edit || meta->indexOfSlot("_q_autoCompleteFileName(QString)") < 0
        || meta->indexOfSlot("_q_updateOkButton()") < 0)
        return;
    // Qt's handlers of a typed text, run only when its path answers.
    disconnect(edit, &QLineEdit::textChanged, this, nullptr);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!TypedPathAnswers())
            return;
        QMetaObject::invokeMethod(this, "_q_autoCompleteFileName", Q_ARG(QString, text));
        QMetaObject::invokeMethod(this, "_q_updateOkButton");
    });
}

bool CStallSafeFileDialog::mayEnter(const QString& path)
{
    if (path.isEmpty() || CBoundedPathQuery::KindOf(path) != CBoundedPathQuery::Kind::NoAnswer)
        return true;
    QApplication::beep();
    return false;
}

void CStallSafeFileDialog::guardEnteredFolders()
{
    // Qt's handlers of a folder entered, run only when the folder answers.
    for (const char* name : {"listView", "treeView"}) {
        auto* view = findChild<QAbstractItemView*>(QLatin1String(name));
        if (!view || !disconnect(view, SIGNAL(activated(QModelIndex)), this, SLOT(_q_enterDirectory(QModelIndex))))
            continue;
        connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
            if (mayEnter(index.data(QFileSystemModel::FilePathRole).toString()))
                QMetaObject::invokeMethod(this, "_q_enterDirectory", Q_ARG(QModelIndex, index));
        });
    }
    auto* lookIn = findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    if (lookIn && disconnect(lookIn, SIGNAL(textActivated(QString)), this, SLOT(_q_goToDirectory(QString)))) {
        connect(lookIn, &QComboBox::textActivated, this, [this](const QString& path) {
            if (mayEnter(path))
                QMetaObject::invokeMethod(this, "_q_goToDirectory", Q_ARG(QString, path));
        });
    }
    auto* sidebar = findChild<QWidget*>(QStringLiteral("sidebar"));
    if (sidebar && disconnect(sidebar, SIGNAL(goToUrl(QUrl)), this, SLOT(_q_goToUrl(QUrl)))) {
        connect(sidebar, SIGNAL(goToUrl(QUrl)), this, SLOT(goToUrlThatAnswers(QUrl)));
    }
}

void CStallSafeFileDialog::guardHistoryMoves()
{
    m_model = findChild<QFileSystemModel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!m_model)
        return;
    noteShown(m_model->rootPath());
    connect(m_model, &QFileSystemModel::rootPathChanged, this, &CStallSafeFileDialog::noteShown);
    struct Move {
        const char* button;
        const char* qtSlot;
        void (CStallSafeFileDialog::*guarded)();
    };
    const Move moves[] = {{"backButton", SLOT(_q_navigateBackward()), &CStallSafeFileDialog::goBack},
                          {"forwardButton", SLOT(_q_navigateForward()), &CStallSafeFileDialog::goForward},
                          {"toParentButton", SLOT(_q_navigateToParent()), &CStallSafeFileDialog::goToParent}};
    for (const Move& move : moves) {
        auto* button = findChild<QAbstractButton*>(QLatin1String(move.button));
        if (button && disconnect(button, SIGNAL(clicked()), this, move.qtSlot))
            connect(button, &QAbstractButton::clicked, this, move.guarded);
    }
    // The views' own keys for Parent (Backspace) and Back (Alt+Left).
    for (const char* name : {"listView", "treeView"}) {
        if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name)))
            view->installEventFilter(this);
    }
}

void CStallSafeFileDialog::noteShown(const QString& path)
{
    if (m_place >= 0 && m_history.value(m_place) == path)
        return; // Back or Forward went there
    m_history.resize(m_place + 1);
    m_history << path;
    ++m_place;
}

void CStallSafeFileDialog::goBack()
{
    if (m_place <= 0 || !mayEnter(m_history.value(m_place - 1)))
        return;
    --m_place;
    QMetaObject::invokeMethod(this, "_q_navigateBackward");
}

void CStallSafeFileDialog::goForward()
{
    if (m_place + 1 >= m_history.size() || !mayEnter(m_history.value(m_place + 1)))
        return;
    ++m_place;
    QMetaObject::invokeMethod(this, "_q_navigateForward");
}

void CStallSafeFileDialog::goToParent()
{
    // The parent by name: Qt's own step up asks the file system.
    if (mayEnter(QFileInfo(m_model->rootPath()).path()))
        QMetaObject::invokeMethod(this, "_q_navigateToParent");
}

bool CStallSafeFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QAbstractItemView*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) {
            goToParent();
            return true;
        }
        if (key->key() == Qt::Key_Back || (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier)) {
            goBack();
            return true;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

void CStallSafeFileDialog::goToUrlThatAnswers(const QUrl& url)
{
    if (mayEnter(url.toLocalFile()))
        QMetaObject::invokeMethod(this, "_q_goToUrl", Q_ARG(QUrl, url));
}

QString CStallSafeFileDialog::TypedPath() const
{
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = edit ? edit->text().trimmed() : QString();
    if (text.isEmpty())
        return {};
    return QDir::cleanPath(QDir(directory().absolutePath()).absoluteFilePath(text));
}

bool CStallSafeFileDialog::TypedPathAnswers() const
{
    const QString path = TypedPath();
    return path.isEmpty() || CBoundedPathQuery::KindOf(path) != CBoundedPathQuery::Kind::NoAnswer;
}

void CStallSafeFileDialog::accept()
{
    if (!TypedPathAnswers()) {
        QApplication::beep();
        return;
    }
    QFileDialog::accept();
}

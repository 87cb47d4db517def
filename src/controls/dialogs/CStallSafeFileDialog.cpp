#include "controls/dialogs/CStallSafeFileDialog.h"

#include "controls/dialogs/CFileNameIconProvider.h"
#include "platform/CBoundedPathQuery.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUrl>

CStallSafeFileDialog::CStallSafeFileDialog(QWidget* parent, const QString& caption)
    : QFileDialog(parent, caption)
{
    // Before anything is listed: Qt's own provider reads the files.
    CFileNameIconProvider::UseFor(*this);
    // Qt's own dialog, whose widgets and model are made now.
    setOption(QFileDialog::DontUseNativeDialog);
    guardTypedText();
    guardEnteredFolders();
    guardHistoryMoves();
}

CStallSafeFileDialog::~CStallSafeFileDialog()
{
    // Before the base's destruction, which would destroy the model with it.
    adoptModel();
}

void CStallSafeFileDialog::adoptModel()
{
    // Never destroyed, nor what it holds: a model's thread may be held in
    // the kernel until the process ends.
    static auto* const kept = new QObject;
    for (QFileSystemModel* model : findChildren<QFileSystemModel*>(Qt::FindDirectChildrenOnly))
        model->setParent(kept);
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

#include "controls/dialogs/CStallSafeFileDialog.h"

#include "controls/dialogs/CFileNameIconProvider.h"
#include "platform/CBoundedPathQuery.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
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

#include "controls/dialogs/CStallSafeFileDialog.h"

#include "controls/dialogs/CFileNameIconProvider.h"
#include "platform/CBoundedPathQuery.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>

CStallSafeFileDialog::CStallSafeFileDialog(QWidget* parent, const QString& caption)
    : QFileDialog(parent, caption)
{
    // Before anything is listed: Qt's own provider reads the files.
    CFileNameIconProvider::UseFor(*this);
    // Qt's own dialog, whose widgets and model are made now.
    setOption(QFileDialog::DontUseNativeDialog);
    guardTypedText();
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

/*
 * Asks for a folder name in a small row and creates the folder without blocking the GUI thread.
 * Ask shows the field, eventFilter turns Enter into make, and make hands the mkdir to a worker
 * whose outcome is posted back to finish. While m_making is set the field is disabled and Ask does
 * nothing, so finish has to run before another name can be asked. A failure leaves the row open
 * for another try; success hides it and emits Made.
 */
#include "controls/dialogs/CFileDialogNewFolder.h"

#include "controls/dialogs/CMessageBox.h"
#include "controls/dialogs/FileDialogWorkers.h"
#include "platform/CBoundedPathQuery.h"
#include "platform/CDetachedWorkers.h"
#include "platform/LocalFileName.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QString errorText(int error)
{
    // The GNU strerror_r may return a static string and leave buffer untouched, so the returned
    // pointer is what gets converted.
    char buffer[256] = {};
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString joined(const QString& folder, const QString& name)
{
    // The root already ends in a slash: "/" and "a" give "/a", while "/x" and "a" give "/x/a".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

CFileDialogNewFolder::CFileDialogNewFolder(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("New folder:"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("newFolderEdit"));
    label->setBuddy(m_name);
    row->addWidget(label);
    row->addWidget(m_name, 1);
    m_name->installEventFilter(this);
    hide();
}

CFileDialogNewFolder::~CFileDialogNewFolder() = default;

QString CFileDialogNewFolder::RefusalOf(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A folder needs a name.");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("\"%1\" cannot be a folder's name.").arg(name);
    // A slash would name a path of several steps, and a NUL would end the C string handed to mkdir
    // early.
    if (name.contains(u'/') || name.contains(QChar(0)))
        return QStringLiteral("A folder's name cannot hold \"/\".");
    return {};
}

void CFileDialogNewFolder::Ask(const QString& folder)
{
    if (m_making)
        return;
    m_folder = folder;
    m_name->setText(QStringLiteral("New Folder"));
    show();
    m_name->setFocus();
    m_name->selectAll();
}

bool CFileDialogNewFolder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_name || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Enter and Escape belong to the name asked, not to the dialog.
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: make(); return true;
    case Qt::Key_Escape: hide(); return true;
    default: return QWidget::eventFilter(watched, event);
    }
}

void CFileDialogNewFolder::make()
{
    const QString name = m_name->text();
    const QString refusal = RefusalOf(name);
    if (!refusal.isEmpty()) {
        tell(refusal);
        return;
    }
    m_making = true;
    m_name->setEnabled(false);
    // The posted result carries this number back, and finish drops a result whose number is no
    // longer the current one.
    const quint64 serial = ++m_serial;
    const QString folder = m_folder;
    // The widget can be destroyed while the worker still runs, so the posted function tests this
    // pointer before calling finish.
    QPointer<CFileDialogNewFolder> self(this);
    const QString path = joined(folder, name);
    const bool started = FileDialogWorkers::Instance().Start(
        folder, [self, serial, folder, name, path](const CDetachedWorkers::Poster& post, CRunningTasks::Task&) {
            // An empty result means the disk gave no answer, 0 means the folder was made, and
            // anything else is the errno of mkdir, read on the thread that made the call.
            const auto error = CBoundedPathQuery::Ask<int>(
                path, [path] { return ::mkdir(LocalFileName::Encode(path).constData(), 0777) == 0 ? 0 : errno; });
            QString failure;
            if (!error)
                failure = CBoundedPathQuery::NoAnswerText(folder);
            else if (*error != 0)
                failure = QStringLiteral("Can't make the folder \"%1\": %2.")
                              .arg(LocalFileName::Display(name), errorText(*error));
            post([self, serial, folder, name, failure] {
                if (self)
                    self->finish(serial, folder, name, failure);
            });
        });
    // With no worker started nothing will be posted, so finish is called here to clear m_making
    // and enable the field again.
    if (!started)
        finish(serial, folder, name, CBoundedPathQuery::NoAnswerText(folder));
}

void CFileDialogNewFolder::finish(quint64 serial, const QString& folder, const QString& name, const QString& failure)
{
    if (serial != m_serial)
        return;
    m_making = false;
    // This comes before tell, because a disabled field cannot take the focus that tell gives it.
    m_name->setEnabled(true);
    if (!failure.isEmpty()) {
        tell(failure);
        return;
    }
    hide();
    emit Made(folder, name);
}

void CFileDialogNewFolder::tell(const QString& text)
{
    CMessageBox::Show(window(), text, QStringLiteral("New Folder"), MessageIcon::Warning);
    m_name->setFocus();
    m_name->selectAll();
}

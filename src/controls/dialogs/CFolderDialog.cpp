/*
 * Holds the settings and the result of one folder choice. DoModal hands the object itself to the
 * current runner, which reads them through the getters, and turns the answer into a result code.
 * Notify sets a flag around the virtual OnInitialized and OnSelChanged, and SetSelection and
 * SetStatusText do nothing while that flag is off.
 */
#include "controls/dialogs/CFolderDialog.h"

#include "controls/dialogs/CCommonDialogRunner.h"
#include "controls/dialogs/CStallSafeFileDialog.h"

#include <QDir>

CFolderDialog::CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent, unsigned flags)
    : m_title(title)
    , m_parent(parent)
    , m_flags(flags)
{
    SetInitialFolder(initialFolder);
}

CFolderDialog::~CFolderDialog() = default;

void CFolderDialog::SetInitialFolder(const QString& path)
{
    m_initialFolder = path.left(kMaxPath);
}

int CFolderDialog::DoModal()
{
    const CCommonDialogRunner::FolderAnswer answer = CCommonDialogRunner::current().ChooseFolder(*this);
    switch (answer.result) {
    // The one place that writes m_folderPath, so any other result keeps the path of an earlier
    // run.
    case CCommonDialogRunner::FolderAnswer::Chosen: m_folderPath = answer.path; return IDOK;
    case CCommonDialogRunner::FolderAnswer::ChosenWithoutPath: return NoFileSystemPath;
    case CCommonDialogRunner::FolderAnswer::Cancelled: break;
    }
    return IDCANCEL;
}

void CFolderDialog::Attach(CStallSafeFileDialog* chooser)
{
    m_chooser = chooser;
}

void CFolderDialog::Notify(Notification notification, const QString& path)
{
    m_inNotification = true;
    if (notification == Initialized)
        OnInitialized();
    else
        OnSelChanged(path);
    m_inNotification = false;
}

void CFolderDialog::OnInitialized()
{
    if (!m_initialFolder.isEmpty())
        SetSelection(m_initialFolder);
}

void CFolderDialog::OnSelChanged(const QString& path)
{
    // Flags of 0x51 are 0x40 + 0x10 + 0x1, without 0x4, so no status text is set for them.
    if ((m_flags & BIF_STATUSTEXT) && !path.isEmpty())
        SetStatusText(path);
}

void CFolderDialog::SetSelection(const QString& path)
{
    if (!m_inNotification)
        return;
    // Recorded even with no chooser attached, so GetSelection still tells what was asked for.
    m_selection = path;
    if (m_chooser)
        m_chooser->GoTo(path);
}

void CFolderDialog::SetStatusText(const QString& text)
{
    if (m_inNotification)
        m_statusText = text;
}

bool CFolderDialog::SetRootFolder(const QString& path)
{
    if (path.isEmpty()) {
        m_rootFolder.clear();
        return true;
    }
    // Taken as given: the chooser looks at it on its worker when it opens,
    // and shows the nearest folder that stands, or says its disk does not
    // answer.
    m_rootFolder = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return true;
}

/*
 * Packs the dialog's settings into a request for the current runner and keeps the answer as a list
 * of files and one result path. NameFilters turns the "|"-separated filter into Qt's form on the
 * way. PromptForFileName runs a second, save-only dialog of the same class with this one's parent
 * and disabled owner.
 */
#include "controls/dialogs/CKvFileDialog.h"

#include "controls/dialogs/CCommonDialogRunner.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

namespace {

// "*.pdf;*.PDF" -> "*.pdf *.PDF"; "*.*" means every file here.
QString qtPatterns(const QString& patterns)
{
    QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : list) {
        pattern = pattern.trimmed();
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    }
    return list.join(QLatin1Char(' '));
}

} // namespace

CKvFileDialog::CKvFileDialog(bool open, const QString& defaultExtension, const QString& fileName, unsigned flags,
                             const QString& filter, QWidget* parent)
    : m_open(open)
    , m_defaultExtension(defaultExtension)
    , m_fileName(fileName)
    , m_flags(flags)
    , m_filter(filter)
    , m_parent(parent)
    , m_disabledOwner(parent)
{
}

CKvFileDialog::~CKvFileDialog() = default;

void CKvFileDialog::SetDisabledOwner(QWidget* owner)
{
    m_disabledOwner = owner;
}

QStringList CKvFileDialog::NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps through whole pairs and stops at the first empty description, which the closing "||"
    // yields: "All Files (*.*)|*.*||" splits into four parts, the last two empty, and gives the
    // single filter "All Files (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty())
            break;
        QString description = parts.at(i);
        const QString patterns = qtPatterns(parts.at(i + 1));
        // Qt reads the patterns from the description's last parentheses.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        // Both texts go into one arg call, so a "%1" or "%2" inside the description stays as it
        // is.
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return filters;
}

int CKvFileDialog::DoModal()
{
    // Guarded pointers, because either widget may be destroyed while the dialog runs.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> disabled;
    // An owner that is already disabled is not noted, so it stays disabled afterwards.
    if (m_disabledOwner && m_disabledOwner->isEnabled()) {
        disabled = m_disabledOwner;
        disabled->setEnabled(false);
    }

    CCommonDialogRunner::FileRequest request;
    request.parent = m_parent;
    request.open = m_open;
    request.multipleFiles = m_flags & OFN_ALLOWMULTISELECT;
    request.confirmOverwrite = m_flags & OFN_OVERWRITEPROMPT;
    request.title = m_title;
    request.directory = m_directory;
    request.fileName = m_fileName;
    request.nameFilters = NameFilters(m_filter);
    request.defaultSuffix = m_defaultExtension;
    const CCommonDialogRunner::FileAnswer answer = CCommonDialogRunner::current().ChooseFiles(request);

    m_files = answer.accepted ? answer.files : QStringList();
    // The folder is taken from the first file alone: /a/x and /a/y give /a.
    if (m_files.size() > 1)
        m_resultPath = QFileInfo(m_files.constFirst()).absolutePath();
    else
        m_resultPath = m_files.isEmpty() ? QString() : m_files.constFirst();
    // Enabled before the focus goes back, since Qt gives no focus to a widget in a disabled
    // window.
    if (disabled)
        disabled->setEnabled(true);
    if (focus)
        focus->setFocus();
    // An accepted answer with no files counts as a cancel.
    return m_files.isEmpty() ? IDCANCEL : IDOK;
}

QString CKvFileDialog::GetNextPathName(int& position) const
{
    // Positions count from 1. With two files, 1 returns the first and moves on to 2, which returns
    // the second and sets 0; a position out of range gives an empty path and 0.
    if (position < 1 || position > m_files.size()) {
        position = 0;
        return {};
    }
    const QString path = m_files.at(position - 1);
    position = position < m_files.size() ? position + 1 : 0;
    return path;
}

void CKvFileDialog::CenterWindow(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window->move(frame.topLeft());
}

bool CKvFileDialog::PromptForFileName(QString& fileName, const QString& title, unsigned extraFlags)
{
    const QString filter = m_filterText.isEmpty() ? QStringLiteral("All Files (*.*)|*.*||") : m_filterText;
    // The mask drops OFN_ALLOWMULTISELECT, so the prompt's result is a file's path and not a
    // folder.
    CKvFileDialog prompt(false, QString(), fileName,
                         (extraFlags & (OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT)), filter, m_parent);
    prompt.SetTitle(title);
    prompt.SetDisabledOwner(m_disabledOwner);
    if (prompt.DoModal() != IDOK)
        return false;
    fileName = prompt.GetResultPath();
    return true;
}

int CKvFileDialog::SaveDocumentAs(const QString&, bool)
{
    return 0;
}

#include "browser/CPropertiesDialog.h"

#include "filelists/CFileListCells.h"
#include "filelists/CFileTypeFilter.h"
#include "platform/LocalFileName.h"
#include "platform/ShellFormat.h"
#include "platform/ShellNamespace.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <sys/stat.h>

CPropertiesDialog::CPropertiesDialog(const DragDropFileItem& item, QWidget* parent)
    : QDialog(parent)
    , m_form(new QFormLayout)
{
    setWindowTitle(QStringLiteral("%1 Properties").arg(item.FileName));
    const QFileInfo info(item.FullPath);
    const bool folder = item.Attributes & ShellAttributes::kFolder;
    addLine(QStringLiteral("Name:"), item.FileName);
    addLine(QStringLiteral("Type:"),
            item.TypeName.isEmpty() ? (folder ? QStringLiteral("Folder") : QString()) : item.TypeName);
    addLine(QStringLiteral("Location:"), CFileListCells::FolderOfPath(item.FullPath));
    if (item.Attributes & ShellAttributes::kLink)
        addLine(QStringLiteral("Link to:"), info.symLinkTarget());
    if (!folder)
        addLine(QStringLiteral("Size:"),
                QStringLiteral("%1 (%2 bytes)").arg(ShellFormat::ByteSize(item.Size), QString::number(item.Size)));
    addLine(QStringLiteral("Modified:"), CFileListCells::ModifiedText(item.LastWriteTime));
    addLine(QStringLiteral("Accessed:"), CFileListCells::ModifiedText(info.lastRead()));
    addLine(QStringLiteral("Permissions:"), PermissionText(item.FullPath));
    addLine(QStringLiteral("Owner:"), info.owner());
    if (!folder && CFileTypeFilter::IsPdfName(item.FileName)) {
        addLine(QStringLiteral("PDF pages:"), item.PageCountText);
        addLine(QStringLiteral("PDF security:"), item.SecurityText);
        addLine(QStringLiteral("PDF title:"), item.Title);
        addLine(QStringLiteral("PDF author:"), item.Author);
        addLine(QStringLiteral("PDF subject:"), item.Subject);
        addLine(QStringLiteral("PDF keywords:"), item.Keywords);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
}

void CPropertiesDialog::addLine(const QString& label, const QString& value)
{
    auto* text = new QLabel(value, this);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_form->addRow(label, text);
}

QString CPropertiesDialog::Value(const QString& label) const
{
    for (int row = 0; row < m_form->rowCount(); ++row) {
        auto* name = qobject_cast<QLabel*>(m_form->itemAt(row, QFormLayout::LabelRole)->widget());
        auto* value = qobject_cast<QLabel*>(m_form->itemAt(row, QFormLayout::FieldRole)->widget());
        if (name && value && name->text() == label)
            return value->text();
    }
    return {};
}

QString CPropertiesDialog::PermissionText(const QString& path)
{
    struct stat st {
    };
    if (lstat(LocalFileName::Encode(path).constData(), &st) != 0)
        return {};
    const char letters[] = "rwxrwxrwx";
    QString text;
    for (int bit = 0; bit < 9; ++bit)
        text += (st.st_mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

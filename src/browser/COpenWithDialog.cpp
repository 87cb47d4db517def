#include "browser/COpenWithDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

COpenWithDialog::COpenWithDialog(const QString& path, QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_applications(CDesktopApplications::ForFile(path))
{
    setWindowTitle(QStringLiteral("Open With"));
    auto* label =
        new QLabel(QStringLiteral("Choose the program to open \"%1\":").arg(QFileInfo(path).fileName()), this);
    for (const auto& application : m_applications)
        new QListWidgetItem(QIcon::fromTheme(application.Icon), application.Name, m_list);
    m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_applications.empty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(360, 300);
}

const CDesktopApplications::Application* COpenWithDialog::Chosen() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < static_cast<int>(m_applications.size()) ? &m_applications[static_cast<size_t>(row)]
                                                                     : nullptr;
}

/*
 * Lets the user pick a program for one file. The constructor asks for the applications at once
 * through fill, and the two arrived signals ask again until an answer comes. OK and a double click
 * both accept only when Chosen gives an application.
 */
#include "browser/COpenWithDialog.h"

#include "platform/CFileTypes.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

COpenWithDialog::COpenWithDialog(const QString& path, QWidget* parent)
    : QDialog(parent)
    , m_path(path)
    , m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Open With"));
    auto* label =
        new QLabel(QStringLiteral("Choose the program to open \"%1\":").arg(QFileInfo(path).fileName()), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Chosen())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (Chosen())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(360, 300);
    // Either signal may come first, and one alone may not be enough for an answer, so both lead to
    // fill.
    connect(&CDesktopApplications::Instance(), &CDesktopApplications::arrived, this, &COpenWithDialog::fill);
    connect(&CFileTypes::Instance(), &CFileTypes::arrived, this, &COpenWithDialog::fill);
    fill();
}

void COpenWithDialog::fill()
{
    // A later signal must not rebuild the list: that would lose the user's choice and leave
    // pointers given out by Chosen dangling.
    if (m_filled)
        return;
    std::optional<std::vector<CDesktopApplications::Application>> found = CDesktopApplications::ForFile(m_path);
    m_list->clear();
    if (!found) {
        auto* loading = new QListWidgetItem(QStringLiteral("Loading…"), m_list);
        loading->setFlags(Qt::NoItemFlags);
        m_ok->setEnabled(false);
        return;
    }
    m_filled = true;
    // Rows are added in this order, so a row number is also the index Chosen uses.
    m_applications = std::move(*found);
    for (const auto& application : m_applications)
        new QListWidgetItem(QIcon::fromTheme(application.Icon), application.Name, m_list);
    m_list->setCurrentRow(0);
    m_ok->setEnabled(!m_applications.empty());
}

const CDesktopApplications::Application* COpenWithDialog::Chosen() const
{
    // While "Loading…" is shown a row exists without an application, hence the check of m_filled.
    const int row = m_list->currentRow();
    return m_filled && row >= 0 && row < static_cast<int>(m_applications.size())
               ? &m_applications[static_cast<size_t>(row)]
               : nullptr;
}

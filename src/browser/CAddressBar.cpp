#include "CAddressBar.h"

#include "CFileDragDrop.h"

#include "CHistoryCombo.h"
#include "CMessageBox.h"
#include "ShellNamespace.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

CAddressBar::CAddressBar(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(QStringLiteral("Address"), this))
    , m_combo(new CHistoryCombo(false, this))
{
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(20);
    // The keys reach the combo, which has the focus for its field and hands
    // them on to it directly: both are watched.
    m_combo->installEventFilter(this);
    m_combo->GetEditCtrl()->installEventFilter(this);
    m_combo->GetEditCtrl()->setAcceptDrops(true);
    connect(m_combo, &QComboBox::activated, this, [this] { Go(); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(m_label);
    layout->addWidget(m_combo, 1);
}

CAddressBar::~CAddressBar() = default;

void CAddressBar::LoadHistory()
{
    m_combo->LoadHistory(QStringLiteral("Address Bar"), QStringLiteral("MRU List"), true);
}

void CAddressBar::SaveExistingHistory()
{
    if (m_combo->count() > 0)
        m_combo->SaveHistoryOfExistingPaths();
}

void CAddressBar::ShowLocation(const QString& text)
{
    if (m_combo->PathExists(text) || m_combo->IsMyComputerPath(text))
        m_combo->AddString(text);
    else
        m_combo->setEditText(text);
}

bool CAddressBar::Go()
{
    const QString text = m_combo->currentText();
    while (!m_combo->PathExists(text) && !m_combo->IsMyComputerPath(text)) {
        MessageRequest request;
        request.text = QStringLiteral("Path \"%1\" is not accessible").arg(text);
        request.caption = QStringLiteral("Error");
        request.icon = MessageIcon::Error;
        request.buttons = MessageButtons::RetryCancel;
        if (CMessageBox::Show(m_combo, request).result != MessageResult::Retry)
            return false;
    }
    if (m_combo->PathExists(text)) {
        const QString path = ShellNamespace::NormalisePath(text);
        // A file's path shows its folder, which the history gets when it is shown.
        if (QFileInfo(path).isDir())
            m_combo->AddString(path);
        emit navigateRequested(path);
    } else {
        m_combo->AddString(ShellNamespace::ComputerCaption());
        emit navigateRequested(QString());
    }
    return true;
}

bool CAddressBar::eventFilter(QObject* watched, QEvent* event)
{
    QString dropped;
    if (watched == m_combo->GetEditCtrl() && CFileDragDrop::HandleNavigationDrop(event, nullptr, dropped)) {
        // A dropped folder is shown at once, a file's folder for a file.
        if (!dropped.isEmpty())
            emit navigateRequested(dropped);
        return true;
    }
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool CAddressBar::handleKey(QObject* watched, int key)
{
    if (watched != m_combo && watched != m_combo->GetEditCtrl())
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Go();
        return true;
    }
    if (key == Qt::Key_Tab) {
        emit tabPressed();
        return true;
    }
    return false;
}

#include "browser/CAddressBar.h"

#include "platform/CBoundedPathQuery.h"

#include "filelists/CFileDragDrop.h"
#include "platform/LocalFileName.h"

#include "controls/combos/CHistoryCombo.h"
#include "controls/dialogs/CMessageBox.h"
#include "platform/ShellNamespace.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <utility>

CAddressBar::CAddressBar(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(QStringLiteral("Address"), this))
    , m_combo(new CHistoryCombo(false, this))
    , m_progress(new QLabel(m_combo->GetEditCtrl()))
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
    // The note lies inside the field, at its right end: nothing in the bar
    // moves when it shows, and the bar keeps no empty place for it.
    m_progress->setForegroundRole(QPalette::PlaceholderText);
    m_progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progress->hide();
}

void CAddressBar::placeProgress()
{
    QLineEdit* edit = m_combo->GetEditCtrl();
    const int width = std::max(m_progress->minimumWidth(), m_progress->sizeHint().width());
    m_progress->setGeometry(edit->width() - width - 4, 0, width, edit->height());
    // The path's text stops before the note.
    edit->setTextMargins(0, 0, m_progress->isHidden() ? 0 : width + 6, 0);
}

void CAddressBar::ReserveProgressSpace(const QStringList& notes)
{
    int widest = 0;
    for (const QString& note : notes)
        widest = std::max(widest, m_progress->fontMetrics().horizontalAdvance(note));
    m_progress->setMinimumWidth(widest + m_progress->contentsMargins().left() + m_progress->contentsMargins().right());
    placeProgress();
}

void CAddressBar::ShowProgress(const QString& note)
{
    m_progress->setText(note);
    m_progress->setVisible(!note.isEmpty());
    placeProgress();
}

QString CAddressBar::ProgressNote() const
{
    return m_progress->isHidden() ? QString() : m_progress->text();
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

namespace {

// The path a shown text stands for: each "\xHH" of a byte that is not
// ASCII, or of a control character, back to that byte.
QString fromDisplay(const QString& shown)
{
    QByteArray bytes = LocalFileName::Encode(shown);
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bool ok = false;
        const int value =
            i + 3 < bytes.size() && bytes[i] == '\\' && bytes[i + 1] == 'x' ? bytes.mid(i + 2, 2).toInt(&ok, 16) : -1;
        if (ok && (value >= 0x80 || value < 0x20 || value == 0x7F) && value != 0) {
            out += char(value);
            i += 3;
        } else {
            out += bytes[i];
        }
    }
    return LocalFileName::Decode(out);
}

} // namespace

void CAddressBar::ShowLocation(const QString& text, bool exists)
{
    // A folder whose name is not UTF-8 is shown with its bytes escaped;
    // Go reads the escapes back.
    if (LocalFileName::HoldsRawBytes(text))
        m_combo->setEditText(LocalFileName::Display(text));
    else if (exists || m_combo->IsMyComputerPath(text))
        m_combo->AddString(text);
    else
        m_combo->setEditText(text);
}

void CAddressBar::Go()
{
    using Kind = CBoundedPathQuery::Kind;
    const QString text = m_combo->currentText();
    const QString escaped = fromDisplay(text);
    const quint64 look = ++m_looks;
    if (!std::exchange(m_looking, true))
        emit lookingChanged(true);
    if (escaped == text) {
        lookAt(text, look);
        return;
    }
    m_replies.KindOf(escaped, [this, text, escaped, look](Kind kind) {
        if (look != m_looks)
            return;
        if (kind != Kind::Folder) {
            lookAt(text, look);
        } else if (endLook(look)) {
            emit navigateRequested(ShellNamespace::NormalisePath(escaped), Kind::Folder);
        }
    });
}

void CAddressBar::lookAt(const QString& text, quint64 look)
{
    // Asked once, and again only when the user retries; the answer goes
    // with the request, which asks no more.
    m_replies.KindOf(text, [this, text, look](CBoundedPathQuery::Kind kind) {
        if (look == m_looks)
            answered(text, kind, look);
    });
}

void CAddressBar::answered(const QString& text, CBoundedPathQuery::Kind kind, quint64 look)
{
    using Kind = CBoundedPathQuery::Kind;
    if (kind == Kind::Missing && !m_combo->IsMyComputerPath(text)) {
        MessageRequest request;
        request.text = QStringLiteral("Path \"%1\" is not accessible").arg(text);
        request.caption = QStringLiteral("Error");
        request.icon = MessageIcon::Error;
        request.buttons = MessageButtons::RetryCancel;
        const bool retry = CMessageBox::Show(m_combo, request).result == MessageResult::Retry;
        if (retry && look == m_looks)
            lookAt(text, look);
        else
            endLook(look);
        return;
    }
    if (!endLook(look))
        return;
    if (kind != Kind::Missing) {
        const QString path = ShellNamespace::NormalisePath(text);
        // A file's path shows its folder, which the history gets when it is shown.
        if (kind != Kind::Other)
            m_combo->AddString(path);
        emit navigateRequested(path, kind);
    } else {
        m_combo->AddString(ShellNamespace::ComputerCaption());
        emit navigateRequested(QString(), std::nullopt);
    }
}

bool CAddressBar::endLook(quint64 look)
{
    if (look != m_looks)
        return false;
    m_looking = false;
    emit lookingChanged(false);
    return true;
}

void CAddressBar::DropLook()
{
    if (m_looking)
        endLook(++m_looks);
}

bool CAddressBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_combo->GetEditCtrl() && event->type() == QEvent::Resize)
        placeProgress();
    QString dropped;
    if (watched == m_combo->GetEditCtrl() && CFileDragDrop::HandleNavigationDrop(event, nullptr, dropped)) {
        // A dropped folder is shown, a file's folder for a file.
        if (!dropped.isEmpty())
            emit dropNavigateRequested(dropped);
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

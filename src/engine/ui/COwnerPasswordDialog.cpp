/*
 * Asks for the owner password of a protected PDF and checks the typed pair before accepting it.
 * Ask loads the caller's question into the widgets, runs the dialog and copies the committed
 * answer back after OK. What the user types stays in the widgets until accept() moves it into
 * m_committed, so a cancelled dialog leaves the caller's question as it was.
 */
#include "engine/ui/COwnerPasswordDialog.h"

#include "controls/dialogs/CMessageBox.h"
#include "controls/dialogs/CPromptRunner.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Enter PDF Password");
constexpr int kPathWidth = 320;

QLineEdit* passwordEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(kPathWidth);
    return edit;
}

} // namespace

COwnerPasswordDialog::COwnerPasswordDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Enter PDF File Password"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Current PDF file:"), this));
    m_currentFile = new QLabel(this);
    m_currentFile->setMinimumWidth(kPathWidth);
    fileRow->addWidget(m_currentFile, 1);

    auto* group = new QGroupBox(QStringLiteral("Enter Owner Password"), this);
    auto* form = new QFormLayout(group);
    m_password = passwordEdit(group);
    m_confirmation = passwordEdit(group);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Confirm:"), m_confirmation);

    m_skip = new QCheckBox(QStringLiteral("Skip loading protected PDF files that can't be load successful"), this);
    m_setAsDefault = new QCheckBox(QStringLiteral("Set current owner password as the default owner password"), this);
    // Hidden and disabled, so the user can't change it, yet it still carries a value: SetQuestion
    // loads the question's SetAsDefault into it and accept() reads the same value back.
    m_setAsDefault->setEnabled(false);
    m_setAsDefault->setVisible(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &COwnerPasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COwnerPasswordDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(
        new QLabel(QStringLiteral("has been protected by Owner Password, please enter the password:"), this));
    layout->addWidget(group);
    layout->addWidget(m_skip);
    layout->addWidget(m_setAsDefault);
    layout->addWidget(buttons);
}

void COwnerPasswordDialog::SetCurrentFile(const QString& path)
{
    m_committed.CurrentFile = path;
    m_currentFile->setToolTip(path);
    // Elided in the middle to the label's minimum width, so a long path keeps both its start and
    // its file name; the tooltip and m_committed hold it in full.
    m_currentFile->setText(QFontMetrics(m_currentFile->font()).elidedText(path, Qt::ElideMiddle, kPathWidth));
}

void COwnerPasswordDialog::SetQuestion(const OwnerPasswordQuestion& question)
{
    // The whole question is taken over first, so until an OK Committed() returns the values loaded
    // here.
    m_committed = question;
    SetCurrentFile(question.CurrentFile);
    m_password->setText(question.Password);
    m_confirmation->setText(question.Confirmation);
    m_skip->setChecked(question.Skip);
    m_setAsDefault->setChecked(question.SetAsDefault);
}

QString COwnerPasswordDialog::CheckPasswords(const QString& password, const QString& confirmation)
{
    // Only a wholly empty pair gets this message; "abc" with an empty confirmation falls through
    // to the mismatch below.
    if (password.isEmpty() && confirmation.isEmpty())
        return QStringLiteral("Please enter owner password.");
    if (password != confirmation)
        return QStringLiteral("Owner password do not match, please enter again.");
    return QString();
}

void COwnerPasswordDialog::accept()
{
    // With the skip box ticked the fields are stored as typed, even empty or unequal, so whoever
    // reads the answer has to look at Skip first.
    if (!m_skip->isChecked()) {
        const QString refusal = CheckPasswords(m_password->text(), m_confirmation->text());
        if (!refusal.isEmpty()) {
            MessageRequest request;
            request.text = refusal;
            request.caption = kCaption;
            request.icon = MessageIcon::Warning;
            CMessageBox::Show(this, request);
            m_password->setFocus();
            m_password->selectAll();
            return;
        }
    }
    // Stored before QDialog::accept(), which emits accepted() and finished(): a slot on those
    // signals already sees the new answer.
    m_committed.Password = m_password->text();
    m_committed.Confirmation = m_confirmation->text();
    m_committed.Skip = m_skip->isChecked();
    m_committed.SetAsDefault = m_setAsDefault->isChecked();
    QDialog::accept();
}

bool COwnerPasswordDialog::Ask(QWidget* parent, OwnerPasswordQuestion& question)
{
    COwnerPasswordDialog dialog(parent);
    dialog.SetQuestion(question);
    // Goes through CPromptRunner rather than exec(), so that a running CJobEventLoop can host the
    // dialog, or answer Rejected without showing it once a quit was requested.
    if (CPromptRunner::Exec(dialog) != QDialog::Accepted)
        return false;
    question = dialog.Committed();
    return true;
}

/*
 * Asks what to do about a destination PDF that already exists: rename it, overwrite it, skip it or
 * take a typed name. Ask() fills the dialog from the question, runs it and writes the answer back
 * only when it was accepted. While the dialog is open the checked radio button is the real choice;
 * accept() copies it and the name into the members, once a typed name has passed CheckNewFileName.
 */
#include "engine/ui/CDestinationExistsDialog.h"

#include "controls/dialogs/CMessageBox.h"
#include "controls/dialogs/CPromptRunner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Get New PDF File Name");
// Refused in a typed name so that files stay portable.
const QString kForbidden = QStringLiteral("\\/:*?\"<>|");

} // namespace

CDestinationExistsDialog::CDestinationExistsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(kCaption);

    auto* nameBox = new QGroupBox(QStringLiteral("Destination PDF File"), this);
    m_existingLabel = new QLabel(nameBox);
    m_existingLabel->setMinimumWidth(320);
    (new QVBoxLayout(nameBox))->addWidget(m_existingLabel);

    auto* choiceBox = new QGroupBox(QStringLiteral("When Destination PDF File Exist"), this);
    auto* choiceLayout = new QVBoxLayout(choiceBox);
    m_choices = new QButtonGroup(this);
    const char* const texts[] = {"Auto rename the PDF file", "Overwrite the PDF file", "Skip building the PDF file",
                                 "Enter a new PDF file name"};
    // The index becomes the button's id, so the order of the texts must match the values from
    // ExistsAutoRename to ExistsAskNewName.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(texts[i]), choiceBox);
        m_choices->addButton(button, i);
        choiceLayout->addWidget(button);
    }
    m_overwrite = qobject_cast<QRadioButton*>(m_choices->button(ExistsOverwrite));
    m_newNameEdit = new QLineEdit(choiceBox);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_newNameEdit);
    nameRow->addWidget(new QLabel(QStringLiteral(".pdf"), choiceBox));
    choiceLayout->addLayout(nameRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDestinationExistsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDestinationExistsDialog::reject);
    // This signal comes from clicks, not from setChecked(), which is why SetChoice updates the
    // name field itself.
    connect(m_choices, &QButtonGroup::idClicked, this, [this] {
        UpdateNewNameEdit();
        FocusChoice();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameBox);
    layout->addWidget(choiceBox);
    layout->addWidget(buttons);
    // Comes last, as it needs the buttons and the name field to exist.
    SetChoice(m_choice);
}

void CDestinationExistsDialog::SetExistingPath(const QString& fileName)
{
    m_existingName = fileName;
    const QString text = fileName + QStringLiteral(" already exist.");
    m_existingLabel->setToolTip(text);
    // A long name loses its middle, so its start and the closing words stay readable within 320
    // pixels; the tooltip has the whole text.
    m_existingLabel->setText(QFontMetrics(m_existingLabel->font()).elidedText(text, Qt::ElideMiddle, 320));
}

void CDestinationExistsDialog::SetHasPdfSources(bool hasPdfSources)
{
    m_overwrite->setEnabled(!hasPdfSources);
    // Disabling a checked button leaves it checked, so the choice is moved to a new name. A later
    // call with false enables Overwrite again but doesn't bring the old choice back.
    if (hasPdfSources && m_choices->checkedId() == ExistsOverwrite)
        SetChoice(ExistsAskNewName);
}

void CDestinationExistsDialog::SetChoice(int choice)
{
    // A number out of range, such as -1, becomes ExistsAskNewName, so the lookup below finds a
    // button.
    m_choice = choice >= ExistsAutoRename && choice <= ExistsAskNewName ? choice : ExistsAskNewName;
    m_choices->button(m_choice)->setChecked(true);
    UpdateNewNameEdit();
}

void CDestinationExistsDialog::SetNewFileName(const QString& name)
{
    m_newFileName = name;
    m_newNameEdit->setText(name);
}

void CDestinationExistsDialog::UpdateNewNameEdit()
{
    m_newNameEdit->setEnabled(m_choices->checkedId() == ExistsAskNewName);
}

void CDestinationExistsDialog::FocusChoice()
{
    // The field is enabled just for the new-name choice, so UpdateNewNameEdit has to run first.
    // Selecting the text lets typing replace the offered name.
    if (m_newNameEdit->isEnabled()) {
        m_newNameEdit->setFocus();
        m_newNameEdit->selectAll();
    } else if (QAbstractButton* chosen = m_choices->checkedButton()) {
        chosen->setFocus();
    }
}

void CDestinationExistsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Ask() sets the choice before the dialog is shown, so the focus is placed here to match it.
    FocusChoice();
}

// An empty result means the name can be used. A missing name gives a text with isError false,
// which accept() shows as a warning; a forbidden or null character sets isError to true. "report"
// passes, "a:b" is refused at the colon.
QString CDestinationExistsDialog::CheckNewFileName(const QString& name, bool* isError)
{
    if (isError)
        *isError = false;
    if (name.isEmpty())
        return QStringLiteral("Please enter PDF file name.");
    for (QChar c : name) {
        if (kForbidden.contains(c) || c.isNull()) {
            if (isError)
                *isError = true;
            return QStringLiteral("File name can't include following characters:\n\\ / : * ? \" < > |");
        }
    }
    return QString();
}

void CDestinationExistsDialog::accept()
{
    const int choice = m_choices->checkedId();
    if (choice == ExistsAskNewName) {
        bool isError = false;
        const QString refusal = CheckNewFileName(m_newNameEdit->text(), &isError);
        if (!refusal.isEmpty()) {
            MessageRequest request;
            request.text = refusal;
            request.caption = kCaption;
            request.icon = isError ? MessageIcon::Error : MessageIcon::Warning;
            CMessageBox::Show(this, request);
            m_newNameEdit->setFocus();
            m_newNameEdit->selectAll();
            // The dialog stays open for another try, and the members keep their old values.
            return;
        }
    }
    m_choice = choice;
    // The text is taken over whatever the choice, but has been checked only for ExistsAskNewName.
    m_newFileName = m_newNameEdit->text();
    QDialog::accept();
}

bool CDestinationExistsDialog::Ask(QWidget* parent, DestinationExistsQuestion& question)
{
    CDestinationExistsDialog dialog(parent);
    dialog.SetExistingPath(question.ExistingFileName);
    dialog.SetChoice(question.Choice);
    dialog.SetNewFileName(question.NewFileName);
    // Follows SetChoice because it looks at the checked button: a question that comes with
    // ExistsOverwrite and DisableOverwrite opens on the new name.
    dialog.SetHasPdfSources(question.DisableOverwrite);
    QApplication::beep();
    if (CPromptRunner::Exec(dialog) != QDialog::Accepted)
        return false;
    question.Choice = dialog.GetChoice();
    question.NewFileName = dialog.GetNewFileName();
    return true;
}

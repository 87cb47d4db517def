/*
 * Edits a tool's job options in a working copy and publishes them to a committed copy on
 * acceptance. Exchange binds the controls to the working values; TakeValues runs it from controls
 * to values and ShowValues the other way, so both directions cover the same fields. ShowOptions
 * fills the controls before the dialog appears, OnOk takes, checks and commits in that order, and
 * OnCancel copies the committed values back. Accepting and rejecting both end in done(), which
 * announces the closing.
 */
#include "tools/CPDFToolOptionsDialog.h"

#include "controls/dialogs/CMessageBox.h"
#include "engine/tools/PDFToolDescriptor.h"
#include "settings/CPDFSettingsExchange.h"
#include "settings/CSpinArrows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Builds controls but loads no values: ExchangeOptions is virtual, and a derived override cannot
// be reached from here. ShowOptions fills them later.
CPDFToolOptionsDialog::CPDFToolOptionsDialog(PDFToolKind tool, QWidget* page)
    : QDialog(page)
{
    setWindowTitle(PDFToolDescriptor::For(tool).OptionsCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    m_groups = new QVBoxLayout;
    layout->addLayout(m_groups);
    layout->addWidget(MakePasswordGroup(tool));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    for (QPushButton* button : {ok, cancel}) {
        // Neither is the default button: Return is handled as "&Ok" below.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // The dialog follows its size hint, so it grows when a tool adds groups, and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &CPDFToolOptionsDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &CPDFToolOptionsDialog::OnCancel);
}

CPDFToolOptionsDialog::~CPDFToolOptionsDialog() = default;

QWidget* CPDFToolOptionsDialog::MakePasswordGroup(PDFToolKind tool)
{
    auto* group = new QGroupBox(QStringLiteral("Secured PDF Loading Mode"), this);
    auto* grid = new QGridLayout(group);
    const QString activity = PDFToolDescriptor::For(tool).SecuredActivity;
    m_askEach = new QRadioButton(QStringLiteral("Enter owner password individually when ") + activity, group);
    m_applyGiven = new QRadioButton(QStringLiteral("Apply following owner password when ") + activity, group);
    m_askEach->setObjectName(QStringLiteral("askEachPassword"));
    m_applyGiven->setObjectName(QStringLiteral("applyPassword"));
    m_password = new QLineEdit(group);
    m_confirmation = new QLineEdit(group);
    m_password->setObjectName(QStringLiteral("password"));
    m_confirmation->setObjectName(QStringLiteral("confirmation"));
    for (QLineEdit* edit : {m_password, m_confirmation})
        edit->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_askEach, 0, 0, 1, 3);
    grid->addWidget(m_applyGiven, 1, 0, 1, 3);
    // The radio buttons span all three columns; this empty first column indents the labels beneath
    // them.
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(new QLabel(QStringLiteral("Password:"), group), 2, 1);
    grid->addWidget(m_password, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Confirm:"), group), 3, 1);
    grid->addWidget(m_confirmation, 3, 2);
    // clicked is not emitted by setChecked, so ShowValues has to call UpdateControls itself.
    for (QRadioButton* radio : {m_askEach, m_applyGiven})
        connect(radio, &QRadioButton::clicked, this, &CPDFToolOptionsDialog::UpdateControls);
    return group;
}

QWidget* CPDFToolOptionsDialog::MakeNumberField(QLineEdit*& edit, std::function<void(int)> step, QWidget* parent)
{
    auto* field = new QWidget(parent);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    edit = new QLineEdit(field);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Lets through digits of any length and also an empty text; the range is not checked here.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 11);
    auto* arrows = new CSpinArrows(field);
    arrows->SetStepHandler(std::move(step));
    row->addWidget(edit);
    row->addWidget(arrows);
    return field;
}

void CPDFToolOptionsDialog::AddGroup(QWidget* group)
{
    m_groups->addWidget(group);
}

void CPDFToolOptionsDialog::ExchangeOptions(CPDFSettingsExchange&, ToolJobOptions&)
{
}

// Reads the radio button rather than m_working, which still holds the old choice when a click
// arrives.
void CPDFToolOptionsDialog::UpdateControls()
{
    const bool given = m_applyGiven->isChecked();
    m_password->setEnabled(given);
    m_confirmation->setEnabled(given);
}

// The tool's fields come first, so a bad one among them is met before the password fields.
void CPDFToolOptionsDialog::Exchange(CPDFSettingsExchange& exchange)
{
    ExchangeOptions(exchange, m_working);
    exchange.Radio({m_askEach, m_applyGiven}, m_working.OwnerPasswordMode);
    exchange.Text(m_password, m_working.OwnerPassword);
    exchange.Text(m_confirmation, m_workingConfirmation);
}

// After a failure m_working may already hold the fields before the bad one; m_committed is
// untouched.
bool CPDFToolOptionsDialog::TakeValues()
{
    CPDFSettingsExchange exchange(true);
    Exchange(exchange);
    return !exchange.Failed();
}

void CPDFToolOptionsDialog::ShowValues()
{
    CPDFSettingsExchange exchange(false);
    Exchange(exchange);
    UpdateControls();
}

void CPDFToolOptionsDialog::StepValue(int ToolJobOptions::*value, int step)
{
    TakeValues();
    int& number = m_working.*value;
    // With step -1, 2 becomes 1 and 1 stays 1; with step +1, 5 becomes 6.
    if (step > 0)
        ++number;
    else if (number >= 2)
        --number;
    ShowValues();
}

// Working values left by a failed OnOk or by an arrow step reappear here; text that was never
// taken is overwritten.
void CPDFToolOptionsDialog::ShowOptions()
{
    ShowValues();
    emit Opened();
    show();
    raise();
    activateWindow();
}

// Reads m_working, so TakeValues must have run. In mode 1, two empty texts ask for a password,
// "abc" with an empty confirmation is a mismatch, and "abc" twice passes.
bool CPDFToolOptionsDialog::CheckPasswords()
{
    if (m_working.OwnerPasswordMode != 1)
        return true;
    QString text;
    if (m_working.OwnerPassword.isEmpty() && m_workingConfirmation.isEmpty())
        text = QStringLiteral("Please enter owner password.");
    else if (m_working.OwnerPassword != m_workingConfirmation)
        text = QStringLiteral("Owner password do not match, please enter again.");
    else
        return true;
    MessageRequest request;
    request.text = text;
    request.caption = windowTitle();
    request.icon = MessageIcon::Warning;
    CMessageBox::Show(this, request);
    return false;
}

void CPDFToolOptionsDialog::Commit()
{
    // Texts typed while the first choice is checked are dropped; a password
    // committed earlier stays.
    if (m_working.OwnerPasswordMode != 1) {
        // With "abc" committed and "xyz" typed in another mode, both copies end up holding "abc".
        m_working.OwnerPassword = m_committed.OwnerPassword;
        m_workingConfirmation = m_committedConfirmation;
    }
    m_committed = m_working;
    m_committedConfirmation = m_workingConfirmation;
}

void CPDFToolOptionsDialog::OnOk()
{
    if (!TakeValues() || !CheckPasswords())
        return;
    Commit();
    accept();
}

// Escape goes to reject() without passing here, which is why the working values survive it.
void CPDFToolOptionsDialog::OnCancel()
{
    m_working = m_committed;
    m_workingConfirmation = m_committedConfirmation;
    reject();
}

void CPDFToolOptionsDialog::done(int result)
{
    // Read before QDialog::done hides the dialog; a call on a hidden dialog then emits no
    // Closed().
    const bool wasVisible = isVisible();
    QDialog::done(result);
    if (wasVisible)
        emit Closed();
}

void CPDFToolOptionsDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries KeypadModifier. Return with Ctrl, Shift or Alt goes to
    // QDialog instead.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            OnOk();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

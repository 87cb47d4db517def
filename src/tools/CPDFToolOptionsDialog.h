#pragma once

#include "engine/base/ToolJobOptions.h"

#include <QDialog>

#include <functional>

class CPDFSettingsExchange;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

// The options dialog of a PDF tool: one design for the four tools. Every
// option exists twice, a committed value that the job reads and a working
// value bound to the controls. "&Ok" (and Return) takes the controls into
// the working values, checks them and commits them; "&Cancel" sets the
// working values back to the committed ones; the close box and Escape
// change no value. Every close path emits Closed(), after which the page
// enables the tools window again.
//
// The dialog holds the "Secured PDF Loading Mode" group; a tool adds its
// own groups above it and exchanges their values in ExchangeOptions.
// Modeless, a child of its page that blocks the tools window while open.
class CPDFToolOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    CPDFToolOptionsDialog(PDFToolKind tool, QWidget* page);
    ~CPDFToolOptionsDialog() override;

    // Shows the working values and the dialog; emits Opened().
    void ShowOptions();

    const ToolJobOptions& Committed() const { return m_committed; }
    const ToolJobOptions& Working() const { return m_working; }
    int GetOwnerPasswordMode() const { return m_committed.OwnerPasswordMode; }
    QString GetOwnerPassword() const { return m_committed.OwnerPassword; }

    // A right-aligned field of digits with its arrows beside it; `step`
    // receives +1 (up) or -1 (down).
    static QWidget* MakeNumberField(QLineEdit*& edit, std::function<void(int step)> step, QWidget* parent);

    void OnOk();
    void OnCancel();

signals:
    void Opened();
    void Closed();

public slots:
    void done(int result) override;

protected:
    // The tool's groups go above the password group, in order.
    void AddGroup(QWidget* group);
    // Moves the tool's own values between `values` and the controls.
    virtual void ExchangeOptions(CPDFSettingsExchange& exchange, ToolJobOptions& values);
    // Enables the controls that belong to the checked choices.
    virtual void UpdateControls();

    // Controls into the working values, stopping at the first field that
    // fails its check (told to the user). False when one failed.
    bool TakeValues();
    // The working values into the controls.
    void ShowValues();
    // An arrow of a number field: the fields are taken (a failure is told
    // and the step goes on), `value` moves by one (never below 1, with no
    // upper stop: the next check refuses what is too large) and every field
    // shows its working value again.
    void StepValue(int ToolJobOptions::*value, int step);

    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* MakePasswordGroup(PDFToolKind tool);
    void Exchange(CPDFSettingsExchange& exchange);
    bool CheckPasswords();
    void Commit();

    ToolJobOptions m_committed;
    ToolJobOptions m_working;
    QString m_committedConfirmation;
    QString m_workingConfirmation;

    QVBoxLayout* m_groups = nullptr;
    QRadioButton* m_askEach = nullptr;
    QRadioButton* m_applyGiven = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
};

#pragma once

#include "engine/sources/CSourcePdfOpener.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// "Enter PDF File Password": a view over an OwnerPasswordQuestion. GUI
// thread only; a job reaches it through IOwnerPasswordPrompt. OK refuses
// empty and unequal passwords with a message and stays open; with the skip
// box ticked it accepts without a password.
class COwnerPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit COwnerPasswordDialog(QWidget* parent = nullptr);

    void SetCurrentFile(const QString& path);
    void SetQuestion(const OwnerPasswordQuestion& question);
    // The committed values: those of the last accepted OK.
    QString GetPassword() const { return m_committed.Password; }
    bool IsSkipChecked() const { return m_committed.Skip; }
    bool IsSetAsDefaultChecked() const { return m_committed.SetAsDefault; }
    const OwnerPasswordQuestion& Committed() const { return m_committed; }

    // Loads the question, runs the dialog modally and, on OK, writes the
    // answer back. Returns true on OK.
    static bool Ask(QWidget* parent, OwnerPasswordQuestion& question);

    // Why the typed passwords are refused ("" when accepted).
    static QString CheckPasswords(const QString& password, const QString& confirmation);

    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* ConfirmationEdit() const { return m_confirmation; }
    QCheckBox* SkipBox() const { return m_skip; }

public slots:
    void accept() override;

private:
    QLabel* m_currentFile = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QCheckBox* m_setAsDefault = nullptr;
    QCheckBox* m_skip = nullptr;
    OwnerPasswordQuestion m_committed;
};

#pragma once

#include "engine/naming/IDestinationExistsPrompt.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

// The "Get New PDF File Name" dialog: a view over a DestinationExistsQuestion.
// GUI thread only; a job reaches it through IDestinationExistsPrompt.
class CDestinationExistsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CDestinationExistsDialog(QWidget* parent = nullptr);

    void SetExistingPath(const QString& fileName);
    void SetHasPdfSources(bool hasPdfSources);
    void SetChoice(int choice);
    void SetNewFileName(const QString& name);
    int GetChoice() const { return m_choice; }
    QString GetNewFileName() const { return m_newFileName; }

    // Loads the question, runs the dialog modally and, on OK, writes the
    // answer back. Returns true on OK.
    static bool Ask(QWidget* parent, DestinationExistsQuestion& question);

    // Why a typed name is refused ("" when it is acceptable), and whether
    // that is an error (forbidden characters) rather than a warning.
    static QString CheckNewFileName(const QString& name, bool* isError = nullptr);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateNewNameEdit();
    // The cursor goes where the choice takes input: the name field when a
    // new name is asked for, else the chosen button.
    void FocusChoice();

    QLabel* m_existingLabel = nullptr;
    QButtonGroup* m_choices = nullptr;
    QRadioButton* m_overwrite = nullptr;
    QLineEdit* m_newNameEdit = nullptr;
    QString m_existingName;
    int m_choice = ExistsAskNewName;
    QString m_newFileName;
};

#pragma once

#include "controls/combos/THistoryCombo.h"

#include <QComboBox>

// A drop-down combo whose list is the history of texts the user entered,
// newest first, kept in the profile, with completion of typed text from
// the list. The address bar's combo: its entries are paths, so they compare
// case included.
class CHistoryCombo : public THistoryCombo<QComboBox>
{
    Q_OBJECT
public:
    explicit CHistoryCombo(bool sortingAllowed = false, QWidget* parent = nullptr);
    ~CHistoryCombo() override;

    // The combo's edit field; the address bar installs its own with SetEditCtrl.
    QLineEdit* GetEditCtrl() const { return lineEdit(); }

    // The save of existing paths also keeps the computer's own caption,
    // which is recognised in any case.
    bool KeepOnSave(const QString& entry, CBoundedPathQuery::Kind kind) const override;
    virtual bool IsMyComputerPath(const QString& text) const;

    // The caption that stands for the computer in the folder tree.
    static void SetMyComputerCaption(const QString& caption);
    static QString GetMyComputerCaption();
};

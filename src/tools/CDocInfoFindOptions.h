#pragma once

#include "engine/tools/CDocInfoSearchTerms.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The "Find Options" group of the finder page and of Search PDF: "Field
// type:", "Find what:", "Match case" and "Match whole word only", and on
// the finder page "Look in subfolders". Its values live as long as it.
class CDocInfoFindOptions : public QGroupBox
{
    Q_OBJECT
public:
    explicit CDocInfoFindOptions(bool withSubfolders, QWidget* parent = nullptr);

    // The terms of the phrase with the chosen field and boxes.
    CDocInfoSearchTerms Terms() const;
    bool HasTerms() const;
    bool LookInSubfolders() const;

private:
    QComboBox* m_field;
    QLineEdit* m_phrase;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWord;
    QCheckBox* m_subfolders = nullptr;
};

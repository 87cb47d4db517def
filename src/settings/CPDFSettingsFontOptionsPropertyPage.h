#pragma once

#include "settings/CPDFSettingsPropertyPage.h"

#include <QList>

class CFontListBox;
class QAbstractButton;
class QCheckBox;
class QPushButton;

// "Font Embedding": whether the fonts of headers, footers and watermarks
// are embedded (the selected ones, or all that are used), subset or whole,
// and the selected faces, picked from the installed ones. A saved face
// that is no longer installed stays selected and reaches the build, but
// is not shown.
class CPDFSettingsFontOptionsPropertyPage
    : public TPDFSettingsPropertyPage<FontOptionsValues, &PDFSettingsSnapshot::FontOptions>
{
public:
    CPDFSettingsFontOptionsPropertyPage();

protected:
    void BuildControls(QWidget* window) override;
    void DoDataExchange(CPDFSettingsExchange& exchange) override;
    void OnInitDialog() override;

private:
    void ApplyEmbedRules();
    void ApplyListRule();
    void ApplyButtonRule();
    void OnAdd();
    void OnRemove();

    QCheckBox* m_embed = nullptr;
    QCheckBox* m_subset = nullptr;
    QList<QAbstractButton*> m_mode;
    CFontListBox* m_installed = nullptr;
    CFontListBox* m_selected = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
};

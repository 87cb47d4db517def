#pragma once

#include "engine/base/ToolJobOptions.h"

#include <QGroupBox>

#include <functional>

class CPDFSettingsExchange;
class CPageNumberEdit;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The page choices of the page extractor and the page remover: pages
// from one page to another, a preset (all, first, last, odd, even ...),
// or a typed page-number list such as "1, 3, 6-20, 8-2, -18, 6-".
// The group only shows and takes values; its dialog keeps them.
class CPageChoicesGroup : public QGroupBox
{
    Q_OBJECT

public:
    // `removing`: the remover's texts and presets, else the extractor's.
    CPageChoicesGroup(bool removing, QWidget* parent);

    // The range-mode radios; the fields, in the order From, To, preset, list.
    void ExchangeRangeMode(CPDFSettingsExchange& exchange, ToolJobOptions& values);
    void ExchangeFields(CPDFSettingsExchange& exchange, ToolJobOptions& values);
    // Enables the controls of the checked range mode.
    void UpdateControls();

    // Called when a range-mode radio is clicked, and with the field
    // (&ToolJobOptions::FromPage or ::ToPage) and step of an arrow.
    void SetHandlers(std::function<void()> rangeModeClicked,
                     std::function<void(int ToolJobOptions::*field, int step)> stepped);

    static QStringList PresetItems(bool removing);

private:
    QRadioButton* m_fromTo;
    QRadioButton* m_preset;
    QRadioButton* m_list;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QWidget* m_fromField;
    QWidget* m_toField;
    QComboBox* m_presets;
    CPageNumberEdit* m_pageList;
    std::function<void()> m_rangeModeClicked;
    std::function<void(int ToolJobOptions::*, int)> m_stepped;
};

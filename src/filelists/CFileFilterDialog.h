#pragma once

#include "filelists/CFileTypeFilter.h"

#include <QDialog>
#include <QString>

#include <array>

class QAbstractButton;
class QCheckBox;
class QRadioButton;

// "File Filter": all files, or only the ticked ones of seven types. It only
// holds and edits the choice; its owner copies the values after OK. The
// values live in the object between openings; Cancel keeps them as they were.
class CFileFilterDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CFileFilterDialog(QWidget* parent = nullptr);
    ~CFileFilterDialog() override;

    // Shows the dialog modally: QDialog::Accepted after OK, when the values
    // are those of the controls.
    int DoModal();

    bool IsShowAllFiles() const { return m_filterType == 0; }
    int GetFilterType() const { return m_filterType; }
    int GetShowJPG() const { return m_show[0]; }
    int GetShowJP2() const { return m_show[1]; }
    int GetShowTIF() const { return m_show[2]; }
    int GetShowBMP() const { return m_show[3]; }
    int GetShowPNG() const { return m_show[4]; }
    int GetShowGIF() const { return m_show[5]; }
    int GetShowPDF() const { return m_show[6]; }
    int GetFilterAutomatically() const { return m_filterAutomatically; }

    void SetFilterType(int type) { m_filterType = type; }
    void SetShowJPG(int value) { m_show[0] = value; }
    void SetShowJP2(int value) { m_show[1] = value; }
    void SetShowTIF(int value) { m_show[2] = value; }
    void SetShowBMP(int value) { m_show[3] = value; }
    void SetShowPNG(int value) { m_show[4] = value; }
    void SetShowGIF(int value) { m_show[5] = value; }
    void SetShowPDF(int value) { m_show[6] = value; }
    void SetTypeFlag(CFileTypeFilter::Type type, int value) { m_show[type] = value; }
    void SetFilterAutomatically(int value) { m_filterAutomatically = value; }
    void SetAutoFilterOptionEnabled(int enabled) { m_autoOptionEnabled = enabled; }

    // The profile: a missing or empty section loads nothing; saving writes
    // only after a load named a section.
    void LoadSettings(const QString& section, const QString& prefix);
    void SaveSettings() const;

    // The type flags in the order of CFileTypeFilter::Type.
    const std::array<int, CFileTypeFilter::kTypeCount>& TypeFlags() const { return m_show; }

    // The controls, for the dialog's own use and for tests.
    QRadioButton* ShowAllButton() const { return m_showAllButton; }
    QRadioButton* ApplyCriteriaButton() const { return m_applyButton; }
    QCheckBox* TypeBox(int type) const { return m_typeBoxes[type]; }
    QCheckBox* AutomaticBox() const { return m_automaticBox; }

    // OK: takes the controls' states.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void setTypeBoxesEnabled(bool enabled);

    QString m_section;
    QString m_prefix;
    int m_autoOptionEnabled = 1;
    int m_filterType = 0;
    std::array<int, CFileTypeFilter::kTypeCount> m_show{};
    int m_filterAutomatically = 1;

    QRadioButton* m_showAllButton = nullptr;
    QRadioButton* m_applyButton = nullptr;
    std::array<QCheckBox*, CFileTypeFilter::kTypeCount> m_typeBoxes{};
    QCheckBox* m_automaticBox = nullptr;
};

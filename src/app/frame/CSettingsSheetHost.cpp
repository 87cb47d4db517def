/*
 * Passes requests on to the one settings sheet it refers to and keeps no copy of the settings. The
 * general values are read from GetCommittedSettings, while the three setters go through the
 * sheet's general property page.
 */
#include "app/frame/CSettingsSheetHost.h"

#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsPropertySheet.h"

#include <QDialog>

CSettingsSheetHost::CSettingsSheetHost(CPDFSettingsPropertySheet& sheet)
    : m_sheet(sheet)
{
}

IPDFSettingsSheet* CSettingsSheetHost::JobSettings()
{
    // The sheet itself serves as the interface; the caller gets a borrowed pointer and must not
    // delete it.
    return &m_sheet;
}

GeneralSettingsValues CSettingsSheetHost::CommittedGeneral() const
{
    return m_sheet.GetCommittedSettings().General;
}

void CSettingsSheetHost::SetCommittedBuildMode(int mode)
{
    m_sheet.GetGeneralPropertyPage()->SetBuildMode(mode);
}

void CSettingsSheetHost::SetCommittedDestinationNameOption(int option)
{
    m_sheet.GetGeneralPropertyPage()->SetDestinationPDFFileNameOptions(option);
}

void CSettingsSheetHost::SetCommittedDestinationName(const QString& name)
{
    m_sheet.GetGeneralPropertyPage()->SetDestinationPDFFileNameString(name);
}

bool CSettingsSheetHost::RunSheet(QWidget* parent)
{
    // Any result other than Accepted counts as false.
    return m_sheet.DoModal(parent) == QDialog::Accepted;
}

void CSettingsSheetHost::LoadPDFSettings()
{
    m_sheet.LoadPDFSettings();
}

void CSettingsSheetHost::SavePDFSettings()
{
    m_sheet.SavePDFSettings();
}

std::unique_ptr<CPDFSettingsFileJob> CSettingsSheetHost::LoadSettingsFromFile(const QString& path)
{
    // The job belongs to the caller, and dropping the pointer destroys it; TakeLoadedSettings is a
    // separate call for the caller to make.
    return m_sheet.LoadSettingsFromFile(path);
}

void CSettingsSheetHost::TakeLoadedSettings(const QMap<QString, QVariant>& values)
{
    m_sheet.TakeLoadedSettings(values);
}

std::unique_ptr<CPDFSettingsFileJob> CSettingsSheetHost::SaveSettingsToFile(const QString& path)
{
    return m_sheet.SaveSettingsToFile(path);
}

QStringList CSettingsSheetHost::UnreadablePasswords() const
{
    return m_sheet.UnreadablePasswords();
}

QString CSettingsSheetHost::UnreadablePasswordsReason() const
{
    return m_sheet.UnreadablePasswordsReason();
}

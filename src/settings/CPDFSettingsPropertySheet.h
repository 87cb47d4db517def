#pragma once

#include "engine/job/IPDFSettingsSheet.h"
#include "settings/CPDFSettingsTable.h"
#include "settings/IPDFSettingsFileStore.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CPDFSettingsDocumentInfoPropertyPage;
class CPDFSettingsFontOptionsPropertyPage;
class CPDFSettingsGeneralPropertyPage;
class CPDFSettingsImageLayoutPropertyPage;
class CPDFSettingsMultipageTIFFImagePropertyPage;
class CPDFSettingsPDFOptimizeOptionsPropertyPage;
class CPDFSettingsPDFPageHeaderFooterPropertyPage;
class CPDFSettingsPDFWatermarksPropertyPage;
class CPDFSettingsPDFViewerOptionsPropertyPage;
class CPDFSettingsPageOptionsPropertyPage;
class CPDFSettingsPDFSecurityPropertyPage;
class CPDFSettingsPropertyPage;
class CPDFSettingsSheetDialog;
class IPasswordProtector;
class IPDFSettingsMainFrame;
class QWidget;

// Every PDF setting: eleven pages, loaded from the profile once at start
// and saved when the main window closes; OK in the sheet changes only the
// pages' committed values, which the next job takes at once. GUI thread.
class CPDFSettingsPropertySheet : public IPDFSettingsSheet, public IPDFSettingsFileStore
{
public:
    explicit CPDFSettingsPropertySheet(int startPage = 0);
    ~CPDFSettingsPropertySheet() override;

    CPDFSettingsPropertySheet(const CPDFSettingsPropertySheet&) = delete;
    CPDFSettingsPropertySheet& operator=(const CPDFSettingsPropertySheet&) = delete;

    // The main frame's active list and folder, for the General page; the
    // caller keeps it alive as long as the sheet.
    void SetMainFrame(IPDFSettingsMainFrame* mainFrame);
    // How passwords are kept: the user's key by default. The caller keeps
    // another protector alive as long as the sheet.
    void SetPasswordProtector(IPasswordProtector* protector);

    // The pages, never null, as long as the sheet lives.
    CPDFSettingsGeneralPropertyPage* GetGeneralPropertyPage() const;
    CPDFSettingsPageOptionsPropertyPage* GetPageOptionsPropertyPage() const;
    CPDFSettingsDocumentInfoPropertyPage* GetDocumentInfoPropertyPage() const;
    CPDFSettingsPDFSecurityPropertyPage* GetPDFSecurityPropertyPage() const;
    CPDFSettingsImageLayoutPropertyPage* GetImageLayoutPropertyPage() const;
    CPDFSettingsPDFViewerOptionsPropertyPage* GetPDFViewerOptionsPropertyPage() const;
    CPDFSettingsPDFOptimizeOptionsPropertyPage* GetPDFOptimizeOptionsPropertyPage() const;
    CPDFSettingsPDFPageHeaderFooterPropertyPage* GetPDFPageHeaderFooterPropertyPage() const;
    CPDFSettingsFontOptionsPropertyPage* GetFontOptionsPropertyPage() const;
    CPDFSettingsMultipageTIFFImagePropertyPage* GetMultipageTIFFImagePropertyPage() const;
    CPDFSettingsPDFWatermarksPropertyPage* GetPDFWatermarksPropertyPage() const;
    CPDFSettingsPropertyPage* GetPage(PDFSettingsPage page) const;

    // Every page from the profile, or into it, in the sheet's order. The
    // profile's file is written by whoever saves it (CProfileStore::Flush).
    void LoadPDFSettings() override;
    void SavePDFSettings() override;

    // The profile's "Settings" to a project file, or back from one. A
    // failure, with its reason, leaves the file or the profile unchanged.
    std::unique_ptr<CPDFSettingsFileJob> SaveSettingsToFile(const QString& path) override;
    std::unique_ptr<CPDFSettingsFileJob> LoadSettingsFromFile(const QString& path) override;
    void TakeLoadedSettings(const QMap<QString, QVariant>& values) override;
    QStringList UnreadablePasswords() const override;
    QString UnreadablePasswordsReason() const override;

    // Runs the sheet modally; QDialog::Accepted after OK.
    int DoModal(QWidget* parent);
    // The sheet's window for one run, not yet shown.
    std::unique_ptr<CPDFSettingsSheetDialog> CreateSheetDialog(QWidget* parent);

    PDFSettingsSnapshot GetCommittedSettings() const override;
    std::shared_ptr<IStoredPasswordOpener> GetStoredPasswordOpener() const override;

private:
    std::array<std::unique_ptr<CPDFSettingsPropertyPage>, kPDFSettingsPageCount> m_pages;
    std::unique_ptr<IPasswordProtector> m_protector;
    IPasswordProtector* m_currentProtector = nullptr;
    int m_startPage;
    IPDFSettingsMainFrame* m_mainFrame = nullptr;
};

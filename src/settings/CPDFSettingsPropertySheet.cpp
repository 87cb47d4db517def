/*
 * Owns the settings pages and passes whole-sheet work on to them: loading, saving, sharing the
 * password protector and gathering a snapshot of committed values. A page is found by its
 * PDFSettingsPage value, used directly as an index into m_pages. The pages outlive each dialog,
 * which borrows them for one run and leaves its outcome in their committed values. Project files
 * work on the profile store and not on the pages, so LoadPDFSettings and SavePDFSettings are the
 * bridge between the two.
 */
#include "settings/CPDFSettingsPropertySheet.h"

#include "controls/fonts/CFontFaceCatalogue.h"
#include "platform/CProfileStore.h"
#include "settings/CPasswordProtector.h"
#include "settings/CPDFSettingsDocumentInfoPropertyPage.h"
#include "settings/CPDFSettingsFontOptionsPropertyPage.h"
#include "settings/CPDFSettingsGeneralPropertyPage.h"
#include "settings/CPDFSettingsImageLayoutPropertyPage.h"
#include "settings/CPDFSettingsMultipageTIFFImagePropertyPage.h"
#include "settings/CPDFSettingsPageOptionsPropertyPage.h"
#include "settings/CPDFSettingsPDFOptimizeOptionsPropertyPage.h"
#include "settings/CPDFSettingsPDFPageHeaderFooterPropertyPage.h"
#include "settings/CPDFSettingsPDFSecurityPropertyPage.h"
#include "settings/CPDFSettingsPDFViewerOptionsPropertyPage.h"
#include "settings/CPDFSettingsPDFWatermarksPropertyPage.h"
#include "settings/CPDFSettingsProjectFile.h"
#include "settings/CPDFSettingsSheetDialog.h"
#include "settings/IPasswordProtector.h"
#include "settings/IPDFSettingsMainFrame.h"

CPDFSettingsPropertySheet::CPDFSettingsPropertySheet(int startPage)
    : m_protector(std::make_unique<CPasswordProtector>())
    , m_startPage(startPage)
{
    auto general = std::make_unique<CPDFSettingsGeneralPropertyPage>();
    // Taken before the move below empties `general`. The page itself stays at the same address, so
    // the TIFF page can be handed this pointer.
    CPDFSettingsGeneralPropertyPage* generalPage = general.get();
    // The position of each page must equal its PDFSettingsPage value: GetPage indexes by it and
    // the typed getters cast without a check. The same order is the one in which the dialog lists
    // the pages and applies them, and m_startPage counts in it.
    m_pages = {
        std::move(general),
        std::make_unique<CPDFSettingsPageOptionsPropertyPage>(),
        std::make_unique<CPDFSettingsDocumentInfoPropertyPage>(),
        std::make_unique<CPDFSettingsPDFSecurityPropertyPage>(),
        std::make_unique<CPDFSettingsImageLayoutPropertyPage>(),
        std::make_unique<CPDFSettingsPDFViewerOptionsPropertyPage>(),
        std::make_unique<CPDFSettingsPDFOptimizeOptionsPropertyPage>(),
        std::make_unique<CPDFSettingsPDFPageHeaderFooterPropertyPage>(),
        std::make_unique<CPDFSettingsFontOptionsPropertyPage>(),
        std::make_unique<CPDFSettingsMultipageTIFFImagePropertyPage>(generalPage),
        std::make_unique<CPDFSettingsPDFWatermarksPropertyPage>(),
    };
    // Comes after the pages exist, because the protector is handed to each of them and they start
    // with none.
    SetPasswordProtector(m_protector.get());
}

CPDFSettingsPropertySheet::~CPDFSettingsPropertySheet() = default;

void CPDFSettingsPropertySheet::SetMainFrame(IPDFSettingsMainFrame* mainFrame)
{
    m_mainFrame = mainFrame;
    GetGeneralPropertyPage()->SetMainFrame(mainFrame);
}

void CPDFSettingsPropertySheet::SetPasswordProtector(IPasswordProtector* protector)
{
    // Kept here too, since the sheet itself asks it for LookAhead and for the password opener.
    // Replacing it does not free the default one, which m_protector owns until the sheet goes.
    // Loading and saving a page use the protector set at that moment, so another one has to be set
    // before LoadPDFSettings to take part in it.
    m_currentProtector = protector;
    for (const auto& page : m_pages)
        page->SetPasswordProtector(protector);
}

CPDFSettingsGeneralPropertyPage* CPDFSettingsPropertySheet::GetGeneralPropertyPage() const
{
    return static_cast<CPDFSettingsGeneralPropertyPage*>(GetPage(PDFSettingsPage::General));
}

CPDFSettingsPageOptionsPropertyPage* CPDFSettingsPropertySheet::GetPageOptionsPropertyPage() const
{
    return static_cast<CPDFSettingsPageOptionsPropertyPage*>(GetPage(PDFSettingsPage::PageOptions));
}

CPDFSettingsDocumentInfoPropertyPage* CPDFSettingsPropertySheet::GetDocumentInfoPropertyPage() const
{
    return static_cast<CPDFSettingsDocumentInfoPropertyPage*>(GetPage(PDFSettingsPage::DocumentInfo));
}

CPDFSettingsPDFSecurityPropertyPage* CPDFSettingsPropertySheet::GetPDFSecurityPropertyPage() const
{
    return static_cast<CPDFSettingsPDFSecurityPropertyPage*>(GetPage(PDFSettingsPage::Security));
}

CPDFSettingsImageLayoutPropertyPage* CPDFSettingsPropertySheet::GetImageLayoutPropertyPage() const
{
    return static_cast<CPDFSettingsImageLayoutPropertyPage*>(GetPage(PDFSettingsPage::ImageLayout));
}

CPDFSettingsPDFViewerOptionsPropertyPage* CPDFSettingsPropertySheet::GetPDFViewerOptionsPropertyPage() const
{
    return static_cast<CPDFSettingsPDFViewerOptionsPropertyPage*>(GetPage(PDFSettingsPage::ViewerOptions));
}

CPDFSettingsPDFOptimizeOptionsPropertyPage* CPDFSettingsPropertySheet::GetPDFOptimizeOptionsPropertyPage() const
{
    return static_cast<CPDFSettingsPDFOptimizeOptionsPropertyPage*>(GetPage(PDFSettingsPage::OptimizeOptions));
}

CPDFSettingsPDFPageHeaderFooterPropertyPage* CPDFSettingsPropertySheet::GetPDFPageHeaderFooterPropertyPage() const
{
    return static_cast<CPDFSettingsPDFPageHeaderFooterPropertyPage*>(GetPage(PDFSettingsPage::HeaderFooter));
}

CPDFSettingsFontOptionsPropertyPage* CPDFSettingsPropertySheet::GetFontOptionsPropertyPage() const
{
    return static_cast<CPDFSettingsFontOptionsPropertyPage*>(GetPage(PDFSettingsPage::FontOptions));
}

CPDFSettingsMultipageTIFFImagePropertyPage* CPDFSettingsPropertySheet::GetMultipageTIFFImagePropertyPage() const
{
    return static_cast<CPDFSettingsMultipageTIFFImagePropertyPage*>(GetPage(PDFSettingsPage::MultipageTIFF));
}

CPDFSettingsPDFWatermarksPropertyPage* CPDFSettingsPropertySheet::GetPDFWatermarksPropertyPage() const
{
    return static_cast<CPDFSettingsPDFWatermarksPropertyPage*>(GetPage(PDFSettingsPage::Watermarks));
}

CPDFSettingsPropertyPage* CPDFSettingsPropertySheet::GetPage(PDFSettingsPage page) const
{
    // A value past the last page makes at() throw std::out_of_range instead of reading beyond the
    // array.
    return m_pages.at(size_t(page)).get();
}

void CPDFSettingsPropertySheet::LoadPDFSettings()
{
    // Section and prefix are looked up by the page's own id, not by its position. Loading replaces
    // working values as well as committed ones and does not refresh controls that are already
    // shown.
    for (const auto& page : m_pages)
        page->LoadFromProfile(CPDFSettingsTable::Section(page->Id()), CPDFSettingsTable::Prefix(page->Id()));
}

void CPDFSettingsPropertySheet::SavePDFSettings()
{
    // Pages without a loaded section skip themselves, so saving before LoadPDFSettings writes
    // nothing.
    for (const auto& page : m_pages)
        page->SaveToProfile();
}

std::unique_ptr<CPDFSettingsFileJob> CPDFSettingsPropertySheet::SaveSettingsToFile(const QString& path)
{
    // The values come from the profile store, not from the pages: what a page has committed must
    // go through SavePDFSettings first to be in the file.
    return CPDFSettingsFileJob::Save(path, CPDFSettingsProjectFile::Values(CProfileStore::Current()));
}

std::unique_ptr<CPDFSettingsFileJob> CPDFSettingsPropertySheet::LoadSettingsFromFile(const QString& path)
{
    // The job gets the path alone; the profile is changed later, when its values are handed to
    // TakeLoadedSettings.
    return CPDFSettingsFileJob::Load(path);
}

void CPDFSettingsPropertySheet::TakeLoadedSettings(const QMap<QString, QVariant>& values)
{
    // Changes the profile store only. The pages keep their old values until LoadPDFSettings runs,
    // and a SavePDFSettings before that would write those old values back.
    CPDFSettingsProjectFile::Replace(CProfileStore::Current(), values);
}

QStringList CPDFSettingsPropertySheet::UnreadablePasswords() const
{
    return GetCommittedSettings().Security.UnreadablePasswords;
}

QString CPDFSettingsPropertySheet::UnreadablePasswordsReason() const
{
    return GetCommittedSettings().Security.UnreadableReason;
}

std::unique_ptr<CPDFSettingsSheetDialog> CPDFSettingsPropertySheet::CreateSheetDialog(QWidget* parent)
{
    // The font pages list the installed faces: read them while the user is
    // still on the first page.
    CFontFaceCatalogue::Prefetch(true, FontFaces::configFile());
    // Passwords whose keyring had not answered when they were read may
    // open now; this waits for nothing.
    GetPDFSecurityPropertyPage()->ReopenUnreadable();
    if (m_currentProtector)
        m_currentProtector->LookAhead();
    // The dialog gets plain pointers while ownership stays in m_pages, so it must not outlive this
    // sheet. A start page outside the list is turned into the first page by the dialog.
    std::vector<CPDFSettingsPropertyPage*> shown;
    for (const auto& page : m_pages)
        shown.push_back(page.get());
    return std::make_unique<CPDFSettingsSheetDialog>(shown, m_startPage, parent);
}

int CPDFSettingsPropertySheet::DoModal(QWidget* parent)
{
    // Lives until the end of this call. By then done() has destroyed the page windows, and the
    // result of the run is in the pages' committed values.
    const std::unique_ptr<CPDFSettingsSheetDialog> dialog = CreateSheetDialog(parent);
    if (parent)
        dialog->setWindowIcon(parent->windowIcon());
    return dialog->exec();
}

PDFSettingsSnapshot CPDFSettingsPropertySheet::GetCommittedSettings() const
{
    // Starts from the defaults, and each page fills in its own part. Edits in an open dialog are
    // left out until OK commits them.
    PDFSettingsSnapshot values;
    for (const auto& page : m_pages)
        page->StoreCommitted(values);
    // Comes from the General page's own getter and is set after the loop, so it replaces whatever
    // a page stored there.
    values.ActiveFileList = GetGeneralPropertyPage()->GetLastActiveFileList();
    return values;
}

std::shared_ptr<IStoredPasswordOpener> CPDFSettingsPropertySheet::GetStoredPasswordOpener() const
{
    const QMap<QString, QByteArray> stored = GetPDFSecurityPropertyPage()->UnreadableStored();
    // Null in two cases, with no protector set or with no unreadable password left, so callers
    // must test the result.
    return m_currentProtector && !stored.isEmpty() ? m_currentProtector->Opener(stored) : nullptr;
}

/*
 * Declares an adapter that implements ISettingsSheetHost on top of a CPDFSettingsPropertySheet, so
 * that code using the interface need not name the sheet class.
 */
#pragma once

#include "app/frame/ISettingsSheetHost.h"

// A forward declaration is enough for a reference, so this header need not include the sheet's
// own.
class CPDFSettingsPropertySheet;

// The main window's view of the PDF settings sheet.
class CSettingsSheetHost : public ISettingsSheetHost
{
public:
    // The sheet must outlive the host.
    explicit CSettingsSheetHost(CPDFSettingsPropertySheet& sheet);

    IPDFSettingsSheet* JobSettings() override;
    GeneralSettingsValues CommittedGeneral() const override;
    void SetCommittedBuildMode(int mode) override;
    void SetCommittedDestinationNameOption(int option) override;
    void SetCommittedDestinationName(const QString& name) override;
    bool RunSheet(QWidget* parent) override;
    void LoadPDFSettings() override;
    void SavePDFSettings() override;
    std::unique_ptr<CPDFSettingsFileJob> LoadSettingsFromFile(const QString& path) override;
    void TakeLoadedSettings(const QMap<QString, QVariant>& values) override;
    std::unique_ptr<CPDFSettingsFileJob> SaveSettingsToFile(const QString& path) override;
    QStringList UnreadablePasswords() const override;
    QString UnreadablePasswordsReason() const override;

private:
    // Not owned; being a reference, it cannot be switched to another sheet later.
    CPDFSettingsPropertySheet& m_sheet;
};

/*
 * One object plays both the settings host and the job's settings, over a single snapshot in
 * memory. JobSettings() hands out this same object, so a value set through the SetCommitted
 * methods is in the next snapshot that is read. Requests to load or save a file get a job that
 * carries a failed result.
 */
#pragma once

#include "app/frame/ISettingsSheetHost.h"
#include "engine/job/IPDFSettingsSheet.h"

// The settings the main window uses while no settings sheet is set: the
// pages' defaults, held in memory. Runs no sheet and stores nothing.
class CDefaultSettingsHost : public ISettingsSheetHost, public IPDFSettingsSheet
{
public:
    // Valid only as long as this host lives.
    IPDFSettingsSheet* JobSettings() override { return this; }
    PDFSettingsSnapshot GetCommittedSettings() const override { return m_settings; }

    GeneralSettingsValues CommittedGeneral() const override { return m_settings.General; }
    void SetCommittedBuildMode(int mode) override { m_settings.General.BuildMode = mode; }
    void SetCommittedDestinationNameOption(int option) override
    {
        m_settings.General.DestinationPDFFileNameOptions = option;
    }
    void SetCommittedDestinationName(const QString& name) override
    {
        m_settings.General.DestinationPDFFileNameString = name;
    }

    bool RunSheet(QWidget*) override { return false; }
    void LoadPDFSettings() override { }
    void SavePDFSettings() override { }
    std::unique_ptr<CPDFSettingsFileJob> LoadSettingsFromFile(const QString& path) override
    {
        // The caller gets a job rather than null, so it can read the failure and its text from the
        // result.
        return CPDFSettingsFileJob::Decided(CPDFSettingsFileJob::Kind::Load, path, Unkept());
    }
    void TakeLoadedSettings(const QMap<QString, QVariant>&) override { }
    std::unique_ptr<CPDFSettingsFileJob> SaveSettingsToFile(const QString& path) override
    {
        return CPDFSettingsFileJob::Decided(CPDFSettingsFileJob::Kind::Save, path, Unkept());
    }

    // Writable access to the snapshot itself: a change takes effect at the next read, with no
    // commit step.
    PDFSettingsSnapshot& Settings() { return m_settings; }

private:
    static SettingsFileResult Unkept()
    {
        return SettingsFileResult::Failed(QStringLiteral("no settings are kept in this run"));
    }

    PDFSettingsSnapshot m_settings;
};

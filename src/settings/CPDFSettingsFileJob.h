#pragma once

#include "platform/CDiskJobOf.h"
#include "settings/SettingsFileResult.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

// What a project-file save or load did.
struct CPDFSettingsFileOutcome : CDiskJob::Outcome {
    QMap<QString, QVariant> Values; // what a load read, by path below "Settings"

    void Merge(CPDFSettingsFileOutcome&& step);
};

// Saving the settings to a project file, or reading one, as a disk job of
// one step: a disk that holds the file holds only the worker. It ends
// done, not done (Reason says why, in words for "\"file\": why."),
// cancelled (nothing was changed; Reason says why when the disk held the
// file then), or left to the disk (a save the disk holds while it replaces
// the file: it may yet be done).
//
// A save writes the whole text under a temporary name in the file's folder
// and only then replaces the file; a cancel that comes before the
// replacing began stops it, even while the disk still holds the worker,
// so the old file stays as it was. A load changes nothing: the caller
// takes its values once it is done.
class CPDFSettingsFileJob : public CDiskJobOf<CPDFSettingsFileOutcome>
{
public:
    enum class Kind { Save, Load };

    // `settings`: the values to write, as CPDFSettingsProjectFile::Values
    // gives them.
    static std::unique_ptr<CPDFSettingsFileJob> Save(const QString& path, QMap<QString, QVariant> settings);
    static std::unique_ptr<CPDFSettingsFileJob> Load(const QString& path);
    // A job whose outcome is known before it starts (a run that keeps no
    // settings): it ends so once started, and touches no disk.
    static std::unique_ptr<CPDFSettingsFileJob> Decided(Kind kind, const QString& path,
                                                        const SettingsFileResult& result);

    Kind GetKind() const { return m_kind; }
    QString Path() const { return Where(); }

private:
    CPDFSettingsFileJob(Kind kind, const QString& path, Step step);

    Kind m_kind;
};

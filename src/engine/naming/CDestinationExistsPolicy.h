#pragma once

#include "engine/base/DestinationPlacement.h"
#include "engine/naming/IDestinationExistsPrompt.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CTargetFolder;

// The existing-file policy of one job. The remembered answer of the
// question holds for the rest of the job. A job never overwrites one of its
// own sources: such an overwrite turns into the question, with "Overwrite"
// disabled.
class CDestinationExistsPolicy
{
public:
    enum JobKind { BuildJob, ToolJob };

    // `configuredOption`: the general page's option (builds; tools always
    // ask until answered). `sourcePaths`: every source of the job.
    // `hasPdfSources`: the job's type filter takes PDF files.
    CDestinationExistsPolicy(JobKind kind, int configuredOption, const QStringList& sourcePaths, bool hasPdfSources,
                             IDestinationExistsPrompt* prompt);

    void ResetRememberedExistsChoice() { m_remembered = -1; }
    int GetRememberedExistsChoice() const { return m_remembered; }

    // The policy for an existing file at `path`.
    int GetExistsPolicy(const QString& path) const;
    bool IsDestinationASource(const QString& path) const;

    // Asks; returns the path to go on with, or "" when the user cancelled.
    QString AskDestinationExists(const QString& path);

    struct Resolution {
        QString Path; // where to write; "" when skipped
        bool Skip = false; // nothing is to be written for this destination
        bool Overwrite = false; // Path exists and is to be replaced
        // No numbered name up to kMaxNumberedName was free (Path ""): the
        // destination cannot be made.
        bool NoFreeName = false;
    };
    // The most numbered names one destination tries.
    static constexpr int kMaxNumberedName = 9999;

    // The loop over numbered names, answers and new names for one
    // destination whose first name is `firstName`. It ends as skipped when
    // the job is cancelled. Names are looked up in the destination's
    // folder as the job opened it (see PlacementFor).
    Resolution ResolveDestination(const QString& firstName);
    // The same loop for a destination whose name `taken` (first resolved
    // from `firstName`) was taken while its document was written.
    Resolution ResolveTakenName(const QString& firstName, const QString& taken);
    // How the document at `path`, a path this policy resolved, is put in
    // place: in its folder as opened when its first name was resolved,
    // replacing only under Overwrite, and with this policy applied again
    // when its name is taken meanwhile.
    DestinationPlacement PlacementFor(const QString& path);

    // Whether the job has been cancelled; asked by every loop.
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    // Test seam: how the loop sees whether a file exists.
    void SetFileExistsForTesting(std::function<bool(const QString&)> exists) { m_exists = std::move(exists); }

    // The form in which paths are compared: the canonical path of a file
    // that exists, else the cleaned absolute path.
    static QString CanonicalPath(const QString& path);
    // The two paths name one file: the same canonical path (case counts),
    // or, for files that exist, the same device and inode (a hard link).
    static bool IsSameFile(const QString& a, const QString& b);

private:
    Resolution Resolve(const QString& firstName, QString path, bool exists);
    std::shared_ptr<const CTargetFolder> FolderOf(const QString& path);
    bool ExistsInItsFolder(const QString& path);

    JobKind m_kind;
    int m_configuredOption;
    QStringList m_canonicalSources;
    bool m_hasPdfSources;
    IDestinationExistsPrompt* m_prompt;
    int m_remembered = -1;
    DestinationExistsQuestion m_question;
    std::function<bool(const QString&)> m_exists;
    std::function<bool()> m_cancelled;
    // The destination folders used last, the latest first (null: could not
    // be opened). A name is looked up and written in the folder as opened
    // once, and only a few stay open, however many folders a job writes to.
    static constexpr size_t kOpenFolders = 4;
    std::vector<std::pair<QString, std::shared_ptr<const CTargetFolder>>> m_folders;
    // The first name each resolved path came from.
    QHash<QString, QString> m_firstNames;
};

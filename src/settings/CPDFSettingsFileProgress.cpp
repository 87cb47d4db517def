#include "settings/CPDFSettingsFileProgress.h"

#include <QProgressDialog>
#include <QWidget>

#include <utility>

namespace {

using Kind = CPDFSettingsFileJob::Kind;

QString runningText(Kind kind, const QString& path)
{
    return kind == Kind::Save ? QStringLiteral("Saving PDF settings to \"%1\"...").arg(path)
                              : QStringLiteral("Loading PDF settings from \"%1\"...").arg(path);
}

} // namespace

CPDFSettingsFileProgress::CPDFSettingsFileProgress(std::unique_ptr<CPDFSettingsFileJob> job, QWidget* owner)
    // A window of its own, not modal: the owner, disabled meanwhile, takes
    // no input but may still be closed (the program then ends without the
    // job's answer, as it ends with a file dialog open).
    : CDiskJobProgress(std::move(job), QString(), QString(), nullptr)
    , m_owner(owner)
{
    Dialog()->setLabelText(runningText(Job()->GetKind(), Job()->Path()));
    Dialog()->setWindowTitle(Caption(Job()->GetKind()));
}

bool CPDFSettingsFileProgress::Run()
{
    return CDiskJobProgress::Run(m_owner);
}

QString CPDFSettingsFileProgress::Caption(Kind kind)
{
    // Not the caption of the message that tells how it went.
    return kind == Kind::Save ? QStringLiteral("Saving Settings") : QStringLiteral("Loading Settings");
}

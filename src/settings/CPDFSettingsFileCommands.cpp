/*
 * Takes a project file's load or save from the file dialog to the closing message. The two command
 * handlers get a path from ChooseProjectFile and go on only when it is not empty. LoadSettings and
 * SaveSettings then get a disk job from the sheet, let a progress window run it, and read the
 * outcome only after Run() returned true. A load hands its values to the sheet after the job is
 * done, while a save stores the pages in the profile before the job is made.
 */
#include "settings/CPDFSettingsFileCommands.h"

#include "controls/dialogs/CKvFileDialog.h"
#include "controls/dialogs/CMessageBox.h"
#include "platform/CProfileStore.h"
#include "platform/LocalFileName.h"
#include "settings/CPDFSettingsFileProgress.h"

namespace {

using Ending = CPDFSettingsFileJob::Ending;

// The message, and under it the file and why it failed.
QString withReason(const QString& text, const QString& path, const QString& reason)
{
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // not filled in a second time.
    return text + QStringLiteral("\n\n\"%1\": %2.").arg(path, reason);
}

} // namespace

CPDFSettingsFileCommands::CPDFSettingsFileCommands(IPDFSettingsFileStore& store, QWidget* owner)
    : m_sheet(store)
    , m_owner(owner)
{
}

CPDFSettingsFileCommands::~CPDFSettingsFileCommands() = default;

QString CPDFSettingsFileCommands::ChooseProjectFile(bool open)
{
    if (m_chooser)
        return m_chooser(open);
    // A load accepts only a file that exists. A save may name a new file and asks before an
    // existing one is overwritten.
    const unsigned flags =
        open ? CKvFileDialog::OFN_HIDEREADONLY | CKvFileDialog::OFN_PATHMUSTEXIST | CKvFileDialog::OFN_FILEMUSTEXIST
             : CKvFileDialog::OFN_HIDEREADONLY | CKvFileDialog::OFN_OVERWRITEPROMPT | CKvFileDialog::OFN_PATHMUSTEXIST;
    CKvFileDialog dialog(open, QStringLiteral("vmp"), QString(), flags, QStringLiteral("Project Files (*.vmp)|*.vmp||"),
                         m_owner);
    dialog.SetDisabledOwner(m_owner);
    return dialog.DoModal() == CKvFileDialog::IDOK ? dialog.GetResultPath() : QString();
}

void CPDFSettingsFileCommands::OnLoadSettings()
{
    const QString path = ChooseProjectFile(true);
    if (!path.isEmpty())
        LoadSettings(path);
}

void CPDFSettingsFileCommands::OnSaveSettings()
{
    const QString path = ChooseProjectFile(false);
    if (!path.isEmpty())
        SaveSettings(path);
}

void CPDFSettingsFileCommands::LoadSettings(const QString& path)
{
    const QString caption = QStringLiteral("Load Settings");
    CPDFSettingsFileProgress progress(m_sheet.LoadSettingsFromFile(path), m_owner);
    // False means the program is quitting, so the outcome is not read and no message appears.
    if (!progress.Run())
        return;
    const CPDFSettingsFileJob::Outcome& outcome = progress.Job()->GetOutcome();
    // This covers a cancel as well as a refusal: a cancel without a reason ends silently, one with
    // a reason is reported like a failure.
    if (outcome.ending != Ending::Done) {
        // A refused file changed nothing: the pages keep this session's
        // values, which the profile may not hold yet.
        if (!outcome.Reason.isEmpty())
            CMessageBox::Show(m_owner, withReason(QStringLiteral("Can't load PDF settings."), path, outcome.Reason),
                              caption, MessageIcon::Warning);
        return;
    }
    // The sheet must have the values before the pages are loaded, or the pages would take the
    // settings from before. The unreadable passwords are asked for after both steps.
    m_sheet.TakeLoadedSettings(outcome.Values);
    m_sheet.LoadPDFSettings();
    const QString loaded = QStringLiteral("PDF settings load from file successful.");
    const QStringList unreadable = m_sheet.UnreadablePasswords();
    if (unreadable.isEmpty()) {
        CMessageBox::Show(m_owner, loaded, caption, MessageIcon::Information);
        return;
    }
    CMessageBox::Show(
        m_owner,
        loaded
            + QStringLiteral("\n\nThese passwords of the file could not be decrypted and load empty: %1 (%2).\n"
                             "Please enter them again in \"PDF Security\" settings; until then a build that "
                             "needs them stops.")
                  .arg(PasswordNames(unreadable).join(QStringLiteral(", ")), m_sheet.UnreadablePasswordsReason()),
        caption, MessageIcon::Warning);
}

// Walks the fixed table and not the argument, so the names come in table order, a repeated value
// gives one name and an unknown one gives none. For example, "OwnerPassword" followed by
// "UserPassword" returns "user password", "owner password".
QStringList CPDFSettingsFileCommands::PasswordNames(const QStringList& valueNames)
{
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("UserPassword"), QStringLiteral("user password")},
        {QStringLiteral("UserPasswordConfirm"), QStringLiteral("user password confirmation")},
        {QStringLiteral("OwnerPassword"), QStringLiteral("owner password")},
        {QStringLiteral("OwnerPasswordConfirm"), QStringLiteral("owner password confirmation")},
    };
    QStringList said;
    for (const auto& [value, name] : names) {
        if (valueNames.contains(value))
            said << name;
    }
    return said;
}

void CPDFSettingsFileCommands::SaveSettings(const QString& path)
{
    const QString caption = QStringLiteral("Save Settings");
    // The pages go to the profile before the file job is made, so they stay stored there even when
    // the file can't be written.
    m_sheet.SavePDFSettings();
    CProfileStore::Current().FlushInBackground();
    CPDFSettingsFileProgress progress(m_sheet.SaveSettingsToFile(path), m_owner);
    if (!progress.Run())
        return;
    const CPDFSettingsFileJob::Outcome& outcome = progress.Job()->GetOutcome();
    switch (outcome.ending) {
    case Ending::Done:
        CMessageBox::Show(m_owner, QStringLiteral("PDF settings save to file successful."), caption,
                          MessageIcon::Information);
        return;
    // Kept apart from a failure because the end is still open: the message must not say that the
    // old file was kept.
    case Ending::LeftToTheDisk:
        CMessageBox::Show(m_owner,
                          QStringLiteral("Can't save PDF settings now. The disk %1 does not answer: \"%2\" may still "
                                         "be written when it does.")
                              .arg(LocalFileName::Display(outcome.HeldPlace), path),
                          caption, MessageIcon::Warning);
        return;
    case Ending::NotDone:
    case Ending::Cancelled:
        // A cancel the disk did not hold up left the old file, as the user asked.
        if (!outcome.Reason.isEmpty())
            CMessageBox::Show(m_owner, withReason(QStringLiteral("Can't save PDF settings."), path, outcome.Reason),
                              caption, MessageIcon::Warning);
        return;
    }
}

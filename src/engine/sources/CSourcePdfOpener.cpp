/*
 * Opens source PDF files for a job, trying no password first, then the remembered one, then
 * whatever the user enters. The password, the skip choice and the cache of parsed files last from
 * one file to the next, so an answer given for one source affects later ones. Reset prepares the
 * opener for a job and ReleaseFiles drops the cached files at its end. The quiet static open uses
 * none of this state.
 */
#include "engine/sources/CSourcePdfOpener.h"

#include "engine/base/BoundedText.h"
#include "engine/base/IJobPrompts.h"
#include "pdflib/PdfLib.h"

namespace {

// Parsed files kept between the documents of a job: the file being split and
// the one before it.
constexpr int SourceCacheFiles = 2;

} // namespace

CSourcePdfOpener::CSourcePdfOpener()
    : m_sourceCache(PDF_new_source_cache(SourceCacheFiles))
{
}

CSourcePdfOpener::~CSourcePdfOpener() = default;

void CSourcePdfOpener::Reset(const QString& password, bool passwordForAll, RetryRule rule)
{
    // A fresh cache takes the place of the old one, so the opener stays usable after Reset and
    // after ReleaseFiles.
    m_sourceCache = PDF_new_source_cache(SourceCacheFiles);
    m_password = password;
    m_passwordForAll = passwordForAll;
    m_rule = rule;
}

void CSourcePdfOpener::ReleaseFiles()
{
    m_sourceCache = PDF_new_source_cache(SourceCacheFiles);
}

void CSourcePdfOpener::SetPrompts(IOwnerPasswordPrompt* prompt, IJobPrompts* messages)
{
    m_prompt = prompt;
    m_messages = messages;
}

std::string CSourcePdfOpener::PasswordOption(const QString& password)
{
    return "password=" + PdfLibQuote(password.toUtf8().toStdString());
}

int CSourcePdfOpener::Open(PDF* pdf, const std::string& path, const QString& password)
{
    const std::string options = password.isEmpty() ? std::string() : PasswordOption(password);
    // The cache must be attached before the open, since each output document of a job brings its
    // own layer object.
    PDF_set_source_cache(pdf, m_sourceCache);
    return PDF_open_pdi(pdf, path.c_str(), options.c_str(), 0);
}

int CSourcePdfOpener::OpenSourcePdfQuietly(PDF* pdf, const QString& path, int* errorNumber)
{
    const int document = PDF_open_pdi(pdf, LibraryPath(path).c_str(), "", 0);
    // The error number is read at once, before another layer call can change it; success gives 0.
    if (errorNumber)
        *errorNumber = document == -1 ? PDF_get_errnum(pdf) : 0;
    return document;
}

void CSourcePdfOpener::ClosePdiDocument(PDF* pdf, int document)
{
    // Accepts the -1 of a failed open, so callers can close without testing the handle.
    if (pdf && document >= 0)
        PDF_close_pdi(pdf, document);
}

bool CSourcePdfOpener::ShouldRetryRemembered() const
{
    if (m_password.isEmpty())
        return false;
    // Under WhenPasswordForAll, a password given for a single file is not tried on the next one,
    // and the user is asked instead.
    return m_rule == RetryRule::WhenRemembered || m_passwordForAll;
}

int CSourcePdfOpener::OpenSourcePdf(PDF* pdf, const QString& path)
{
    const std::string file = LibraryPath(path);
    int document = Open(pdf, file, QString());
    if (document != -1)
        return document;
    // Damage is not cured by a password: only a locked file is asked about.
    if (PDF_get_errnum(pdf) != PdfErrPdiPassword)
        return -1;
    // If the remembered password fails, the question follows without a wrong-password notice, as
    // the user has not typed anything for this file yet.
    if (ShouldRetryRemembered()) {
        document = Open(pdf, file, m_password);
        if (document != -1)
            return document;
    }
    return PromptSourcePdfPassword(pdf, file, path);
}

int CSourcePdfOpener::PromptSourcePdfPassword(PDF* pdf, const std::string& path, const QString& widePath)
{
    int document = -1;
    // A cancelled job asks nothing more: its Cancel also closed the box
    // that said the password was wrong.
    while (document == -1 && !m_question.Skip && m_prompt && !IsCancelled()) {
        // The prompt works on a copy, so a cancelled question leaves the stored one as it was, its
        // file path included.
        OwnerPasswordQuestion answer = m_question;
        answer.CurrentFile = widePath;
        if (!m_prompt->AskOwnerPassword(answer))
            return -1;
        // Stored before the skip test, so a chosen Skip lasts and the loop is not entered for
        // later files.
        m_question = answer;
        // Skip means skip: no password is tried for this file or any later one.
        if (answer.Skip || answer.Password.isEmpty())
            return -1;
        m_passwordForAll = answer.SetAsDefault;
        m_password = answer.Password;
        document = Open(pdf, path, m_password);
        // The password is no longer the obstacle here, so asking again could not help.
        if (document == -1 && PDF_get_errnum(pdf) != PdfErrPdiPassword)
            return -1;
        if (document == -1 && !IsCancelled())
            ShowInvalidPassword();
    }
    return document;
}

void CSourcePdfOpener::ShowInvalidPassword()
{
    // Without a message target the loop simply asks again.
    if (!m_messages)
        return;
    MessageRequest request;
    request.text = QStringLiteral("Current owner password is invalid, please enter again.");
    request.caption = QStringLiteral("Enter PDF Password");
    request.icon = MessageIcon::Warning;
    m_messages->Ask(request);
}

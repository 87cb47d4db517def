#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

struct PDF;
class PdfSourceCache;
class IJobPrompts;

// The state of the "Enter PDF File Password" question. A job reuses it for
// every prompt, so the fields and the skip box keep what was last given.
struct OwnerPasswordQuestion {
    QString CurrentFile; // the path of the source that needs it
    QString Password;
    QString Confirmation;
    bool SetAsDefault = false; // the dialog keeps this box hidden
    bool Skip = false; // skip every protected source from now on
};

// Asks the user for a source's owner password. The implementation shows
// the dialog on the GUI thread and waits; tests script the answers.
class IOwnerPasswordPrompt
{
public:
    virtual ~IOwnerPasswordPrompt() = default;
    // True on OK with the question updated: either Skip is set, or Password
    // is not empty and equals Confirmation. False on Cancel or close, with
    // the question unchanged.
    virtual bool AskOwnerPassword(OwnerPasswordQuestion& question) = 0;
};

// Opens source PDF files for import into a PDF layer object, trying the
// job's remembered owner password and asking for it when the file needs
// one. One opener serves one job, on the job's worker thread; the
// remembered password lives in memory only and is never shown or logged.
class CSourcePdfOpener
{
public:
    // When the remembered password is tried before asking: the build,
    // splitter, extractor and remover try it whenever it is not empty; the
    // merger only while one password applies to all secured files.
    enum class RetryRule { WhenRemembered, WhenPasswordForAll };

    CSourcePdfOpener();
    ~CSourcePdfOpener();
    CSourcePdfOpener(const CSourcePdfOpener&) = delete;
    CSourcePdfOpener& operator=(const CSourcePdfOpener&) = delete;

    // At the start of a job: the password to try first and whether it
    // applies to all secured files. The question keeps its state; the files
    // parsed for the last job are let go.
    void Reset(const QString& password, bool passwordForAll, RetryRule rule);
    // Lets go of the files parsed so far, once the job's outputs are
    // written: called on the job's thread, so that closing them (a wait on
    // a slow or dead disk) never falls to the thread that destroys the job.
    void ReleaseFiles();
    // Without a prompt a file that needs a password just fails. `messages`
    // shows the wrong-password notice; neither is owned.
    void SetPrompts(IOwnerPasswordPrompt* prompt, IJobPrompts* messages);
    // Whether the job has been cancelled: no question opens after that.
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // Opens `path` for import and returns its document handle, or -1 when
    // it stays closed: a damaged or missing file (no question), the prompt
    // cancelled, or protected sources skipped. Only a file that needs its
    // password is asked about; a wrong password says so and asks again. A
    // PdfLibError of the layer travels to the caller. A file opened again
    // by a later document of the job (each part of a split) is not parsed
    // again while it is unchanged.
    int OpenSourcePdf(PDF* pdf, const QString& path);

    // One attempt without a password, never a question. `errorNumber`
    // receives the layer's error number when the file stays closed.
    static int OpenSourcePdfQuietly(PDF* pdf, const QString& path, int* errorNumber = nullptr);
    static void ClosePdiDocument(PDF* pdf, int document);
    // "password={...}": brace-quoted, so blanks and braces stay in the value.
    static std::string PasswordOption(const QString& password);

    const QString& RememberedPassword() const { return m_password; }
    bool IsPasswordForAll() const { return m_passwordForAll; }
    bool SkipsProtectedFiles() const { return m_question.Skip; }

private:
    int Open(PDF* pdf, const std::string& path, const QString& password);
    bool ShouldRetryRemembered() const;
    bool IsCancelled() const { return m_cancelled && m_cancelled(); }
    int PromptSourcePdfPassword(PDF* pdf, const std::string& path, const QString& widePath);
    void ShowInvalidPassword();

    QString m_password;
    bool m_passwordForAll = false;
    RetryRule m_rule = RetryRule::WhenRemembered;
    OwnerPasswordQuestion m_question;
    IOwnerPasswordPrompt* m_prompt = nullptr;
    IJobPrompts* m_messages = nullptr;
    std::function<bool()> m_cancelled;
    std::shared_ptr<PdfSourceCache> m_sourceCache;
};

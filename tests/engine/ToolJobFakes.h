#pragma once

// Plain implementations of what a tool job talks to: the tool page, its
// progress dialog, and scripted password and existing-file questions.

#include "engine/base/ToolJobOptions.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/naming/CDestinationExistsPolicy.h"
#include "engine/sources/CSourcePdfOpener.h"
#include "engine/tools/IPDFToolPage.h"
#include "engine/tools/IToolProgressDialog.h"
#include "engine/tools/ToolJobState.h"

#include <QFileInfo>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

class FakeToolPage : public IPDFToolPage
{
public:
    explicit FakeToolPage(PDFToolKind kind)
        : kind(kind)
    {
    }

    PDFToolKind kind;
    ToolJobOptions options;
    std::vector<DragDropFileItem> items;
    std::vector<int> selected;

    void add(const QString& path)
    {
        DragDropFileItem item;
        item.FullPath = path;
        item.FileName = QFileInfo(path).fileName();
        items.push_back(item);
    }

    PDFToolKind GetToolKind() const override { return kind; }
    std::vector<DragDropFileItem> GetSourceItems(bool allItems) const override
    {
        if (allItems)
            return items;
        std::vector<DragDropFileItem> chosen;
        for (int position : selected)
            chosen.push_back(items.at(static_cast<size_t>(position)));
        return chosen;
    }
    ToolJobOptions GetToolJobOptions() const override { return options; }
};

// The tool's progress dialog: records its messages ("caption|text") and
// progress; a hook runs after each page line so tests can pause or cancel.
class FakeToolDialog : public IToolProgressDialog
{
public:
    explicit FakeToolDialog(PDFToolKind kind)
        : codes(ToolJobStateCodes::For(kind))
        , state(codes.Run, codes.Pause)
    {
    }

    ToolJobStateCodes codes;
    CJobState state;
    QStringList messages;
    QStringList fileLines; // "position count percent"
    int pageLines = 0;
    int fileRange = -1;
    std::function<void(int pageLine)> onPage;

    CJobState& JobState() override { return state; }
    void SetFileRange(int maximum) override { fileRange = maximum; }
    void ShowFiles(const ProgressLine& line) override
    {
        fileLines << QStringLiteral("%1 %2 %3").arg(line.position).arg(line.count, line.percent);
    }
    void SetPageRange(int) override { }
    void ShowPages(const ProgressLine&) override
    {
        ++pageLines;
        if (onPage)
            onPage(pageLines);
    }
    void SetTrayTip(const QString&) override { }
    MessageReply Ask(const MessageRequest& request) override
    {
        messages << request.caption + QLatin1Char('|') + request.text;
        return {MessageResult::Ok, false};
    }
};

// Answers password questions from a script; an empty entry is Cancel.
class ScriptedPasswordPrompt : public IOwnerPasswordPrompt
{
public:
    struct Answer {
        QString password;
        bool skip = false;
        bool setAsDefault = false;
    };
    std::deque<std::optional<Answer>> script;
    QStringList askedFiles;
    // Runs while a question is open, as the user's act on the job.
    std::function<void()> onAsk;

    void answer(const QString& password) { script.push_back(Answer{password}); }
    void skip() { script.push_back(Answer{QString(), true}); }
    void cancel() { script.push_back(std::nullopt); }

    bool AskOwnerPassword(OwnerPasswordQuestion& question) override
    {
        askedFiles << question.CurrentFile;
        if (onAsk)
            onAsk();
        if (script.empty()) {
            ADD_FAILURE() << "unexpected password question about " << question.CurrentFile.toStdString();
            return false;
        }
        const std::optional<Answer> next = script.front();
        script.pop_front();
        if (!next)
            return false;
        question.Password = question.Confirmation = next->password;
        question.Skip = next->skip;
        question.SetAsDefault = next->setAsDefault;
        return true;
    }
};

// Answers "Get New PDF File Name" from a script of choices (and names);
// an empty entry is Cancel.
class ScriptedExistsPrompt : public IDestinationExistsPrompt
{
public:
    struct Answer {
        int choice;
        QString name;
    };
    std::deque<std::optional<Answer>> script;
    std::vector<DestinationExistsQuestion> asked;

    bool AskDestinationExists(DestinationExistsQuestion& question) override
    {
        asked.push_back(question);
        if (script.empty()) {
            ADD_FAILURE() << "unexpected question about " << question.ExistingFileName.toStdString();
            return false;
        }
        const std::optional<Answer> next = script.front();
        script.pop_front();
        if (!next)
            return false;
        question.Choice = next->choice;
        question.NewFileName = next->name;
        return true;
    }
};

// Sets `job` up with `tool`'s sources and runs the tool's driver.
inline ToolJobResult RunToolJob(CCreatingDestinationPDFFileDlg& job, const FakeToolPage& tool, FakeToolDialog& dialog)
{
    switch (tool.kind) {
    case PDFToolKind::Merge: job.SetupMergeJob(tool); return job.MergePdfFiles(dialog);
    case PDFToolKind::Split: job.SetupSplitJob(tool); return job.SplitPdfFiles(dialog);
    case PDFToolKind::Extract: job.SetupExtractJob(tool); return job.ExtractPdfPages(dialog);
    case PDFToolKind::Remove: break;
    }
    job.SetupRemoveJob(tool);
    return job.RemovePdfPages(dialog);
}

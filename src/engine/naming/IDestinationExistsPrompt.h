#pragma once

#include <QString>

// What a job does when its destination file exists. The codes are the
// general page's DestinationPDFFileExistedOption; any other value asks.
enum DestinationPDFFileExistedOption {
    ExistsAutoRename = 0,
    ExistsOverwrite = 1,
    ExistsSkip = 2,
    ExistsAskNewName = 3,
};

// The state of the "Get New PDF File Name" question. A job reuses it for
// every question, so the last accepted choice and name come back.
struct DestinationExistsQuestion {
    QString ExistingFileName; // without folder; for a link, the path of the file it leads to
    bool DisableOverwrite = false;
    int Choice = ExistsAskNewName;
    QString NewFileName; // without extension
};

// Asks the user about an existing destination. The implementation shows
// the dialog on the GUI thread and waits for it; tests script the answers.
class IDestinationExistsPrompt
{
public:
    virtual ~IDestinationExistsPrompt() = default;
    // True on OK, with Choice and NewFileName updated; false on Cancel or
    // close, with the question unchanged.
    virtual bool AskDestinationExists(DestinationExistsQuestion& question) = 0;
};

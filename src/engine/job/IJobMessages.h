#pragma once

#include "MessageRequest.h"

#include <QString>

struct PDF;

// How the engine's pieces below the job reach the user. The job implements
// it: on its worker thread the calls wait for the GUI thread to show the box.
class IJobMessages
{
public:
    virtual ~IJobMessages() = default;

    // The message box that shows a message of this interface.
    static MessageRequest MakeRequest(MessageIcon icon, const QString& caption, const QString& text)
    {
        MessageRequest request;
        request.text = text;
        request.caption = caption;
        request.icon = icon;
        return request;
    }

    virtual void ShowMessage(MessageIcon icon, const QString& caption, const QString& text) = 0;
    // Reports the last error of the PDF layer object `pdf` (its number and
    // message) about `path`, in a box with `caption`.
    virtual void ReportLibraryError(PDF* pdf, const QString& path, const QString& caption) = 0;
};

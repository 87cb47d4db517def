#pragma once

#include "engine/base/DestinationPlacement.h"
#include "pdflib/PdfLib.h"
#include "platform/MessageRequest.h"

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

    // Whether the job has been cancelled: the PDF layer's long work (one
    // large image, one page of a large source, the writing at the close)
    // stops when it turns true. Asked on the worker thread, often: it only
    // reads the job's state. A job that cannot be cancelled keeps false.
    virtual bool IsJobCancelled() { return false; }
    // Progress, 0 to 100, of a document that is written whole when it is
    // closed (fast web view); nothing by default.
    virtual void ShowWriteProgress(int /*percent*/) { }
    // How the document at `destination`, just resolved by the job's policy,
    // is put in place; by default found by path and replacing what is there.
    virtual DestinationPlacement PlacementFor(const QString& /*destination*/) { return {}; }
    // Where the job's documents read font files (PDF_set_font_file_source);
    // empty by default: where they are.
    virtual PdfFontFileSource FontFileSource() { return {}; }
};

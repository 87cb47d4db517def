/*
 * Stands in for the user-facing messages and keeps each one as a single joined string, so a test
 * can compare caption and text in one step.
 */
#pragma once

#include "engine/base/IJobMessages.h"
#include "pdflib/PdfLib.h"

#include <QString>
#include <QStringList>

// Records what the engine would show the user.
class RecordingJobMessages : public IJobMessages
{
public:
    QStringList messages; // "caption|text"
    QStringList libraryErrors; // "caption|number|path"

    void ShowMessage(MessageIcon, const QString& caption, const QString& text) override
    {
        messages << caption + QLatin1Char('|') + text;
    }
    void ReportLibraryError(PDF* pdf, const QString& path, const QString& caption) override
    {
        // The error number is read from the library object during the call, so it is the one
        // current at that moment.
        libraryErrors << caption + QLatin1Char('|') + QString::number(PDF_get_errnum(pdf)) + QLatin1Char('|') + path;
    }
    bool silent() const { return messages.isEmpty() && libraryErrors.isEmpty(); }
    // Puts messages before library errors, whatever order they arrived in.
    QString join(QChar separator) const { return (messages + libraryErrors).join(separator); }
};

#pragma once

#include "IJobMessages.h"
#include "PdfLib.h"

#include <QString>
#include <QStringList>

// Records what the engine would show the user.
class RecordingJobMessages : public IJobMessages
{
public:
    QStringList messages;   // "caption|text"
    QStringList kitErrors;  // "caption|number|path"

    void ShowMessage(MessageIcon, const QString& caption, const QString& text) override
    {
        messages << caption + QLatin1Char('|') + text;
    }
    void ReportKitError(PDF* kit, const QString& path, const QString& caption) override
    {
        kitErrors << caption + QLatin1Char('|') + QString::number(PDF_get_errnum(kit)) + QLatin1Char('|') + path;
    }
    bool silent() const { return messages.isEmpty() && kitErrors.isEmpty(); }
    QString join(QChar separator) const { return (messages + kitErrors).join(separator); }
};

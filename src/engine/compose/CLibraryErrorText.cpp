/*
 * Maps error numbers of the PDF layer to words for the user at two levels of detail. Text builds a
 * full message around the path and the layer's reason, while SourceReason gives a short phrase for
 * a list of sources. IsDestinationError sorts out the errors that concern the output file. The
 * functions keep no state, and numbers they don't know still get an answer.
 */
#include "engine/compose/CLibraryErrorText.h"

#include "engine/base/BoundedText.h"
#include "engine/compose/CDestinationDocument.h"
#include "pdflib/PdfLib.h"

QString CLibraryErrorText::Text(int number, const char* libraryMessage, const QString& path, const char* reason)
{
    switch (number) {
    // A null reason becomes an empty string before it is converted.
    case 1012: return CDestinationDocument::CreateFailedText(path, QString::fromUtf8(reason ? reason : ""));
    // The two-argument arg() fills both places in one pass, so a "%2" in the path is not replaced
    // by the reason. A null or empty reason leads to the full-disk text.
    case 1014:
        // Only a full disk is told as one: any other cause says its own reason.
        if (reason && *reason)
            return QStringLiteral("Couldn't write %1: %2.").arg(path, QString::fromUtf8(reason));
        return QStringLiteral("Couldn't write %1: its disk is full.\nEnsure your free disk space is enough!").arg(path);
    case 1018:
        return QStringLiteral("Another program made %1 while it was being built.\n"
                              "Destination PDF file already exist, skip building it.")
            .arg(path);
    case 1432:
    case 2152:
        return QStringLiteral("Current PDF settings need PDF version 1.5 or above.\nPlease set current PDF version to "
                              "\"PDF 1.5\" or above\nin \"PDF Security -> PDF Security Level\" setting options.");
    case 3204:
        return QStringLiteral("Current PDF file: %1\nhas been protected by user/owner PDF password.\nCan't load it "
                              "successful, skip loading it.")
            .arg(path);
    // Going through LibraryText holds the layer's message to the byte budget; a null message gives
    // an empty text.
    default: return LibraryText(libraryMessage ? libraryMessage : "").toQString();
    }
}

bool CLibraryErrorText::IsDestinationError(int number)
{
    return number == PdfErrCannotCreate || number == PdfErrCannotWrite;
}

QString CLibraryErrorText::SourceReason(int number)
{
    switch (number) {
    // Zero means no error and gives an empty string, unlike an unknown number, which gets the
    // general phrase at the end.
    case 0: return {};
    case PdfErrCannotOpenInput: return QStringLiteral("cannot be read");
    case PdfErrImageUnknown: return QStringLiteral("not an image of a type the program reads");
    case PdfErrImageDamaged: return QStringLiteral("the image is damaged or cut short");
    case PdfErrImageUnsupported: return QStringLiteral("a kind of image the program cannot build");
    // The number comes from PdfLimits, so the text follows the limit if that changes.
    case PdfErrImageTooLarge:
        return QStringLiteral("the image has more than %1 pixels, the limit")
            .arg(QString::number(PdfLimits::ImagePixels));
    case PdfErrNeedsPdf15: return QStringLiteral("needs PDF version 1.5 or above");
    case PdfErrPdiVersion: return QStringLiteral("needs a higher PDF version than the one set");
    case PdfErrPdiDamaged: return QStringLiteral("damaged, or not a PDF file");
    case PdfErrPdiPassword: return QStringLiteral("protected by a password");
    default: return QStringLiteral("could not be loaded");
    }
}

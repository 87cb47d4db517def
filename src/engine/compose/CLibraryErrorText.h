#pragma once

#include <QString>

// The program's words for an error of the PDF layer, as the build and the
// tools show it.
class CLibraryErrorText
{
public:
    // The text for error `number`: the program's own for the errors it
    // knows, else the layer's `libraryMessage` (may be null), cut to the
    // message budget. `path` is the file the error is about; `reason` (may
    // be null) is the layer's why (PDF_get_errreason).
    static QString Text(int number, const char* libraryMessage, const QString& path, const char* reason = nullptr);
    // Whether error `number` is the destination's own (it cannot be made or
    // written: a full disk): the next destination on that disk would fail too.
    static bool IsDestinationError(int number);
    // A few words on why a source with error `number` was not built, for
    // the list of such sources at the end of a build; empty for 0.
    static QString SourceReason(int number);
};

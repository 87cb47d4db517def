#pragma once

#include "platform/CSharedLibrary.h"

#include <tiffio.h>

// libtiff, loaded on the first TIFF file read or converted: a run that
// reads none (a merge, a build of JPEG files, the program's start) never
// maps it nor what it brings (WebP, LERC, JBIG, deflate). The calls keep
// libtiff's own names and types; call them through Calls().
#define VELMORA_TIFF_CALLS(X)                                                                                          \
    X(TIFFClientOpenExt)                                                                                               \
    X(TIFFClose)                                                                                                       \
    X(TIFFComputeStrip)                                                                                                \
    X(TIFFComputeTile)                                                                                                 \
    X(TIFFCurrentDirOffset)                                                                                            \
    X(TIFFFdOpenExt)                                                                                                   \
    X(TIFFGetField)                                                                                                    \
    X(TIFFGetFieldDefaulted)                                                                                           \
    X(TIFFGetStrileByteCount)                                                                                          \
    X(TIFFGetStrileOffset)                                                                                             \
    X(TIFFIsTiled)                                                                                                     \
    X(TIFFNumberOfStrips)                                                                                              \
    X(TIFFNumberOfTiles)                                                                                               \
    X(TIFFOpenExt)                                                                                                     \
    X(TIFFOpenOptionsAlloc)                                                                                            \
    X(TIFFOpenOptionsFree)                                                                                             \
    X(TIFFOpenOptionsSetErrorHandlerExtR)                                                                              \
    X(TIFFOpenOptionsSetWarningHandlerExtR)                                                                            \
    X(TIFFRGBAImageBegin)                                                                                              \
    X(TIFFRGBAImageEnd)                                                                                                \
    X(TIFFRGBAImageGet)                                                                                                \
    X(TIFFRGBAImageOK)                                                                                                 \
    X(TIFFRawStripSize)                                                                                                \
    X(TIFFReadBufferSetup)                                                                                             \
    X(TIFFReadDirectory)                                                                                               \
    X(TIFFReadEncodedStrip)                                                                                            \
    X(TIFFReadEncodedTile)                                                                                             \
    X(TIFFReadRawStrip)                                                                                                \
    X(TIFFReadScanline)                                                                                                \
    X(TIFFScanlineSize)                                                                                                \
    X(TIFFSetField)                                                                                                    \
    X(TIFFStripSize)                                                                                                   \
    X(TIFFTileSize)                                                                                                    \
    X(TIFFWriteDirectory)                                                                                              \
    X(TIFFWriteEncodedStrip)

class CTiffLibrary
{
public:
    // The loaded calls, or null when libtiff cannot be loaded (no TIFF file
    // can be read then; say so where a file is opened). Loaded once, on the
    // first call from any thread; kept for the run.
    static const CTiffLibrary* Get();
    // The loaded calls, once Get() has found them (a file was opened).
    static const CTiffLibrary& Calls() { return *Get(); }

    VELMORA_CALL_TABLE(VELMORA_TIFF_CALLS)

    static constexpr const char* kFileName = "libtiff.so.6";
};

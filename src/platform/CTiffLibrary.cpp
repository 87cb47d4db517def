#include "CTiffLibrary.h"

#include "CSharedLibrary.h"

const CTiffLibrary* CTiffLibrary::Get()
{
    static const CTiffLibrary* const loaded = [] {
        static CTiffLibrary library;
        return library.Load() ? &library : nullptr;
    }();
    return loaded;
}

bool CTiffLibrary::Load()
{
    static const CSharedLibrary library(kFileName);
    bool found = library.IsOpen();
#define VELMORA_TIFF_RESOLVE(name) found = found && library.Resolve(#name, name);
    VELMORA_TIFF_CALLS(VELMORA_TIFF_RESOLVE)
#undef VELMORA_TIFF_RESOLVE
    return found;
}

#include "CTiffLibrary.h"

const CTiffLibrary* CTiffLibrary::Get()
{
    return CSharedLibrary::Load<CTiffLibrary>(kFileName);
}

bool CTiffLibrary::Resolve(const CSharedLibrary& library)
{
    bool found = true;
    VELMORA_TIFF_CALLS(VELMORA_CALL_RESOLVE)
    return found;
}

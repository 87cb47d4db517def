#include "settings/CKeyringLibrary.h"

namespace {

// The keyring library's stable name; it brings GIO and GObject with it.
const char* const kLibraryName = "libsecret-1.so.0";

} // namespace

const CKeyringLibrary* CKeyringLibrary::Get()
{
    return CSharedLibrary::Load<CKeyringLibrary>(kLibraryName);
}

bool CKeyringLibrary::Resolve(const CSharedLibrary& library)
{
    bool found = library.Resolve("g_object_ref", objectRef) && library.Resolve("g_object_unref", objectUnref);
#define VELMORA_KEYRING_RESOLVE(member, name) found = found && library.Resolve(#name, member);
    VELMORA_KEYRING_CALLS(VELMORA_KEYRING_RESOLVE)
#undef VELMORA_KEYRING_RESOLVE
    return found;
}

#include "CKeyringLibrary.h"

#include <dlfcn.h>

namespace {

// The keyring library's stable name; it brings GIO and GObject with it.
const char* const kLibraryName = "libsecret-1.so.0";

template <typename Call>
bool resolve(void* library, const char* name, Call& call)
{
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

} // namespace

const CKeyringLibrary* CKeyringLibrary::Get()
{
    static const CKeyringLibrary* const loaded = [] {
        static CKeyringLibrary library;
        return library.Load() ? &library : nullptr;
    }();
    return loaded;
}

bool CKeyringLibrary::Load()
{
    // Never closed: GIO's threads and types live as long as the process.
    void* library = dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return false;
    // dlsym on the handle also finds the calls of what the library brings.
    return resolve(library, "g_bus_get", busGet) && resolve(library, "g_bus_get_finish", busGetFinish)
           && resolve(library, "g_bus_get_sync", busGetSync)
           && resolve(library, "g_dbus_connection_set_exit_on_close", setExitOnClose)
           && resolve(library, "g_dbus_connection_call_sync", callSync)
           && resolve(library, "g_cancellable_new", cancellableNew)
           && resolve(library, "g_cancellable_cancel", cancellableCancel)
           && resolve(library, "g_io_error_quark", ioErrorQuark) && resolve(library, "g_object_ref", objectRef)
           && resolve(library, "g_object_unref", objectUnref)
           && resolve(library, "secret_service_get_sync", serviceGetSync)
           && resolve(library, "secret_service_search_sync", serviceSearchSync)
           && resolve(library, "secret_collection_for_alias_sync", collectionForAliasSync)
           && resolve(library, "secret_collection_get_locked", collectionGetLocked)
           && resolve(library, "secret_attributes_build", attributesBuild)
           && resolve(library, "secret_item_create_sync", itemCreateSync)
           && resolve(library, "secret_item_get_locked", itemGetLocked)
           && resolve(library, "secret_item_get_secret", itemGetSecret)
           && resolve(library, "secret_item_load_secret_sync", itemLoadSecretSync)
           && resolve(library, "secret_value_new", valueNew) && resolve(library, "secret_value_get", valueGet)
           && resolve(library, "secret_value_unref", valueUnref);
}

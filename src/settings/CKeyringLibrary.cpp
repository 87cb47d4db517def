#include "CKeyringLibrary.h"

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
    return library.Resolve("g_bus_get", busGet) && library.Resolve("g_bus_get_finish", busGetFinish)
           && library.Resolve("g_bus_get_sync", busGetSync)
           && library.Resolve("g_dbus_connection_set_exit_on_close", setExitOnClose)
           && library.Resolve("g_dbus_connection_call_sync", callSync)
           && library.Resolve("g_cancellable_new", cancellableNew)
           && library.Resolve("g_cancellable_cancel", cancellableCancel)
           && library.Resolve("g_io_error_quark", ioErrorQuark) && library.Resolve("g_object_ref", objectRef)
           && library.Resolve("g_object_unref", objectUnref)
           && library.Resolve("secret_service_get_sync", serviceGetSync)
           && library.Resolve("secret_service_search_sync", serviceSearchSync)
           && library.Resolve("secret_collection_for_alias_sync", collectionForAliasSync)
           && library.Resolve("secret_collection_get_locked", collectionGetLocked)
           && library.Resolve("secret_attributes_build", attributesBuild)
           && library.Resolve("secret_item_create_sync", itemCreateSync)
           && library.Resolve("secret_item_get_locked", itemGetLocked)
           && library.Resolve("secret_item_get_secret", itemGetSecret)
           && library.Resolve("secret_item_load_secret_sync", itemLoadSecretSync)
           && library.Resolve("secret_value_new", valueNew) && library.Resolve("secret_value_get", valueGet)
           && library.Resolve("secret_value_unref", valueUnref);
}

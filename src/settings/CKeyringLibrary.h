#pragma once

#include "CSharedLibrary.h"

// GLib's headers name a member "signals", which Qt makes a keyword.
#undef signals
#include <libsecret/secret.h>
#define signals Q_SIGNALS

// The keyring library and GIO, which only it and the session bus's
// greeting use, loaded on first use: a run that never asks the keyring
// (no session bus, a list-mode build) never maps them nor what they bring.
// The calls are typed by the libraries' own declarations; GLib itself is
// linked (Qt brings it anyway) and called directly. Loaded through
// CSharedLibrary::Load, like the other libraries opened on first use.
class CKeyringLibrary
{
public:
    // The loaded calls, or null when the libraries cannot be loaded (no
    // keyring then). Loaded once, on the first call from any thread; kept
    // for the run.
    static const CKeyringLibrary* Get();

    // GIO and GObject.
    decltype(&::g_bus_get) busGet = nullptr;
    decltype(&::g_bus_get_finish) busGetFinish = nullptr;
    decltype(&::g_bus_get_sync) busGetSync = nullptr;
    decltype(&::g_dbus_connection_set_exit_on_close) setExitOnClose = nullptr;
    decltype(&::g_dbus_connection_call_sync) callSync = nullptr;
    decltype(&::g_cancellable_new) cancellableNew = nullptr;
    decltype(&::g_cancellable_cancel) cancellableCancel = nullptr;
    decltype(&::g_io_error_quark) ioErrorQuark = nullptr;
    gpointer (*objectRef)(gpointer) = nullptr;
    void (*objectUnref)(gpointer) = nullptr;

    // The keyring's.
    decltype(&::secret_service_get_sync) serviceGetSync = nullptr;
    decltype(&::secret_service_search_sync) serviceSearchSync = nullptr;
    decltype(&::secret_collection_for_alias_sync) collectionForAliasSync = nullptr;
    decltype(&::secret_collection_get_locked) collectionGetLocked = nullptr;
    decltype(&::secret_attributes_build) attributesBuild = nullptr;
    decltype(&::secret_item_create_sync) itemCreateSync = nullptr;
    decltype(&::secret_item_get_locked) itemGetLocked = nullptr;
    decltype(&::secret_item_get_secret) itemGetSecret = nullptr;
    decltype(&::secret_item_load_secret_sync) itemLoadSecretSync = nullptr;
    decltype(&::secret_value_new) valueNew = nullptr;
    decltype(&::secret_value_get) valueGet = nullptr;
    decltype(&::secret_value_unref) valueUnref = nullptr;

    // Finds every call in `library` (CSharedLibrary::Load does it); dlsym
    // on the keyring library also finds those of GIO and GObject, which it
    // brings.
    bool Resolve(const CSharedLibrary& library);
};

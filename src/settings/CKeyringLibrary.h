#pragma once

#include "platform/CSharedLibrary.h"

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

    // The calls, each as (member, the library's name for it), typed by the
    // library's own declaration.
#define VELMORA_KEYRING_CALLS(X)                                                                                       \
    /* GIO */                                                                                                          \
    X(busGet, g_bus_get)                                                                                               \
    X(busGetFinish, g_bus_get_finish)                                                                                  \
    X(busGetSync, g_bus_get_sync)                                                                                      \
    X(setExitOnClose, g_dbus_connection_set_exit_on_close)                                                             \
    X(callSync, g_dbus_connection_call_sync)                                                                           \
    X(proxyGetCachedProperty, g_dbus_proxy_get_cached_property)                                                        \
    X(cancellableNew, g_cancellable_new)                                                                               \
    X(cancellableCancel, g_cancellable_cancel)                                                                         \
    X(ioErrorQuark, g_io_error_quark)                                                                                  \
    /* the keyring's */                                                                                                \
    X(serviceGetSync, secret_service_get_sync)                                                                         \
    X(serviceSearchSync, secret_service_search_sync)                                                                   \
    X(collectionForAliasSync, secret_collection_for_alias_sync)                                                        \
    X(attributesBuild, secret_attributes_build)                                                                        \
    X(itemCreateSync, secret_item_create_sync)                                                                         \
    X(itemGetSecret, secret_item_get_secret)                                                                           \
    X(itemLoadSecretSync, secret_item_load_secret_sync)                                                                \
    X(valueNew, secret_value_new)                                                                                      \
    X(valueGet, secret_value_get)                                                                                      \
    X(valueUnref, secret_value_unref)
// NOLINTNEXTLINE(bugprone-macro-parentheses): `member` is the member's name
#define VELMORA_KEYRING_MEMBER(member, name) decltype(&::name) member = nullptr;
    VELMORA_KEYRING_CALLS(VELMORA_KEYRING_MEMBER)
#undef VELMORA_KEYRING_MEMBER

    // GObject's, declared by hand: GLib may declare g_object_ref as a macro.
    gpointer (*objectRef)(gpointer) = nullptr;
    void (*objectUnref)(gpointer) = nullptr;

    // Finds every call in `library` (CSharedLibrary::Load does it); dlsym
    // on the keyring library also finds those of GIO and GObject, which it
    // brings.
    bool Resolve(const CSharedLibrary& library);
};

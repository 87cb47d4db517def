/*
 * Opens a library with dlopen; lookups after a failed open give null.
 */
#include "platform/CSharedLibrary.h"

#include <dlfcn.h>

CSharedLibrary::CSharedLibrary(const char* fileName)
    : m_handle(dlopen(fileName, RTLD_LAZY | RTLD_LOCAL))
{
}

void* CSharedLibrary::Symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

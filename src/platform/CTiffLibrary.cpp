/*
 * Gets the libtiff call table by passing kFileName to CSharedLibrary.
 */
#include "platform/CTiffLibrary.h"

const CTiffLibrary* CTiffLibrary::Get()
{
    return CSharedLibrary::Load<CTiffLibrary>(kFileName);
}

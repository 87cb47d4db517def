#include "CTiffLibrary.h"

const CTiffLibrary* CTiffLibrary::Get()
{
    return CSharedLibrary::Load<CTiffLibrary>(kFileName);
}

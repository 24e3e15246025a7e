#include "core/cFactory.h"

cObject* cFactory::FindObject(const cType*, const cGUID&, bool) const
{
    return nullptr;
}

cObject* cFactory::CreateObject(const cType*, const cGUID&, bool, unsigned, bool)
{
    return nullptr;
}

cObject* cFactory::LoadObject(const cType*, const cGUID&, unsigned, cFile*, bool)
{
    return nullptr;
}

#pragma once
// What a stored handle names: the referenced object's type and GUID. A
// reference read before its object has loaded (an object of a region named
// from the game's own file, read before any region) keeps this name, so that
// it resolves once the object has loaded: Find gives the loaded object of
// that type and GUID wherever it was loaded.
#include "core/cGUID.h"

class cHandle;
class cMemPool;
class cObject;
class cReadBlock;
class cType;

struct cStoredHandleName
{
    const cType* type = nullptr;
    cGUID guid;

    // A loaded object of exactly this type with this GUID that the instance
    // manager holds (a placeholder or a failed load does not count, even
    // when it was registered first); null when there is none, or for an
    // empty name.
    cObject* Find() const;
    void Clear() { *this = cStoredHandleName(); }
};

// Reads a stored handle as cHandle::Read does, and tells what the record
// names (a registered type and a valid GUID; cleared for an empty record, an
// unknown type or broken data).
bool cReadStoredHandle(cReadBlock& block, cMemPool* pool, cHandle& handle, cStoredHandleName* name);

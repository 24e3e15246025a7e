#pragma once
// A live object for a fuzz target's streams to name: made in the pool with
// the GUID (whose halves XORed are its stream key), marked loaded and
// registered with the instance manager.
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cObject.h"

template <class T>
T* FuzzLoaded(cMemPool& pool, const cGUID& guid)
{
    T* object = cPoolNew<T>(&pool, nullptr);
    object->SetGUID(guid);
    object->AddFlags(cObject::kFlagLoaded);
    cManager::Add(object);
    return object;
}

#pragma once
// Objects made during play in the running game's dynamic-instance pool
// ("Dynamic Instances"), each with everything it allocates while it is made
// carved from one block of its recorded size (with the host margin): UI
// template instances and spawned entities.
#include "core/cHostMargin.h"
#include "core/cMemBlockAllocation.h"
#include "core/cMemPool.h"
#include "game/runtime/gcGame.h"

// make(pool) creates the object (null when it cannot), start(object, pool)
// registers and sets it up and answers whether that worked. A recorded size
// of 0 reserves nothing: the object comes from the pool as any object does.
// The reserved piece becomes the object's (it goes back whole with it), or
// goes back at once when nothing was carved from it. Null, with nothing
// left allocated, without a game, when the block cannot be reserved, or
// when make or start fails (the object is then deleted inside its piece).
template <class T, class Make, class Start>
T* gcMakeDynamicInstance(unsigned recordedSize, Make make, Start start)
{
    gcGame* game = gcGame::s_pGame;
    if (!game)
        return nullptr;
    cMemPool* pool = &game->GetDynamicInstancePool();
    const unsigned reserve = cHostPoolSize(recordedSize);
    T* object = nullptr;
    bool started = false;
    void* piece = nullptr;
    unsigned carved = 0;
    {
        cMemBlockAllocation block(pool, reserve, false);
        if (reserve != 0 && !block.GetMemory())
            return nullptr;
        object = make(pool);
        if (object)
            started = start(object, pool);
        piece = block.GetMemory();
        carved = block.GetOffset();
    }
    // Nothing carved from the piece (or nothing made): it goes back at once.
    if (piece && (!object || carved == 0))
    {
        cMemPool::FreePtr(piece);
        piece = nullptr;
    }
    if (!object)
        return nullptr;
    object->SetBlockMemory(piece);
    if (!started)
    {
        delete object;
        return nullptr;
    }
    return object;
}

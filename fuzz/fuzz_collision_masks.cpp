// Any bytes as the block of a collision mask or a collision-mask set: the
// first byte picks the reader, the rest is the file (read in a pool whose
// factory resolves references). Whatever was read, the bits of every
// surface index, the reference visit and a copy stay inside the set's
// entries.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"

#include <cstdint>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

void Exercise(eCollisionMaskSet* set, cMemPool* pool)
{
    volatile uint32_t bits = 0;
    for (int surface = -1; surface <= set->GetSize() && surface < 64; ++surface)
        bits = bits | set->GetBits(surface);
    int visits = 0;
    set->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    auto* copy = static_cast<eCollisionMaskSet*>(eCollisionMaskSet::New(pool, nullptr));
    if (copy)
    {
        copy->AssignCopy(set);
        bits = bits | copy->GetBits(0);
        delete copy;
    }
}

void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz masks", 1024 * 1024, 0);
    cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
    pool.SetFactory(factory);
    const cGUID guid(0x600D, 1);
    if (selector % 2 == 0)
    {
        auto* mask = static_cast<eCollisionMask*>(factory->CreateObject(eCollisionMask::Type(), guid, false, 0, false));
        if (mask && mask->Read(file, &pool))
        {
            auto* copy = static_cast<eCollisionMask*>(eCollisionMask::New(&pool, nullptr));
            if (copy)
            {
                copy->AssignCopy(mask);
                delete copy;
            }
        }
    }
    else
    {
        auto* set = static_cast<eCollisionMaskSet*>(
            factory->CreateObject(eCollisionMaskSet::Type(), guid, false, 0, false));
        if (set)
        {
            set->Read(file, &pool);
            Exercise(set, &pool);
        }
    }
    delete factory;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}

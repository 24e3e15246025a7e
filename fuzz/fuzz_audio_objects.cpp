// Any bytes as the block of a sound group, a reverb or a filter effect: the
// first byte picks the reader (by its value modulo 3), the rest is the file
// (read in a pool whose factory resolves references). Whatever was read, a
// group's instance answers its volume, reverb level and pause over its
// ancestors, and every object copies and visits its references.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSoundDSPFilter.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/audio/eSoundGroup.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"

#include <cstdint>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

template <class T>
void ReadCopyAndVisit(cFuzzFactory* factory, cMemPool* pool, cFile& file)
{
    auto* object = static_cast<T*>(factory->CreateObject(T::Type(), cGUID(0xA0D10, 1), false, 0, false));
    if (!object)
        return;
    object->Read(file, pool);
    int visits = 0;
    object->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    if (auto* copy = static_cast<T*>(T::New(pool, nullptr)))
    {
        copy->AssignCopy(object);
        delete copy;
    }
    if constexpr (std::is_same_v<T, eSoundGroup>)
    {
        if (const eSoundGroupInstance* instance = eAudio::GetGroup(object))
        {
            volatile float v = instance->GetVolume() + instance->GetReverbLevel(true);
            volatile bool paused = instance->IsPaused();
            (void)v;
            (void)paused;
        }
    }
}

void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz audio objects", 1024 * 1024, 0);
    cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
    pool.SetFactory(factory);
    switch (selector % 3)
    {
    case 0:
        ReadCopyAndVisit<eSoundGroup>(factory, &pool, file);
        break;
    case 1:
        ReadCopyAndVisit<eSoundDSPReverb>(factory, &pool, file);
        break;
    default:
        ReadCopyAndVisit<eSoundDSPFilter>(factory, &pool, file);
        break;
    }
    delete factory;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}

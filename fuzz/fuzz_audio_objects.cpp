// Any bytes as the block of a stored audio object: the first byte picks the
// reader (by its value modulo 9: sound group, reverb, filter, sample with
// its platform block, sound graph, graph binding, sample track, nested-effect
// track, sound effect), the rest is the file (read in a pool whose factory
// resolves references and whose values name a sample pool). Whatever was
// read, every object copies, visits its references and answers its queries:
// a group's instance its volume, reverb level and pause over its ancestors;
// tracks and effects their reset, names, length estimates and streaming
// status; a sample its source wave.
#include "core/cFile.h"
#include "core/cFilename.h"
#include "core/cMemPool.h"
#include "core/cVector.h"
#include "engine/audio/eAudio.h"
#include "engine/audio/eSoundDataMap.h"
#include "engine/audio/eSoundDSPFilter.h"
#include "engine/audio/eSoundDSPReverb.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundGraph.h"
#include "engine/audio/eSoundGraphConfig.h"
#include "engine/audio/eSoundGroup.h"
#include "engine/audio/eSoundGroupInstance.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/audio/eSoundTrackEffect.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"

#include <cstdint>
#include <type_traits>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

cMemPool& SamplePool()
{
    static cDynamicMemPool pool("fuzz samples", 4 << 20, 0);
    return pool;
}

template <class T>
void Exercise(T* object, cMemPool* pool)
{
    int visits = 0;
    object->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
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
    if constexpr (std::is_base_of_v<eSoundTrack, T>)
    {
        char name[cHandle::kNameCapacity];
        object->GetName(name);
        object->Reset(pool, true);
        volatile float status = object->GetStreamedStatus() + static_cast<float>(int(object->GetLengthEstimate()));
        (void)status;
    }
    if constexpr (std::is_same_v<T, eSoundEffect>)
    {
        object->Reset(pool, true);
        volatile float status = object->QueryStreamedStatus() + static_cast<float>(int(object->GetLengthEstimate()));
        (void)status;
    }
    if constexpr (std::is_same_v<T, eSoundDataMap>)
    {
        cVector<cFilename> files;
        object->GetExternalDependencies(files);
    }
}

template <class T>
void ReadCopyAndVisit(cFuzzFactory* factory, cMemPool* pool, cFile& file)
{
    T* object = nullptr;
    if constexpr (std::is_base_of_v<cObject, T>)
        object = static_cast<T*>(factory->CreateObject(T::Type(), cGUID(0xA0D10, 1), false, 0, false));
    else
        object = static_cast<T*>(T::New(pool, nullptr));
    if (!object)
        return;
    object->Read(file, pool);
    Exercise(object, pool);
    if (auto* copy = static_cast<T*>(T::New(pool, nullptr)))
    {
        copy->AssignCopy(object);
        Exercise(copy, pool);
        delete copy;
    }
    if constexpr (!std::is_base_of_v<cObject, T>)
        delete object;
}

// The factory is made with the pool's operator new and deleted through the
// class's destroying delete, which hands it back to that pool; GCC, inlining
// the destructor here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz audio objects", 1024 * 1024, 0);
    pool.SetValue(eAudio::GetAudioPoolId(), &SamplePool());
    cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
    pool.SetFactory(factory);
    switch (selector % 9)
    {
    case 0:
        ReadCopyAndVisit<eSoundGroup>(factory, &pool, file);
        break;
    case 1:
        ReadCopyAndVisit<eSoundDSPReverb>(factory, &pool, file);
        break;
    case 2:
        ReadCopyAndVisit<eSoundDSPFilter>(factory, &pool, file);
        break;
    case 3:
        ReadCopyAndVisit<eSoundDataMap>(factory, &pool, file);
        break;
    case 4:
        ReadCopyAndVisit<eSoundGraph>(factory, &pool, file);
        break;
    case 5:
        ReadCopyAndVisit<eSoundGraphConfig>(factory, &pool, file);
        break;
    case 6:
        ReadCopyAndVisit<eSoundTrackData>(factory, &pool, file);
        break;
    case 7:
        ReadCopyAndVisit<eSoundTrackEffect>(factory, &pool, file);
        break;
    default:
        ReadCopyAndVisit<eSoundEffect>(factory, &pool, file);
        break;
    }
    delete factory;
}
#pragma GCC diagnostic pop
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}

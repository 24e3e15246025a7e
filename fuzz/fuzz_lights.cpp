// Any bytes as stored or replicated light data: the first byte picks the
// reader (0 light template, 1 light kind template through the test kind,
// 2 placed light, 3 the network form of a light), the rest is an object
// file, or for 3 the bit stream. Each input is read into fresh objects; a
// template or placed light that reads is copied into another, and all are
// destroyed.
#include "core/cFile.h"
#include "core/cInStream.h"
#include "core/cMemPool.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eLightTemplate.h"
#include "fuzz/support/FuzzDisc.h"
#include "tests/engine/geom/TestLight.h"

#include <cstdint>

namespace
{
// The objects are made with the pool's operator new and deleted through the
// class's destroying delete, which hands them back to that pool; GCC, inlining
// the destructors here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class T>
void ReadAndCopy(cMemPool* pool, cFile& file)
{
    T* object = cPoolNew<T>(pool);
    if (object->Read(file, pool))
    {
        T* copy = cPoolNew<T>(pool);
        copy->AssignCopy(object);
        delete copy;
    }
    delete object;
}
#pragma GCC diagnostic pop

void ReadStored(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz lights", 512 * 1024, 0);
    switch (selector % 3)
    {
    case 0:
        ReadAndCopy<eLightTemplate>(&pool, file);
        break;
    case 1: {
        TestLightKind kind;
        kind.Read(file, &pool);
        break;
    }
    default:
        ReadAndCopy<eLightInstance>(&pool, file);
        break;
    }
}

void ReadNetworkForm(const uint8_t* data, size_t size)
{
    cInStream in(data, static_cast<int>(size));
    TestLight light;
    light.Read(in);
    light.Update(cTimeValue(20), cTimeValue());
    light.CopyUpdateToDrawState();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    if (data[0] % 4 == 3)
    {
        ReadNetworkForm(data + 1, size - 1);
        return 0;
    }
    cFile file;
    if (!FuzzOpenDiscFile(file, data + 1, size - 1))
        return 0;
    ReadStored(data[0], file);
    file.Close(false);
    return 0;
}

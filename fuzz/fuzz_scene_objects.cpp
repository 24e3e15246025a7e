// Any bytes as the stored block of a scene object: the first byte picks the
// reader (0 geom, 1 dynamic geom, 2 dynamic geom template), the rest is the
// file. Each input is read into a fresh object; one that reads is copied
// into another fresh object, and both are destroyed.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/geom/eDynamicGeomTemplate.h"
#include "fuzz/support/FuzzDisc.h"

#include <cstdint>

namespace
{
// The smallest dynamic geom that can be made: it draws nothing and copies
// itself as derived classes do.
class FuzzDynamicGeom : public eDynamicGeom
{
public:
    FuzzDynamicGeom() : eDynamicGeom(nullptr) {}
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
    void AssignCopy(const cBase* source) override
    {
        if (source && source != this && source->IsA(eDynamicGeom::Type()))
            eDynamicGeom::operator=(*static_cast<const eDynamicGeom*>(source));
    }
};

// The objects are made with the pool's operator new and deleted through the
// class's destroying delete, which hands them back to that pool; GCC, inlining
// the destructors here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
template <class T, class Read>
void ReadAndCopy(cMemPool* pool, Read read)
{
    T* object = cPoolNew<T>(pool);
    if (read(*object))
    {
        T* copy = cPoolNew<T>(pool);
        copy->AssignCopy(object);
        delete copy;
    }
    delete object;
}
#pragma GCC diagnostic pop

void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz scene", 256 * 1024, 0);
    switch (selector % 3)
    {
    case 0:
        ReadAndCopy<FuzzDynamicGeom>(&pool, [&](FuzzDynamicGeom& g) { return g.eGeom::Read(file, &pool); });
        break;
    case 1:
        ReadAndCopy<FuzzDynamicGeom>(&pool, [&](FuzzDynamicGeom& g) { return g.Read(file, &pool); });
        break;
    default:
        ReadAndCopy<eDynamicGeomTemplate>(&pool, [&](eDynamicGeomTemplate& t) { return t.Read(file, &pool); });
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    cFile file;
    if (!FuzzOpenDiscFile(file, data + 1, size - 1))
        return 0;
    ReadAndExercise(data[0], file);
    file.Close(false);
    return 0;
}

// Any bytes as the stored block of an effect template: the first byte picks
// the reader (0 particle system template), the rest is the file, read
// through the template's reflected type in a pool whose factory holds a
// float curve, a colour curve and a material that stored references may
// name. Whatever was read, the template visits its references, is copied,
// and makes its instance type. A template read as instanced takes up to four
// particles of a small effects pool into its shared list before it is
// copied and destroyed: every particle must be back in the pool's free ring
// afterwards, in one whole ring.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/effects/eParticleBin.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"

#include <cstdint>
#include <cstdlib>

namespace
{
constexpr int32_t kPoolParticles = 8;

void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

// The effects pool, built once with a few records.
eParticleBin* Bin()
{
    static eParticleBin* s_bin =
        eParticleBin::InitializeCapacities(kPoolParticles, 2, 6) ? eParticleBin::Get() : nullptr;
    return s_bin;
}

// The free ring holds every particle once, its links agreeing both ways.
void CheckAllParticlesFree(const eParticleBin& bin)
{
    const eParticle* head = bin.GetFreeParticles();
    int count = 0;
    const eParticle* p = head;
    while (p)
    {
        if (!p->m_pNext || p->m_pNext->m_pPrev != p || ++count > bin.GetNumParticles())
            std::abort();
        p = p->m_pNext;
        if (p == head)
            break;
    }
    if (count != bin.GetNumParticles())
        std::abort();
}

void Exercise(eParticleSystemTemplate* t, cMemPool* pool)
{
    int visits = 0;
    t->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    if (t->GetInstanceType() != nullptr && !t->GetInstanceType()->IsDerivedFrom(eDynamicGeom::Type()))
        std::abort();
    if (eParticleSystemTemplate* copy = static_cast<eParticleSystemTemplate*>(eParticleSystemTemplate::New(pool, nullptr)))
    {
        copy->AssignCopy(t);
        if (copy->m_pSharedParticles)
            std::abort();
        delete copy;
    }
}

// The template is made with the pool's operator new and deleted through the
// class's destroying delete, which hands it back to that pool; GCC, inlining
// the destructor here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void ReadAndExercise(uint8_t, cFile& file)
{
    eParticleBin* bin = Bin();
    cDynamicMemPool pool("fuzz effect templates", 256 * 1024, 0);
    cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
    pool.SetFactory(factory);
    factory->CreateObject(eDataGraphObject::Type(), cGUID(0xEFF, 1), false, 0, false);
    factory->CreateObject(eColorGraphObject::Type(), cGUID(0xEFF, 2), false, 0, false);
    factory->CreateObject(eMaterial::Type(), cGUID(0xEFF, 3), false, 0, false);

    cBase* made = eParticleSystemTemplate::Type()->New(&pool, nullptr);
    auto* t = static_cast<eParticleSystemTemplate*>(made);
    if (t && t->Read(file, &pool))
    {
        if (bin && t->GetInstanced())
        {
            // A shared list in creation order, as the shared simulation
            // keeps it.
            eParticle** tail = &t->m_pSharedParticles;
            for (int i = 0; i < 4 && i < t->m_settings.m_nMaxParticles; ++i)
            {
                eParticle* p = bin->NewParticle();
                if (!p)
                    break;
                *tail = p;
                tail = &p->m_pNext;
            }
        }
        Exercise(t, &pool);
    }
    delete t;
    if (bin)
        CheckAllParticlesFree(*bin);
    delete factory;
}
#pragma GCC diagnostic pop
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}

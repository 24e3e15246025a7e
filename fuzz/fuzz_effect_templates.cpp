// Any bytes as the stored block of an effect: the first byte picks the
// reader (0 particle system template, 1 particle system, 2 trail template,
// 3 curve template, 4 trail, 5 curve, 6 decal system), the rest is the file, read through the reflected type in a pool whose factory holds a
// float curve, a colour curve and a material that stored references may
// name. Whatever was read, a template visits its references, is copied,
// and makes its instance type. A template read as instanced takes up to four
// particles of a small effects pool into its shared list. Then two systems
// of the template run a few frames of simulation (emission, births from its
// shape, motion, bursts, colliders without a physics world, the owner's
// controls) and are destroyed before the template: every particle must be
// back in the pool's free ring afterwards, in one whole ring. A trail or
// curve template that reads is copied and makes a trail or curve that moves
// and updates a few frames and is drawn (without display lists the strip is
// built as far as its chunk). A decal system that reads is copied.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/effects/eGeomCurve.h"
#include "engine/effects/eGeomCurveTemplate.h"
#include "engine/effects/eGeomTrail.h"
#include "engine/effects/eGeomTrailTemplate.h"
#include "engine/effects/eParticleBin.h"
#include "engine/effects/eParticleSystem.h"
#include "engine/effects/eParticleSystemTemplate.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/material/eMaterial.h"
#include "engine/platform/wii/eVideo.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"

#include <cstdint>
#include <cstdlib>
#include <type_traits>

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

// A pre-warm is simulated whole at the first update: a few seconds at most
// here, so that an input runs in bounded time.
constexpr int32_t kMaxFuzzPreWarm = 1200;

void Simulate(eParticleSystemTemplate* t, cMemPool* pool)
{
    if (static_cast<int32_t>(t->m_settings.m_preWarmTime) > kMaxFuzzPreWarm)
        t->m_settings.m_preWarmTime = kMaxFuzzPreWarm;
    auto* a = static_cast<eParticleSystem*>(eParticleSystem::New(pool, nullptr));
    auto* b = static_cast<eParticleSystem*>(eParticleSystem::New(pool, nullptr));
    if (!a || !b)
    {
        delete a;
        delete b;
        return;
    }
    mBasis turned;
    turned.SetAxisAngle(mVec3::ZAxis(), 30.0f);
    a->SetTemplatePointer(t);
    b->SetTemplatePointer(t);
    b->SetLocalToParent(mOCS(mVec3(1.0f, 2.0f, 3.0f), turned));
    a->Reset(pool, true);
    b->Reset(pool, true);
    for (int frame = 0; frame < 6; ++frame)
    {
        ++eVideo::s_nCurFrame;
        if (frame == 2)
        {
            a->SetParentVelocity(mVec3(3.0f, 0.0f, 1.0f));
            a->SetInheritVelocityPercent(0.5f);
            a->SetAttractorPos(mVec3(0.0f, 5.0f, 0.0f));
            a->SpawnParticle();
            b->SetBirthRate(1e9f);
        }
        if (frame == 4)
            b->SetBirthRate(-1.0f);
        a->Update(20, 20);
        b->Update(frame == 3 ? 0 : 20, 20);
        const eParticleSystemUpdateInfo& info = t->GetInstanced() ? t->m_sharedInfo : a->GetUpdateInfo();
        if (info.m_nNumParticles < 0 || info.m_nNumSubParticles < 0 || info.m_nNumSubParticles > info.m_nNumParticles)
            std::abort();
    }
    eParticleSystem* copy = static_cast<eParticleSystem*>(eParticleSystem::New(pool, nullptr));
    if (copy)
    {
        copy->AssignCopy(a);
        if (copy->GetParticles())
            std::abort();
        delete copy;
    }
    delete a;
    delete b;
}

// The template is made with the pool's operator new and deleted through the
// class's destroying delete, which hands it back to that pool; GCC, inlining
// the destructor here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// A geom of the template's instance type (a trail or a curve) moved,
// updated and drawn for a few frames, then copied.
template <class Geom, class Template>
void ExerciseStrip(Template* t, cMemPool* pool)
{
    int visits = 0;
    t->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    if (auto* copy = static_cast<Template*>(Template::New(pool, nullptr)))
    {
        copy->AssignCopy(t);
        delete copy;
    }
    if (t->GetInstanceType() != Geom::Type())
        std::abort();
    auto* geom = static_cast<Geom*>(Geom::New(pool, nullptr));
    if (!geom)
        return;
    geom->SetTemplatePointer(t);
    geom->Reset(pool, true);
    eCamera camera;
    eDrawContext dc;
    eDrawContext::eInfo info{};
    info.m_fOpacity = 1.0f;
    for (int frame = 0; frame < 5; ++frame)
    {
        geom->SetLocalToParent(mOCS(mVec3(float(frame), float(frame % 2), 0.5f * float(frame)), mBasis::Identity()));
        if constexpr (std::is_same_v<Geom, eGeomCurve>)
        {
            geom->m_targetFrame = mOCS(mVec3(4.0f, 3.0f, float(frame)), mBasis::Identity());
            geom->m_bTargetSet = 1;
        }
        geom->Update(frame == 3 ? 0 : 20, 20);
        geom->CopyUpdateToDrawState();
        eDrawContext::eState state(dc, &camera, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
        geom->Draw(dc, camera, info, state);
    }
    if (auto* copy = static_cast<Geom*>(Geom::New(pool, nullptr)))
    {
        copy->AssignCopy(geom);
        delete copy;
    }
    delete geom;
}

void ReadAndExercise(uint8_t selector, cFile& file)
{
    eParticleBin* bin = Bin();
    cDynamicMemPool pool("fuzz effect templates", 256 * 1024, 0);
    cFuzzFactory* factory = new (&pool) cFuzzFactory(nullptr);
    pool.SetFactory(factory);
    factory->CreateObject(eDataGraphObject::Type(), cGUID(0xEFF, 1), false, 0, false);
    factory->CreateObject(eColorGraphObject::Type(), cGUID(0xEFF, 2), false, 0, false);
    factory->CreateObject(eMaterial::Type(), cGUID(0xEFF, 3), false, 0, false);

    if (selector == 1 || selector == 4 || selector == 5)
    {
        const cType* type =
            selector == 1 ? eParticleSystem::Type() : (selector == 4 ? eGeomTrail::Type() : eGeomCurve::Type());
        cBase* geom = type->New(&pool, nullptr);
        if (geom)
            geom->Read(file, &pool);
        delete geom;
        delete factory;
        return;
    }
    if (selector == 6)
    {
        auto* decals = static_cast<eDecalSystem*>(eDecalSystem::Type()->New(&pool, nullptr));
        if (decals && decals->Read(file, &pool))
        {
            if (auto* copy = static_cast<eDecalSystem*>(eDecalSystem::Type()->New(&pool, nullptr)))
            {
                copy->AssignCopy(decals);
                if (copy->GetDecalCount() != 0)
                    std::abort();
                delete copy;
            }
        }
        delete decals;
        delete factory;
        return;
    }
    if (selector == 2)
    {
        auto* t = static_cast<eGeomTrailTemplate*>(eGeomTrailTemplate::Type()->New(&pool, nullptr));
        if (t && t->Read(file, &pool))
            ExerciseStrip<eGeomTrail>(t, &pool);
        delete t;
        delete factory;
        return;
    }
    if (selector == 3)
    {
        auto* t = static_cast<eGeomCurveTemplate*>(eGeomCurveTemplate::Type()->New(&pool, nullptr));
        if (t && t->Read(file, &pool))
            ExerciseStrip<eGeomCurve>(t, &pool);
        delete t;
        delete factory;
        return;
    }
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
        if (bin)
            Simulate(t, &pool);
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

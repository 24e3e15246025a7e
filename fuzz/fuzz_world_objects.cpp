// Any bytes as the object block of a surface-property table, a surface set,
// a path, a point, a volume, a sky or a sky geom template: the first byte
// picks the reader, the rest is the file
// (read in a pool whose factory resolves references). Whatever was read,
// complete or not, every query and operation on the object stays inside its
// arrays: pair lookups, references, visits and copies of tables; slots of
// sets; evaluation, measuring, closest points and a follower on paths;
// queries of volumes; resets and copies of skies.
#include "core/cFile.h"
#include "core/cMemPool.h"
#include "core/cReadBlock.h"
#include "engine/world/ePath.h"
#include "engine/world/ePathController.h"
#include "engine/world/ePoint.h"
#include "engine/world/eSky.h"
#include "engine/world/eSkyGeomTemplate.h"
#include "engine/world/eSurfacePropertySet.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "engine/world/eVolume.h"
#include "engine/world/eVolumeQuery.h"
#include "engine/world/eWorld.h"
#include "fuzz/support/FuzzDisc.h"
#include "fuzz/support/FuzzFactory.h"

#include <cstdint>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

void ExerciseTable(eSurfacePropertyTable* table, cMemPool* pool)
{
    const int n = table->m_entries.GetSize();
    cEnumerationValue a, b;
    for (int i = -1; i <= n && i < 40; ++i)
    {
        const eSurfacePropertyRef ref = table->Get(i);
        table->GetSubObject(ref.GetSubHandle(), 1);
        table->GetSubObjectHandle(ref.GetSubHandle(), 2);
        for (int j = -1; j <= n && j < 40; ++j)
        {
            table->FindPair(i, j);
            eSurfacePropertyTable::GetPairProperties(ref, table->Get(j), &a, &b);
        }
        if (const eSurfaceProperty* p = ref.GetSubObject(0))
        {
            mVec3 v;
            p->GetSurfaceVelocity(mVec3(1, 2, 3), mBasis::Identity(), &v);
        }
    }
    int visits = 0;
    table->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    auto* copy = new (pool) eSurfacePropertyTable(nullptr);
    copy->AssignCopy(table);
    copy->OnEntrySet();
    delete copy;
}

void ExerciseSet(const eSurfacePropertySet* set)
{
    for (int slot = -1; slot <= set->GetSize() && slot < 64; ++slot)
        set->Get(slot).GetSubObject(0);
}

void ExercisePath(ePath* path)
{
    const int rows = path->GetNumRows();
    const float last = static_cast<float>(path->GetNumPoints() - 1);
    const float ts[] = {-1.0f, 0.0f, 0.3f, 1.0f, 1.7f, last - 0.5f, last, last + 2.0f, 1e30f};
    for (int r = -1; r <= rows && r < 8; ++r)
    {
        const float length = path->GetLength(r);
        for (float t : ts)
        {
            mVec3 p;
            mBasis basis;
            path->GetPosAtT(t, r, &p);
            path->GetTangentAtT(t, r, &p);
            path->GetBasisAtT(t, r, &basis);
            (void)path->GetDistance(t, r);
            (void)path->GetPathT(t * length, r);
        }
        float d2;
        path->FindClosestPoint(mVec3(1, 2, 3), r, 0.0f, length, true, length, &d2);
        path->FindClosestPoint(mVec3(1, 2, 3), r, length, 0.0f, false, 1.0f, &d2);
        path->CalcSplineSegmentLengthData(0, r);
    }
    path->CalculateDistances(-1);
    ePathController follower;
    follower.Reset(path, mVec3(0, 0, 0), 0.0f, 1.0f, true, false);
    for (int frame = 0; frame < 4; ++frame)
        follower.Update(cTimeValue(20), 3.0f, mVec3(1.0f * frame, 0, 0), 0.5f, false, true, 0.01f);
    path->Reset(nullptr, true);
    mVec3 p;
    path->GetPosAtT(0.0f, 0, &p);
}

void ExerciseVolume(eVolume& volume)
{
    eWorld world;
    volume.m_nTypeMask = 1;
    const mVec3 p = volume.m_frame.position;
    const mVec3 ends[][2] = {{p, p}, {mVec3(p.x - 3, p.y, p.z), mVec3(p.x + 3, p.y, p.z)},
                             {mVec3(p.x, p.y + 1, p.z), mVec3(p.x, p.y - 1, p.z)}};
    for (uint32_t flags = 0; flags < 3; ++flags)
    {
        for (const auto& e : ends)
        {
            eVolumeQuery query(e[0], e[1], flags, 1);
            query.m_pOnlyVolume = &volume;
            world.QueryVolumes(&query, nullptr);
        }
    }
    volume.m_pWorld = &world;
    volume.SetVolumeFlagsOnOff(eVolume::kFlagActive, 0);
    eVolumeQuery all(mVec3(0, 0, 0), p, 1, 1);
    world.QueryVolumes(&all, nullptr);
    volume.SetVolumeFlagsOnOff(0, eVolume::kFlagActive);
    volume.m_pWorld = nullptr;
}

// The factory is made with the pool's operator new and deleted through the
// class's destroying delete, which hands it back to that pool; GCC, inlining
// the destructor here, takes the pair for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void ReadAndExercise(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz world", 1024 * 1024, 0);
    cFuzzFactory* world = new (&pool) cFuzzFactory(nullptr);
    pool.SetFactory(world);
    const cGUID guid(0x600D, 1);
    switch (selector % 7)
    {
    case 0:
    {
        auto* table = static_cast<eSurfacePropertyTable*>(
            world->CreateObject(eSurfacePropertyTable::Type(), guid, false, 0, false));
        if (table && table->Read(file, &pool))
            ExerciseTable(table, &pool);
        break;
    }
    case 1:
    {
        auto* set = static_cast<eSurfacePropertySet*>(
            world->CreateObject(eSurfacePropertySet::Type(), guid, false, 0, false));
        if (set && set->Read(file, &pool))
            ExerciseSet(set);
        break;
    }
    case 2:
    {
        auto* path = static_cast<ePath*>(world->CreateObject(ePath::Type(), guid, false, 0, false));
        if (path)
        {
            path->Read(file, &pool);
            ExercisePath(path);
        }
        break;
    }
    case 4:
    {
        eVolume volume;
        volume.Read(file, &pool);
        ExerciseVolume(volume);
        break;
    }
    case 5:
    {
        auto* sky = static_cast<eSky*>(world->CreateObject(eSky::Type(), guid, false, 0, false));
        if (sky && sky->Read(file, &pool))
        {
            sky->Reset(&pool, false);
            auto* copy = static_cast<eSky*>(world->CreateObject(eSky::Type(), cGUID(0x600D, 2), false, 0, false));
            if (copy)
                copy->AssignCopy(sky);
            int visits = 0;
            sky->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        }
        break;
    }
    case 6:
    {
        eSkyGeomTemplate geomTemplate;
        if (geomTemplate.Read(file, &pool))
        {
            eSkyGeomTemplate copy;
            copy.AssignCopy(&geomTemplate);
            int visits = 0;
            copy.VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        }
        break;
    }
    default:
    {
        auto* point = static_cast<ePoint*>(world->CreateObject(ePoint::Type(), guid, false, 0, false));
        if (point)
            point->Read(file, &pool);
        break;
    }
    }
    delete world;
}
#pragma GCC diagnostic pop
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, ReadAndExercise);
    return 0;
}

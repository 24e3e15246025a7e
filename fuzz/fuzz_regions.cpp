// Any bytes as the block of a region, a region set or a region-set group:
// the first byte picks the reader (0 region, 1 set, 2 group), the rest is
// the file. Whatever was read, complete or not, visiting, copying, naming
// and filling region lists stay inside the objects' arrays.
#include "core/cFile.h"
#include "core/cGUID.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRegionSet.h"
#include "game/runtime/gcRegionSetGroup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

void CheckName(const gcRegionSet& set)
{
    char name[gcRegionSet::kNameCapacity + 1];
    name[gcRegionSet::kNameCapacity] = 'x';
    set.GetName(name);
    if (name[gcRegionSet::kNameCapacity] != 'x' || std::strlen(name) >= gcRegionSet::kNameCapacity)
        std::abort();
}

void Exercise(const gcRegionSetGroup& group)
{
    constexpr int kMax = 4;
    cGUID list[kMax];
    int count = 0;
    group.FillRegionList(list, count, kMax);
    if (count < 0 || count > kMax)
        std::abort();
    for (int i = -1; i <= group.GetNumSets(); ++i)
    {
        if (const gcRegionSet* set = group.GetSet(i))
            CheckName(*set);
    }
    gcRegionSetGroup copy;
    copy.AssignCopy(&group);
    if (copy.GetNumSets() != group.GetNumSets())
        std::abort();
}

void Read(uint8_t selector, cFile& file)
{
    cDynamicMemPool pool("fuzz regions", 1024 * 1024, 0);
    switch (selector % 3)
    {
    case 0:
    {
        auto* region = static_cast<gcRegion*>(gcRegion::New(&pool, nullptr));
        if (!region)
            return;
        region->Read(file, &pool);
        int visits = 0;
        region->VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
        auto* copy = static_cast<gcRegion*>(gcRegion::New(&pool, nullptr));
        if (copy)
            copy->AssignCopy(region);
        delete copy;
        delete region;
        break;
    }
    case 1:
    {
        auto* set = new (&pool) gcRegionSet(nullptr);
        if (!set)
            return;
        set->Read(file, &pool);
        CheckName(*set);
        delete set;
        break;
    }
    default:
    {
        auto* group = new (&pool) gcRegionSetGroup(nullptr);
        if (!group)
            return;
        group->Read(file, &pool);
        Exercise(*group);
        delete group;
        break;
    }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSelectorAndFile(data, size, Read);
    return 0;
}

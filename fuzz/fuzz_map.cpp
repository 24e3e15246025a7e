// Any bytes as a map's block or as the stored region states a save or a
// peer hands the map. The first byte picks: bit 0 clear, a map block (bits
// 1-2 the region preset) whose file is the rest; bit 0 set, a replication
// read (bit 1: the acknowledge read instead of the memory-card one) of the
// rest into a map with a few region sets. Whatever was read, the map's
// queries, visiting and writing stay inside its arrays.
#include "core/cFile.h"
#include "core/cGUID.h"
#include "core/cMemPool.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcRegionSet.h"
#include "game/runtime/gcRegionSetGroup.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void CountVisit(cBase*, cBase*, void* user)
{
    ++*static_cast<int*>(user);
}

gcConfig& Config()
{
    static gcConfig* config = [] {
        auto* made = new gcConfig();
        made->m_nRegionBudget = 0x8000;
        made->m_nMapStateSize = 0x200;
        return made;
    }();
    return *config;
}

cDynamicMemPool& Pool()
{
    static cDynamicMemPool* pool = new cDynamicMemPool("fuzz map", 4 * 1024 * 1024, 0);
    return *pool;
}

// With read, the map was read whole: its region list and its state
// offsets agree.
void Exercise(gcMap& map, bool read)
{
    int visits = 0;
    map.VisitReferences(0x40000, nullptr, CountVisit, &visits, 0);
    cFactory* children[4] = {};
    int count = 0;
    map.GetChildFactories(children, count);
    if (count != 3)
        std::abort();
    if (map.GetNumStateOffsets() > gcMap::kMaxRegions)
        std::abort();
    for (int g = 0; g < map.GetRegionSetGroups().GetSize(); ++g)
    {
        const gcRegionSetGroup* group = map.GetRegionSetGroups()[g];
        for (int s = 0; group && s < group->GetNumSets(); ++s)
        {
            if (const gcRegionSet* set = group->GetSet(s))
            {
                const int index = map.GetRegionIndex(set->GetRegion(0));
                if (read && index >= map.GetNumStateOffsets() && set->GetRegion(0).IsValid())
                    std::abort();
            }
        }
    }
    // Written back into a bounded stream.
    std::vector<uint8_t> bytes(0x1000);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    map.Replicate(&writer);
}

void ReadMap(uint8_t selector, cFile& file)
{
    const auto preset = static_cast<gcConfig::gcMapRegionPreset>((selector >> 1) & 3);
    gcMap* map = cPoolNew<gcMap>(&Pool(), nullptr, preset);
    if (!map)
        return;
    const bool read = map->Read(file, &Pool());
    Exercise(*map, read);
    delete map;
}

void ReadStates(uint8_t selector, const uint8_t* data, size_t size)
{
    gcMap* map = cPoolNew<gcMap>(&Pool(), nullptr, gcConfig::kRegionPreset1);
    if (!map)
        return;
    auto* group = new (&Pool()) gcRegionSetGroup(map);
    if (group && map->GetRegionSetGroups().InsertAt(0, group))
    {
        for (uint32_t i = 0; i < 3; ++i)
        {
            auto* set = new (&Pool()) gcRegionSet(group);
            if (!set)
                break;
            set->SetRegion(0, cGUID(0x100 + i, 1));
            set->SetRegion(1, cGUID(0x200 + i, 2));
            group->GetSets().InsertAt(group->GetNumSets(), set);
        }
    }
    else
    {
        delete group;
    }
    map->Reset(&Pool(), false);
    const uint32_t mode =
        (selector & 2) ? gcReplicationVisitor::kUpdateRead : gcReplicationVisitor::kMemCardRead;
    cInStream in(data, static_cast<int>(size));
    gcReplicationVisitor reader(mode, &in);
    map->Replicate(&reader);
    const int used = map->GetStateUsed();
    if (used < 0 || used > map->GetStateBufferSize())
        std::abort();
    for (int i = 0; i < map->GetNumStateOffsets(); ++i)
    {
        const int offset = map->GetStateOffset(i);
        if (offset != -1 && (offset < 0 || offset >= used))
            std::abort();
    }
    Exercise(*map, true);
    delete map;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Config();
    if (data[0] & 1)
        ReadStates(data[0], data + 1, size - 1);
    else
        FuzzSelectorAndFile(data, size, ReadMap);
    return 0;
}

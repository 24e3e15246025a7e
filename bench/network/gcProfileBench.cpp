// Profile variables as scripts use them each frame: a lookup and a store by
// enumeration value through the settings' eight float sets (four profile
// sets, then four save-game sets that are reached only after the profile
// sets are searched). Reported as lookups a second.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kSets = 8;
constexpr int kEntries = 6;

// The settings with their sets and one profile, built once.
class ProfileBenchScene
{
public:
    ProfileBenchScene()
    {
        settings = static_cast<gcGameSettings*>(gcGameSettings::New(&m_pool, nullptr));
        for (int s = 0; s < kSets; ++s)
        {
            auto* enumeration = static_cast<cEnumeration*>(cEnumeration::Type()->New(&m_pool, nullptr));
            enumeration->SetGUID(cGUID(0xBE7C, static_cast<uint32_t>(s + 1)));
            cManager::Add(enumeration);
            enumeration->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
            for (int e = 0; e < kEntries; ++e)
            {
                cEnumerationValue value;
                enumeration->CreateSubObject(cEnumerationEntry::Type(), &value);
            }
            enumerations[s] = enumeration;
            cBaseArrayT<gcFloatSet>& sets =
                s < kSets / 2 ? settings->GetProfileFloatSets() : settings->GetSaveGameFloatSets();
            auto* set = static_cast<gcFloatSet*>(gcFloatSet::New(&m_pool, settings));
            set->SetEnumeration(enumeration);
            sets.InsertAt(sets.GetSize(), set);
        }
        settings->SetNumProfiles(1);
        settings->Reset(&m_pool, false);
        profile = settings->GetProfile(0);
        for (int s = 0; s < kSets; ++s)
            keys[s] = enumerations[s]->Get(s % kEntries);
    }

    gcGameSettings* settings = nullptr;
    gcProfile* profile = nullptr;
    cEnumeration* enumerations[kSets] = {};
    cEnumerationValue keys[kSets];

private:
    cDynamicMemPool m_pool{"profile bench", 1024 * 1024, 0};
};

ProfileBenchScene& Scene()
{
    static ProfileBenchScene s_scene;
    return s_scene;
}

void BM_ProfileGetVariable(benchmark::State& state)
{
    ProfileBenchScene& scene = Scene();
    gcProfile* profile = scene.profile;
    if (!profile)
    {
        state.SkipWithError("no profile");
        return;
    }
    for (auto _ : state)
    {
        for (const cEnumerationValue& key : scene.keys)
        {
            const float value = profile->GetVariable(key);
            profile->SetVariable(key, value + 1.0f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSets);
}
BENCHMARK(BM_ProfileGetVariable);
} // namespace

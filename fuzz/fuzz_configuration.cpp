// Any bytes as the configuration's file: the configuration with its core,
// engine, network and game-core records is made in a pool of its own and
// loaded. Nothing may crash or read out of bounds, and whatever the file
// holds, the configuration keeps one record of each kind with its expected
// type and budgets worked out from what was read.
#include "core/cConfigBase.h"
#include "core/cMemPool.h"
#include "core/cObject.h"
#include "core/cStr.h"
#include "engine/platform/wii/eConfigWii.h"
#include "fuzz/support/FuzzDisc.h"
#include "game/runtime/gcConfig.h"
#include "game/runtime/gcConfiguration.h"
#include "network/nwConfigBase.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void LoadConfiguration()
{
    cDynamicMemPool pool("fuzz configuration", 512 * 1024, 0);
    gcConfiguration* configuration = new (&pool) gcConfiguration();
    if (!configuration)
        return;
    configuration->Load();
    Check(configuration->GetCoreConfig() && configuration->GetCoreConfig()->IsExactlyA(cConfigBase::Type()));
    Check(configuration->GetEngineConfig() && configuration->GetEngineConfig()->IsExactlyA(eConfigWii::Type()));
    Check(configuration->GetNetworkConfig() && configuration->GetNetworkConfig()->IsExactlyA(nwConfigBase::Type()));
    const gcConfig* game = configuration->GetGameConfig();
    Check(game != nullptr);
    Check(game->m_nMapPoolBudget[gcConfig::kRegionPreset1] == game->m_nMapPoolBaseBudget);
    Check(game->m_nMapPoolBudget[gcConfig::kRegionPreset0] >= game->m_nMapPoolBaseBudget);
    delete configuration;
    Check(gcConfiguration::s_pInstance == nullptr && gcConfig::Get() == nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cStr path;
    cObject::BuildFilename(gcConfiguration::Type(), cGUID(gcConfiguration::kGUIDHigh, gcConfiguration::kGUIDLow),
                           false, false, &path, true);
    if (!FuzzWriteDiscFile(path, data, size))
        return 0;
    LoadConfiguration();
    return 0;
}

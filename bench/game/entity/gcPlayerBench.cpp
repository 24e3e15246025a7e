// The players' per-update pass over the eight slots, each with an entity
// (offline, no map: every slot counts play time).
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_PlayerUpdateAll(benchmark::State& state)
{
    cDynamicMemPool pool("player bench", 4u << 20, 0);
    gcEntity* entities[gcPlayer::kNumPlayers] = {};
    for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
    {
        entities[i] = new (&pool) gcEntity();
        entities[i]->SetGUID(cGUID(0xB1, static_cast<uint32_t>(i + 1)));
        cManager::Add(entities[i]);
        gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>(entities[i]));
    }
    for (auto _ : state)
        gcPlayer::UpdateAll(20);
    benchmark::DoNotOptimize(gcPlayer::s_players[7].GetPlayTime());
    for (int i = 0; i < gcPlayer::kNumPlayers; ++i)
    {
        gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>());
        gcPlayer::s_players[i].SetPlayTime(0);
        cManager::Remove(entities[i]);
        delete entities[i];
    }
}
BENCHMARK(BM_PlayerUpdateAll);
} // namespace

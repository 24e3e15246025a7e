// What a streamed cinematic's playback does to the running map and the
// players: a full-screen start marks the map and deactivates the entities
// of players 1 to 7 (player 0 plays on); its end clears the sequence flags.
#include "core/cMemPool.h"
#include "game/camera/gcCinematicInstance.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcPlayer.h"
#include "game/runtime/gcMap.h"
#include "tests/support/EntityActionScene.h"

#include <gtest/gtest.h>

namespace
{
// Starts and stops one cinematic instance against a hand-made map; the entities in the player
// slots show whom the start deactivates.
TEST(StreamedCinematicPlayback, AFullscreenStartDeactivatesPlayersOneToSevenAndTheEndClearsTheSequence)
{
    EntityActionScene scene;
    ASSERT_TRUE(scene.Ok());
    gcEntity* players[3] = {&scene.Placed(mVec3(0, 0, 0)), &scene.Placed(mVec3(1, 0, 0)),
                            &scene.Placed(mVec3(2, 0, 0))};
    for (int i = 0; i < 3; ++i)
    {
        // Indices 0, 1 and 2 go to player slots 0, 1 and 7, so both ends of the range 1 to 7 are
        // covered.
        scene.SetPlayerEntity(i == 2 ? 7 : i, players[i]);
        ASSERT_TRUE(players[i]->IsActive());
    }
    cDynamicMemPool pool("playback", 1024 * 1024, 0);
    gcStreamedCinematic::SetCurrentSlot(0);
    gcMap* map = cPoolNew<gcMap>(&pool, nullptr, gcConfig::kRegionPreset0);
    ASSERT_NE(map, nullptr);
    // kFlagFullscreenStarted is left out here, so finding it set after Play shows that the start
    // raised it.
    map->SetMapFlags(gcMap::kFlagRunning | gcMap::kFlagCinematicPlaying | gcMap::kFlagCinematicInProgress |
                     gcMap::kFlagFullscreenCinematic);
    auto* streamed = cPoolNew<gcStreamedCinematic>(&pool, nullptr, false);
    gcStreamedCinematic::SetCurrentSlot(streamed->GetSlot());
    // Constructing the instance on the streamed cinematic's own cinematic is enough to link the
    // two; no further call does it.
    auto* instance = cPoolNew<gcCinematicInstance>(&pool, &streamed->GetCinematic());
    ASSERT_EQ(streamed->GetInstance(), instance);

    instance->Play(cHandle(), 1.0f);
    EXPECT_TRUE(map->GetFlag(gcMap::kFlagFullscreenStarted));
    EXPECT_TRUE(gcStreamedCinematic::HasFullscreenStarted());
    EXPECT_FALSE(instance->IsChained());
    EXPECT_TRUE(players[0]->IsActive()) << "player 0 plays on";
    EXPECT_FALSE(players[1]->IsActive());
    EXPECT_FALSE(players[2]->IsActive()) << "player 7";

    instance->Stop(true);
    // An exact comparison: the playing, in-progress and started flags must be gone, while the
    // running and full-screen flags must survive.
    EXPECT_EQ(map->GetMapFlags(), gcMap::kFlagRunning | gcMap::kFlagFullscreenCinematic);
    EXPECT_TRUE(streamed->IsFinished());
    for (int i = 0; i < 3; ++i)
        scene.SetPlayerEntity(i == 2 ? 7 : i, nullptr);
    // Both objects came from the local pool, so they are deleted before it goes out of scope.
    delete streamed;
    delete map;
    gcStreamedCinematic::SetCurrentSlot(0);
}
} // namespace

// The entity sound action on the sound channels of the action scene's
// entities (one channel replicated, effects that start and play until
// stopped): play, stop, parameters and the playing query, start times,
// remote speakers and remote entities; the decal actions through the
// scene's decal system onto a floor; and the stored forms of the three.
#include "core/cManager.h"
#include "core/cRandom.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/effects/eDecal.h"
#include "engine/effects/eDecalSystem.h"
#include "engine/render/eRendererConfig.h"
#include "engine/sprite/eSpriteGrid.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/action/gcDoDecalSpawn.h"
#include "game/action/gcDoEntityDestroyDecals.h"
#include "game/action/gcDoEntityPlaySound.h"
#include "game/value/gcValNumber.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/game/action/ActionRecordParts.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/MeshFileWriter.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace gcEntitySoundDecalActionsTestNs
{
namespace
{
using Entity = EntityActionScene::Entity;
using Operand = std::optional<float>;
// Serves two ends: an operand value that the decal size must refuse, and the text printed in a
// trace for an operand left empty.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The speakers' sounds are the program's own: none outlives a test.
class ActionSceneTest : public EntityActionSceneTest
{
protected:
    // The speaker table is static, so a pointer left in it would be seen by the next test.
    // Clearing comes after the base teardown, so entries still set at that point are dropped as
    // well.
    void TearDown() override
    {
        EntityActionSceneTest::TearDown();
        for (eSound*& speaker : eSound::s_pControllerSound)
            speaker = nullptr;
    }
};

using EntitySoundTest = ActionSceneTest;
using DecalActionsTest = ActionSceneTest;

// One row's operands for the sound action. An empty Operand goes to Set as it is and stands for a
// value the action doesn't have, which differs from 0; time is in seconds.
struct SoundCall
{
    const char* name;
    int32_t mode;
    Operand channel;
    Operand time;
    Operand controller;
    bool remote;
};
} // namespace

// Only asking answers 1, on a playing channel; a play answers 0 even as it
// starts. Negative times start at the effect's beginning. A remote entity's
// replicated channel is left to its machine; its other channels play.
TEST_F(EntitySoundTest, PlayStopAndAskOnTheEntitysChannels)
{
    gcEntityTemplate* t = scene.AppearanceTemplate();
    eSoundEffect* effect = scene.SoundEffect();
    ASSERT_TRUE(scene.Ok());
    // The result and the playing channel are separate expectations, because the answer of a play
    // doesn't tell whether a sound started.
    struct Case
    {
        SoundCall call;
        float result;
        // The channel that plays afterwards and where its play started
        // (ticks); -1: none plays.
        int playing;
        // Compared just for the channel that plays, so the 0 in rows with playing -1 has no
        // effect.
        int startTicks;
    };
    // Seconds become ticks at 600 to the second and the fraction is cut off: 1.5 s gives 900,
    // while 0.0009 s gives 0.54 and so 0. Channels are cut the same way, 1.7 naming channel 1. The
    // two remote rows differ in channel, 1 being the replicated one and 0 the one that still
    // plays.
    const Case cases[] = {
        {{"play at -2 s", 0, 0.0f, -2.0f, {}, false}, 0.0f, 0, 0},
        {{"play at 1.5 s", 0, 1.0f, 1.5f, {}, false}, 0.0f, 1, 900},
        {{"play at 0.0009 s", 0, 0.0f, 0.0009f, {}, false}, 0.0f, 0, 0},
        {{"play with no time", 0, 0.0f, {}, {}, false}, 0.0f, 0, 0},
        {{"play on channel 1.7", 0, 1.7f, 0.5f, {}, false}, 0.0f, 1, 300},
        {{"play past the last channel", 0, 2.0f, {}, {}, false}, 0.0f, -1, 0},
        {{"play on channel -1", 0, -1.0f, {}, {}, false}, 0.0f, -1, 0},
        {{"remote, not replicated", 0, 0.0f, 1.0f, {}, true}, 0.0f, 0, 600},
        {{"remote, replicated", 0, 1.0f, 1.0f, {}, true}, 0.0f, -1, 0},
        {{"a mode not listed", 4, 0.0f, {}, {}, false}, 0.0f, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call.name);
        // A new entity for each row, so a sound started by an earlier row can't pass for this
        // one's.
        Entity& entity = scene.PlacedOf(t, mVec3::Zero());
        // The rows rely on exactly two channels: 2.0 has to be the first value past the end, and
        // the loop below looks at channels 0 and 1.
        ASSERT_EQ(entity.GetNumSoundChannels(), 2);
        if (c.call.remote)
            scene.Remote(entity);
        auto* a = Make<gcDoEntityPlaySound>();
        Explicit(a->m_entity, &entity);
        a->m_nMode = c.call.mode;
        Set(a->m_channel, c.call.channel);
        Set(a->m_time, c.call.time);
        // Every row gets a valid effect, so a row where nothing plays is down to its channel, its
        // mode or the remote entity.
        a->m_soundEffect.GetHelper().m_explicit = cHandle(effect);
        EXPECT_EQ(Run(a), c.result);
        for (int channel = 0; channel < 2; ++channel)
        {
            const eSound* sound = entity.GetSoundChannel(channel);
            ASSERT_NE(sound, nullptr);
            // Both channels are compared, so a play that lands on the wrong one fails twice: once
            // where it is missing and once where it shouldn't be.
            EXPECT_EQ(sound->IsPlaying(), channel == c.playing) << "channel " << channel;
            if (channel == c.playing)
            {
                EXPECT_EQ(sound->GetEffect().Get(), effect);
                EXPECT_EQ(static_cast<int>(sound->m_root.m_startOffset), c.startTicks);
            }
        }
    }
}

TEST_F(EntitySoundTest, AskingAnswersOneOnlyForAPlayingChannel)
{
    gcEntityTemplate* t = scene.AppearanceTemplate();
    eSoundEffect* effect = scene.SoundEffect();
    Entity& entity = scene.PlacedOf(t, mVec3::Zero());
    ASSERT_TRUE(scene.Ok());
    // Builds a new action per call, with the effect set even for asking and stopping. The time and
    // controller are left as made, since these checks don't depend on them.
    const auto action = [&](int32_t mode, Operand channel) {
        auto* a = Make<gcDoEntityPlaySound>();
        Explicit(a->m_entity, &entity);
        a->m_nMode = mode;
        Set(a->m_channel, channel);
        a->m_soundEffect.GetHelper().m_explicit = cHandle(effect);
        return a;
    };
    // Asked before the first play, so the 1 expected further down comes from that play and not
    // from the channel merely existing.
    EXPECT_EQ(Run(action(gcDoEntityPlaySound::kModeIsPlaying, 0.0f)), 0.0f);
    EXPECT_EQ(Run(action(gcDoEntityPlaySound::kModePlay, 0.0f)), 0.0f);
    // Channel 0 is playing by now and channel 1 is idle. 0.9 is cut to 0 and answers 1; 1.0 is
    // valid but silent, and -1.0 and 2.0 lie outside the channels, so these three answer 0.
    for (Operand channel : {Operand(0.0f), Operand(0.9f), Operand(1.0f), Operand(-1.0f), Operand(2.0f)})
        EXPECT_EQ(Run(action(gcDoEntityPlaySound::kModeIsPlaying, channel)), channel && *channel < 1.0f && *channel >= 0.0f ? 1.0f : 0.0f)
            << *channel;
    // A stop answers 0 and releases the play; an empty effect plays nothing
    // and touches nothing.
    auto* play = action(gcDoEntityPlaySound::kModePlay, 1.0f);
    // Replaces the effect the builder put in. Channel 1 has not been played in this test, so a
    // sound found there could come only from this action.
    play->m_soundEffect.GetHelper().m_explicit = cHandle();
    EXPECT_EQ(Run(play), 0.0f);
    EXPECT_FALSE(entity.GetSoundChannel(1)->IsPlaying());
    EXPECT_EQ(Run(action(gcDoEntityPlaySound::kModeStop, 0.0f)), 0.0f);
    // Stopping a channel the entity doesn't have gives the same 0 as a valid stop, so the answer
    // can't tell a caller which of the two happened.
    EXPECT_EQ(Run(action(gcDoEntityPlaySound::kModeStop, 5.0f)), 0.0f);
    // Without an entity every mode answers 0.
    auto* nobody = action(gcDoEntityPlaySound::kModeIsPlaying, 0.0f);
    Explicit(nobody->m_entity, nullptr);
    EXPECT_EQ(Run(nobody), 0.0f);
}

// The parameter moves to the value over the time (0.5 s when the time is 0
// or negative); channels outside the entity's and parameters the effect
// lacks change nothing. The mode answers 0.
TEST_F(EntitySoundTest, ParametersMoveOverTheTimeOnValidChannelsOnly)
{
    gcEntityTemplate* t = scene.AppearanceTemplate();
    eSoundEffect* effect = scene.SoundEffect();
    // Two parameters make 0 and 1 valid and 2 the first index the effect lacks, which the fourth
    // row uses.
    effect->m_parameterDefaults.SetSize(2);
    effect->m_parameterDefaults[0] = 0.0f;
    effect->m_parameterDefaults[1] = 0.0f;
    Entity& entity = scene.PlacedOf(t, mVec3::Zero());
    ASSERT_TRUE(scene.Ok());
    // The sound is started on the entity directly, so the action under test does nothing here but
    // set parameters on a channel already playing.
    entity.PlaySound(0, cHandleT<eSoundEffect>(effect), 0, false, nullptr, nullptr, 0, -1);
    eSound* sound = entity.GetSoundChannel(0);
    ASSERT_TRUE(sound->IsPlaying());
    // changed is the index of the parameter expected to move, or -1 for none; rate is the expected
    // change per second.
    struct Case
    {
        Operand channel, index, time;
        float value;
        int changed;
        float rate;
    };
    // The rates are the distance from 0 divided by the time: 4 over 2 s gives 2. A time of -3 s or
    // an empty one counts as 0.5 s, so 1 gives 2 and 3 gives 6. The last three rows each have one
    // bad operand: the index 2, then the channels -1 and 2.
    const Case cases[] = {
        {0.0f, 1.0f, 2.0f, 4.0f, 1, 2.0f},  {0.0f, 0.0f, -3.0f, 1.0f, 0, 2.0f}, {0.0f, 0.0f, {}, 3.0f, 0, 6.0f},
        {0.0f, 2.0f, 1.0f, 9.0f, -1, 0.0f}, {-1.0f, 0.0f, 1.0f, 9.0f, -1, 0.0f}, {2.0f, 0.0f, 1.0f, 9.0f, -1, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel.value_or(kNaN) << " index " << c.index.value_or(kNaN));
        // The same sound serves every row, so targets and rates are zeroed first; otherwise what
        // an earlier row set would look like a change made by this one.
        for (int i = 0; i < 2; ++i)
            sound->m_fParamTargets[i] = sound->m_fParamRates[i] = 0.0f;
        auto* a = Make<gcDoEntityPlaySound>();
        Explicit(a->m_entity, &entity);
        a->m_nMode = gcDoEntityPlaySound::kModeSetParam;
        Set(a->m_channel, c.channel);
        Set(a->m_paramIndex, c.index);
        Set(a->m_time, c.time);
        Set(a->m_paramValue, c.value);
        EXPECT_EQ(Run(a), 0.0f);
        // Both parameters are checked, so a value written to the neighbouring index is caught as
        // well as one that is missing.
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(sound->m_fParamTargets[i], i == c.changed ? c.value : 0.0f) << i;
            EXPECT_EQ(sound->m_fParamRates[i], i == c.changed ? c.rate : 0.0f) << i;
        }
    }
}

// A play takes the speaker of remote 0-3; an empty controller, and any
// value outside 0-3, takes the emitter off every speaker.
TEST_F(EntitySoundTest, OnlyTheFourSpeakerSlotsAreEverNamed)
{
    gcEntityTemplate* t = scene.AppearanceTemplate();
    eSoundEffect* effect = scene.SoundEffect();
    Entity& entity = scene.PlacedOf(t, mVec3::Zero());
    ASSERT_TRUE(scene.Ok());
    eSound* sound = entity.GetSoundChannel(0);
    struct Case
    {
        Operand controller;
        int speaker;
    };
    // The value is cut to a whole number before the range counts: 3.9 names speaker 3, while 4.0
    // is already outside. Empty and negative values give -1, the same as too large ones.
    const Case cases[] = {{2.0f, 2}, {{}, -1}, {3.9f, 3}, {7.0f, -1}, {0.0f, 0}, {-2.0f, -1}, {4.0f, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "controller " << c.controller.value_or(kNaN));
        for (eSound*& speaker : eSound::s_pControllerSound)
            speaker = nullptr;
        // The emitter starts on speaker 1, which no row expects. Each row must therefore take it
        // off that slot, even when it names no new one, for the loop below to pass.
        eSound::s_pControllerSound[1] = sound;
        auto* a = Make<gcDoEntityPlaySound>();
        Explicit(a->m_entity, &entity);
        // The mode is left unset: an action as made plays, which the check on the sound below
        // relies on.
        Set(a->m_channel, 0.0f);
        Set(a->m_controller, c.controller);
        a->m_soundEffect.GetHelper().m_explicit = cHandle(effect);
        // The choice of speaker is checked by itself before the run, so a failure shows whether
        // the choice or the assignment went wrong.
        EXPECT_EQ(a->GetController(), c.speaker);
        EXPECT_EQ(Run(a), 0.0f);
        EXPECT_TRUE(sound->IsPlaying());
        // Comparing for equality in each slot requires the emitter in the expected slot and its
        // absence from all the others; with -1 it has to be absent from all of them.
        for (int i = 0; i < eSound::kNumControllers; ++i)
            EXPECT_EQ(eSound::s_pControllerSound[i] == sound, i == c.speaker) << "speaker " << i;
    }
}

namespace
{
// A frame at the position whose forward axis is the direction given.
mOCS Facing(const mVec3& at, const mVec3& forward)
{
    // Just the two vertical directions get a basis of their own. A forward whose z lies between
    // -0.5 and 0.5 gets the identity, whatever its x and y, so a new test with a sideways
    // direction needs a branch here.
    mBasis basis = mBasis::Identity();
    // The axes are given as right, forward, up, and both branches keep right cross forward equal
    // to up. For forward (0, 0, 1) that is (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    if (forward.z > 0.5f)
        basis = mBasis(mVec3(1, 0, 0), mVec3(0, 0, 1), mVec3(0, -1, 0));
    else if (forward.z < -0.5f)
        basis = mBasis(mVec3(1, 0, 0), mVec3(0, 0, -1), mVec3(0, 1, 0));
    return mOCS(at, basis);
}

// Gathers the decals of all the system's lists. The pointers are borrowed from the system, so use
// the result before decals are destroyed again.
std::vector<const eDecal*> AllDecals(const eDecalSystem& decals)
{
    std::vector<const eDecal*> out;
    for (int i = 0; i < eDecalSystem::kNumLists; ++i)
    {
        const eDecalList& list = decals.GetList(i);
        const eDecal* d = list.m_pFirst;
        // The walk ends at the list's count or at a null link, whichever comes first, so it ends
        // even if the links were to form a ring.
        for (int k = 0; d && k < list.m_nCount; ++k, d = d->m_pNext)
            out.push_back(d);
    }
    return out;
}
} // namespace

// Onto a floor at z = 0 (facing up), from frames just above it: the decal
// projects against the transform's forward axis, or along the heading and
// pitch given whatever the transform; back-facing floors take nothing with
// angle fade. Failures to place still answer 1; the action's own refusals
// answer 0 with nothing asked.
TEST_F(DecalActionsTest, DecalsProjectAlongTheChosenAxisOntoTheChosenTargets)
{
    eDecalSystem& decals = scene.Decals();
    eSpriteSimple* sprite = scene.DecalSprite();
    scene.StaticMesh(MeshFile::Grid(20));
    ASSERT_TRUE(scene.PhysicsOk());
    // A quarter unit above the floor, over the mesh, so the direction of projection decides
    // whether the floor is met.
    const mVec3 at(5.0f, 5.0f, 0.25f);
    // result is what the action answers and lands is whether a decal exists afterwards; they are
    // kept apart because a failed placement still answers 1. projection is checked in each row,
    // even where nothing is spawned.
    struct Case
    {
        const char* name;
        mVec3 forward;
        bool orient;
        float heading, pitch;
        Operand size;
        bool onStatic, onDynamic;
        bool noSprite;
        float result;
        bool lands;
        mVec3 projection;
    };
    // Unoriented rows expect the opposite of forward: (0, 0, 1) projects along (0, 0, -1) and
    // meets the floor. Oriented rows take pitch -90 as straight down and 90 as straight up, where
    // the heading of 30 makes no difference to the axis. The mesh is static, so with the dynamic
    // target alone the request is made and answers 1, yet nothing lands.
    const Case cases[] = {
        {"forward up, reversed: down onto the floor", mVec3(0, 0, 1), false, 0, 0, 2.0f, true, true, false, 1.0f, true,
         mVec3(0, 0, -1)},
        {"forward down, reversed: up, the floor faces away", mVec3(0, 0, -1), false, 0, 0, 2.0f, true, true, false,
         1.0f, false, mVec3(0, 0, 1)},
        {"oriented down whatever the transform", mVec3(0, 0, 1), true, 30, -90, 2.0f, true, true, false, 1.0f, true,
         mVec3(0, 0, -1)},
        {"oriented up", mVec3(0, 0, -1), true, 0, 90, 2.0f, true, true, false, 1.0f, false, mVec3(0, 0, 1)},
        {"no targets", mVec3(0, 0, 1), false, 0, 0, 2.0f, false, false, false, 1.0f, false, mVec3(0, 0, -1)},
        {"dynamic only", mVec3(0, 0, 1), false, 0, 0, 2.0f, false, true, false, 1.0f, false, mVec3(0, 0, -1)},
        {"size 0", mVec3(0, 0, 1), false, 0, 0, 0.0f, true, true, false, 0.0f, false, mVec3(0, 0, -1)},
        {"negative size", mVec3(0, 0, 1), false, 0, 0, -2.0f, true, true, false, 0.0f, false, mVec3(0, 0, -1)},
        {"empty size", mVec3(0, 0, 1), false, 0, 0, {}, true, true, false, 0.0f, false, mVec3(0, 0, -1)},
        {"NaN size", mVec3(0, 0, 1), false, 0, 0, kNaN, true, true, false, 0.0f, false, mVec3(0, 0, -1)},
        {"no sprite", mVec3(0, 0, 1), false, 0, 0, 2.0f, true, true, true, 0.0f, false, mVec3(0, 0, -1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row starts with no decals, since whether one landed is judged by the lists being
        // empty or not.
        decals.DestroyAllDecals();
        auto* a = Make<gcDoDecalSpawn>();
        Set(a->m_size, c.size);
        // All bits are set so that the mask doesn't decide where a decal lands; the target flags
        // and the direction do.
        a->m_nCollisionMask = 0xFFFFFFFF;
        a->m_bRandomRoll = false;
        a->m_bOrient = c.orient;
        Set(a->m_projHeading, c.heading);
        Set(a->m_projPitch, c.pitch);
        a->m_bStatic = c.onStatic;
        a->m_bDynamic = c.onDynamic;
        a->m_sprite.GetHelper().m_explicit = cHandle(c.noSprite ? nullptr : sprite);
        mOCS transform = Facing(at, c.forward);
        mOCS frame;
        // Called directly on the action, so the frame can be checked even in rows the action
        // refuses, such as size 0.
        a->GetProjectionFrame(transform, &frame);
        EXPECT_NEAR(frame.basis.forward.x, c.projection.x, 1e-5f);
        EXPECT_NEAR(frame.basis.forward.y, c.projection.y, 1e-5f);
        EXPECT_NEAR(frame.basis.forward.z, c.projection.z, 1e-5f);
        EXPECT_EQ(frame.position, at);
        // The event takes the transform by address, so it is declared in this scope and stays
        // alive across the run.
        scene.params = gcEventParams(nullptr, nullptr, &transform);
        EXPECT_EQ(Run(a), c.result);
        const std::vector<const eDecal*> made = AllDecals(decals);
        EXPECT_EQ(!made.empty(), c.lands);
        // Passes without a check when nothing landed; the comparison with lands above covers that
        // case.
        for (const eDecal* d : made)
        {
            EXPECT_NEAR(d->m_frame.basis.forward.z, c.projection.z, 1e-5f);
            EXPECT_EQ(d->m_frame.position, at);
        }
    }
    // Without an event transform nothing is asked.
    auto* a = Make<gcDoDecalSpawn>();
    // This one action is reused for the next steps, with one thing changed at a time: first the
    // transform is absent, then the sprite is of another kind, then both are right.
    Set(a->m_size, 2.0f);
    a->m_sprite.GetHelper().m_explicit = cHandle(sprite);
    scene.params = gcEventParams();
    EXPECT_EQ(Run(a), 0.0f);
    // A sprite of another kind is refused.
    auto* grid = new eSpriteGrid();
    grid->SetGUID(cGUID(0xD7D7, 1));
    // The grid gets its GUID and is registered before a handle is made from it, so the refusal
    // comes from its kind and not from an object the manager doesn't know.
    ASSERT_TRUE(cManager::Add(grid));
    mOCS transform = Facing(at, mVec3(0, 0, 1));
    scene.params = gcEventParams(nullptr, nullptr, &transform);
    a->m_sprite.GetHelper().m_explicit = cHandle(grid);
    decals.DestroyAllDecals();
    EXPECT_EQ(Run(a), 0.0f);
    EXPECT_TRUE(AllDecals(decals).empty());
    // The same action and transform now answer 1, which shows that the sprite's kind alone caused
    // the refusal. It also moves the action's handle off the grid before the grid is deleted.
    a->m_sprite.GetHelper().m_explicit = cHandle(sprite);
    EXPECT_EQ(Run(a), 1.0f);
    // Taken out of the manager before the delete, so the manager isn't left with a pointer to
    // freed memory.
    cManager::Remove(grid);
    delete grid;
}

// A random roll draws its own angle: the roll operand changes nothing, as
// it does without the random roll.
TEST_F(DecalActionsTest, RandomRollIgnoresTheRollOperand)
{
    eDecalSystem& decals = scene.Decals();
    eSpriteSimple* sprite = scene.DecalSprite();
    scene.StaticMesh(MeshFile::Grid(20));
    ASSERT_TRUE(scene.PhysicsOk());
    mOCS transform = Facing(mVec3(5.0f, 5.0f, 0.25f), mVec3(0, 0, 1));
    scene.params = gcEventParams(nullptr, nullptr, &transform);
    unsigned seed = 0, counter = 0;
    // The generator's state is shared by the program; it is saved here and put back after the last
    // spawn, so the seeding below doesn't reach other tests.
    cGetRandomSeed(&seed, &counter);
    // Spawns a single action's decals and returns the right axis of the first, which turns with
    // the roll. The seed is the same for every call, so two random spawns draw the same angle and
    // could differ only through the roll operand.
    const auto spawn = [&](bool random, float roll) {
        decals.DestroyAllDecals();
        auto* a = Make<gcDoDecalSpawn>();
        Set(a->m_size, 2.0f);
        a->m_nCollisionMask = 0xFFFFFFFF;
        a->m_bRandomRoll = random;
        Set(a->m_rollAngle, roll);
        a->m_sprite.GetHelper().m_explicit = cHandle(sprite);
        cSetRandomSeed(1234, 0);
        EXPECT_EQ(Run(a), 1.0f);
        const std::vector<const eDecal*> made = AllDecals(decals);
        // Zero marks that no decal was made, since the right axis of a real frame has length 1.
        return made.empty() ? mVec3::Zero() : made.front()->m_frame.basis.right;
    };
    const mVec3 random30 = spawn(true, 30.0f);
    const mVec3 random90 = spawn(true, 90.0f);
    const mVec3 fixed30 = spawn(false, 30.0f);
    const mVec3 fixed90 = spawn(false, 90.0f);
    cSetRandomSeed(seed, counter);
    // Needed before the comparison that follows: two spawns that both made nothing would return
    // equal zero vectors and pass it.
    EXPECT_NE(random30, mVec3::Zero());
    EXPECT_EQ(random30, random90);
    EXPECT_NE(fixed30, fixed90);
    // At 90 degrees the axis has left x entirely, cos 90 being 0; at 30 degrees about 0.87 of it
    // would remain.
    EXPECT_NEAR(fixed90.x, 0.0f, 1e-5f) << "a quarter turn about the projection axis";
}

// Removing an entity's decals needs the decal system and an entity, not
// local control; decals elsewhere stay.
TEST_F(DecalActionsTest, DestroyDecalsNeedsTheSystemAndAnEntity)
{
    Entity& entity = scene.Placed(mVec3::Zero());
    // Made remote for the whole test, so the 1 expected below also shows that an entity driven
    // elsewhere is accepted.
    scene.Remote(entity);
    auto* a = Make<gcDoEntityDestroyDecals>();
    Explicit(a->m_entity, &entity);
    eRendererConfig* before = eRendererConfig::s_pRendererConfig;
    eRendererConfig::s_pRendererConfig = nullptr;
    // A non-fatal check on purpose of order: a fatal one would return from the test here and leave
    // the configuration null for whatever runs next.
    EXPECT_EQ(Run(a), 0.0f) << "no renderer configuration";
    eRendererConfig::s_pRendererConfig = before;

    eDecalSystem& decals = scene.Decals();
    eSpriteSimple* sprite = scene.DecalSprite();
    scene.StaticMesh(MeshFile::Grid(20));
    ASSERT_TRUE(scene.PhysicsOk());
    // Spawned through the system and not the action, so the frame faces the way it projects,
    // straight down, without the reversal the action applies.
    decals.SpawnDecal(0xFFFFFFFF, Facing(mVec3(5, 5, 0.25f), mVec3(0, 0, -1)), 2.0f, false, 0.0f, 0, 0,
                      cHandleT<eSprite>(sprite), false, eDecalSystem::kKindStatic);
    const int count = decals.GetDecalCount();
    // Without at least one decal, the unchanged count checked below would hold even if the action
    // removed everything.
    ASSERT_GT(count, 0);
    // The answer reports that the request was made, not that decals were removed: this entity has
    // none and the floor's stay.
    EXPECT_EQ(Run(a), 1.0f) << "an entity without decals, driven elsewhere";
    EXPECT_EQ(decals.GetDecalCount(), count);
    Explicit(a->m_entity, nullptr);
    EXPECT_EQ(Run(a), 0.0f) << "no entity";
}

namespace
{
using W = ObjectFileWriter;

using ActionRecordParts::CommonRef;
using ActionRecordParts::EntityRef;
using ActionRecordParts::Held;
using ActionRecordParts::Number;

// Adds nothing to the fixture; it gives the read tests a suite name of their own.
class SoundDecalReadTest : public ActionReadFixture
{
};
} // namespace

// Versions 3 to 8: 3 and 4 read nothing of their own and move to the end
// of their block, whatever it holds; the time from 6, the route-events
// byte from 7, the controller from 8.
TEST_F(SoundDecalReadTest, PlaySoundRecordsOfEveryVersion)
{
    // 2 and 9 lie just outside the versions that are read, so both ends of the range are tested.
    for (uint32_t version = 2; version <= 9; ++version)
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        // All members are filled in whatever the version, with values unlike the defaults, so a
        // member read in a version that lacks it would show up in the checks.
        ActionWriter::EntityPlaySound w;
        w.version = version;
        w.mode = 3;
        w.entity = EntityRef(2);
        w.channel = Number(1.0f);
        w.soundEffect = CommonRef(4, 2);
        w.time = Number(0.5f);
        w.paramIndex = Number(2.0f);
        w.paramValue = Number(0.75f);
        w.routeEvents = 1;
        w.controller = Number(3.0f);
        // Five bytes of filler, which the reader has to pass over without taking them for members.
        w.rest = [](W& out) { out.U32(0xDEADBEEF).U8(7); };
        auto* a = Read<gcDoEntityPlaySound>([&](W& out) { ActionWriter::EntityPlaySoundNode(out, w); });
        if (version < 3 || version > 8)
        {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        // These versions give an action with its defaults: mode 0 instead of the 3 handed to the
        // writer, the entity from its first parameter, and an explicit but empty effect.
        if (version <= 4)
        {
            EXPECT_EQ(a->m_nMode, 0);
            EXPECT_EQ(a->m_entity.GetHelper().m_primary, gcDesiredEntityHelper::kParam0);
            EXPECT_EQ(a->m_channel.GetValue(), nullptr);
            EXPECT_EQ(a->m_soundEffect.GetHelper().m_primary, gcDesiredObjectHelper::kExplicit);
            EXPECT_TRUE(a->m_soundEffect.GetHelper().m_explicit.IsEmpty());
            EXPECT_EQ(a->m_controller.GetValue(), nullptr);
            continue;
        }
        EXPECT_EQ(a->m_nMode, 3);
        EXPECT_EQ(a->m_entity.GetHelper().m_primary, 2);
        EXPECT_EQ(Held(a->m_channel), 1.0f);
        EXPECT_EQ(a->m_soundEffect.GetHelper().m_primary, 4);
        if (version >= 6)
            EXPECT_EQ(Held(a->m_time), 0.5f);
        else
            EXPECT_EQ(a->m_time.GetValue(), nullptr) << "empty before 6";
        EXPECT_EQ(Held(a->m_paramIndex), 2.0f);
        EXPECT_EQ(Held(a->m_paramValue), 0.75f);
        EXPECT_EQ(a->m_bRouteEvents, version >= 7);
        if (version >= 8)
            EXPECT_EQ(Held(a->m_controller), 3.0f);
        else
            EXPECT_EQ(a->m_controller.GetValue(), nullptr);
        // An empty controller reads as -1, no speaker, so records before 8 behave as if none had
        // been chosen.
        EXPECT_EQ(a->GetController(), version >= 8 ? 3 : -1);
    }
}

// Decal Spawn 3 to 5 (3: a word instead of size, life and fade, none of
// the later members, so it never spawns) and Destroy Decals 1.
TEST_F(SoundDecalReadTest, DecalRecordsOfEveryVersion)
{
    for (uint32_t version = 2; version <= 6; ++version)
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        // The flags are the reverse of the defaults that version 3 falls back on: angle fade off,
        // orient on, static off. A flag left unread can therefore be told from one that was read.
        ActionWriter::DecalSpawn w;
        w.version = version;
        w.randomRoll = 0;
        w.size = Number(3.0f);
        w.lifeTicks = 1200;
        w.fadeTicks = -5;
        w.oldWord = 0x12345678;
        // The top bit is set so that a mask losing its highest bit on the way would be noticed.
        w.collisionMask = 0x80000003u;
        w.sprite = CommonRef(7, 1);
        w.roll = Number(45.0f);
        w.angleFade = 0;
        w.orient = 1;
        w.heading = Number(10.0f);
        w.pitch = Number(-20.0f);
        w.onStatic = 0;
        w.onDynamic = 1;
        auto* a = Read<gcDoDecalSpawn>([&](W& out) { ActionWriter::DecalSpawnNode(out, w); });
        if (version < 3 || version > 5)
        {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->m_bRandomRoll);
        EXPECT_EQ(a->m_sprite.GetHelper().m_primary, gcDesiredObjectHelper::kExplicit);
        EXPECT_EQ(Held(a->m_rollAngle), 45.0f);
        // The mask is read from version 5 on; the two earlier versions end up with 0.
        EXPECT_EQ(a->m_nCollisionMask, version >= 5 ? 0x80000003u : 0u);
        if (version == 3)
        {
            EXPECT_EQ(a->m_size.GetValue(), nullptr) << "no size: it never spawns";
            EXPECT_EQ(static_cast<int>(a->m_life), 0);
            EXPECT_TRUE(a->m_bAngleFade);
            EXPECT_FALSE(a->m_bOrient);
            // Static counts 1 and dynamic 2, so both defaults together give 3. The later versions
            // below read static off and dynamic on, which gives 2.
            EXPECT_EQ(a->GetTargets(), 3u);
            mOCS transform = mOCS::Identity();
            gcEventParams params(nullptr, nullptr, &transform);
            const gcEvent event;
            gcEventStackData data;
            // Puts an event with a transform in force while the action is evaluated, so the 0 that
            // follows is owed to the empty size and not to a missing transform. The frame has to
            // stay in scope until then.
            gcEvent::gcStack frame(&event, params, data);
            EXPECT_EQ(a->Evaluate(), 0.0f);
            continue;
        }
        EXPECT_EQ(Held(a->m_size), 3.0f);
        EXPECT_EQ(static_cast<int>(a->m_life), 1200);
        // A negative time is kept exactly as stored; reading doesn't clamp it to 0.
        EXPECT_EQ(static_cast<int>(a->m_fadeTime), -5);
        EXPECT_FALSE(a->m_bAngleFade);
        EXPECT_TRUE(a->m_bOrient);
        EXPECT_EQ(Held(a->m_projHeading), 10.0f);
        EXPECT_EQ(Held(a->m_projPitch), -20.0f);
        EXPECT_EQ(a->GetTargets(), 2u);
    }
    for (uint32_t version = 0; version <= 2; ++version)
    {
        ActionWriter::EntityDestroyDecals w;
        w.version = version;
        w.entity = EntityRef(3);
        auto* a = Read<gcDoEntityDestroyDecals>([&](W& out) { ActionWriter::EntityDestroyDecalsNode(out, w); });
        EXPECT_EQ(a != nullptr, version == 1) << version;
        // The check above doesn't end the test when it fails, so the pointer is tested again
        // before use; for versions 0 and 2 it is expected to be null.
        if (a)
        {
            EXPECT_EQ(a->m_entity.GetHelper().m_primary, 3);
        }
    }
}
} // namespace gcEntitySoundDecalActionsTestNs

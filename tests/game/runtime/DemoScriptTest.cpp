// The demo disc's script: its records read back through the runtime's own
// readers.
#include "engine/audio/eSoundData.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/audio/eSoundTrackData.h"
#include "engine/world/eRoomSet.h"
#include "game/action/gcDoEvaluation.h"
#include "game/action/gcDoLoadRegionSet.h"
#include "game/action/gcDoPlay2dSound.h"
#include "game/action/gcDoSetValue.h"
#include "game/action/gcDoSwitch.h"
#include "game/action/gcDoSwitchCase.h"
#include "game/action/gcDoTimerActivate.h"
#include "game/action/gcDoWhile.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcRegionSet.h"
#include "game/runtime/gcRegionSetGroup.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcVariable.h"
#include "game/script/gcEvent.h"
#include "game/value/gcValBinaryOp.h"
#include "game/value/gcValEventVar.h"
#include "game/value/gcValVariable.h"
#include "engine/audio/eSound.h"
#include "engine/geom/eStaticModel.h"
#include "engine/geom/eStaticModelTemplate.h"
#include "engine/material/eMaterial.h"
#include "engine/material/eMaterialSet.h"
#include "engine/material/eTexture.h"
#include "game/runtime/gcStaticInstance.h"
#include "engine/platform/wii/eEngine.h"
#include "tests/game/runtime/StartUpFixture.h"
#include "tests/support/DemoReadBackFixture.h"
#include "tools/demodisc/DemoCampfire.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/demodisc/DemoScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DemoScriptTestNs
{
class DemoScriptReadBack : public DemoReadBackFixture
{
};

// The class of each action of a list, in order (null for an empty slot).
std::vector<const cType*> Types(const gcExpressionList& list)
{
    std::vector<const cType*> types;
    for (int i = 0; i < list.GetSize(); ++i)
        types.push_back(list[i] ? list[i]->GetType() : nullptr);
    return types;
}

// The map variable a value names, or null when it is no variable value.
const gcVariable* VariableOf(const cBase* value)
{
    if (!value || !value->IsA(gcValVariable::Type()))
        return nullptr;
    return static_cast<const gcValVariable*>(value)->GetVariable().Get();
}

bool IsLocal0(const cBase* value)
{
    if (!value || !value->IsA(gcValEventVar::Type()))
        return false;
    const auto* local = static_cast<const gcValEventVar*>(value);
    return local->GetKind() == gcValEventVar::kReturn && local->GetIndex() == 0;
}

// A binary operation with its op, or null.
const gcValBinaryOp* Binary(const cBase* value, gcValBinaryOp::eOp op)
{
    if (!value || !value->IsA(gcValBinaryOp::Type()))
        return nullptr;
    const auto* binary = static_cast<const gcValBinaryOp*>(value);
    return binary->GetOp() == op ? binary : nullptr;
}

float Evaluated(const gcExpression* value)
{
    return value ? value->Evaluate() : -1.0f;
}

TEST_F(DemoScriptReadBack, TheMapHoldsItsVariablesTimerStartedEventAndSecondSet)
{
    gcMap* map = LoadMap();
    ASSERT_NE(map, nullptr);
    const auto* pass = static_cast<const gcVariable*>(map->FindObject(gcVariable::Type(), kDemoPassVariable, false));
    const auto* set = static_cast<const gcVariable*>(map->FindObject(gcVariable::Type(), kDemoSetVariable, false));
    const auto* beat = static_cast<const gcTimer*>(map->FindObject(gcTimer::Type(), kDemoBeatTimer, false));
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(beat, nullptr);
    EXPECT_STREQ(pass->GetName(), "Pass");
    EXPECT_STREQ(set->GetName(), "Set");
    EXPECT_STREQ(beat->GetName(), "Beat");
    EXPECT_EQ(pass->GetValue(), 0.0f);
    EXPECT_EQ(set->GetValue(), 0.0f);
    EXPECT_EQ(beat->GetDuration(), cTimeValue(300));
    EXPECT_EQ(beat->GetTimerFlags(), gcTimer::kRepeat) << "repeating, stopped, not started with a region";

    // The started event first switches Beat on from zero (the opening's
    // cinematic is queued after it).
    const gcExpressionList& started = map->GetEvent(gcMap::kStarted).GetActions();
    ASSERT_GE(started.GetSize(), 1);
    ASSERT_EQ(Types(started).front(), gcDoTimerActivate::Type());
    auto* activate = static_cast<gcDoTimerActivate*>(started[0]);
    EXPECT_EQ(activate->GetTimer().Get(true), beat);
    EXPECT_TRUE(activate->GetActivate());
    EXPECT_TRUE(activate->GetRestart());

    // Set 0 stays the initial set; set 1 keeps region 0 and adds region 2.
    EXPECT_EQ(map->GetInitialRegionSet(), kDemoRegionSetId);
    ASSERT_EQ(map->GetRegionSetGroups().GetSize(), 1);
    ASSERT_EQ(map->GetRegionSetGroups()[0]->GetNumSets(), 2);
    const gcRegionSet* first = map->GetRegionSet(0, 0);
    const gcRegionSet* second = map->GetRegionSet(0, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetRegion(0), kDemoRegions[0]);
    EXPECT_EQ(first->GetRegion(1), kDemoRegions[1]);
    EXPECT_EQ(second->GetId(), kDemoSecondRegionSetId);
    EXPECT_EQ(second->GetRegion(0), kDemoRegions[0]);
    EXPECT_EQ(second->GetRegion(1), kDemoRegion2);
    delete map;
}

TEST_F(DemoScriptReadBack, BeatsCompletionCountsPicksATonePerPassAndSwapsTheSets)
{
    gcMap* map = LoadMap();
    ASSERT_NE(map, nullptr);
    const auto* pass = static_cast<const gcVariable*>(map->FindObject(gcVariable::Type(), kDemoPassVariable, false));
    const auto* set = static_cast<const gcVariable*>(map->FindObject(gcVariable::Type(), kDemoSetVariable, false));
    auto* beat = static_cast<gcTimer*>(map->FindObject(gcTimer::Type(), kDemoBeatTimer, false));
    ASSERT_NE(beat, nullptr);
    for (int e : {gcTimer::kStarted, gcTimer::kUpdated, gcTimer::kStopped})
        EXPECT_TRUE(beat->GetEvent(static_cast<gcTimer::eTimerEvent>(e)).GetActions().IsEmpty()) << e;
    const gcExpressionList& completed = beat->GetEvent(gcTimer::kCompleted).GetActions();
    ASSERT_EQ(Types(completed), (std::vector<const cType*>{gcDoSetValue::Type(), gcDoSetValue::Type(),
                                                           gcDoWhile::Type(), gcDoSwitch::Type(),
                                                           gcDoEvaluation::Type()}));

    // Pass += 1; local 0 = Pass - 1.
    const auto* count = static_cast<const gcDoSetValue*>(completed[0]);
    EXPECT_EQ(count->GetOperation(), gcDoSetValue::kAdd);
    EXPECT_EQ(VariableOf(count->GetTarget()), pass);
    EXPECT_EQ(Evaluated(count->GetSource()), 1.0f);
    const auto* local = static_cast<const gcDoSetValue*>(completed[1]);
    EXPECT_EQ(local->GetOperation(), gcDoSetValue::kAssign);
    EXPECT_TRUE(IsLocal0(local->GetTarget()));
    const gcValBinaryOp* less = Binary(local->GetSource(), gcValBinaryOp::kSubtract);
    ASSERT_NE(less, nullptr);
    EXPECT_EQ(VariableOf(less->GetA()), pass);
    EXPECT_EQ(Evaluated(less->GetB()), 1.0f);

    // While local 0 >= 3: local 0 -= 3.
    auto* loop = static_cast<gcDoWhile*>(completed[2]);
    const gcValBinaryOp* atLeast = Binary(loop->GetCondition(), gcValBinaryOp::kGreaterOrEqual);
    ASSERT_NE(atLeast, nullptr);
    EXPECT_TRUE(IsLocal0(atLeast->GetA()));
    EXPECT_EQ(Evaluated(atLeast->GetB()), 3.0f);
    ASSERT_EQ(Types(loop->GetBody()), std::vector<const cType*>{gcDoSetValue::Type()});
    const auto* down = static_cast<const gcDoSetValue*>(loop->GetBody()[0]);
    EXPECT_EQ(down->GetOperation(), gcDoSetValue::kSubtract);
    EXPECT_TRUE(IsLocal0(down->GetTarget()));
    EXPECT_EQ(Evaluated(down->GetSource()), 3.0f);

    // Switch on local 0: case n plays tone n as a 2-D sound; no default.
    auto* pick = static_cast<gcDoSwitch*>(completed[3]);
    EXPECT_TRUE(IsLocal0(pick->GetSelector()));
    EXPECT_TRUE(pick->GetDefault().IsEmpty());
    ASSERT_EQ(pick->GetCases().GetSize(), kDemoNumTones);
    for (int tone = 0; tone < kDemoNumTones; ++tone)
    {
        SCOPED_TRACE(tone);
        ASSERT_NE(pick->GetCases()[tone], nullptr);
        ASSERT_TRUE(pick->GetCases()[tone]->IsA(gcDoSwitchCase::Type()));
        const auto* match = static_cast<const gcDoSwitchCase*>(pick->GetCases()[tone]);
        for (int x = 0; x < kDemoNumTones; ++x)
            EXPECT_EQ(match->Matches(static_cast<float>(x)), x == tone) << x;
        ASSERT_EQ(Types(match->GetBody()), std::vector<const cType*>{gcDoPlay2dSound::Type()});
        auto* play = static_cast<gcDoPlay2dSound*>(match->GetBody()[0]);
        EXPECT_EQ(play->GetOp(), gcDoPlay2dSound::kPlay);
        const eSoundEffect* effect = play->GetSoundEffect().Get(true);
        ASSERT_NE(effect, nullptr) << "the effect loads from its own file";
        EXPECT_EQ(effect->GetGUID(), kDemoToneEffects[tone]);
    }

    // Every sixth pass: Pass = 0, Set = 1 - Set, load set Set of group 0 by
    // index.
    auto* swap = static_cast<gcDoEvaluation*>(completed[4]);
    const gcValBinaryOp* sixth = Binary(swap->GetCondition(), gcValBinaryOp::kGreaterOrEqual);
    ASSERT_NE(sixth, nullptr);
    EXPECT_EQ(VariableOf(sixth->GetA()), pass);
    EXPECT_EQ(Evaluated(sixth->GetB()), static_cast<float>(kDemoPassesPerSwap));
    EXPECT_TRUE(swap->GetElse().IsEmpty());
    ASSERT_EQ(Types(swap->GetThen()), (std::vector<const cType*>{gcDoSetValue::Type(), gcDoSetValue::Type(),
                                                                 gcDoLoadRegionSet::Type()}));
    const auto* reset = static_cast<const gcDoSetValue*>(swap->GetThen()[0]);
    EXPECT_EQ(reset->GetOperation(), gcDoSetValue::kAssign);
    EXPECT_EQ(VariableOf(reset->GetTarget()), pass);
    EXPECT_EQ(Evaluated(reset->GetSource()), 0.0f);
    const auto* flip = static_cast<const gcDoSetValue*>(swap->GetThen()[1]);
    EXPECT_EQ(flip->GetOperation(), gcDoSetValue::kAssign);
    EXPECT_EQ(VariableOf(flip->GetTarget()), set);
    const gcValBinaryOp* other = Binary(flip->GetSource(), gcValBinaryOp::kSubtract);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Evaluated(other->GetA()), 1.0f);
    EXPECT_EQ(VariableOf(other->GetB()), set);
    const auto* load = static_cast<const gcDoLoadRegionSet*>(swap->GetThen()[2]);
    EXPECT_TRUE(load->GetByIndex());
    EXPECT_FALSE(load->GetFullScreenLoad());
    const_cast<gcVariable*>(set)->SetValue(1.0f);
    int group = -1;
    int index = -1;
    load->GetIndices(&group, &index);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(index, 1) << "the set is the variable's value";
    delete map;
}

TEST_F(DemoScriptReadBack, RegionTwoAndTheTonesRead)
{
    gcMap* map = LoadMap();
    ASSERT_NE(map, nullptr);
    // Region 2 takes region 1's slot, as set 1 has it.
    const gcRegion* region = map->LoadRegion(kDemoRegion2, 1, true);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(map->GetRegionInSlot(1), region);
    EXPECT_EQ(region->GetRoomSet().Get(), nullptr);
    delete map;

    for (int tone = 0; tone < kDemoNumTones; ++tone)
    {
        SCOPED_TRACE(tone);
        const auto* effect = Load<eSoundEffect>(kDemoToneEffects[tone]);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->m_tracks.GetSize(), 1);
        ASSERT_NE(effect->m_tracks[0], nullptr);
        ASSERT_TRUE(effect->m_tracks[0]->IsA(eSoundTrackData::Type()));
        const eSoundData* sample = static_cast<const eSoundTrackData*>(effect->m_tracks[0])->m_sample.Get();
        ASSERT_NE(sample, nullptr) << "the sample loads from its own file";
        EXPECT_EQ(sample->GetGUID(), kDemoToneSamples[tone]);
        EXPECT_EQ(sample->m_nChannels, 1);
        EXPECT_EQ(sample->m_length, cTimeValue(90));
        EXPECT_FALSE(sample->m_bLoop);
        EXPECT_FALSE(sample->m_bStreamed);
    }
}

// The swap of the sets: region 2 takes region 1's slot while region 0 stays.
// Region 0's models keep drawing with every object they name, the texture
// of the tiled material's console record included, though nothing of
// region 1 is left.
TEST_F(DemoScriptReadBack, RegionZeroKeepsItsMaterialsAndTexturesWhenRegionTwoTakesTheOtherSlot)
{
    gcMap* map = LoadMap();
    ASSERT_NE(map, nullptr);
    const gcRegion* kept = map->GetRegionInSlot(0);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetGUID(), kDemoRegions[0]);
    const DemoPlacement box = DemoPlacements(0)[0];
    const auto tiles = [&]() -> const eTexture* {
        const auto* instance =
            static_cast<const gcStaticInstance*>(kept->FindObject(gcStaticInstance::Type(), box.guid, false));
        const auto* model = instance ? static_cast<const eStaticModel*>(instance->GetGeom()) : nullptr;
        const auto* modelTemplate = model ? static_cast<const eStaticModelTemplate*>(model->GetTemplate()) : nullptr;
        const eMaterialSet* set = modelTemplate ? modelTemplate->ResolveMaterialSet() : nullptr;
        if (!set || set->m_materials.GetSize() <= kDemoTexturedMaterialIndex)
            return nullptr;
        const eMaterial* tiled = set->m_materials[kDemoTexturedMaterialIndex].Get();
        return tiled && tiled->m_pPlatformData ? tiled->m_pPlatformData->m_texture.Get() : nullptr;
    };
    const eTexture* before = tiles();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetGUID(), kDemoTileTexture);

    ASSERT_NE(map->LoadRegion(kDemoRegion2, 1, true), nullptr);
    EXPECT_EQ(map->GetRegionInSlot(0), kept);
    const eTexture* after = tiles();
    ASSERT_NE(after, nullptr) << "the tile texture is still loaded";
    EXPECT_EQ(after->GetGUID(), kDemoTileTexture);
    EXPECT_FALSE(after->DidLoadFail());
    delete map;
}

// The demo booted in this process for 200 map frames, as the executable
// runs it with manual retraces. At every flip of a running map the record
// gets, in this order: the value of Pass when it changed, the tone of each
// play that began in a 2-D slot of the mixer, and each region-set request
// (when the map starts loading regions). The loader thread finishes a load
// when it does: the set the loaded regions make then goes to a list of its
// own.
class DemoScriptRun : public StartUpFixture
{
protected:
    static constexpr unsigned kFrames = 200;

    static void Flip()
    {
        const gcMap* map = gcMap::s_pMap;
        if (!map || !map->GetFlag(gcMap::kFlagRunning) || s_frames >= kFrames)
            return;
        ++s_frames;
        const auto* pass = static_cast<const gcVariable*>(map->FindObject(gcVariable::Type(), kDemoPassVariable, false));
        if (pass && pass->GetValue() != s_pass)
        {
            s_pass = pass->GetValue();
            s_record.push_back("Pass " + std::to_string(static_cast<int>(s_pass)));
        }
        for (int slot = 0; slot < eSound::s_nSounds2D && slot < 64; ++slot)
        {
            const eSound& sound = eSound::s_sounds2D[slot];
            const uint16_t handle = sound.Get2DHandle().GetValue();
            if (handle == 0 || handle == s_handles[slot])
                continue;
            s_handles[slot] = handle;
            const eSoundEffect* effect = sound.GetEffect().Get();
            // The first room's ambience (DemoCampfire.h) plays in a 2-D slot
            // too; it is not the script's.
            if (effect && effect->GetGUID() == kDemoMusicEffect)
                continue;
            std::string tone = "tone ?";
            for (int t = 0; t < kDemoNumTones; ++t)
                if (effect && effect->GetGUID() == kDemoToneEffects[t])
                    tone = "tone " + std::to_string(t);
            s_record.push_back(tone);
        }
        const bool loading = map->AreRegionsLoading();
        if (loading && !s_loading)
            s_record.push_back("request");
        if (!loading && s_loading)
        {
            cGUID loaded[gcMap::kNumRegionSlots];
            map->GetLoadedRegions(loaded);
            int group = -1;
            int set = -1;
            map->FindRegionSet(loaded, &group, &set);
            s_loaded.push_back("group " + std::to_string(group) + " set " + std::to_string(set));
        }
        s_loading = loading;
        if (s_frames == kFrames)
            OSHostPressPower();
    }

    static inline unsigned s_frames = 0;
    static inline float s_pass = 0.0f;
    static inline uint16_t s_handles[64] = {};
    static inline bool s_loading = false;
    static inline std::vector<std::string> s_record;
    static inline std::vector<std::string> s_loaded;
};

TEST_F(DemoScriptRun, EachBeatCountsAPassPlaysTheNextToneAndTheSixthSwapsTheSets)
{
    for (const DemoFile& file : DemoDiscFiles())
        if (file.path.rfind("Warning/", 0) != 0)
            m_disc.Write(file.path, file.bytes);
    s_frames = 0;
    s_pass = 0.0f;
    std::fill(std::begin(s_handles), std::end(s_handles), uint16_t(0));
    s_loading = false;
    s_record.clear();
    s_loaded.clear();
    {
        const eEngine::eInitializer recorder(nullptr, nullptr, &Flip);
        ASSERT_TRUE(Run());
    }
    EXPECT_EQ(s_frames, kFrames);

    // A beat every 16 frames (the first frame after half a second): 12 in
    // 200 frames. Pass counts to 6, which the sixth pass sets back to 0 as
    // it plays its tone and asks for the other set; so does the twelfth.
    std::vector<std::string> expected;
    for (int round = 0; round < 2; ++round)
    {
        for (int pass = 1; pass <= kDemoPassesPerSwap; ++pass)
        {
            expected.push_back("Pass " + std::to_string(pass % kDemoPassesPerSwap));
            expected.push_back("tone " + std::to_string((pass - 1) % kDemoNumTones));
        }
        expected.push_back("request");
    }
    EXPECT_EQ(s_record, expected);
    // The first request loads set 1 well before the run ends; the second,
    // back to set 0, comes eight frames before the end.
    ASSERT_FALSE(s_loaded.empty());
    EXPECT_EQ(s_loaded[0], "group 0 set 1");
    if (s_loaded.size() > 1)
    {
        EXPECT_EQ(s_loaded[1], "group 0 set 0");
    }
    EXPECT_LE(s_loaded.size(), 2u);
}

} // namespace DemoScriptTestNs

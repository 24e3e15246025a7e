// The demo disc's saves: the game's settings and the map's checkpoint timer
// read back through the runtime's own readers, and the disc's settings as a
// seed of the settings fuzz target.
#include "core/cEnumeration.h"
#include "core/cInStream.h"
#include "game/action/gcDoSaveGameOp.h"
#include "game/action/gcDoSetValue.h"
#include "game/action/gcDoSwitch.h"
#include "game/action/gcDoSwitchCase.h"
#include "game/ref/gcString.h"
#include "game/runtime/gcTimer.h"
#include "game/save/gcFloatSet.h"
#include "game/save/gcGameSettings.h"
#include "game/save/gcProfile.h"
#include "game/save/gcSaveGameHeader.h"
#include "game/value/gcValBinaryOp.h"
#include "game/value/gcValGameSetting.h"
#include "tests/support/DemoReadBackFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tools/demodisc/DemoSave.h"
#include "tools/demodisc/DemoScript.h"
#include "tests/support/TempDisc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace DemoSaveTestNs
{
class DemoSaveReadBack : public DemoReadBackFixture
{
};

std::string EntryName(const cEnumeration* enumeration, int i)
{
    char name[cEnumeration::kEntryNameCapacity] = {};
    if (enumeration)
        enumeration->GetEntryName(i, name);
    return name;
}

// The one set of sets: its enumeration is named name, holds the one entry
// entry, and the set's one value is 0.
void ExpectOneEntrySet(const cBaseArrayT<gcFloatSet>& sets, const cGUID& guid, const char* name, const char* entry)
{
    ASSERT_EQ(sets.GetSize(), 1);
    ASSERT_NE(sets[0], nullptr);
    const cEnumeration* enumeration = sets[0]->GetEnumeration().Get();
    ASSERT_NE(enumeration, nullptr) << name << " loads from its own file";
    EXPECT_EQ(enumeration->GetGUID(), guid);
    EXPECT_STREQ(enumeration->GetName(), name);
    ASSERT_EQ(enumeration->GetSize(), 1);
    EXPECT_EQ(EntryName(enumeration, 0), entry);
    ASSERT_EQ(sets[0]->GetSize(), 1);
    EXPECT_EQ(sets[0]->Get(0), 0.0f);
}

TEST_F(DemoSaveReadBack, TheSettingsHoldOneProfileTwoSaveSlotsOneBufferRunsAndTheTitle)
{
    const gcGameSettings& settings = m_game->GetSettings();
    EXPECT_EQ(settings.GetNumProfiles(), kDemoProfileSlots);
    EXPECT_EQ(settings.GetNumCaptureBuffers(), kDemoCaptureBuffers);
    gcProfile* profile = settings.GetProfile(0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetNumSaveGameHeaders(), kDemoSaveGameSlots);
    ExpectOneEntrySet(settings.GetSaveGameFloatSets(), kDemoSaveEnumeration, "DemoSave", "Runs");
    ExpectOneEntrySet(settings.GetProfileFloatSets(), kDemoClockEnumeration, "DemoClock", "Step");
    EXPECT_EQ(settings.GetSaveGameStringSets().GetSize(), 0);
    EXPECT_EQ(settings.GetSaveGameTables().GetSize(), 0);

    // Runs is a save-game variable and Step a profile one, both from 0 and
    // apart: a checkpoint holds the first only.
    const cEnumeration* save = settings.GetSaveGameFloatSets()[0]->GetEnumeration().Get();
    const cEnumeration* clock = settings.GetProfileFloatSets()[0]->GetEnumeration().Get();
    ASSERT_NE(save, nullptr);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(save->Get(0).GetSubHandle()), kDemoRunsEntry);
    EXPECT_EQ(static_cast<uint32_t>(clock->Get(0).GetSubHandle()), kDemoStepEntry);
    profile->SetVariable(save->Get(0), 3.0f);
    profile->SetVariable(clock->Get(0), 5.0f);
    ASSERT_EQ(profile->GetSaveGameFloatVariables().GetSize(), 1);
    ASSERT_EQ(profile->GetSaveGameFloatVariables()[0].GetSize(), 1);
    EXPECT_EQ(profile->GetSaveGameFloatVariables()[0][0], 3.0f);
    ASSERT_EQ(profile->GetFloatVariables().GetSize(), 1);
    ASSERT_EQ(profile->GetFloatVariables()[0].GetSize(), 1);
    EXPECT_EQ(profile->GetFloatVariables()[0][0], 5.0f);

    // The title is the disc's own string, loaded with its table.
    const gcString* title = settings.GetSaveTitle().GetSubObject(0);
    ASSERT_NE(title, nullptr) << "the title's table loads from its language's folder";
    EXPECT_EQ(settings.GetSaveTitle().Get()->GetGUID(), kDemoSaveStrings);
    EXPECT_EQ(std::u16string(title->Get()), std::u16string(kDemoSaveTitle));
}

// The save-game action's operation, checked against the step: profile slot
// 0, user 0, save slot 0, capture buffer 0.
void ExpectSaveGameOp(gcExpression* action, int32_t operation)
{
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->IsA(gcDoSaveGameOp::Type())) << action->GetType()->GetClassName();
    auto* op = static_cast<gcDoSaveGameOp*>(action);
    EXPECT_EQ(op->GetOperation(), operation);
    EXPECT_EQ(op->GetOperand(1).Evaluate(), 0.0f) << "user";
    EXPECT_EQ(op->GetOperand(2).Evaluate(), 0.0f) << "profile slot";
    EXPECT_EQ(op->GetOperand(3).Evaluate(), static_cast<float>(kDemoSaveSlot)) << "save slot";
    EXPECT_EQ(op->GetOperand(4).Evaluate(), static_cast<float>(kDemoCaptureBuffer)) << "capture buffer";
}

// A profile-slot-0 variable value of the entry.
bool IsProfileVariable(const cBase* value, const cGUID& enumeration, uint32_t entry)
{
    if (!value || !value->IsA(gcValGameSetting::Type()))
        return false;
    auto* setting = const_cast<gcValGameSetting*>(static_cast<const gcValGameSetting*>(value));
    cEnumerationValue key;
    setting->GetEntry().Get(&key);
    const cEnumeration* named = key.Get();
    return setting->GetSetting() == gcValGameSetting::kVariable && named && named->GetGUID() == enumeration &&
           static_cast<uint32_t>(key.GetSubHandle()) == entry;
}

TEST_F(DemoSaveReadBack, TheCheckpointTimerLoadsRestoresCountsCapturesAndSavesInOrder)
{
    gcMap* map = LoadMap();
    ASSERT_NE(map, nullptr);
    auto* timer = static_cast<gcTimer*>(map->FindObject(gcTimer::Type(), kDemoCheckpointTimer, false));
    ASSERT_NE(timer, nullptr);
    EXPECT_STREQ(timer->GetName(), "Checkpoint");
    EXPECT_EQ(timer->GetDuration(), cTimeValue(600));
    EXPECT_EQ(timer->GetTimerFlags(), gcTimer::kRepeat | gcTimer::kStartWithRegion)
        << "repeating, started with the map";

    // Step += 1, then a switch on Step.
    const gcExpressionList& completed = timer->GetEvent(gcTimer::kCompleted).GetActions();
    ASSERT_EQ(completed.GetSize(), 2);
    ASSERT_TRUE(completed[0] && completed[0]->IsA(gcDoSetValue::Type()));
    const auto* count = static_cast<const gcDoSetValue*>(completed[0]);
    EXPECT_EQ(count->GetOperation(), gcDoSetValue::kAdd);
    EXPECT_TRUE(IsProfileVariable(count->GetTarget(), kDemoClockEnumeration, kDemoStepEntry));
    EXPECT_EQ(count->GetSource()->Evaluate(), 1.0f);
    ASSERT_TRUE(completed[1] && completed[1]->IsA(gcDoSwitch::Type()));
    auto* steps = static_cast<gcDoSwitch*>(completed[1]);
    EXPECT_TRUE(IsProfileVariable(steps->GetSelector(), kDemoClockEnumeration, kDemoStepEntry));
    EXPECT_TRUE(steps->GetDefault().IsEmpty());

    // One case a step, in the order of the passes, each with one action.
    constexpr int kSteps = static_cast<int>(std::size(kDemoSaveSteps));
    ASSERT_EQ(steps->GetCases().GetSize(), kSteps);
    int lastPass = 0;
    for (int i = 0; i < kSteps; ++i)
    {
        SCOPED_TRACE(i);
        const DemoSaveStepAt at = kDemoSaveSteps[i];
        EXPECT_GT(at.pass, lastPass);
        lastPass = at.pass;
        ASSERT_TRUE(steps->GetCases()[i] && steps->GetCases()[i]->IsA(gcDoSwitchCase::Type()));
        const auto* match = static_cast<const gcDoSwitchCase*>(steps->GetCases()[i]);
        for (int pass = 0; pass <= 12; ++pass)
            EXPECT_EQ(match->Matches(static_cast<float>(pass)), pass == at.pass) << pass;
        ASSERT_EQ(match->GetBody().GetSize(), 1);
        gcExpression* action = match->GetBody()[0];
        switch (at.step)
        {
        case DemoSaveStep::kLoad:
            ExpectSaveGameOp(action, gcDoSaveGameOp::kSaveGameLoadCapture);
            break;
        case DemoSaveStep::kRestore:
            ExpectSaveGameOp(action, gcDoSaveGameOp::kRestore);
            break;
        case DemoSaveStep::kCapture:
            ExpectSaveGameOp(action, gcDoSaveGameOp::kCapture);
            break;
        case DemoSaveStep::kSave:
            ExpectSaveGameOp(action, gcDoSaveGameOp::kSaveGameSaveCaptureOverwrite);
            break;
        case DemoSaveStep::kCount:
        {
            // Runs = Runs + 1.
            ASSERT_TRUE(action && action->IsA(gcDoSetValue::Type()));
            const auto* runs = static_cast<const gcDoSetValue*>(action);
            EXPECT_EQ(runs->GetOperation(), gcDoSetValue::kAssign);
            EXPECT_TRUE(IsProfileVariable(runs->GetTarget(), kDemoSaveEnumeration, kDemoRunsEntry));
            const cBase* sum = runs->GetSource();
            ASSERT_TRUE(sum && sum->IsA(gcValBinaryOp::Type()));
            const auto* add = static_cast<const gcValBinaryOp*>(sum);
            EXPECT_EQ(add->GetOp(), gcValBinaryOp::kAdd);
            EXPECT_TRUE(IsProfileVariable(add->GetA(), kDemoSaveEnumeration, kDemoRunsEntry));
            EXPECT_EQ(add->GetB()->Evaluate(), 1.0f);
            // It counts in the profile's save-game variable.
            gcProfile* profile = m_game->GetSettings().GetProfile(0);
            ASSERT_NE(profile, nullptr);
            profile->GetSaveGameFloatVariables()[0][0] = 4.0f;
            action->Evaluate();
            EXPECT_EQ(profile->GetSaveGameFloatVariables()[0][0], 5.0f);
            break;
        }
        }
    }
    // A run needs them in this order: load, restore, count, capture, save.
    const DemoSaveStep order[] = {DemoSaveStep::kLoad, DemoSaveStep::kRestore, DemoSaveStep::kCount,
                                  DemoSaveStep::kCapture, DemoSaveStep::kSave};
    for (int i = 0; i < kSteps; ++i)
        EXPECT_EQ(kDemoSaveSteps[i].step, order[i]) << i;
    delete map;
}

// The disc's settings block joins the settings target's seeds (selector 3).
TEST(DemoSaveFuzzCorpus, TheDemosSettingsAreASeed)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    CheckOrWriteSeed(corpus / "fuzz_game_settings" / "demo_settings",
                     SelectorSeed(3, [](ObjectFileWriter& w) { GameFiles::SettingsBlock(w, DemoSaveSettings()); }));
}

// The seeds of the save-game and checkpoint targets taken from the demo:
// the data of save slot 0 that the third run of the demo's cut-write test
// writes (its save layer's header and trailing zeros dropped), after a
// five-byte request (load into capture buffer 0, no listing) for the
// save-game target, alone for the checkpoint target. Their bytes hold the
// whole game state and change with any content of the demo, so they are
// not compared; they must stay what they are: a checkpoint of the demo's
// map, taken with the second region set loaded, whose Runs the demo's
// settings read back as 2.
TEST_F(DemoSaveReadBack, TheSavedSlotAndItsCheckpointAreSeeds)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::vector<uint8_t> slot = ReadHostFile((corpus / "fuzz_save_game" / "demo_slot").string());
    const std::vector<uint8_t> checkpoint = ReadHostFile((corpus / "fuzz_checkpoint" / "demo").string());
    ASSERT_GT(slot.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(slot.begin(), slot.begin() + 5), (std::vector<uint8_t>{4, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(slot.begin() + 5, slot.end()), checkpoint);

    gcSaveGameHeader header;
    ASSERT_TRUE(header.Load(checkpoint.data(), checkpoint.size()));
    EXPECT_TRUE(header.m_bCheckpoint);
    EXPECT_EQ(header.m_nSlot, kDemoSaveSlot);
    EXPECT_EQ(header.m_map, kDemoMap);
    EXPECT_EQ(header.m_regions[0], kDemoRegions[0]);
    EXPECT_EQ(header.m_regions[1], kDemoRegion2);
    cInStream in(checkpoint.data() + gcSaveGameHeader::kStoredSize,
                 static_cast<int>(checkpoint.size() - gcSaveGameHeader::kStoredSize));
    in.fullFloats = true;
    gcProfile* profile = m_game->GetSettings().GetProfile(0);
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(profile->ReadSaveGameVariables(in));
    EXPECT_EQ(profile->GetSaveGameFloatVariables()[0][0], 2.0f);
}
} // namespace DemoSaveTestNs

/*
 * Builds the game settings, the timer and the files by which a demo run counts itself in a saved
 * variable. Each completion of the timer adds 1 to Step and switches on the result, with
 * kDemoSaveSteps deciding which pass runs which action. The settings, the script and the
 * enumeration files meet through shared GUIDs and entry ids, so these must agree. The order of
 * steps matters: a restore after the count would overwrite it, and a capture before the count
 * would save the old number.
 */
#include "tools/demodisc/DemoSave.h"

#include "core/cEnumeration.h"
#include "core/cLanguage.h"
#include "core/cTimeValue.h"
#include "game/action/gcDoSaveGameOp.h"
#include "game/ref/gcStringTable.h"
#include "game/runtime/gcTimer.h"
#include "game/script/gcGroups.h"
#include "game/value/gcValBinaryOp.h"
#include "game/value/gcValGameSetting.h"
#include "tools/demodisc/DemoDialog.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ReferenceFiles.h"
#include "tools/objectfile/StringFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <cmath>
#include <string>

namespace
{
using SaveBody = ScriptWriter::Body;
using SaveW = ObjectFileWriter;

SaveBody SaveNumber(float value)
{
    return [value](SaveW& w) { ValueWriter::NumberNode(w, value); };
}

// Profile slot 0's float variable of the entry: a profile variable or a
// save-game one, whichever set the entry's enumeration names.
void ProfileSlot0Variable(SaveW& w, const cGUID& enumeration, uint32_t entry)
{
    ReferenceFiles::Entry key;
    key.source = 1; // explicit
    // Runs and Step have the same sub-handle, 0x10000, so the enumeration alone tells them apart.
    key.enumeration = enumeration;
    key.sub = entry;
    ValueWriter::GameSettingNode(w, SaveNumber(0.0f), gcValGameSetting::kVariable,
                                 [key](SaveW& o) { ReferenceFiles::EntryBlock(o, key); });
}

void StepValue(SaveW& w)
{
    ProfileSlot0Variable(w, kDemoClockEnumeration, kDemoStepEntry);
}

void RunsValue(SaveW& w)
{
    ProfileSlot0Variable(w, kDemoSaveEnumeration, kDemoRunsEntry);
}

// The save-game action for profile slot 0, user 0: the save slot and the
// capture buffer the script uses.
SaveBody SaveGameOp(int32_t op)
{
    // The load, restore, capture and save steps write the same four operands and differ only in
    // op. The load thus fills the very buffer the restore reads, and the capture the one the save
    // writes out.
    return [op](SaveW& w) {
        ActionWriter::SaveGameOp a;
        a.op = op;
        a.operands[0] = SaveNumber(0.0f);
        a.operands[1] = SaveNumber(0.0f);
        a.operands[2] = SaveNumber(static_cast<float>(kDemoSaveSlot));
        a.operands[3] = SaveNumber(static_cast<float>(kDemoCaptureBuffer));
        ActionWriter::SaveGameOpNode(w, a);
    };
}

// Counting is the one step that is not a save-game operation: it sets Runs to Runs + 1. A restored
// 3 becomes 4, and a run without a save goes from 0 to 1.
SaveBody StepAction(DemoSaveStep step)
{
    switch (step)
    {
    case DemoSaveStep::kLoad:
        return SaveGameOp(gcDoSaveGameOp::kSaveGameLoadCapture);
    case DemoSaveStep::kRestore:
        return SaveGameOp(gcDoSaveGameOp::kRestore);
    case DemoSaveStep::kCount:
        return [](SaveW& w) {
            ActionWriter::SetValue(w, 0, RunsValue, [](SaveW& o) {
                ValueWriter::BinaryOpNode(o, gcValBinaryOp::kAdd, RunsValue, SaveNumber(1.0f));
            });
        };
    case DemoSaveStep::kCapture:
        return SaveGameOp(gcDoSaveGameOp::kCapture);
    case DemoSaveStep::kSave:
        return SaveGameOp(gcDoSaveGameOp::kSaveGameSaveCaptureOverwrite);
    }
    // Reached only for a value that is none of the enumerators; a new step needs its own case
    // above.
    return nullptr;
}

ActionWriter::ListOf OneAction(const SaveBody& body)
{
    return {1, body};
}

// Checkpoint's completion: Step += 1, then the step of that pass.
ScriptWriter::Event CheckpointCompleted()
{
    std::vector<SaveBody> cases;
    // Makes one case per step, chosen when Step equals its pass. Passes without a case, such as 1,
    // 3 or 12, only raise Step.
    for (const DemoSaveStepAt& at : kDemoSaveSteps)
        cases.push_back([at](SaveW& w) {
            ActionWriter::SwitchCase(w, 2, OneAction(StepAction(at.step)),
                                     OneAction(SaveNumber(static_cast<float>(at.pass))));
        });
    const auto count = static_cast<uint32_t>(cases.size());
    const SaveBody actions[] = {
        [](SaveW& w) { ActionWriter::SetValue(w, 1, StepValue, SaveNumber(1.0f)); },
        [cases, count](SaveW& w) {
            // The cases are captured by copy because they are locals here, while the event is
            // written after this function has returned.
            ActionWriter::Switch(w, StepValue, {count, [cases](SaveW& o) {
                                                    for (const SaveBody& c : cases)
                                                        c(o);
                                                }},
                                 {});
        },
    };
    ScriptWriter::Event event;
    // Must equal the number of entries in actions.
    event.count = 2;
    event.actions = [a = std::vector<SaveBody>(std::begin(actions), std::end(actions))](SaveW& w) {
        for (const SaveBody& body : a)
            body(w);
    };
    return event;
}

// Returns the first group of the type, or adds an empty one at the end. The reference points into
// the map itself, and AddDemoSave uses it before any further group is added.
RegionFiles::StoredGroup& GroupOf(MapFiles::Map& map, uint32_t typeId)
{
    for (RegionFiles::StoredGroup& group : map.base.groups)
        if (group.typeId == typeId)
            return group;
    map.base.groups.push_back({});
    map.base.groups.back().typeId = typeId;
    return map.base.groups.back();
}

// An enumeration of one entry of sequential ids.
std::vector<uint8_t> OneEntryEnumerationFile(const cGUID& guid, const char* name, const char* entry, uint32_t id)
{
    return ObjectFile(guid.m_high, guid.m_low, cEnumeration::Type()->GetTypeId(), [=](SaveW& w) {
        w.BeginBlock(cEnumeration::kVersion);
        w.ObjectPart(name);
        w.U32(1);
        w.TypeId(cEnumerationEntry::Type()->GetTypeId());
        w.BeginBlock(2);
        w.BeginBlock(1).Name(entry, 0).EndBlock();
        // This id has to be the one the script's entry references use, or they would not find the
        // variable.
        w.U32(id).U8(0);
        w.EndBlock();
        w.U8(cEnumeration::kFlagSequentialIds).S32(0);
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
        w.EndBlock();
    });
}
} // namespace

GameFiles::Settings DemoSaveSettings()
{
    GameFiles::Settings s;
    s.profiles = kDemoProfileSlots;
    s.saveGames = kDemoSaveGameSlots;
    s.captureBuffers = kDemoCaptureBuffers;
    // Runs and Step start at 0; the enumerations load from their own files.
    s.profileFloatSets = {{1, 1, {cEnumeration::Type()->GetTypeId(), kDemoClockEnumeration, true}, {0.0f}, {}}};
    // One start value for the enumeration's one entry; a second entry would need a second value
    // here.
    s.saveGameFloatSets = {{1, 1, {cEnumeration::Type()->GetTypeId(), kDemoSaveEnumeration, true}, {0.0f}, {}}};
    // Entry 0 is the only string in the table DemoSaveFiles builds.
    s.title = {{gcStringTable::Type()->GetTypeId(), kDemoSaveStrings, true}, StringFiles::EntrySubHandle(0)};
    return s;
}

TimerFiles::Timer DemoCheckpointTimer()
{
    TimerFiles::Timer t;
    t.name = "Checkpoint";
    t.flags = TimerFiles::kRepeat | TimerFiles::kStartWithRegion;
    // Rounds to the nearest tick, where a plain conversion would cut a fraction off.
    t.duration = static_cast<uint32_t>(std::lround(kDemoCheckpointSeconds * cTimeValue::TICKS_PER_SECOND));
    // Only the completion carries the script, so Step rises once per pass and not in every update.
    t.completed = CheckpointCompleted();
    return t;
}

void AddDemoSave(MapFiles::Map& map)
{
    // The timer is built now and kept in the body, which writes it later together with the map.
    GroupOf(map, gcTimerGroup::Type()->GetTypeId())
        .objects.push_back({gcTimer::Type()->GetTypeId(), kDemoCheckpointTimer,
                            [t = DemoCheckpointTimer()](SaveW& w) { TimerFiles::TimerBlock(w, t); }});
}

std::vector<DemoFile> DemoSaveFiles()
{
    std::vector<DemoFile> files;
    files.push_back({DiscPath(cEnumeration::Type(), kDemoSaveEnumeration),
                     OneEntryEnumerationFile(kDemoSaveEnumeration, "DemoSave", "Runs", kDemoRunsEntry)});
    files.push_back({DiscPath(cEnumeration::Type(), kDemoClockEnumeration),
                     OneEntryEnumerationFile(kDemoClockEnumeration, "DemoClock", "Step", kDemoStepEntry)});
    // The title's table is localized, the same text in every language.
    const std::vector<uint8_t> table = ObjectFile(
        kDemoSaveStrings.m_high, kDemoSaveStrings.m_low, gcStringTable::Type()->GetTypeId(),
        [](SaveW& w) { StringFiles::TableBlock(w, StringFiles::TableOf({std::u16string(kDemoSaveTitle)})); });
    // The table's bytes are built once and copied for each language; only the path differs.
    for (int language = 0; language < cLanguage::kNumLanguages; ++language)
        files.push_back({DemoLocalizedPath(gcStringTable::Type(), kDemoSaveStrings, language), table});
    return files;
}

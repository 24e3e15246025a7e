/*
 * Builds the demo's beat script and the data it plays, as object-file content. The script is put
 * together from Body closures that write nothing until they are handed an ObjectFileWriter, so
 * small ones (numbers, variables, operations) nest into larger ones (set, while, switch).
 * AddDemoScript changes the map in place, adding the second region set, the two variables and the
 * timer that carries the completion event. DemoScriptFiles returns the separate files that the
 * script and the region set refer to. The two sides are tied only by the GUID constants in the
 * header, so both must use the same ones.
 */
#include "tools/demodisc/DemoScript.h"

#include "core/cTimeValue.h"
#include "engine/audio/eSoundDataMap.h"
#include "engine/audio/eSoundEffect.h"
#include "game/runtime/gcRegion.h"
#include "game/runtime/gcTimer.h"
#include "game/runtime/gcVariable.h"
#include "game/script/gcGroups.h"
#include "game/value/gcValBinaryOp.h"
#include "game/value/gcValEventVar.h"
#include "tools/adpcm/DspAdpcm.h"
#include "tools/demodisc/DemoDisc.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/AudioFiles.h"
#include "tools/objectfile/ReferenceFiles.h"
#include "tools/objectfile/TimerFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
using Body = ScriptWriter::Body;
using ActionWriter::ListOf;
using W = ObjectFileWriter;

// The set-value operations the script uses.
constexpr int32_t kAssign = 0;
constexpr int32_t kAdd = 1;
constexpr int32_t kSubtract = 2;

Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}

// A map variable named by its explicit handle.
Body Variable(const cGUID& guid)
{
    return [guid](W& w) {
        ValueWriter::VariableNode(
            w, [guid](W& o) { ReferenceFiles::Handle(o, {gcVariable::Type()->GetTypeId(), guid}); });
    };
}

// Local 0 of the running event (its first return slot).
void Local0(W& w)
{
    ValueWriter::EventVarNode(w, gcValEventVar::kReturn, 0);
}

Body Binary(gcValBinaryOp::eOp op, const Body& a, const Body& b)
{
    // Operands are captured by copy, so the result stays usable after the locals it was built from
    // are gone. One Body, such as pass, can therefore appear in several places and is written out
    // anew at each.
    return [op, a, b](W& w) { ValueWriter::BinaryOpNode(w, op, a, b); };
}

Body SetValue(int32_t operation, const Body& target, const Body& source)
{
    return [operation, target, source](W& w) { ActionWriter::SetValue(w, operation, target, source); };
}

// A list of the actions that bodies write.
ListOf List(std::vector<Body> bodies)
{
    // The size is read before the capture below moves the vector, which would leave nothing to
    // count.
    const auto count = static_cast<uint32_t>(bodies.size());
    return {count, [bodies = std::move(bodies)](W& w) {
                for (const Body& body : bodies)
                    body(w);
            }};
}

// Plays the tone as a 2-D sound; the effect loads from its own file.
Body PlayTone(int tone)
{
    return [tone](W& w) {
        ActionWriter::Play2dSound play;
        play.op = 0;
        play.effect = [tone](W& o) {
            ReferenceFiles::Common effect;
            effect.version = 2;
            // The tone indexes the GUID table unchecked, so it must lie in 0 to kDemoNumTones - 1.
            effect.object = {eSoundEffect::Type()->GetTypeId(), kDemoToneEffects[tone], true};
            ReferenceFiles::CommonBlock(o, effect);
        };
        ActionWriter::Play2dSoundNode(w, play);
    };
}

} // namespace

// Beat's completion: count the pass, play its tone, swap the sets every
// sixth pass.
ScriptWriter::Event DemoBeatCompleted()
{
    // One case per tone, labelled with the tone's index as a float, which is what local 0 holds
    // when the switch compares it.
    std::vector<Body> cases;
    for (int tone = 0; tone < kDemoNumTones; ++tone)
        cases.push_back([tone](W& w) {
            ActionWriter::SwitchCase(w, 2, List({PlayTone(tone)}), List({Number(static_cast<float>(tone))}));
        });
    const Body pass = Variable(kDemoPassVariable);
    const Body set = Variable(kDemoSetVariable);
    // The order matters: Set is flipped before the load reads it, so with Set at 0 it becomes 1 -
    // 0 = 1 and set 1 is loaded, and the next swap gives 1 - 1 = 0. Six passes are two whole
    // three-note figures, so setting Pass back to 0 also restarts the figure on its low tone. A
    // kDemoPassesPerSwap that is no multiple of the tone count would cut a figure short.
    const Body swap = [pass, set](W& w) {
        ActionWriter::Evaluation(
            w, Binary(gcValBinaryOp::kGreaterOrEqual, pass, Number(static_cast<float>(kDemoPassesPerSwap))),
            List({SetValue(kAssign, pass, Number(0.0f)),
                  SetValue(kAssign, set, Binary(gcValBinaryOp::kSubtract, Number(1.0f), set)),
                  [set](W& o) {
                      ActionWriter::LoadRegionSetFields load;
                      load.group = Number(0.0f);
                      load.set = set;
                      load.byIndex = true;
                      ActionWriter::LoadRegionSet(o, load);
                  }}),
            {});
    };
    // Pass is raised first, so local 0 takes the zero-based number of this pass, and the loop then
    // reduces it modulo 3. With Pass at 5, local 0 starts at 4, one subtraction leaves 1, and the
    // middle tone plays. The swap comes last because it clears Pass.
    const ListOf actions = List({
        SetValue(kAdd, pass, Number(1.0f)),
        SetValue(kAssign, Local0, Binary(gcValBinaryOp::kSubtract, pass, Number(1.0f))),
        [](W& w) {
            // The 3 here stands for the number of tones and must change together with
            // kDemoNumTones, or local 0 can end on a value without a case, or some cases are never
            // reached.
            ActionWriter::While(w, Binary(gcValBinaryOp::kGreaterOrEqual, Local0, Number(3.0f)),
                                List({SetValue(kSubtract, Local0, Number(3.0f))}));
        },
        [cases](W& w) { ActionWriter::Switch(w, Local0, List(cases), {}); },
        swap,
    });
    // Count and actions come from the same list, so the stored count matches what the closure
    // writes.
    ScriptWriter::Event event;
    event.count = actions.count;
    event.actions = actions.entries;
    return event;
}

void DemoBeatActivate(ObjectFileWriter& w)
{
    ActionWriter::TimerActivate(
        w,
        [](W& o) {
            ReferenceFiles::Common timer;
            timer.version = 2;
            timer.object = {gcTimer::Type()->GetTypeId(), kDemoBeatTimer};
            ReferenceFiles::CommonBlock(o, timer);
        },
        1, 1);
}

void DemoPassesBeforeValue(ObjectFileWriter& w)
{
    // The same expression that DemoBeatCompleted assigns to local 0; keep the two alike.
    Binary(gcValBinaryOp::kSubtract, Variable(kDemoPassVariable), Number(1.0f))(w);
}

void DemoOtherSetValue(ObjectFileWriter& w)
{
    // Flips between 0 and 1 only while Set holds one of those two values.
    Binary(gcValBinaryOp::kSubtract, Number(1.0f), Variable(kDemoSetVariable))(w);
}

TimerFiles::Timer DemoBeatTimer()
{
    TimerFiles::Timer beat;
    beat.name = "Beat";
    beat.flags = TimerFiles::kRepeat;
    // Seconds become whole ticks, rounded rather than truncated; at 600 ticks a second, 0.5 s
    // gives 300.
    beat.duration = static_cast<uint32_t>(std::lround(kDemoBeatSeconds * cTimeValue::TICKS_PER_SECOND));
    beat.completed = DemoBeatCompleted();
    return beat;
}

TimerFiles::Variable DemoVariable(const cGUID& guid)
{
    TimerFiles::Variable v;
    // Every GUID other than the Pass variable's is named "Set".
    v.name = guid == kDemoPassVariable ? "Pass" : "Set";
    return v;
}

namespace
{

std::vector<uint8_t> FileOf(const cType* type, const cGUID& guid, const ScriptWriter::Body& write)
{
    return ObjectFile(guid.m_high, guid.m_low, type->GetTypeId(), write);
}
} // namespace

void AddDemoScript(MapFiles::Map& map)
{
    // The script picks sets by index, not by id, so this one has to land at index 1, right after
    // the group's initial set. A map without groups gets no second set, but still receives the
    // variables and the timer.
    if (!map.groups.empty())
        map.groups[0].sets.push_back({kDemoSecondRegionSetId, {kDemoRegions[0], kDemoRegion2}});

    // Variables first: the timer's script names them as it is read.
    RegionFiles::StoredGroup variables;
    variables.typeId = gcVariableGroup::Type()->GetTypeId();
    for (const cGUID& guid : {kDemoPassVariable, kDemoSetVariable})
        variables.objects.push_back({gcVariable::Type()->GetTypeId(), guid,
                                     [v = DemoVariable(guid)](W& w) { TimerFiles::VariableBlock(w, v); }});
    map.base.groups.push_back(variables);

    RegionFiles::StoredGroup timers;
    timers.typeId = gcTimerGroup::Type()->GetTypeId();
    // Built once and captured by value below, since the writer closure runs after this function
    // has returned.
    const TimerFiles::Timer beat = DemoBeatTimer();
    timers.objects.push_back(
        {gcTimer::Type()->GetTypeId(), kDemoBeatTimer, [beat](W& w) { TimerFiles::TimerBlock(w, beat); }});
    map.base.groups.push_back(timers);
    // The map's started event switches Beat on (DemoMapStartedActions).
}

RegionFiles::Region DemoRegion2()
{
    RegionFiles::Region r;
    r.version = 4;
    return r;
}

std::vector<int16_t> DemoTonePcm(int tone)
{
    // Rounding absorbs the float error in 0.15f: the product gives 4800 samples, of which 160 at
    // each end are faded.
    const int count = static_cast<int>(std::lround(kDemoToneSeconds * kDemoToneRate));
    // Five milliseconds of fade at either end, so the tone starts and stops
    // without a click.
    const int fade = kDemoToneRate / 200;
    std::vector<int16_t> pcm(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // The smallest of the three terms wins: sample 0 gets 0, sample 80 gets 0.5, samples from
        // 160 on get 1, and the last sample falls back to 0.
        const double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        const double phase = 2.0 * M_PI * double(kDemoToneHz[tone]) * double(i) / kDemoToneRate;
        // The peak of 9000 is well within 16 bits, so the cast can't overflow.
        pcm[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(9000.0 * envelope * std::sin(phase)));
    }
    return pcm;
}

std::vector<DemoFile> DemoScriptFiles()
{
    std::vector<DemoFile> files;
    files.push_back({DiscPath(gcRegion::Type(), kDemoRegion2), RegionFiles::RegionFile(kDemoRegion2, DemoRegion2())});
    for (int tone = 0; tone < kDemoNumTones; ++tone)
    {
        const std::vector<int16_t> pcm = DemoTonePcm(tone);
        AudioFiles::SoundData sample;
        sample.name = "tone";
        // The length is in ticks, not samples, but comes from the same kDemoToneSeconds as the
        // PCM, so the two agree.
        sample.length = static_cast<int32_t>(std::lround(kDemoToneSeconds * cTimeValue::TICKS_PER_SECOND));
        sample.channels = 1;
        sample.samples = {AdpcmEncode(pcm.data(), pcm.size())};
        files.push_back({DiscPath(eSoundDataMap::Type(), kDemoToneSamples[tone]),
                         FileOf(eSoundDataMap::Type(), kDemoToneSamples[tone],
                                [sample](W& w) { AudioFiles::SoundDataBlock(w, sample); })});
        AudioFiles::Effect effect;
        effect.name = "tone";
        AudioFiles::DataTrack track;
        // The effect finds its sample by this GUID, the one the sample's file was written under
        // just above.
        track.sample = kDemoToneSamples[tone];
        track.loadSample = true;
        effect.tracks = {{track, {}}};
        effect.defaults = {0.0f};
        files.push_back({DiscPath(eSoundEffect::Type(), kDemoToneEffects[tone]),
                         FileOf(eSoundEffect::Type(), kDemoToneEffects[tone],
                                [effect](W& w) { AudioFiles::EffectBlock(w, effect); })});
    }
    return files;
}

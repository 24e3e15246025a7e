// The game's animation events: the sound event plays or stops a sound on a
// channel of the entity that owns the playing model, the function event runs
// a script function with that entity as the event's object; reading, copies
// and names. Also the committed seeds of fuzz_animation_events.
#include "engine/anim/eDynamicModel.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "game/entity/gcAnimationEventFunction.h"
#include "game/entity/gcAnimationEventSound.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/script/gcEventDisable.h"
#include "game/script/gcFunction.h"
#include "game/value/gcValNumber.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/TestScript.h"
#include "tools/objectfile/AnimationEventFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace
{
using namespace AnimationEventFiles;

// Records the object of the frame it runs in and the frame's depth.
class FrameObjectProbe : public gcAction
{
    C_REFLECTED_CLASS(FrameObjectProbe, gcAction)
public:
    explicit FrameObjectProbe(cBase* owner = nullptr) : gcAction(owner) {}
    // Results go into statics because the probe belongs to a function's action list and the test
    // keeps no pointer to it. With no frame on the stack the params are null, so a null object is
    // recorded instead of reading through them.
    float Evaluate() const override
    {
        const gcEventParams* params = gcEvent::GetCurParams();
        s_object = params ? params->m_pObjects[0] : nullptr;
        s_depth = gcEvent::gcStack::GetDepth();
        ++s_runs;
        return 7.0f;
    }
    void AssignCopy(const cBase* source) override { gcAction::AssignCopy(source); }

    // These outlive each probe and each test, so a test that counts runs has to set s_runs to 0
    // first.
    static inline const cBase* s_object = nullptr;
    static inline int s_depth = 0;
    static inline int s_runs = 0;
};
C_REFLECTED_TYPE(FrameObjectProbe, "Frame Object Probe", 0x7EA10301, &FrameObjectProbe::New, nullptr, nullptr, 0)

class AnimationEventTest : public EntityFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before Make and Pool are used, and TearDown goes the
        // opposite way.
        EntityFixture::SetUp();
        effect = Make<eSoundEffect>("Boom");
    }
    void TearDown() override
    {
        // Models come from the fixture's pool and have an entity as owner, so they go before the
        // base fixture takes its own state down.
        for (eDynamicModel* model : models)
            delete model;
        EntityFixture::TearDown();
    }

    // A model whose owner entity has channels sound channels.
    eDynamicModel* ModelWithChannels(int channels)
    {
        // The configs go into the template before the entity is made from it, since the entity
        // gets its sound channels from them. With channels at 0 the entity has none, and no index
        // is valid.
        gcEntityTemplate* t = Make<gcEntityTemplate>();
        for (int i = 0; i < channels; ++i)
            t->GetSoundConfigs().InsertAt(i, New<gcEntitySoundConfig>(t));
        gcEntity* entity = EntityOf(t);
        // The entity is passed as the model's owner, which is how an event applied to the model
        // finds the entity. The model is also listed so that TearDown deletes it.
        auto* model = static_cast<eDynamicModel*>(eDynamicModel::New(Pool(), entity));
        models.push_back(model);
        return model;
    }
    // The cast holds only for models from ModelWithChannels, which gives each one a gcEntity as
    // owner.
    static gcEntity* EntityOfModel(const eDynamicModel* model) { return static_cast<gcEntity*>(model->GetOwner()); }

    // A null sound leaves the event without an effect. A null channel leaves the channel
    // expression unset, which is a different case from an expression that yields 0. The caller
    // deletes the event.
    gcAnimationEventSound* MakeSoundEvent(const eSoundEffect* sound, const float* channel)
    {
        auto* event = New<gcAnimationEventSound>();
        event->GetSound().GetHelper().m_explicit = cHandle(sound);
        if (channel)
            event->GetChannel().SetValue(cPoolNew<gcValNumber>(Pool(), nullptr, *channel));
        return event;
    }

    eSoundEffect* effect = nullptr;
    std::vector<eDynamicModel*> models;
};

// Plays land on the truncated channel when it is in range; the channel's
// callback data and target are cleared and the playing-sounds flag raised.
TEST_F(AnimationEventTest, SoundEventsPlayOnTheTruncatedChannelInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Truncation goes toward zero, so -0.5 becomes channel 0, where rounding down would give -1
    // and play nothing. 2.9 becomes 2, the last of three channels, and 3 is one past it. NaN has
    // no integer value and must be turned away before any conversion. Disabled events do not hold
    // back a sound event, unlike a function event.
    const struct
    {
        const char* name;
        bool hasChannel;
        float channel;
        int channels;
        bool disableEvents;
        int expected; // -1: nothing plays
    } rows[] = {
        {"no channel value", false, 0.0f, 3, false, 0},
        {"2.9", true, 2.9f, 3, false, 2},
        {"-0.5", true, -0.5f, 3, false, 0},
        {"-1", true, -1.0f, 3, false, -1},
        {"3 of 3", true, 3.0f, 3, false, -1},
        {"NaN", true, nan, 3, false, -1},
        {"no channels", false, 0.0f, 0, false, -1},
        {"events disabled", true, 1.0f, 3, true, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets its own entity, so the sounds flag starts clear and no channel holds an
        // effect from an earlier row.
        eDynamicModel* model = ModelWithChannels(row.channels);
        gcEntity* entity = EntityOfModel(model);
        for (int i = 0; i < entity->GetNumSoundChannels(); ++i)
        {
            // Both fields start non-null so that clearing them can be seen, and so that channels
            // the event must not touch can be told from the one it used.
            entity->GetSoundChannel(i)->m_pUserData = entity;
            entity->GetSoundChannel(i)->m_pNotifyTarget = entity;
        }
        ASSERT_EQ(entity->GetFinalUpdateFlags() & gcEntity::kFinalSounds, 0u);
        gcAnimationEventSound* event = MakeSoundEvent(effect, row.hasChannel ? &row.channel : nullptr);
        {
            // The optional lets the disabling be conditional and still end with this block, before
            // the checks below run.
            std::optional<gcEventDisable> off;
            if (row.disableEvents)
                off.emplace();
            event->Apply(model);
        }
        for (int i = 0; i < entity->GetNumSoundChannels(); ++i)
        {
            const eSound* sound = entity->GetSoundChannel(i);
            // Comparing against i == row.expected checks both directions in one loop: for 2.9,
            // channel 2 must hold the effect and channels 0 and 1 must not. With -1 no index
            // matches, so every channel must be as it was.
            EXPECT_EQ(sound->GetEffect().Get() == effect, i == row.expected) << i;
            EXPECT_EQ(sound->m_pNotifyTarget == nullptr, i == row.expected) << i;
            EXPECT_EQ(sound->m_pUserData == nullptr, i == row.expected) << i;
        }
        EXPECT_EQ((entity->GetFinalUpdateFlags() & gcEntity::kFinalSounds) != 0, row.expected >= 0);
        if (row.expected >= 0)
        {
            // The notify pointer is static, so a row that plays nothing may still see what an
            // earlier row set; it is checked only where a sound plays.
            EXPECT_EQ(eSound::s_pEntityNotify, &gcEntity::OnSoundEvent);
        }
        EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, nullptr);
        delete event;
    }
}

// No effect, nothing plays; a stop acts only on an active entity.
TEST_F(AnimationEventTest, UnresolvedEffectsAndStopsOnInactiveEntitiesDoNothing)
{
    eDynamicModel* model = ModelWithChannels(3);
    gcEntity* entity = EntityOfModel(model);
    ASSERT_EQ(entity->GetFinalUpdateFlags() & gcEntity::kFinalSounds, 0u);
    // Without a channel expression the event would use channel 0, which exists here, so the
    // missing effect is the only reason nothing plays.
    gcAnimationEventSound* none = MakeSoundEvent(nullptr, nullptr);
    none->Apply(model);
    EXPECT_EQ(entity->GetFinalUpdateFlags() & gcEntity::kFinalSounds, 0u);

    const float one = 1.0f;
    gcAnimationEventSound* play = MakeSoundEvent(effect, &one);
    gcAnimationEventSound* stop = MakeSoundEvent(effect, &one);
    stop->SetStop(true);
    play->Apply(model);
    ASSERT_EQ(entity->GetSoundChannel(1)->GetEffect().Get(), effect);
    // The state is recorded rather than assumed, so the check after the ignored stop asks only
    // that nothing changed.
    const bool wasPlaying = entity->GetSoundChannel(1)->IsPlaying();
    entity->SetEntityFlags(entity->GetEntityFlags() & ~gcEntity::kFlagActive);
    stop->Apply(model);
    EXPECT_EQ(entity->GetSoundChannel(1)->IsPlaying(), wasPlaying);
    EXPECT_EQ(entity->GetSoundChannel(1)->GetEffect().Get(), effect);
    // The same stop event is applied again with just the active flag put back, which shows that
    // the flag alone made the difference.
    entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagActive);
    stop->Apply(model);
    EXPECT_FALSE(entity->GetSoundChannel(1)->IsPlaying());
    delete none;
    delete play;
    delete stop;
}

// The function runs in a frame of its own event with the model's owner as
// object, only with actions and events enabled; the stack is back after.
TEST_F(AnimationEventTest, FunctionEventsRunWithTheOwnerAsObject)
{
    // Function events use no sound channel, so an entity with none will do.
    eDynamicModel* model = ModelWithChannels(0);
    gcFunction* empty = Make<gcFunction>("Empty");
    gcFunction* probe = Make<gcFunction>("Probe");
    ScriptBuild::Append(probe->GetBody().GetActions(), {New<FrameObjectProbe>()});
    auto* event = New<gcAnimationEventFunction>();
    FrameObjectProbe::s_runs = 0;

    // Three applies must run no probe: one with no function set, one whose function has no
    // actions, and one with the probe set while events are disabled. The count is checked once
    // after all three.
    event->Apply(model); // no function
    event->SetFunction(empty);
    event->Apply(model);
    event->SetFunction(probe);
    {
        gcEventDisable off;
        event->Apply(model);
    }
    EXPECT_EQ(FrameObjectProbe::s_runs, 0);

    // An outer frame is pushed by hand so that the event has something to nest in and return to.
    // The params and data are declared before the frame, so they are destroyed after it.
    gcEventParams outerParams;
    gcEventStackData outerData;
    gcEvent::gcStack outer(nullptr, outerParams, outerData);
    event->Apply(model);
    EXPECT_EQ(FrameObjectProbe::s_runs, 1);
    EXPECT_EQ(FrameObjectProbe::s_object, EntityOfModel(model));
    // The outer frame counts as one and the event's own frame as the second. After Apply the outer
    // frame is current again and the depth is back to 1.
    EXPECT_EQ(FrameObjectProbe::s_depth, 2);
    EXPECT_EQ(gcEvent::gcStack::s_pCurStackItem, &outer);
    EXPECT_EQ(gcEvent::gcStack::GetDepth(), 1);
    delete event;
}

// A copy owns its own channel expression: destroying the source leaves it
// working; names are cut to the buffer they are given.
TEST_F(AnimationEventTest, CopiesOwnTheirNodesAndNamesStayInTheirBuffer)
{
    eDynamicModel* model = ModelWithChannels(3);
    const float two = 2.0f;
    gcAnimationEventSound* source = MakeSoundEvent(effect, &two);
    source->SetTime(cTimeValue(30));
    source->SetStop(false);
    auto* copy = static_cast<gcAnimationEventSound*>(source->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetChannel().GetValue(), nullptr);
    // Different nodes with the copy as owner mean that deleting the source cannot take the copy's
    // channel away. Applying the copy afterwards has to evaluate its own node, which yields
    // channel 2.
    EXPECT_NE(copy->GetChannel().GetValue(), source->GetChannel().GetValue());
    EXPECT_EQ(copy->GetChannel().GetValue()->GetOwner(), copy);
    delete source;
    EXPECT_EQ(copy->GetTime(), cTimeValue(30));
    copy->Apply(model);
    EXPECT_EQ(EntityOfModel(model)->GetSoundChannel(2)->GetEffect().Get(), effect);

    // The sound event appends its name to what the buffer already holds, so the buffer must start
    // as a valid string, here an empty one.
    char name[64] = "";
    copy->GetName(name);
    EXPECT_STREQ(name, "Boom <Sound>");
    char small[16];
    // The filler makes a missing terminator show up as trailing x characters instead of being
    // hidden by zero bytes.
    std::memset(small, 'x', sizeof(small));
    small[0] = '\0';
    copy->GetName(small, 16);
    EXPECT_STREQ(small, "Boom <Sound>");
    // The limit of 16 covers the text already there and the terminator: 7 characters of prefix and
    // 8 of the name make 15, plus the zero.
    std::strcpy(small, "Prefix-");
    copy->GetName(small, 16);
    EXPECT_STREQ(small, "Prefix-Boom <So");

    auto* function = New<gcAnimationEventFunction>();
    function->SetFunction(Make<gcFunction>("A function named at length"));
    // The buffer still holds the prefixed sound name, yet none of it remains: the function event
    // overwrites where the sound event appends. Here 15 characters of the name fit before the
    // terminator.
    function->GetName(small, 16);
    EXPECT_STREQ(small, "A function name");
    function->GetName(name);
    EXPECT_STREQ(name, "A function named at length <Function>");
    delete function;
    delete copy;
}

// Versions, the stop byte and broken blocks; a rejected block changes
// nothing and the reader stays in step.
TEST_F(AnimationEventTest, ReadsTheirBlocksAndRejectBrokenOnes)
{
    eSoundEffect* stored = effect;
    const ReferenceFiles::Explicit effectRef{stored->GetType()->GetTypeId(), stored->GetGUID()};
    // v1 and v2 differ only in version and stop, so the loop can expect a version 1 block to leave
    // the event not stopping and a version 2 block to set it.
    SoundEvent v1;
    v1.version = 1;
    v1.time = 40;
    v1.sound.object = effectRef;
    SoundEvent v2 = v1;
    v2.version = 2;
    v2.stop = true;
    for (const SoundEvent& e : {v1, v2})
    {
        auto* event = New<gcAnimationEventSound>();
        // Starting from 0, the marker can match only if the reader reached it, which needs the
        // event to have consumed its whole block.
        uint32_t marker = 0;
        EXPECT_TRUE(ReadInto(event, [&](ObjectFileWriter& w) { SoundEventBlock(w, e); }, &marker));
        EXPECT_EQ(marker, kMarker);
        EXPECT_EQ(event->GetTime(), cTimeValue(40));
        EXPECT_EQ(event->GetSound().Get(true), stored);
        EXPECT_EQ(event->IsStop(), e.version == 2);
        delete event;
    }
    gcFunction* function = Make<gcFunction>("Fn");
    auto* fn = New<gcAnimationEventFunction>();
    FunctionEvent f;
    f.time = 12;
    f.function = {function->GetType()->GetTypeId(), function->GetGUID()};
    EXPECT_TRUE(ReadInto(fn, [&](ObjectFileWriter& w) { FunctionEventBlock(w, f); }));
    EXPECT_EQ(fn->GetTime(), cTimeValue(12));
    EXPECT_EQ(fn->GetFunction().Get(), function);
    delete fn;

    // Each bad record is a good one with a single version number changed, so nothing else in it
    // can cause the rejection.
    SoundEvent v3 = v2;
    v3.version = 3;
    SoundEvent badBase = v2;
    badBase.eventVersion = 2;
    FunctionEvent f2 = f;
    f2.version = 2;
    FunctionEvent fBadBase = f;
    fBadBase.eventVersion = 5;
    // This effect differs from the one the event starts with. If the reference read before the
    // failure were kept, the event would hold Other and the check on its sound would fail.
    eSoundEffect* other = Make<eSoundEffect>("Other");
    const ReferenceFiles::Explicit otherRef{other->GetType()->GetTypeId(), other->GetGUID()};
    SoundEvent otherSound = v2;
    otherSound.sound.object = otherRef;
    const struct
    {
        const char* name;
        bool sound;
        std::function<void(ObjectFileWriter&)> write;
    } rows[] = {
        {"sound version 3", true, [&](ObjectFileWriter& w) { SoundEventBlock(w, v3); }},
        {"sound base version 2", true, [&](ObjectFileWriter& w) { SoundEventBlock(w, badBase); }},
        {"sound block cut after the base", true,
         [&](ObjectFileWriter& w) { w.BeginBlock(2).BeginBlock(1).S32(99).EndBlock().EndBlock(); }},
        // The sound reference reads, the channel after it does not: the
        // reference read before the failure goes back too.
        {"sound block cut after its sound reference", true,
         [&](ObjectFileWriter& w) {
             // The base block is complete and carries time 99, while the event under test starts
             // at 5, so a time kept from a rejected block would show.
             w.BeginBlock(2).BeginBlock(1).S32(99).EndBlock();
             ReferenceFiles::CommonBlock(w, otherSound.sound);
             w.EndBlock();
         }},
        {"function version 2", false, [&](ObjectFileWriter& w) { FunctionEventBlock(w, f2); }},
        {"function base version 5", false, [&](ObjectFileWriter& w) { FunctionEventBlock(w, fBadBase); }},
        {"function block cut after the base", false,
         [&](ObjectFileWriter& w) { w.BeginBlock(1).BeginBlock(1).S32(99).EndBlock().EndBlock(); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        uint32_t marker = 0;
        if (row.sound)
        {
            // The starting values are chosen to differ from the records: time 5 against 40 or 99,
            // and no stop against the stop that the version rows carry.
            gcAnimationEventSound* event = MakeSoundEvent(effect, nullptr);
            event->SetTime(cTimeValue(5));
            EXPECT_FALSE(ReadInto(event, row.write, &marker));
            EXPECT_EQ(event->GetTime(), cTimeValue(5));
            EXPECT_FALSE(event->IsStop());
            EXPECT_EQ(event->GetSound().Get(true), effect);
            EXPECT_EQ(event->GetChannel().GetValue(), nullptr);
            delete event;
        }
        else
        {
            auto* event = New<gcAnimationEventFunction>();
            event->SetTime(cTimeValue(5));
            event->SetFunction(function);
            EXPECT_FALSE(ReadInto(event, row.write, &marker));
            EXPECT_EQ(event->GetTime(), cTimeValue(5));
            EXPECT_EQ(event->GetFunction().Get(), function);
            delete event;
        }
        // Even after a rejection the marker must be read correctly, so the data after a bad block
        // remains readable.
        EXPECT_EQ(marker, kMarker);
    }
}

// The committed seeds of fuzz_animation_events follow the formats. Run with
// GAME_UPDATE_CORPUS=1 to (re)write them.
TEST(AnimationEventFuzzCorpus, SeedsMatchTheFormats)
{
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_animation_events";
    // Type ids and GUIDs are fixed constants, with no live objects behind them, so the seeds come
    // out with the same bytes on every run.
    const ReferenceFiles::Explicit sound{kSoundEffectTypeId, cGUID(0x5FE, 1)};
    SoundEvent play;
    play.version = 1;
    play.sound.object = sound;
    // Each sound record builds on the one before: version 2 adds a channel expression of 2.9, and
    // the last one only turns stop on.
    SoundEvent onChannel = play;
    onChannel.version = 2;
    onChannel.channel = [](ObjectFileWriter& w) { ValueWriter::NumberNode(w, 2.9f); };
    SoundEvent stop = onChannel;
    stop.stop = true;
    FunctionEvent function;
    function.time = 20;
    function.function = {kFunctionTypeId, cGUID(0xF1, 1)};
    CheckOrWriteSeed(dir / "sound_v1_play", SelectorSeed(0x00, [&](ObjectFileWriter& w) { SoundEventBlock(w, play); }));
    CheckOrWriteSeed(dir / "sound_v2_channel",
                     SelectorSeed(0x00, [&](ObjectFileWriter& w) { SoundEventBlock(w, onChannel); }));
    CheckOrWriteSeed(dir / "sound_v2_stop_active",
                     SelectorSeed(0x02, [&](ObjectFileWriter& w) { SoundEventBlock(w, stop); }));
    CheckOrWriteSeed(dir / "function_v1",
                     SelectorSeed(0x01, [&](ObjectFileWriter& w) { FunctionEventBlock(w, function); }));
}
} // namespace

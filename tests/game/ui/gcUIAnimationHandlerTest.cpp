// Playing UI animations: blending a newer animation over an older one on
// the same layer, taking one back, the ends the instance hears of (14
// finished, 49 looped, 50 replaced), what each track kind writes into its
// widget, and attributes that stay finite for tracks of no length or keys
// on one tick.
#include "core/cManager.h"
#include "engine/audio/eSound.h"
#include "engine/audio/eSoundEffect.h"
#include "engine/config/eConfigBase.h"
#include "engine/font/eFontStyle.h"
#include "engine/sprite/eSpriteGrid.h"
#include "game/ref/gcStringTable.h"
#include "game/ui/gcUIAnimation.h"
#include "game/ui/gcUIAnimationHandler.h"
#include "game/ui/gcUITextBoxInstance.h"
#include "tests/game/ui/UIInstanceFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace gcUIAnimationHandlerTestNs
{
using Track = gcUIAnimationTrack;

// An instance that logs "message:layer" for each animation event.
class cAnimationLogInstance : public gcUITemplateInstance
{
public:
    explicit cAnimationLogInstance(cBase* owner = nullptr) : gcUITemplateInstance(owner) {}
    // Compares the message handle with those of system messages 14, 49 and 50. A message outside
    // these three leaves the log alone but still runs the callback. Entries are joined by a space,
    // as in "49:P:2 49:P:2".
    void OnAnimationEvent(cHandleT<gcUIAnimation> animation, int layer, const cEnumerationValue& message) override
    {
        for (int n : {14, 49, 50})
            if (message == gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(n)))
            {
                if (!events.empty())
                    events += ' ';
                // The name stays empty when the handle no longer resolves, so a finish reported
                // for a removed animation on layer 3 logs as "14::3".
                char name[cHandle::kNameCapacity] = "";
                if (animation.Get())
                    animation.Get()->GetName(name);
                events += std::to_string(n) + ":" + name + ":" + std::to_string(layer);
            }
        if (onEvent)
            onEvent();
    }
    std::string events;
    std::function<void()> onEvent;
};

// A widget that keeps the sprite it was given.
class cSpriteLogWidget : public cTestUIWidgetInstance
{
public:
    bool SetSprite(cHandleT<eSprite> sprite) override
    {
        ++calls;
        last = sprite;
        return true;
    }
    int calls = 0;
    cHandleT<eSprite> last;
};

class UIAnimationHandlerTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        // The step is a static shared with other tests, so it is saved before the 20 goes in. With
        // 20 set, a last key at 300 gives a length of 320.
        m_updateTime = eConfigBase::GetUpdateTime();
        eConfigBase::s_updateTime = 20;
        instance = Instance<cAnimationLogInstance>(ThreeLevels());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the states go while the instance they play on still exists, and
        // the base fixture the instance was built on goes last.
        handler.DeleteAllStates();
        delete instance;
        eConfigBase::s_updateTime = m_updateTime;
        UIInstanceFixture::TearDown();
    }

    // A stored animation with one node on widget sub-handle holding a float
    // track of key type with keys (time, value).
    gcUIAnimation* FloatAnimation(const char* name, uint32_t widget, Track::gcKeyType type,
                                  std::vector<std::pair<int, float>> keys, bool loop = false)
    {
        gcUIAnimation* a = Make<gcUIAnimation>(name);
        a->SetFlags(loop ? gcUIAnimation::kFlagLoop : 0);
        gcUIAnimationNode* node = New<gcUIAnimationNode>(a);
        node->SetWidget(widget);
        a->GetNodes().InsertAt(0, node);
        AddFloatTrack(node, type, keys);
        a->Reset(Pool(), false);
        return a;
    }
    gcUIAnimationTrackFloat* AddFloatTrack(gcUIAnimationNode* node, Track::gcKeyType type,
                                           const std::vector<std::pair<int, float>>& keys)
    {
        gcUIAnimationTrackFloat* track = New<gcUIAnimationTrackFloat>(node);
        track->SetKeyType(type);
        for (const auto& [time, value] : keys)
        {
            bool created = false;
            // The index is the key's place in time order and holds only until the next key is
            // made. A new key starts with a neighbour's or a default value, so its own has to be
            // written here.
            const int i = track->FindOrCreateKey(time, &created);
            track->GetGraph()->m_values[i] = value;
        }
        node->GetTracks().InsertAt(node->GetTracks().GetSize(), track);
        return track;
    }
    // Walks the ring of states once. The ring closes on itself, so the walk ends when the next
    // state is the first again; an empty handler gives 0.
    int Count() const
    {
        int n = 0;
        for (gcUIAnimationState* s = handler.GetFirstState(); s;)
        {
            ++n;
            s = s->m_pNext != handler.GetFirstState() ? s->m_pNext : nullptr;
        }
        return n;
    }
    gcUIAnimationState* Find(const gcUIAnimation* a) const
    {
        for (gcUIAnimationState* s = handler.GetFirstState(); s;)
        {
            if (s->m_animation.Get() == a)
                return s;
            s = s->m_pNext != handler.GetFirstState() ? s->m_pNext : nullptr;
        }
        return nullptr;
    }
    float Opacity() const { return W(instance, 1)->GetOpacity(); }

    gcUIAnimationHandler handler;
    cAnimationLogInstance* instance = nullptr;
    cTimeValue m_updateTime;
};

// A holds opacity at 0 and B at 1, and both last far longer than the few updates here. The opacity
// read after an update is therefore B's weight itself: A writes 0, then B moves it towards 1.
TEST_F(UIAnimationHandlerTest, ANewerAnimationBlendsInAndReplacesTheOlder)
{
    gcUIAnimation* a = FloatAnimation("A", UITemplateBuilder::Sub(1), Track::kOpacity, {{0, 0.0f}, {6000, 0.0f}});
    gcUIAnimation* b = FloatAnimation("B", UITemplateBuilder::Sub(1), Track::kOpacity, {{0, 1.0f}, {6000, 1.0f}});

    handler.PlayAnimation(a, instance, 0, 6);
    gcUIAnimationState* stateA = Find(a);
    ASSERT_NE(stateA, nullptr);
    EXPECT_EQ(stateA->m_nBlend, 0) << "the first animation starts at full weight";
    handler.Update(0);
    EXPECT_EQ(Opacity(), 0.0f);
    EXPECT_EQ(stateA->m_nFlags, gcUIAnimationState::kFlagActive) << "its blend-in ended at the first update";

    handler.PlayAnimation(b, instance, 0, 6);
    // Starting B takes the active flag from A at once, yet A's state stays in the ring so that B
    // has something to blend over.
    EXPECT_EQ(stateA->m_nFlags & gcUIAnimationState::kFlagActive, 0u);
    // The weight is one over the updates still to go: m_nBlend is 6 for the first update, 3 after
    // three of them and 1 for the sixth, where B reaches full weight and A is dropped.
    const float expected[] = {1 / 6.0f, 1 / 5.0f, 1 / 4.0f, 1 / 3.0f, 1 / 2.0f, 1.0f};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(instance->events, "") << i;
        handler.Update(20);
        EXPECT_FLOAT_EQ(Opacity(), expected[i]) << "A at 0 first, then B at weight " << expected[i];
        if (i == 2)
        {
            // Playing the active animation again changes nothing.
            const int time = Find(b)->m_time;
            // After three updates B stands at time 60 with a blend of 3. A restart would put these
            // back to 0 and 6.
            handler.PlayAnimation(b, instance, 0, 6);
            EXPECT_EQ(int{Find(b)->m_time}, time);
            EXPECT_EQ(Find(b)->m_nBlend, 3);
            EXPECT_EQ(Count(), 2);
        }
    }
    EXPECT_EQ(instance->events, "50:A:0");
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Find(a), nullptr);
}

// A moves x by 1 in 10 ticks and B holds it at 100, both on layer 0. C on layer 1 takes no part in
// the replacing and shows where a state is put in the ring.
TEST_F(UIAnimationHandlerTest, AnAnimationTakenBackWhileAnotherBlendsInKeepsItsTime)
{
    gcUIAnimation* a = FloatAnimation("A", UITemplateBuilder::Sub(1), Track::kPositionX, {{0, 0.0f}, {600, 60.0f}});
    gcUIAnimation* b = FloatAnimation("B", UITemplateBuilder::Sub(1), Track::kPositionX, {{0, 100.0f}});
    gcUIAnimation* other = FloatAnimation("C", UITemplateBuilder::Sub(2), Track::kOpacity, {{0, 0.5f}, {6000, 0.5f}});

    handler.PlayAnimation(a, instance, 0, 0);
    handler.PlayAnimation(other, instance, 1, 0);
    handler.Update(20);
    handler.Update(20);
    handler.PlayAnimation(b, instance, 0, 6);
    EXPECT_EQ(handler.GetFirstState()->m_pPrev->m_animation.Get(), b)
        << "B goes after the last state of the instance at layer 0 or above: C";
    handler.Update(20);
    handler.Update(20);
    gcUIAnimationState* stateB = Find(b);
    ASSERT_EQ(stateB->m_nBlend, 4);

    // A's state has lost its active flag but is still in the ring, so playing A again reuses it:
    // it gets a fresh blend of 6, keeps its time and moves behind B.
    handler.PlayAnimation(a, instance, 0, 6);
    gcUIAnimationState* stateA = Find(a);
    EXPECT_EQ(stateA->m_nFlags, gcUIAnimationState::kFlagActive | gcUIAnimationState::kFlagBlendPending);
    EXPECT_EQ(stateA->m_nBlend, 6);
    // Two updates before B was played and two after make 4 * 20 = 80, so an animation being
    // replaced keeps advancing.
    EXPECT_EQ(int{stateA->m_time}, 80) << "A goes on from where it stood";
    EXPECT_EQ(stateB->m_nFlags & gcUIAnimationState::kFlagActive, 0u);
    // The ring: C, B, then A after the last other state of the instance at
    // layer 0 or above.
    EXPECT_EQ(handler.GetFirstState()->m_animation.Get(), other);
    EXPECT_EQ(handler.GetFirstState()->m_pNext, stateB);
    EXPECT_EQ(handler.GetFirstState()->m_pPrev, stateA);
    for (int i = 0; i < 6; ++i)
    {
        // B is read before the update, since the sixth update ends A's blend and takes B's state
        // away; stateB must not be used after the loop.
        EXPECT_EQ(stateB->m_nBlend, 4) << "B's blend stands still";
        handler.Update(20);
    }
    EXPECT_EQ(instance->events, "50:B:0");
    EXPECT_TRUE(std::isfinite(W(instance, 1)->GetPosition().x));
}

// Each row plays one animation on layer 2 in equal steps, then compares the log and the time left
// in its state. With a length of 320, 16 * 20 reaches the end, 15 * 20 = 300 doesn't, and 11 * 30
// = 330 wraps to 10.
TEST_F(UIAnimationHandlerTest, StatesFinishLoopAndEndAtOnceWithoutWidgets)
{
    struct Case
    {
        const char* name;
        bool loop;
        uint32_t widget; // 0: resolves nothing
        int step;
        int updates;
        const char* events;
        // -1 means that no state may be left.
        int time; // after the updates
    };
    // Keys at 0 and 300 give a length of 320.
    const Case cases[] = {
        {"finished on the 16th step of 20", false, 1, 20, 16, "14:P:2", -1},
        {"still playing after 15 steps", false, 1, 20, 15, "", 300},
        {"looped once, the excess kept", true, 1, 30, 11, "49:P:2", 10},
        {"nothing resolves: finished at once", false, 0, 20, 1, "14:P:2", -1},
        {"nothing resolves, looping: 49 each update", true, 0, 20, 3, "49:P:2 49:P:2 49:P:2", 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For widget 0 the sub-handle names no widget, so the node has nothing to write to. Such
        // an animation ends at its first update; a looping one reports 49 each time while its time
        // runs on to 60.
        gcUIAnimation* p = FloatAnimation("P", c.widget ? UITemplateBuilder::Sub(c.widget) : 0x00990000u,
                                          Track::kPositionZ, {{0, 0.0f}, {300, 30.0f}}, c.loop);
        instance->events.clear();
        handler.PlayAnimation(p, instance, 2, 4);
        std::vector<float> applied;
        for (int i = 0; i < c.updates; ++i)
        {
            handler.Update(c.step);
            applied.push_back(W(instance, 1)->GetPosition().z);
        }
        EXPECT_EQ(instance->events, c.events);
        gcUIAnimationState* state = Find(p);
        EXPECT_EQ(state ? int{state->m_time} : -1, c.time);
        if (!c.loop && c.widget)
        {
            // z is a tenth of the time applied, and an update applies the track before it adds the
            // step. The 15th update therefore writes 28 for time 280, and the 16th writes 30 for
            // time 300.
            EXPECT_FLOAT_EQ(applied.back(), c.updates == 16 ? 30.0f : 28.0f) << "times 0 to 300 applied";
        }
        // The next row stores another animation named P and plays it on the same instance, so
        // states, animation and z are cleared in between, states first.
        handler.DeleteAllStates();
        Remove(p);
        W(instance, 1)->SetPositionZ(0.0f);
    }
}

TEST_F(UIAnimationHandlerTest, AnimationsThatGoOrWhoseInstanceGoesLeaveQuietly)
{
    gcUIAnimation* a = FloatAnimation("A", UITemplateBuilder::Sub(1), Track::kOpacity, {{0, 0.5f}, {600, 0.0f}});
    cAnimationLogInstance* second = Instance<cAnimationLogInstance>(ThreeLevels("Second"));
    handler.PlayAnimation(a, instance, 0, 0);
    handler.PlayAnimation(a, second, 0, 0);
    handler.PlayAnimation(a, nullptr, 0, 0);
    handler.PlayAnimation(cHandleT<gcUIAnimation>(), instance, 1, 0);
    EXPECT_EQ(Count(), 2);
    handler.DeleteStatesOf(second);
    delete second;
    EXPECT_EQ(Count(), 1);
    handler.Update(20);

    // A handler that deletes the instance's states from inside an event:
    // the update passes over them.
    gcUIAnimation* looping = FloatAnimation("L", UITemplateBuilder::Sub(2), Track::kOpacity, {}, true);
    // L loops over a track without keys, so it reports 49 at its first update. The state on layer
    // 2 comes after it and is still waiting its turn when the callback deletes it.
    handler.PlayAnimation(looping, instance, 1, 0);
    handler.PlayAnimation(a, instance, 2, 0);
    // The callback removes the very state whose event is being reported and then starts a new one,
    // so the running update may touch neither the deleted states nor the new one.
    instance->onEvent = [&] {
        handler.DeleteStatesOf(instance);
        handler.PlayAnimation(a, instance, 3, 0);
    };
    handler.Update(20);
    EXPECT_EQ(instance->events, "49:L:1");
    ASSERT_EQ(Count(), 1) << "only the state started from the event";
    EXPECT_EQ(handler.GetFirstState()->m_nLayer, 3);
    EXPECT_EQ(int{handler.GetFirstState()->m_time}, 0) << "first updated by the next call";
    instance->onEvent = nullptr;

    // An animation that is gone finishes at the next update.
    Remove(a);
    handler.Update(20);
    EXPECT_EQ(instance->events, "49:L:1 14::3");
    EXPECT_EQ(Count(), 0);
}

// The update list grows with the ring: every state of a ring of more than
// 200 is updated.
TEST_F(UIAnimationHandlerTest, EveryStateOfALargeRingIsUpdated)
{
    gcUIAnimation* a = FloatAnimation("A", UITemplateBuilder::Sub(1), Track::kOpacity, {{0, 0.5f}, {6000, 0.5f}});
    constexpr int kStates = 250;
    for (int layer = 0; layer < kStates; ++layer)
        handler.PlayAnimation(a, instance, layer, 0);
    ASSERT_EQ(Count(), kStates);
    handler.Update(20);
    handler.Update(20);
    int updatedTwice = 0;
    for (gcUIAnimationState* s = handler.GetFirstState(); s;)
    {
        // Two steps of 20 make exactly 40, so a state left out of an update, or taken twice in
        // one, isn't counted.
        updatedTwice += s->m_time == 40 ? 1 : 0;
        s = s->m_pNext != handler.GetFirstState() ? s->m_pNext : nullptr;
    }
    EXPECT_EQ(updatedTwice, kStates);
}

TEST_F(UIAnimationHandlerTest, HandleAndStringKeysReachTheirWidgets)
{
    eSprite* first = Make<eSpriteGrid>("first");
    eSprite* second = Make<eSpriteGrid>("second");
    gcUIAnimationTrackHandle* sprites = New<gcUIAnimationTrackHandle>();
    sprites->SetKeyType(Track::kSprite);
    bool created = false;
    // The key is made before the reference is taken, since making a key may move the stored
    // values. The second key starts as a copy of the first.
    sprites->GetValue(sprites->FindOrCreateKey(100, &created)) = cHandle(first);
    sprites->GetValue(sprites->FindOrCreateKey(200, &created)) = cHandle(second);
    sprites->Reset(Pool(), true);
    cSpriteLogWidget widget;
    // Handles can't be mixed, so even at a weight of 0.5 the sprite is set whole.
    sprites->Apply(50, 0, false, 0.5f, &widget);
    EXPECT_EQ(widget.last.Get(), first) << "before the first key: the first key";
    sprites->Apply(200, 0, false, 1.0f, &widget);
    sprites->Apply(250, 0, false, 1.0f, &widget);
    EXPECT_EQ(widget.last.Get(), second);
    EXPECT_EQ(widget.calls, 3) << "every update";

    gcStringTable* table = Make<gcStringTable>("strings");
    gcUIAnimationTrackStringHandle* texts = New<gcUIAnimationTrackStringHandle>();
    texts->SetKeyType(Track::kText);
    texts->GetValue(texts->FindOrCreateKey(100, &created)) = gcStringTableEntry(table, 0x10001);
    texts->GetValue(texts->FindOrCreateKey(200, &created)) = gcStringTableEntry(table, 0x10002);
    texts->Reset(Pool(), true);
    gcUITextBoxInstance box;
    texts->Apply(50, 0, false, 1.0f, &box);
    // Text differs from sprites here: before its first key a sprite track gives its first value, a
    // text track its last, even without looping.
    EXPECT_EQ(uint32_t{box.GetEntry().GetSubHandle()}, 0x10002u) << "before the first key: the last key";
    texts->Apply(150, 0, false, 1.0f, &box);
    EXPECT_EQ(uint32_t{box.GetEntry().GetSubHandle()}, 0x10001u);

    eFontStyle* style = Make<eFontStyle>("style");
    gcUIAnimationTrackHandle* fonts = New<gcUIAnimationTrackHandle>();
    fonts->SetKeyType(Track::kFontStyle);
    fonts->GetValue(fonts->FindOrCreateKey(0, &created)) = cHandle(style);
    fonts->Reset(Pool(), true);
    fonts->Apply(10, 0, false, 1.0f, &box);
    EXPECT_EQ(box.GetFontStyle().Get(), style);

    // Text and font-style keys change nothing on another kind of widget;
    // a sprite key names no sprite when its object is of another kind.
    const uint32_t flagsBefore = widget.GetFlags();
    texts->Apply(150, 0, false, 1.0f, &widget);
    fonts->Apply(10, 0, false, 1.0f, &widget);
    EXPECT_EQ(widget.calls, 3);
    EXPECT_EQ(widget.GetFlags(), flagsBefore);
    sprites->GetValue(0) = cHandle(style);
    // The widget held second until now, so an empty sprite shows that SetSprite was called with
    // nothing, not that the key was passed over.
    sprites->Apply(100, 0, false, 1.0f, &widget);
    EXPECT_EQ(widget.last.Get(), nullptr);
    delete sprites;
    delete texts;
    delete fonts;
}

// Sounds are played from a static pool of slots, replaced here by a local array of two. Pointer
// and count must be put back before the array goes out of scope, or the static would point at a
// dead stack array.
TEST_F(UIAnimationHandlerTest, SoundKeysStartAndStopTheWidgetsSound)
{
    eSound slots[2];
    eSound* const savedSlots = eSound::s_sounds2D;
    const int savedCount = eSound::s_nSounds2D;
    eSound::s_sounds2D = slots;
    eSound::s_nSounds2D = 2;
    eSoundEffect effect;
    effect.SetGUID(cGUID(0xE5, 0x0002));
    ASSERT_TRUE(cManager::Add(&effect));

    gcUIAnimationTrackHandle* sounds = New<gcUIAnimationTrackHandle>();
    sounds->SetKeyType(Track::kSound);
    bool created = false;
    sounds->GetValue(sounds->FindOrCreateKey(100, &created)) = cHandle(&effect);
    // The new key at 400 copies the effect of the key at 100, so its handle is emptied by hand to
    // get a key without an effect.
    sounds->FindOrCreateKey(400, &created);
    sounds->GetValue(1).Empty();
    sounds->Reset(Pool(), true);

    cTestUIWidgetInstance widget;
    // The key at 100 is 50 ticks old at time 150, hence the start offset of 50. After the stop
    // below, time 190 gives 190 - 100 = 90.
    sounds->Apply(150, 0, false, 1.0f, &widget);
    eSound* playing = widget.GetAnimationSound().Get();
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(widget.GetSoundKey(), 0);
    EXPECT_EQ(int{playing->m_root.m_startOffset}, 50) << "started as far in as the key's time calls for";
    sounds->Apply(170, 0, false, 1.0f, &widget);
    EXPECT_EQ(widget.GetAnimationSound().Get(), playing) << "still playing: left alone";
    playing->Stop(true);
    sounds->Apply(190, 0, false, 1.0f, &widget);
    ASSERT_NE(widget.GetAnimationSound().Get(), nullptr) << "found stopped under its key: started again";
    EXPECT_EQ(int{widget.GetAnimationSound().Get()->m_root.m_startOffset}, 90);
    // A copy of the handle, because the widget's own is empty after the next Apply and the old
    // sound still has to be checked.
    const eSound2DHandle again = widget.GetAnimationSound();
    sounds->Apply(400, 0, false, 1.0f, &widget);
    EXPECT_FALSE(again.Get() && again.Get()->IsPlaying()) << "a key without an effect stops the sound";
    EXPECT_EQ(widget.GetSoundKey(), 1);
    EXPECT_TRUE(widget.GetAnimationSound().IsEmpty());
    delete sounds;
    widget.SetAnimationSound(eSound2DHandle());
    cManager::Remove(&effect);
    eSound::s_sounds2D = savedSlots;
    eSound::s_nSounds2D = savedCount;
}

// Tracks whose keys share a tick, or whose length is 0 or less in a looping
// animation, leave finite attributes.
TEST_F(UIAnimationHandlerTest, DegenerateTracksWriteFiniteValues)
{
    // A single key at -40 plus the step of 20 gives a length of -20. Time 55 can't be wrapped over
    // such a length, so the first key's 7 is expected.
    gcUIAnimationTrackFloat* negative = New<gcUIAnimationTrackFloat>();
    negative->SetKeyType(Track::kPositionX);
    bool created = false;
    negative->FindOrCreateKey(-40, &created);
    negative->GetGraph()->m_values[0] = 7.0f;
    negative->Reset(Pool(), true);
    ASSERT_LE(int{negative->GetLength()}, 0);
    cTestUIWidgetInstance widget;
    negative->Apply(55, 0, true, 1.0f, &widget);
    EXPECT_EQ(widget.GetPosition().x, 7.0f) << "the first key";

    gcUIAnimationTrackStringHandle* texts = New<gcUIAnimationTrackStringHandle>();
    texts->SetKeyType(Track::kText);
    // -20 + 20 gives a length of exactly 0. The Apply on the text box at the end compares no
    // value: it only has to return.
    texts->FindOrCreateKey(-20, &created);
    texts->Reset(Pool(), true);
    int i0 = -1;
    int i1 = -1;
    cArray<cTimeValue> times;
    times.SetSize(2);
    times[0] = 100;
    times[1] = 100;
    for (bool loop : {false, true})
    {
        // Both keys lie on tick 100, so the span between them is 0 and the fraction has to be 0
        // rather than 0 / 0. Index 1, the later key, is chosen.
        EXPECT_EQ(texts->FindLerpKeys(times, 100, 100, loop, &i0, &i1), 0.0f) << loop;
        EXPECT_EQ(i0, 1);
    }
    times[0] = 0;
    EXPECT_FLOAT_EQ(texts->FindLerpKeys(times, 50, 0, false, &i0, &i1), 0.5f);
    // Past the last key a looping track heads back to its first over what is left of the length:
    // 100 - 100 = 0 here, so the fraction is 0 and not 20 / 0.
    EXPECT_EQ(texts->FindLerpKeys(times, 120, 100, true, &i0, &i1), 0.0f) << "wrap over no length";
    gcUITextBoxInstance box;
    texts->Apply(35, 0, true, 1.0f, &box);
    delete negative;
    delete texts;
}
} // namespace gcUIAnimationHandlerTestNs

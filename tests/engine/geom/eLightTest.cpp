// Dynamic lights: colour and intensity settings with their crossfades and
// curves, activation fades, the change marks, the stored block and the
// network form.
#include "engine/geom/eLight.h"

#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cMemPool.h"
#include "core/cOutStream.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/support/TestDataGraph.h"
#include "tests/engine/geom/TestLight.h"
#include "tools/objectfile/SceneFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr eColor kRed{0xFFFF0000u};
constexpr eColor kBlue{0xFF0000FFu};
constexpr eColor kGreen{0xFF00FF00u};
// Time counts in ticks, 600 to the second: 300 ticks are half a second and 150 a quarter.
const cTimeValue kSecond(600);

// Curves are registered under keys because lights refer to them by handle and the network form
// names them by key. The fixture owns each curve; a test that deletes one must first drop it from
// m_objects.
class LightTest : public ObjectFileFixture
{
protected:
    // Registered curves with linear segments between the keys.
    eDataGraphObject* MakeDataGraph(std::vector<float> xs, std::vector<float> ys)
    {
        eDataGraphObject* object = NewLinearDataGraph(&m_pool, xs, ys);
        Register(object);
        return object;
    }
    eColorGraphObject* MakeColorGraph(std::vector<float> xs, std::vector<eColor> cs)
    {
        auto* object = new (&m_pool) eColorGraphObject(nullptr);
        for (float x : xs)
            object->m_graph.AddPoint(x);
        // Key positions and colours are separate arrays matched by index, so callers pass as many
        // colours as keys.
        object->m_graph.m_colors.SetSize(static_cast<int>(cs.size()));
        for (size_t i = 0; i < cs.size(); ++i)
            object->m_graph.m_colors[static_cast<int>(i)] = cs[i];
        Register(object);
        return object;
    }

    // Loaded, in the instance manager, under a key of its own (streams name
    // objects by key).
    void Register(cObject* object)
    {
        // The number is taken from the list size before the push, so the first object gets 1 and
        // the second 2. Once an object is popped its number is given out again, which works only
        // because the popped one is deleted first.
        object->SetGUID(cGUID{0x11A7, static_cast<uint32_t>(m_objects.size() + 1)});
        object->AddFlags(cObject::kFlagLoaded);
        cManager::Add(object);
        m_objects.push_back(object);
    }

    void TearDown() override
    {
        for (cObject* o : m_objects)
            delete o;
    }

    cDynamicMemPool m_pool{"light test", 64 * 1024, 0};
    std::vector<cObject*> m_objects;
};

// A light with nothing pending.
void Settle(eLight& light)
{
    // Neither step advances time, so no curve or fade moves. The first update takes up whatever is
    // new since the last one, and the second then finds no change, which leaves the update flags
    // at 0.
    light.Update(cTimeValue(), cTimeValue());
    light.Update(cTimeValue(), cTimeValue());
}

TEST_F(LightTest, AColourCrossfadeRunsFromThePreviousSettingToTheNewOne)
{
    TestLight light;
    // The arguments are the constant colour, the curve, its speed, whether it starts at a random
    // point, and the crossfade time. SetIntensity takes a scale after the speed as well.
    light.SetColor(kRed, {}, 1.0f, false, cTimeValue());
    light.Update(cTimeValue(20), cTimeValue());
    EXPECT_EQ(light.GetCurrentColor(), kRed) << "no transition: replaced at the next update";

    // Over 2 s in steps of 1 s: each update blends with the progress the
    // previous one reached.
    light.SetColor(kBlue, {}, 1.0f, false, cTimeValue(2 * 600));
    // Setting 0 is the target and setting 1 the source, so setting a new colour moves the old one
    // to slot 1.
    EXPECT_EQ(light.GetColorSetting(1).m_color, kRed);
    // The first update draws at progress 0, still red, and then advances by 600 / 1200 to 0.5. The
    // second draws at 0.5 and reaches 1.0, and the third shows plain blue. Advancing before
    // drawing would shift each expected colour by one step.
    light.Update(kSecond, cTimeValue());
    EXPECT_EQ(light.GetCurrentColor(), kRed);
    EXPECT_FLOAT_EQ(light.GetColorTransitionProgress(), 0.5f);
    light.Update(kSecond, cTimeValue());
    EXPECT_EQ(light.GetCurrentColor(), eColor(0xFF7F007Fu)); // 255 x 0.5 = 127.5, truncated
    // The crossfade counts as ended while the half-blended colour is still the current one; the
    // target appears with the next update.
    EXPECT_EQ(int(light.GetColorTransitionTime()), 0) << "ended on reaching 1.0";
    light.Update(kSecond, cTimeValue());
    EXPECT_EQ(light.GetCurrentColor(), kBlue);
}

// Channels that a trip through fractions of 255 would lower by one.
TEST_F(LightTest, AColourWithoutACrossfadeIsShownAsSet)
{
    TestLight light;
    // The three cover low channels, channels around the middle, and alpha below 255, which has to
    // come through unchanged too.
    for (eColor c : {eColor(0xFF32190Cu), eColor(0x01020304u), eColor(0xFE7F8081u)})
    {
        // The same light is used again, so each round also shows that nothing of the colour before
        // it remains.
        light.SetColor(c, {}, 1.0f, false, cTimeValue());
        light.Update(cTimeValue(20), cTimeValue());
        EXPECT_EQ(light.GetCurrentColor(), c) << std::hex << c.GetARGB();
    }
}

TEST_F(LightTest, ASecondColourDuringABlendStartsFromTheColourOnScreen)
{
    TestLight light;
    light.SetColor(kRed, {}, 1.0f, false, cTimeValue());
    light.Update(cTimeValue(20), cTimeValue());
    // Four seconds in steps of one: the second update draws at progress 0.25 and leaves the
    // progress at 0.5. What is on screen therefore lags behind the progress, and the new crossfade
    // must start from the colour shown, not from the halfway mix.
    light.SetColor(kBlue, {}, 1.0f, false, cTimeValue(4 * 600));
    light.Update(kSecond, cTimeValue());
    light.Update(kSecond, cTimeValue());
    const eColor onScreen(0xFFBF003Fu); // a quarter of the way: 191.25 and 63.75
    ASSERT_EQ(light.GetCurrentColor(), onScreen);

    light.SetColor(kGreen, {}, 1.0f, false, kSecond);
    // The mix is frozen into the source slot as a plain constant. It has no curve, since one would
    // play on and pull the start away from what was shown.
    EXPECT_EQ(light.GetColorSetting(1).m_color, onScreen);
    EXPECT_EQ(light.GetColorSetting(1).m_graph.Get(), nullptr);
    // A step of zero length draws at progress 0, which is the source alone, so the picture does
    // not jump when the colour is replaced in the middle of a blend.
    light.Update(cTimeValue(), cTimeValue());
    EXPECT_EQ(light.GetCurrentColor(), onScreen) << "neither the old target nor the old source";
}

TEST_F(LightTest, IntensityCrossfadesAndCurvesAreEvaluated)
{
    TestLight light;
    light.SetIntensity(2.0f, {}, 1.0f, 1.0f, false, cTimeValue());
    light.Update(cTimeValue(20), cTimeValue());
    EXPECT_FLOAT_EQ(light.GetCurrentIntensity(), 2.0f);
    // From 2 to 4 over four seconds: the second update draws at 0.25, giving 2 + 0.25 x 2 = 2.5.
    light.SetIntensity(4.0f, {}, 1.0f, 1.0f, false, cTimeValue(4 * 600));
    light.Update(kSecond, cTimeValue());
    light.Update(kSecond, cTimeValue());
    EXPECT_FLOAT_EQ(light.GetCurrentIntensity(), 2.5f);

    // A curve of keys (0, 0), (2, 10), (4, 30), played at speed 2 and scale
    // 0.5: between keys, on a key, past the last key.
    eDataGraphObject* ramp = MakeDataGraph({0.0f, 2.0f, 4.0f}, {0.0f, 10.0f, 30.0f});
    TestLight curve;
    // The constant 9 appears in none of the expected values, because a curve that resolves takes
    // its place.
    curve.SetIntensity(9.0f, cHandleT<eDataGraphObject>(ramp), 2.0f, 0.5f, false, cTimeValue());
    struct Case
    {
        int ticks; // the step of this update
        float expected;
    };
    // The steps add up on one light, so the order of the rows matters. Curve time moves before the
    // curve is sampled, unlike crossfade progress: the first step of 300 ticks already shows x =
    // 0.5 s x 2 = 1. At x 2.5 the curve gives 10 + 0.25 x 20 = 15, and past the last key it holds
    // 30.
    const Case cases[] = {
        {300, 0.5f * 10.0f * 0.5f}, // t 0.5 s, x 1: halfway to the first key
        {300, 0.5f * 10.0f},        // t 1 s, x 2: on the key
        {150, 0.5f * 15.0f},        // t 1.25 s, x 2.5: a quarter into the next
        {1500, 0.5f * 30.0f},       // t 3.75 s, x 7.5: past the last key
    };
    for (const Case& c : cases)
    {
        curve.Update(cTimeValue(c.ticks), cTimeValue());
        EXPECT_FLOAT_EQ(curve.GetCurrentIntensity(), c.expected) << c.ticks;
    }
}

TEST_F(LightTest, ColourCurvesBlendChannelsAndAStaleCurveShowsItsConstant)
{
    // The end colour has channels 200, 100 and 50, so a quarter gives 50, 25 and 12.5. The last is
    // cut to 12, hence 0x32, 0x19 and 0x0C.
    eColorGraphObject* fade = MakeColorGraph({0.0f, 1.0f}, {eColor(0xFF000000u), eColor(0xFFC86432u)});
    TestLight light;
    light.SetColor(kRed, cHandleT<eColorGraphObject>(fade), 1.0f, false, cTimeValue());
    light.Update(cTimeValue(150), cTimeValue());
    // A quarter of the way: 200/4, 100/4, 50/4 truncated, shown as it is.
    EXPECT_EQ(light.GetCurrentColor(), eColor(0xFF32190Cu));

    // Fade was registered last, so popping the back removes exactly that entry and TearDown does
    // not delete it again. The light keeps its handle, which no longer resolves, and falls back to
    // the constant red.
    m_objects.pop_back();
    delete fade;
    light.Update(cTimeValue(150), cTimeValue());
    EXPECT_EQ(light.GetCurrentColor(), kRed);

    // A curve without keys gives colour 0.
    eColorGraphObject* empty = MakeColorGraph({}, {});
    light.SetColor(kRed, cHandleT<eColorGraphObject>(empty), 1.0f, false, cTimeValue());
    light.Update(cTimeValue(150), cTimeValue());
    EXPECT_EQ(light.GetCurrentColor(), eColor(0u));
}

TEST_F(LightTest, ActivationJumpsWithoutAFadeAndFadesOverItsTime)
{
    TestLight light;
    // With no fade time the level is set inside the call, so these checks need no Update.
    light.Activate(false, cTimeValue());
    EXPECT_EQ(light.GetActivationLevel(), 0.0f);
    EXPECT_EQ(light.GetActivationRate(), 0.0f);

    light.Activate(true, cTimeValue(2 * 600));
    EXPECT_EQ(light.GetActivationLevel(), 0.0f) << "the level moves in Update";
    light.Update(kSecond, cTimeValue());
    EXPECT_FLOAT_EQ(light.GetActivationLevel(), 0.5f);
    light.Update(kSecond, cTimeValue());
    // Compared exactly: on reaching its end the fade leaves the level at precisely 1.0 and clears
    // both rate and time, so the further update below cannot carry it past 1.
    EXPECT_EQ(light.GetActivationLevel(), 1.0f);
    EXPECT_EQ(light.GetActivationRate(), 0.0f);
    EXPECT_EQ(int(light.GetActivationFadeTime()), 0);
    light.Update(kSecond, cTimeValue());
    EXPECT_EQ(light.GetActivationLevel(), 1.0f);

    // The hand-over draws intensity x level.
    light.SetIntensity(3.0f, {}, 1.0f, 1.0f, false, cTimeValue());
    // One second of a four-second fade down from 1.0 leaves 0.75. The new intensity has no
    // crossfade, so the same update already shows 3.
    light.Activate(false, cTimeValue(4 * 600));
    light.Update(kSecond, cTimeValue());
    // The draw side has its own copy, filled here: 3 x 0.75 = 2.25.
    light.CopyUpdateToDrawState();
    EXPECT_FLOAT_EQ(light.GetDrawIntensity(), 3.0f * 0.75f);
}

TEST_F(LightTest, OnlyChangesAndSetPropertiesMarkTheLight)
{
    TestLight light;
    Settle(light);
    ASSERT_EQ(light.GetUpdateFlags(), 0u);

    // An update that changes nothing marks nothing.
    light.Update(kSecond, cTimeValue());
    EXPECT_EQ(light.GetUpdateFlags(), 0u);

    // The setters mark nothing; the update that sees the change does.
    const uint8_t counter = light.GetSettingsCounter();
    light.SetColor(kRed, {}, 1.0f, false, cTimeValue());
    light.SetIntensity(2.0f, {}, 1.0f, 1.0f, false, cTimeValue());
    light.Activate(false, kSecond);
    EXPECT_EQ(light.GetUpdateFlags(), 0u);
    EXPECT_EQ(light.GetCurrentColor(), eColor(0xFFFFFFFFu));
    EXPECT_EQ(light.GetSettingsCounter(), uint8_t(counter + 2));
    light.Update(cTimeValue(20), cTimeValue());
    // Compared for equality and not tested as a bit, so three changes in one update must give this
    // flag and no other.
    EXPECT_EQ(light.GetUpdateFlags(), eLight::kUpdateSettings);

    // SetProperties marks and evaluates at once, ending any crossfade.
    Settle(light);
    // Leaves a crossfade to blue under way for SetProperties to cancel. Green must be current and
    // the transition time 0 without an Update in between.
    light.SetColor(kBlue, {}, 1.0f, false, kSecond);
    eLightProperties p;
    p.m_color = kGreen;
    p.m_fIntensity = 5.0f;
    p.m_fRadius = 7.0f;
    p.m_nMaterialLayer = 2;
    light.SetProperties(p);
    EXPECT_EQ(light.GetUpdateFlags(), eLight::kUpdateSettings);
    EXPECT_EQ(light.GetCurrentColor(), kGreen);
    EXPECT_FLOAT_EQ(light.GetCurrentIntensity(), 5.0f);
    EXPECT_EQ(int(light.GetColorTransitionTime()), 0);
    EXPECT_FLOAT_EQ(light.GetRadius(), 7.0f);
    EXPECT_EQ(light.GetMaterialLayer(), 2);
}

TEST_F(LightTest, TheSettingsCounterWrapsAndARandomStartStaysInsideTheCurve)
{
    TestLight light;
    // A new light counts from 0, so 255 settings reach the largest value a byte holds. The next
    // one is an intensity, which shows that both kinds share the counter, and it wraps to 0.
    for (int i = 0; i < 255; ++i)
        light.SetColor(kRed, {}, 1.0f, false, cTimeValue());
    EXPECT_EQ(light.GetSettingsCounter(), 255);
    light.SetIntensity(1.0f, {}, 1.0f, 1.0f, false, cTimeValue());
    EXPECT_EQ(light.GetSettingsCounter(), 0);

    eDataGraphObject* ramp = MakeDataGraph({0.0f, 2.0f}, {0.0f, 1.0f});
    // Without keys there is no length to choose a start from, so the start must come out as 0.
    eDataGraphObject* empty = MakeDataGraph({}, {});
    // The start is random, so one draw could fall inside the range by luck; twenty make a wrong
    // range likely to show.
    for (int i = 0; i < 20; ++i)
    {
        light.SetIntensity(1.0f, cHandleT<eDataGraphObject>(ramp), 1.0f, 1.0f, true, cTimeValue());
        const int start = light.GetIntensitySetting(0).m_graphTime;
        EXPECT_GE(start, 0);
        // The last key is at 2 and the speed is 1, so the curve lasts two seconds, 1200 ticks,
        // with the end itself allowed.
        EXPECT_LE(start, 2 * 600);
        light.SetIntensity(1.0f, cHandleT<eDataGraphObject>(empty), 1.0f, 1.0f, true, cTimeValue());
        EXPECT_EQ(int(light.GetIntensitySetting(0).m_graphTime), 0);
    }
}

TEST_F(LightTest, MovingALightDropsItsShadowMapsAtTheHandOver)
{
    TestLight light;
    light.SetShadowBufferSizeUsed(0, 512);
    light.SetShadowBufferSizeUsed(3, 128);
    light.CopyUpdateToDrawState();
    EXPECT_EQ(light.GetShadowBufferSizeUsed(0), 512) << "nothing moved yet";
    // The frame has not changed here, yet the update alone marks the shadows invalid. The
    // hand-over then clears the mark and sets the sizes to 0, for slot 3 as well as slot 0.
    light.UpdateLocalToWorld();
    EXPECT_TRUE(light.GetShadowsInvalid());
    light.CopyUpdateToDrawState();
    EXPECT_FALSE(light.GetShadowsInvalid());
    EXPECT_EQ(light.GetShadowBufferSizeUsed(0), 0);
    EXPECT_EQ(light.GetShadowBufferSizeUsed(3), 0);
}

// The block: version 1 keeps the frame, version 2 applies a different one
// only, version 3 is refused.
TEST_F(LightTest, TheBlockAppliesAStoredFrameThatDiffers)
{
    // Stored as position, right, forward and up, three floats each; the frame built below holds
    // the same values in the same order.
    const std::array<float, 12> moved{1, 2, 3, 0, 1, 0, -1, 0, 0, 0, 0, 1};
    struct Case
    {
        uint32_t version;
        bool frameFromIdentity; // else the light already stands at the stored frame
        bool read;
        bool dirty;
    };
    // Versions 1 and 3 start from a frame that differs from the stored one. A clean transform flag
    // therefore shows that the frame was left alone, not that it happened to match.
    const Case cases[] = {{1, true, true, false}, {2, true, true, true}, {2, false, true, false}, {3, true, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SceneFiles::Light stored;
        stored.version = c.version;
        stored.frame = moved;
        ObjectFileWriter w;
        SceneFiles::LightBlock(w, stored);
        w.U32(0x5AFE0000);
        auto file = Open(w);
        TestLight light;
        light.UpdateLocalToWorld();
        mOCS at;
        at.position = mVec3(1, 2, 3);
        at.basis.right = mVec3(0, 1, 0);
        at.basis.forward = mVec3(-1, 0, 0);
        at.basis.up = mVec3(0, 0, 1);
        if (!c.frameFromIdentity)
        {
            // Puts the light at the stored frame and then updates, so that the flag raised by the
            // move is gone before the read. Otherwise the dirty check could not tell the two
            // causes apart.
            light.ApplyLocalToWorld(at);
            light.UpdateLocalToWorld();
        }
        ASSERT_FALSE(light.GetGeomFlags() & eGeom::kFlagTransformDirty);
        // The qualified name calls eLight's own block reader directly, whatever TestLight may
        // override.
        EXPECT_EQ(light.eLight::Read(*file, &m_pool), c.read);
        EXPECT_EQ(ReadMarker(*file), 0x5AFE0000u);
        EXPECT_EQ((light.GetGeomFlags() & eGeom::kFlagTransformDirty) != 0, c.dirty);
        if (c.dirty)
        {
            EXPECT_TRUE(light.GetLocalToWorld() == at);
        }
    }
}

TEST_F(LightTest, TheNetworkFormRestoresEveryField)
{
    eColorGraphObject* colors = MakeColorGraph({0.0f, 1.0f}, {kRed, kBlue});
    eDataGraphObject* ramp = MakeDataGraph({0.0f, 2.0f}, {0.0f, 1.0f});
    TestLight light;
    light.SetColor(eColor(0x80402010u), {}, 1.5f, false, cTimeValue());
    light.SetIntensity(2.5f, cHandleT<eDataGraphObject>(ramp), 2.0f, 3.0f, false, cTimeValue());
    // Takes up the first settings before the second ones replace them, so that slots 0 and 1 both
    // hold values a new light does not have.
    light.Update(cTimeValue(40), cTimeValue());
    light.SetColor(kGreen, cHandleT<eColorGraphObject>(colors), 0.5f, false, cTimeValue(900));
    light.SetIntensity(1.25f, {}, 1.0f, 1.0f, false, cTimeValue(1200));
    light.Activate(false, cTimeValue(1800));
    // 300 ticks put the colour at 300 / 900 = 1/3, the intensity at 300 / 1200 = 1/4 and the
    // activation level at 5/6. A third and five sixths are not whole multiples of 1/256, so the
    // tolerance below is really used.
    light.Update(cTimeValue(300), cTimeValue());

    uint8_t bytes[256] = {};
    cOutStream out(bytes, sizeof bytes);
    light.Write(out);
    ASSERT_FALSE(out.HasBufferOverflowed());
    TestLight copy;
    cInStream in(bytes, out.NumBytesWritten());
    copy.Read(in);
    EXPECT_FALSE(in.HasOverrun());
    // Equal offsets mean the reader consumed exactly what the writer produced; a field of a
    // different width on one side would show here.
    EXPECT_EQ(in.GetCurrentOffset(), out.GetCurrentOffset());
    EXPECT_EQ(copy.GetUpdateFlags(), eDynamicGeom::kUpdateAll) << "reading marks nothing";

    EXPECT_EQ(copy.GetSettingsCounter(), light.GetSettingsCounter());
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const eLight::eColorSetting& a = light.GetColorSetting(i);
        const eLight::eColorSetting& b = copy.GetColorSetting(i);
        EXPECT_EQ(int(b.m_graphTime), int(a.m_graphTime));
        EXPECT_EQ(b.m_fGraphSpeed, a.m_fGraphSpeed);
        EXPECT_EQ(b.m_color, a.m_color);
        EXPECT_EQ(b.m_graph.Get(), a.m_graph.Get());
        const eLight::eIntensitySetting& c = light.GetIntensitySetting(i);
        const eLight::eIntensitySetting& d = copy.GetIntensitySetting(i);
        EXPECT_EQ(int(d.m_graphTime), int(c.m_graphTime));
        EXPECT_EQ(d.m_fGraphSpeed, c.m_fGraphSpeed);
        EXPECT_EQ(d.m_fGraphScale, c.m_fGraphScale);
        EXPECT_EQ(d.m_fIntensity, c.m_fIntensity);
        EXPECT_EQ(d.m_graph.Get(), c.m_graph.Get());
    }
    // These are the full lengths of the transitions, not what is left of them: 300 ticks have
    // passed and the values are still those that were set.
    EXPECT_EQ(int(copy.GetColorTransitionTime()), 900);
    EXPECT_EQ(int(copy.GetIntensityTransitionTime()), 1200);
    // Fixed point: progress and level to 1/256, the rate to 1/2.
    EXPECT_NEAR(copy.GetColorTransitionProgress(), light.GetColorTransitionProgress(), 1.0f / 256);
    EXPECT_NEAR(copy.GetIntensityTransitionProgress(), light.GetIntensityTransitionProgress(), 1.0f / 256);
    EXPECT_NEAR(copy.GetActivationLevel(), light.GetActivationLevel(), 1.0f / 256);
    // The fade runs from 1 to 0 in three seconds, yet the rate is -1 and not -1/3: it stands for
    // the whole change over the fade time. It is a multiple of 1/2, so it survives the fixed point
    // exactly.
    EXPECT_EQ(copy.GetActivationRate(), -1.0f);
    EXPECT_EQ(int(copy.GetActivationFadeTime()), 1800);

    // A record cut anywhere leaves the light it is read into as it was.
    for (int cut = 0; cut < out.NumBytesWritten(); ++cut)
    {
        SCOPED_TRACE(cut);
        TestLight fresh;
        cInStream shortStream(bytes, cut);
        fresh.Read(shortStream);
        EXPECT_TRUE(shortStream.HasOverrun());
        EXPECT_EQ(fresh.GetSettingsCounter(), TestLight().GetSettingsCounter());
        EXPECT_EQ(fresh.GetColorSetting(0).m_color, TestLight().GetColorSetting(0).m_color);
        EXPECT_EQ(fresh.GetIntensitySetting(1).m_fIntensity, TestLight().GetIntensitySetting(1).m_fIntensity);
        EXPECT_EQ(fresh.GetActivationLevel(), 1.0f);
        EXPECT_EQ(int(fresh.GetActivationFadeTime()), 0);
    }
}

TEST_F(LightTest, TheNetworkFormKeepsTimesAndTransitionsOutOfTheChecksum)
{
    auto crcOf = [](const eLight& light) {
        uint8_t bytes[256] = {};
        cOutStream out(bytes, sizeof bytes);
        // Switched on before the write, since the checksum is gathered as the fields go out.
        out.EnableCRC(true);
        light.Write(out);
        return out.GetCRC();
    };
    TestLight a;
    TestLight b;
    a.SetColor(kRed, {}, 1.0f, false, cTimeValue());
    b.SetColor(kRed, {}, 1.0f, false, cTimeValue());
    // Both lights make one colour and one intensity call, so their settings and counters agree
    // although the calls were made in a different order.
    b.SetIntensity(1.0f, {}, 1.0f, 1.0f, false, cTimeValue());
    a.SetIntensity(1.0f, {}, 1.0f, 1.0f, false, cTimeValue());
    // Times and transitions differ only.
    b.Activate(false, kSecond);
    b.Update(cTimeValue(77), cTimeValue());
    a.Update(cTimeValue(5), cTimeValue());
    // Makes sure the curve times really differ, as the equal checksums below would prove nothing
    // about times otherwise.
    ASSERT_NE(int(a.GetColorSetting(0).m_graphTime), int(b.GetColorSetting(0).m_graphTime));
    EXPECT_EQ(crcOf(a), crcOf(b));

    // One more call on each side keeps the counters equal, so the colour alone has to change the
    // checksum.
    b.SetColor(kBlue, {}, 1.0f, false, cTimeValue());
    a.SetColor(kGreen, {}, 1.0f, false, cTimeValue());
    EXPECT_NE(crcOf(a), crcOf(b));
}

// The network form of a curve resolves only to a curve of its own kind.
TEST_F(LightTest, NetworkCurvesResolveOnlyToTheirKind)
{
    eColorGraphObject* colors = MakeColorGraph({0.0f}, {kRed});
    eDataGraphObject* ramp = MakeDataGraph({0.0f}, {1.0f});
    TestLight light;
    // The colour curve's key where the intensity curve goes, and the other
    // way round.
    light.SetColor(kRed, cHandleT<eColorGraphObject>(cHandle(ramp)), 1.0f, false, cTimeValue());
    light.SetIntensity(1.0f, cHandleT<eDataGraphObject>(cHandle(colors)), 1.0f, 1.0f, false, cTimeValue());
    uint8_t bytes[256] = {};
    cOutStream out(bytes, sizeof bytes);
    light.Write(out);
    TestLight copy;
    cInStream in(bytes, out.NumBytesWritten());
    copy.Read(in);
    EXPECT_EQ(copy.GetColorSetting(0).m_graph.Get(), nullptr);
    EXPECT_EQ(copy.GetIntensitySetting(0).m_graph.Get(), nullptr);
}
} // namespace

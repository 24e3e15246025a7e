// Sub-geometry, sound and rumble configs: what a new one holds, its name,
// copies and reference walks.
#include "engine/audio/eSoundEffect.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcDynamicModelConfig.h"
#include "game/entity/gcEntityRumbleConfig.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/entity/gcLightConfig.h"
#include "game/entity/gcParticleSystemConfig.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/TestScript.h"

#include <cstring>
#include <string>

namespace
{
// Checks the configs that describe an entity's sub-geometry, sounds and rumble, using objects
// built through the fixture's helpers. Fresh configs are compared with their defaults, then names
// are formatted for live, empty and stale references. Copies are examined after their source is
// gone, and finally reference walks are compared with what each config was given. NameOf serves
// the naming checks, while WalkOf and Walked serve both the copy and the walk checks.
class EntityGeomConfigTest : public EntityFixture
{
protected:
    // GetName into a heap buffer of exactly the capacity (an overrun is
    // caught by the address sanitizer).
    static std::string NameOf(const cBase& object)
    {
        // kNameCapacity counts the terminating zero too, so the longest name that fits has
        // kNameCapacity - 1 characters.
        auto buffer = std::make_unique<char[]>(gcEntityGeomConfig::kNameCapacity);
        object.GetName(buffer.get());
        // The std::string is built from the characters before the buffer is freed, so callers
        // never hold a pointer into it.
        return buffer.get();
    }
};

// The defaults differ by kind: a curve starts with a controller and a particle system without one,
// although both are sub-geometry configs. Each object is deleted before the next is made.
TEST_F(EntityGeomConfigTest, NewConfigsHoldTheirDefaults)
{
    gcGeomCurveConfig* curve = New<gcGeomCurveConfig>();
    EXPECT_TRUE(curve->HasController());
    EXPECT_FALSE(curve->Collides());
    EXPECT_EQ(curve->GetCollisionSegments(), 1);
    // All 32 bits are set, so a new curve's mask leaves no bit out until SetCollisionMask narrows
    // it.
    EXPECT_EQ(curve->GetCollisionMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(curve->GetHitEvent().IsEmpty());
    EXPECT_EQ(curve->GetEventParams(), nullptr);
    EXPECT_EQ(curve->GetIgnoredEntities().GetSize(), 0);
    EXPECT_EQ(curve->GetSurfaceProperty().Get(), nullptr);
    delete curve;

    gcParticleSystemConfig* particles = New<gcParticleSystemConfig>();
    EXPECT_FALSE(particles->HasController());
    EXPECT_EQ(particles->GetParticleScale(), 1.0f);
    EXPECT_EQ(particles->GetInheritVelocity(), 0.0f);
    EXPECT_EQ(particles->GetScale().x, 1.0f);
    EXPECT_EQ(particles->GetGeomTemplate().Get(), nullptr);
    delete particles;

    gcEntityRumbleConfig* rumble = New<gcEntityRumbleConfig>();
    // Times are compared as plain integers, hence the cast from the time type.
    EXPECT_EQ(static_cast<int>(rumble->GetStartTime()), 0);
    EXPECT_EQ(static_cast<int>(rumble->GetDuration()), 0);
    EXPECT_EQ(rumble->GetRadius(), 10.0f);
    EXPECT_EQ(rumble->GetRumbleStrength(), 1.0f);
    EXPECT_EQ(rumble->GetShakeStrength(), 0.0f);
    delete rumble;

    gcEntitySoundConfig* sound = New<gcEntitySoundConfig>();
    EXPECT_EQ(sound->GetSoundEffect().Get(), nullptr);
    EXPECT_EQ(static_cast<int>(sound->GetStartTime()), 0);
    EXPECT_EQ(sound->GetFlags(), 0);
    delete sound;
}

// The text tells three states of a geometry reference apart: never set, set but gone, and set to
// an object with an empty name. A sound config has no separate text for a reference that is gone.
TEST_F(EntityGeomConfigTest, NamesComeFromTheReferencedObject)
{
    TestEntityModelTemplate* beam = Make<TestEntityModelTemplate>("Beam");
    TestEntityModelTemplate* unnamed = Make<TestEntityModelTemplate>("");
    TestEntityModelTemplate* gone = Make<TestEntityModelTemplate>("Gone");
    const cHandleT<eGeomTemplate> goneHandle(gone);
    Remove(gone);
    eSoundEffect* effect = Make<eSoundEffect>("Hum");

    gcLightConfig light;
    gcGeomCurveConfig curve; // controllable
    const struct
    {
        // The pointee is not const, so the loop can change the config even though the rows
        // themselves are const.
        gcEntityGeomConfig* config;
        cHandleT<eGeomTemplate> geomTemplate;
        const char* expected;
    } rows[] = {
        {&light, cHandleT<eGeomTemplate>(beam), "Beam"},
        {&curve, cHandleT<eGeomTemplate>(beam), "Beam [Controllable]"},
        {&light, cHandleT<eGeomTemplate>(), "<none>"},
        {&curve, cHandleT<eGeomTemplate>(), "<none> [Controllable]"},
        {&light, goneHandle, "[???]"},
        {&light, cHandleT<eGeomTemplate>(unnamed), "( Unnamed )"},
    };
    for (const auto& row : rows)
    {
        // The two configs are shared by several rows, so each row sets its own template first and
        // does not depend on what an earlier row left behind.
        row.config->SetGeomTemplate(row.geomTemplate);
        EXPECT_EQ(NameOf(*row.config), row.expected);
    }

    gcEntitySoundConfig sound;
    EXPECT_EQ(NameOf(sound), "<none>");
    sound.SetSoundEffect(cHandleT<eSoundEffect>(effect));
    EXPECT_EQ(NameOf(sound), "Hum");
    Remove(effect);
    EXPECT_EQ(NameOf(sound), "<none>") << "a handle that no longer resolves";

    // A name longer than the buffer is cut, the suffix with it.
    auto buffer = std::make_unique<char[]>(gcEntityGeomConfig::kNameCapacity);
    const std::string longName(300, 'n');
    gcEntityGeomConfig::FormatName(buffer.get(), longName.c_str(), true);
    EXPECT_EQ(std::strlen(buffer.get()), static_cast<size_t>(gcEntityGeomConfig::kNameCapacity - 1));
    // 250 characters plus the 15 of " [Controllable]" make 265, but only 255 fit before the
    // terminator. Five characters of the suffix survive, giving " [Con"; with the 300-character
    // name above, none do.
    const std::string nearlyFull(250, 'n');
    gcEntityGeomConfig::FormatName(buffer.get(), nearlyFull.c_str(), true);
    EXPECT_EQ(std::string(buffer.get()), nearlyFull + " [Con");
}

// The source gets values unlike the defaults, such as 4 segments instead of 1 and no controller
// instead of one, so a field that Copy skipped would show up as its default.
TEST_F(EntityGeomConfigTest, CopiesTakeEveryFieldAndOwnTheirNodes)
{
    TestEntityModelTemplate* beam = Make<TestEntityModelTemplate>("Beam");
    cTestThing* ignored = Make<cTestThing>("Ignored");

    gcGeomCurveConfig* source = New<gcGeomCurveConfig>();
    source->SetGeomTemplate(cHandleT<eGeomTemplate>(beam));
    source->SetHasController(false);
    source->SetCollides(true);
    source->SetCollisionSegments(4);
    source->SetCollisionMask(0x0F);
    source->GetHitEvent().GetActions().Insert(0, New<cTestRecordAction>());
    source->SetEventParams(New<gcDesiredEventParams>());
    source->GetIgnoredEntities().SetSize(1);
    // This handle refers to an object outside the config. The copy must point to the same object,
    // unlike the action and the event params, which it needs as nodes of its own.
    source->GetIgnoredEntities()[0].m_explicit = cHandle(ignored);

    gcGeomCurveConfig* copy = static_cast<gcGeomCurveConfig*>(source->Copy(Pool(), nullptr));
    ASSERT_NE(copy, nullptr);
    // Deleting the source before the checks matters: a copy that shared the source's nodes would
    // now be left with dangling ones.
    delete source;
    EXPECT_EQ(copy->GetGeomTemplate().Get(), beam);
    EXPECT_FALSE(copy->HasController());
    EXPECT_TRUE(copy->Collides());
    EXPECT_EQ(copy->GetCollisionSegments(), 4);
    EXPECT_EQ(copy->GetCollisionMask(), 0x0Fu);
    ASSERT_EQ(copy->GetHitEvent().GetActions().GetSize(), 1);
    ASSERT_NE(copy->GetEventParams(), nullptr);
    // The owner must be the new config; a params object still naming the source would refer to a
    // deleted parent.
    EXPECT_EQ(copy->GetEventParams()->GetOwner(), copy);
    ASSERT_EQ(copy->GetIgnoredEntities().GetSize(), 1);
    EXPECT_EQ(copy->GetIgnoredEntities()[0].m_explicit.Get(), ignored);
    // The copy's nodes are its own: still whole after the source went.
    const auto seen = WalkOf(copy);
    EXPECT_TRUE(Walked(seen, copy->GetHitEvent().GetActions()[0]));
    EXPECT_TRUE(Walked(seen, copy->GetEventParams()));
    EXPECT_TRUE(Walked(seen, ignored));
    delete copy;

    gcParticleSystemConfig particles;
    particles.SetParticleScale(2.5f);
    particles.SetInheritVelocity(50.0f);
    gcParticleSystemConfig particlesCopy;
    // AssignCopy fills an object that already exists, whereas Copy above makes a new one. The
    // target starts with 1.0 and 0.0, so 2.5 and 50.0 can only have come from the source.
    particlesCopy.AssignCopy(&particles);
    EXPECT_EQ(particlesCopy.GetParticleScale(), 2.5f);
    EXPECT_EQ(particlesCopy.GetInheritVelocity(), 50.0f);

    gcEntityRumbleConfig rumble;
    // The five values all differ, so arguments stored in the wrong order would be seen: 12 must
    // come back as the duration, 3.0 as the radius and 0.25 as the shake strength.
    rumble.Set(cTimeValue(6), cTimeValue(12), 3.0f, 0.5f, 0.25f);
    gcEntityRumbleConfig rumbleCopy;
    rumbleCopy.AssignCopy(&rumble);
    EXPECT_EQ(static_cast<int>(rumbleCopy.GetDuration()), 12);
    EXPECT_EQ(rumbleCopy.GetRadius(), 3.0f);
    EXPECT_EQ(rumbleCopy.GetShakeStrength(), 0.25f);
}

TEST_F(EntityGeomConfigTest, WalksReportEveryReference)
{
    TestEntityModelTemplate* beam = Make<TestEntityModelTemplate>("Beam");
    cTestThing* ignored = Make<cTestThing>("Ignored");
    eSurfacePropertyTable* surfaces = Make<eSurfacePropertyTable>("Surfaces");
    eSoundEffect* effect = Make<eSoundEffect>("Hum");

    gcDynamicModelConfig model;
    model.SetGeomTemplate(cHandleT<eGeomTemplate>(beam));
    auto seen = WalkOf(&model);
    // The size is asserted first because the next lines index the result; a walk that is too short
    // ends the test here. The walked object itself comes first, then what it refers to.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], &model);
    EXPECT_EQ(seen[1], beam);

    gcGeomCurveConfig* curve = New<gcGeomCurveConfig>();
    curve->SetGeomTemplate(cHandleT<eGeomTemplate>(beam));
    gcDesiredEventParams* params = New<gcDesiredEventParams>();
    curve->SetEventParams(params);
    // The sub-handle is left empty on purpose: the surface table must be reported even when no
    // single property in it is chosen.
    curve->SetSurfaceProperty(eSurfacePropertyRef(surfaces, cSubHandleT<eSurfaceProperty>()));
    // Only the second of the two entries is filled, so the walk has to get past an empty entry to
    // reach the ignored object.
    curve->GetIgnoredEntities().SetSize(2);
    curve->GetIgnoredEntities()[1].m_explicit = cHandle(ignored);
    seen = WalkOf(curve);
    EXPECT_EQ(seen.front(), curve);
    // Only the curve's own place at the front is checked; the other targets may come in any order.
    // The casts give the list a single element type. The hit event is part of the curve itself, so
    // it is looked up by its address there.
    for (const cBase* target : {static_cast<const cBase*>(beam), static_cast<const cBase*>(&curve->GetHitEvent()),
                                static_cast<const cBase*>(params), static_cast<const cBase*>(surfaces),
                                static_cast<const cBase*>(ignored)})
        EXPECT_TRUE(Walked(seen, target)) << target->GetType()->GetClassName();
    // The curve goes only after the loop, which still reads its hit event and params.
    delete curve;

    gcEntitySoundConfig sound;
    sound.SetSoundEffect(cHandleT<eSoundEffect>(effect));
    seen = WalkOf(&sound);
    // The effect is the only reference a sound config reports, so the walk has exactly two
    // entries: the config and the effect.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], &sound);
    EXPECT_EQ(seen[1], effect);
}
} // namespace

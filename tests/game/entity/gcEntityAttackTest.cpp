// Attacks: their stored blocks, the running attack's stream form, and
// starting, ending and snapping an attacker.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "tests/support/TestScript.h"

namespace
{
using EntityFiles::Attack;
using EntityFiles::AttackHelper;

class EntityAttackTest : public EntityLifeFixture
{
protected:
    static EntityFiles::Elements Helpers(std::vector<AttackHelper> helpers)
    {
        return ElementsOf(std::move(helpers), EntityFiles::AttackHelperObject);
    }
    bool ReadAttack(gcEntityAttack* attack, const Attack& a, uint32_t* marker = nullptr)
    {
        return ReadInto(attack, [&](ObjectFileWriter& w) { EntityFiles::AttackBlock(w, a); }, marker);
    }
    static Attack TwoHelpers(uint32_t version)
    {
        Attack a;
        a.version = version;
        a.helpers = Helpers({{2, "Hand", 0.5f, 1}, {2, "Foot", 0.25f, 0}});
        a.collisionMask = 0x12;
        a.hitsSoft = 1;
        return a;
    }
};

// Versions 2 and 3 read every field; version 2 has no surface of its own.
TEST_F(EntityAttackTest, ReadsBothVersionsOfItsBlock)
{
    for (uint32_t version : {2u, 3u})
    {
        SCOPED_TRACE(version);
        gcEntityAttack* attack = Make<gcEntityAttack>("Punch");
        uint32_t marker = 0;
        ASSERT_TRUE(ReadAttack(attack, TwoHelpers(version), &marker));
        EXPECT_EQ(marker, kMarker);
        ASSERT_EQ(attack->GetHelpers().GetSize(), 2);
        EXPECT_STREQ(attack->GetHelpers()[0]->GetNodeName().Get(), "Hand");
        EXPECT_EQ(attack->GetHelpers()[0]->GetRadius(), 0.5f);
        EXPECT_TRUE(attack->GetHelpers()[0]->SearchesChildren());
        EXPECT_FALSE(attack->GetHelpers()[1]->SearchesChildren());
        EXPECT_EQ(attack->GetCollisionMask(), 0x12u);
        EXPECT_TRUE(attack->HitsSoftColliders());
        EXPECT_EQ(attack->GetHitEvent().GetEventName(), std::string("OnHit"));
        eSurfacePropertyRef surface;
        attack->GetSurface().GetSubObject(&surface);
        EXPECT_EQ(surface.Get(), nullptr);
    }
}

// Damaged blocks fail, leave the attack as it was and the file after the
// block; an element of another class takes no helper's place.
TEST_F(EntityAttackTest, DamagedBlocksFailAndChangeNothing)
{
    gcEntityAttack* attack = Make<gcEntityAttack>("Punch");
    ASSERT_TRUE(ReadAttack(attack, TwoHelpers(3)));
    struct Case
    {
        const char* what;
        std::function<void(Attack&)> damage;
    };
    const Case cases[] = {
        {"version 1", [](Attack& a) { a.version = 1; }},
        {"version 4", [](Attack& a) { a.version = 4; }},
        {"helper count past the block", [](Attack& a) { a.helpers.count = 0x7FFFFFFF; }},
        {"helper count 2^32 - 1", [](Attack& a) { a.helpers.count = -1; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Attack a = TwoHelpers(3);
        a.collisionMask = 0x99;
        c.damage(a);
        uint32_t marker = 0;
        EXPECT_FALSE(ReadAttack(attack, a, &marker));
        EXPECT_EQ(marker, kMarker);
        EXPECT_EQ(attack->GetCollisionMask(), 0x12u);
        EXPECT_EQ(attack->GetHelpers().GetSize(), 2);
    }

    // A helper block of another version leaves its slot empty.
    Attack old = TwoHelpers(3);
    old.helpers = Helpers({{1, "Hand", 1.0f, 0}, {2, "Foot", 1.0f, 0}});
    ASSERT_TRUE(ReadAttack(attack, old));
    EXPECT_EQ(attack->GetHelpers()[0], nullptr);
    EXPECT_STREQ(attack->GetHelpers()[1]->GetNodeName().Get(), "Foot");
    ASSERT_TRUE(ReadAttack(attack, TwoHelpers(3)));

    // An element of another class fails the read; one of an unknown class
    // is passed over.
    Attack mixed = TwoHelpers(3);
    mixed.helpers = ElementsOf(std::vector<int>{0, 1}, [](ObjectFileWriter& w, int i) {
        if (i == 0)
            EntityFiles::RumbleConfigObject(w, EntityFiles::RumbleConfig{});
        else
            EntityFiles::AttackHelperObject(w, AttackHelper{2, "Hand", 1.0f, 0});
    });
    EXPECT_FALSE(ReadAttack(attack, mixed));
    EXPECT_EQ(attack->GetCollisionMask(), 0x12u);
    mixed.helpers = ElementsOf(std::vector<int>{0, 1}, [](ObjectFileWriter& w, int i) {
        if (i == 0)
            w.TypeId(0x7E76FFFF).BeginBlock(1).U32(5).EndBlock();
        else
            EntityFiles::AttackHelperObject(w, AttackHelper{2, "Hand", 1.0f, 0});
    });
    ASSERT_TRUE(ReadAttack(attack, mixed));
    ASSERT_EQ(attack->GetHelpers().GetSize(), 2);
    EXPECT_EQ(attack->GetHelpers()[0], nullptr);
    EXPECT_NE(attack->GetHelpers()[1], nullptr);
}

// The running attack travels as an object reference that resolves only to
// an attack; reading forgets the victims.
TEST_F(EntityAttackTest, TheStateStreamsItsAttackOnly)
{
    gcEntityAttack* attack = Make<gcEntityAttack>("Punch");
    attack->AddFlags(cObject::kFlagLoaded);
    gcEntityTemplate* notAttack = Make<gcEntityTemplate>("Other");
    notAttack->AddFlags(cObject::kFlagLoaded);
    gcEntityAttackState state;
    state.Begin(nullptr, attack);
    uint8_t buffer[64] = {};
    cOutStream out(buffer, sizeof buffer);
    state.Write(out);
    cHandle(notAttack).Write(out);
    EXPECT_FALSE(out.HasBufferOverflowed());

    gcEntityAttackState read;
    cInStream in(buffer, sizeof buffer);
    read.Read(in);
    EXPECT_EQ(read.GetAttack(), attack);
    read.Read(in);
    EXPECT_FALSE(read.IsAttackValid()) << "a reference to another class resolves to nothing";
    EXPECT_FALSE(in.HasOverrun());
    // Bytes that end early give no attack and mark the stream.
    cInStream empty(buffer, 0);
    read.Read(empty);
    EXPECT_FALSE(read.IsAttackValid());
    EXPECT_TRUE(empty.HasOverrun());
}

// Begin and end: nothing without an attack state; with one the final update
// is asked to sweep, and a new attack forgets the old victims.
TEST_F(EntityAttackTest, BeginAndEndNeedAnAttackState)
{
    gcEntityAttack* attack = Make<gcEntityAttack>("Punch");
    ASSERT_TRUE(ReadAttack(attack, TwoHelpers(3)));
    gcEntityTemplate* plain = SizedTemplate(0x800);
    LoggingEntity* without = Logged(plain);
    ASSERT_EQ(without->GetAttackState(), nullptr);
    without->BeginAttack(attack);
    without->EndAttack();
    EXPECT_EQ(without->GetFinalUpdateFlags() & gcEntity::kFinalAttack, 0u);

    EntityFiles::Template block;
    block.flags = gcEntityTemplate::kFlagAttackState;
    block.geomTemplate = RefTo(Make<TestEntityModelTemplate>("Model"));
    gcEntityTemplate* attacking = Make<gcEntityTemplate>("Attacker");
    ASSERT_TRUE(ReadTemplate(attacking, block));
    LoggingEntity* attacker = Logged(attacking);
    gcEntityAttackState* state = attacker->GetAttackState();
    ASSERT_NE(state, nullptr);
    attacker->BeginAttack(attack);
    EXPECT_TRUE(state->IsAttackValid());
    EXPECT_NE(attacker->GetFinalUpdateFlags() & gcEntity::kFinalAttack, 0u);
    // The helpers start where their nodes are; a snap moves them along.
    EXPECT_EQ(state->GetPreviousPosition(0)[0], attacker->GetPosition().x);
    mOCS moved = mOCS::Identity();
    moved.position = mVec3(5.0f, 6.0f, 7.0f);
    attacker->SnapTo(moved, false, false);
    EXPECT_EQ(state->GetPreviousPosition(0)[0], 5.0f);
    EXPECT_EQ(state->GetPreviousPosition(1)[2], 7.0f);
    attacker->EndAttack();
    EXPECT_FALSE(state->IsAttackValid());
}
} // namespace

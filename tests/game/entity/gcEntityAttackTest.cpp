// Attacks: their stored blocks, the running attack's stream form, and
// starting, ending and snapping an attacker.
#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/world/eSurfacePropertyPair.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "tests/support/TestScript.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// A copy takes every field and owns its helpers, actions and offset, so it
// keeps working once the source is gone; a walk reports what it holds.
TEST_F(EntityAttackTest, ACopyOwnsItsPartsAndAWalkReportsThem)
{
    eSurfacePropertyTable* surfaces = Make<eSurfacePropertyTable>("Surfaces");
    gcEntityAttack* source = Make<gcEntityAttack>("Punch");
    ASSERT_TRUE(ReadAttack(source, TwoHelpers(3)));
    source->GetHitEvent().GetActions().Insert(0, New<cTestRecordAction>());
    gcDesiredSurfaceProperty& surface = source->GetSurface();
    surface.GetSelector().m_source = gcDesiredSurfacePropertyHelper::kExplicit;
    surface.GetSelector().m_explicit = eSurfacePropertyRef(surfaces, cSubHandleT<eSurfaceProperty>());
    surface.GetOffset().SetValue(New<cTestCountingValue>());

    const auto seen = WalkOf(source);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), source);
    for (const cBase* target :
         {static_cast<const cBase*>(&source->GetHitEvent()), static_cast<const cBase*>(source->GetHitEvent().GetActions()[0]),
          static_cast<const cBase*>(source->GetHelpers()[0]), static_cast<const cBase*>(source->GetHelpers()[1]),
          static_cast<const cBase*>(&source->GetSurface()), static_cast<const cBase*>(surfaces)})
        EXPECT_TRUE(Walked(seen, target)) << target->GetType()->GetClassName();

    gcEntityAttack* copy = Make<gcEntityAttack>("Copy");
    copy->GetSurface().GetOffset().SetValue(New<cTestCountingValue>()); // replaced by the source's
    copy->AssignCopy(source);
    Remove(source);
    EXPECT_STREQ(copy->GetName(), "Attack");
    EXPECT_EQ(copy->GetCollisionMask(), 0x12u);
    EXPECT_TRUE(copy->HitsSoftColliders());
    ASSERT_EQ(copy->GetHelpers().GetSize(), 2);
    EXPECT_EQ(copy->GetHelpers()[1]->GetOwner(), copy);
    EXPECT_STREQ(copy->GetHelpers()[1]->GetNodeName().Get(), "Foot");
    EXPECT_EQ(copy->GetHelpers()[1]->GetRadius(), 0.25f);
    ASSERT_EQ(copy->GetHitEvent().GetActions().GetSize(), 1);
    cTestRecordAction::ClearLog();
    copy->GetHitEvent().GetActions()[0]->Evaluate();
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 1);
    ASSERT_NE(copy->GetSurface().GetOffset().GetValue(), nullptr);
    EXPECT_EQ(copy->GetSurface().GetSelector().m_explicit.Get(), surfaces);
    EXPECT_GT(WalkOf(copy).size(), 5u);

    // A new helper sweeps the entity's own position with radius 0.1.
    gcEntityAttackHelper* helper = New<gcEntityAttackHelper>();
    EXPECT_EQ(helper->GetRadius(), 0.1f);
    EXPECT_TRUE(helper->GetNodeName().IsEmpty());
    EXPECT_FALSE(helper->SearchesChildren());
    delete helper;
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

// What one run of an attack's "OnHit" saw.
struct Hit
{
    cBase* attacker;
    cBase* victim;
    mVec3 contact;
    float cosine;
    int collider;
    int node;
    cEnumerationValue pair[2];
};

// Records each run of the hit event, then runs the hook when one is set.
class HitRecordAction : public gcAction
{
    C_REFLECTED_CLASS(HitRecordAction, gcAction)
public:
    explicit HitRecordAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        const gcEventStackData* data = gcEvent::GetCurStackData();
        const gcEventParams* params = gcEvent::GetCurParams();
        s_hits.push_back({params->m_pObjects[0], params->m_pObjects[1],
                          params->m_pTransform ? params->m_pTransform->position : mVec3(0.0f, 0.0f, 0.0f),
                          data->m_fArguments[1], static_cast<int>(data->m_fArguments[2]),
                          static_cast<int>(data->m_fArguments[3]), {data->m_enumerations[0], data->m_enumerations[1]}});
        if (s_onHit)
            s_onHit();
        return 1.0f;
    }
    static inline std::vector<Hit> s_hits;
    static inline std::function<void()> s_onHit;
};
C_REFLECTED_TYPE(HitRecordAction, "Hit Record Action", 0x7E760003, &HitRecordAction::New, nullptr, nullptr, 0)

// Attacks swept through a physics world: victims are entities whose models
// stand in it as boxes; the attacker's helpers are nodes of its model that
// the tests move between frames.
class EntityAttackSweepTest : public EntityAttackTest
{
protected:
    static constexpr float kRadius = 0.25f;

    void SetUp() override
    {
        EntityAttackTest::SetUp();
        scene = std::make_unique<CameraScene>();
        ASSERT_TRUE(scene->Ok());
        HitRecordAction::s_hits.clear();
        HitRecordAction::s_onHit = nullptr;
    }
    void TearDown() override
    {
        HitRecordAction::s_onHit = nullptr;
        if (attacker)
            attacker->SetModel(nullptr);
        scene.reset();
        EntityAttackTest::TearDown();
    }

    // An attack of count helpers, helper i on node "H<i>", whose hit event
    // records its runs.
    gcEntityAttack* MakeAttack(int count, uint32_t version = 3)
    {
        Attack a;
        a.version = version;
        std::vector<AttackHelper> helpers;
        for (int i = 0; i < count; ++i)
            helpers.push_back({2, NodeName(i), kRadius, 0});
        a.helpers = Helpers(helpers);
        gcEntityAttack* attack = Make<gcEntityAttack>("Strike");
        EXPECT_TRUE(ReadAttack(attack, a));
        ScriptBuild::Append(attack->GetHitEvent().GetActions(), {new (Pool()) HitRecordAction()});
        return attack;
    }
    // An attacker with an attack state and a node model carrying nodes
    // H0..H<count-1>, all at rest high above the victims.
    LoggingEntity* MakeAttacker(int count)
    {
        EntityFiles::Template block;
        block.flags = gcEntityTemplate::kFlagAttackState;
        block.geomTemplate = RefTo(Make<TestEntityModelTemplate>("Model"));
        gcEntityTemplate* t = Make<gcEntityTemplate>("Attacker");
        EXPECT_TRUE(ReadTemplate(t, block));
        attacker = Logged(t);
        model = &attacker->UseNodeModel();
        model->SetOwner(attacker);
        for (int i = 0; i < count; ++i)
            model->AddNode(NodeName(i).c_str(), Above(0.0f));
        return attacker;
    }
    // A victim entity standing as a unit box about x on the x axis.
    CameraTest::TestEntity& Victim(float x)
    {
        CameraTest::TestEntity& victim = scene->Entity(mVec3(x, 0.0f, 0.0f));
        victim.Model().SetOwner(&victim);
        scene->Solid(victim, mVec3(0.5f, 0.5f, 0.5f));
        return victim;
    }
    static std::string NodeName(int i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "H%d", i);
        return name;
    }
    static mOCS Above(float x) { return mOCS(mVec3(x, 0.0f, 5.0f), mBasis::Identity()); }
    static mOCS Below(float x) { return mOCS(mVec3(x, 0.0f, -5.0f), mBasis::Identity()); }
    // Helper i's node goes to the frame.
    void Put(int helper, const mOCS& frame) { model->SetNodeFrame(helper + 1, frame); }
    // One frame of the attack.
    void Sweep() { attacker->GetAttackState()->Update(attacker, 10); }
    std::vector<cBase*> Victims() const
    {
        std::vector<cBase*> victims;
        for (const Hit& hit : HitRecordAction::s_hits)
            victims.push_back(hit.victim);
        return victims;
    }

    std::unique_ptr<CameraScene> scene;
    LoggingEntity* attacker = nullptr;
    CameraTest::NodeModel* model = nullptr;
};

// The first frame sweeps from where BeginAttack found the helpers: an
// unmoved helper hits nothing. A victim touched by two helpers, and again
// in later frames, is hit once per BeginAttack; the hit carries the
// attacker, the victim, the contact point and the impact numbers.
TEST_F(EntityAttackSweepTest, AVictimIsHitOncePerAttack)
{
    gcEntityAttack* attack = MakeAttack(2);
    MakeAttacker(2);
    CameraTest::TestEntity& victim = Victim(0.0f);
    Put(0, Above(0.0f));
    Put(1, Above(0.2f));
    attacker->BeginAttack(attack);
    Sweep();
    EXPECT_TRUE(HitRecordAction::s_hits.empty()) << "an unmoved helper sweeps nothing";

    Put(0, Below(0.0f));
    Put(1, Below(0.2f));
    Sweep();
    ASSERT_EQ(HitRecordAction::s_hits.size(), 1u);
    const Hit& hit = HitRecordAction::s_hits[0];
    EXPECT_EQ(hit.attacker, attacker);
    EXPECT_EQ(hit.victim, &victim);
    EXPECT_TRUE(hit.contact.ApproxEqual(mVec3(0.0f, 0.0f, 0.5f), 1e-4f)) << "the point on the victim's top";
    EXPECT_NEAR(hit.cosine, 1.0f, 1e-5f) << "straight against the normal";
    EXPECT_EQ(hit.collider, -1) << "not an entity's own model";
    EXPECT_EQ(hit.node, -1);
    EXPECT_EQ(attacker->GetAttackState()->GetVictim(0), &victim);

    for (int frame = 0; frame < 2; ++frame)
    {
        Put(0, frame == 0 ? Above(0.0f) : Below(0.0f));
        Sweep();
    }
    EXPECT_EQ(HitRecordAction::s_hits.size(), 1u) << "later frames do not hit it again";

    attacker->BeginAttack(attack);
    Put(0, Above(0.0f));
    Sweep();
    EXPECT_EQ(HitRecordAction::s_hits.size(), 2u) << "a new attack hits it again";
}

// The collider and node numbers come only from an entity's own model
// (dynamic-geom flag 0x08) that answers a body for the collider.
TEST_F(EntityAttackSweepTest, ColliderAndNodeOnlyForAnEntitysOwnModel)
{
    gcEntityAttack* attack = MakeAttack(1);
    MakeAttacker(1);
    CameraTest::TestEntity& victim = Victim(0.0f);
    victim.Model().SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynamicIndependent, 0);
    ASSERT_EQ(victim.Model().GetNumColliderStates(), 1);
    const_cast<eShape*>(victim.Model().GetColliderState()[0].m_pShape)->m_nodeIndex = 3;
    Put(0, Above(0.0f));
    attacker->BeginAttack(attack);
    Put(0, Below(0.0f));
    Sweep();
    ASSERT_EQ(HitRecordAction::s_hits.size(), 1u);
    EXPECT_EQ(HitRecordAction::s_hits[0].collider, 0);
    EXPECT_EQ(HitRecordAction::s_hits[0].node, 3);
}

// Four victims are remembered: the fifth takes the first one's slot, and
// the first can then be hit again.
TEST_F(EntityAttackSweepTest, AFifthVictimTakesTheFirstOnesPlace)
{
    gcEntityAttack* attack = MakeAttack(1);
    MakeAttacker(1);
    std::vector<cBase*> victims;
    for (int i = 0; i < 5; ++i)
        victims.push_back(&Victim(3.0f * static_cast<float>(i)));
    Put(0, Above(0.0f));
    attacker->BeginAttack(attack);
    // Down through victim i, then up beside it, to the next.
    for (int i : {0, 1, 2, 3, 4, 0})
    {
        const float x = 3.0f * static_cast<float>(i);
        Put(0, Above(x));
        Sweep();
        Put(0, Below(x));
        Sweep();
        Put(0, mOCS(mVec3(x + 1.5f, 0.0f, -5.0f), mBasis::Identity()));
        Sweep();
        Put(0, mOCS(mVec3(x + 1.5f, 0.0f, 5.0f), mBasis::Identity()));
        Sweep();
    }
    EXPECT_EQ(Victims(), (std::vector<cBase*>{victims[0], victims[1], victims[2], victims[3], victims[4], victims[0]}));
    const gcEntityAttackState* state = attacker->GetAttackState();
    EXPECT_EQ(state->GetVictim(0), victims[0]) << "the first was hit again in the fifth's slot";
    EXPECT_EQ(state->GetVictim(1), victims[1]);
}

// Only the first eight helpers sweep.
TEST_F(EntityAttackSweepTest, NineHelpersSweepEight)
{
    gcEntityAttack* attack = MakeAttack(9);
    MakeAttacker(9);
    CameraTest::TestEntity& seventh = Victim(7.0f);
    Victim(8.0f);
    for (int i = 0; i < 9; ++i)
        Put(i, Above(static_cast<float>(i)));
    attacker->BeginAttack(attack);
    for (int i = 0; i < 9; ++i)
        Put(i, Below(static_cast<float>(i)));
    Sweep();
    EXPECT_EQ(Victims(), std::vector<cBase*>{&seventh});
}

// A hit event that ends the attack stops the remaining helpers' sweeps in
// that frame; one that starts a new attack too.
TEST_F(EntityAttackSweepTest, AnEventThatEndsOrReplacesTheAttackStopsTheSweeps)
{
    gcEntityAttack* attack = MakeAttack(2);
    gcEntityAttack* other = MakeAttack(2);
    MakeAttacker(2);
    CameraTest::TestEntity& first = Victim(0.0f);
    Victim(3.0f);
    const std::function<void()> hooks[] = {[this] { attacker->EndAttack(); },
                                           [this, other] { attacker->BeginAttack(other); }};
    for (const auto& hook : hooks)
    {
        HitRecordAction::s_hits.clear();
        HitRecordAction::s_onHit = hook;
        Put(0, Above(0.0f));
        Put(1, Above(3.0f));
        attacker->BeginAttack(attack);
        Put(0, Below(0.0f));
        Put(1, Below(3.0f));
        Sweep();
        EXPECT_EQ(Victims(), std::vector<cBase*>{&first});
    }
}

// The attacker's own model, and so everything hung on it, is never hit;
// on a peer that does not control the attacker nothing is swept.
TEST_F(EntityAttackSweepTest, NeitherTheAttackerNorARemotePeerSweepsIt)
{
    gcEntityAttack* attack = MakeAttack(1);
    MakeAttacker(1);
    model->m_frame = mOCS(mVec3(0.0f, 0.0f, 2.0f), mBasis::Identity());
    scene->Solid(*model, mVec3(0.5f, 0.5f, 0.5f));
    CameraTest::TestEntity& victim = Victim(0.0f);
    Put(0, Above(0.0f));
    attacker->BeginAttack(attack);
    Put(0, Below(0.0f));
    Sweep();
    EXPECT_EQ(Victims(), std::vector<cBase*>{&victim}) << "through its own box onto the victim";

    const uint32_t savedFlags = gcNetGame::s_nFlags;
    const int savedClient = gcNetGame::s_nClientId;
    gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame;
    gcNetGame::s_nClientId = 1;
    attacker->SetEntityFlags(attacker->GetEntityFlags() | gcEntity::kFlagNetReplicated);
    ASSERT_FALSE(attacker->IsLocallyControlled());
    attacker->BeginAttack(attack);
    Put(0, Above(0.0f));
    Sweep();
    gcNetGame::s_nFlags = savedFlags;
    gcNetGame::s_nClientId = savedClient;
    EXPECT_EQ(HitRecordAction::s_hits.size(), 1u);
    EXPECT_EQ(attacker->GetAttackState()->GetVictim(0), nullptr);
}

// A version-2 attack has no surface of its own: its hits carry the pair
// values the table gives an empty attack surface.
TEST_F(EntityAttackSweepTest, AVersionTwoAttackCarriesThePairValuesOfAnEmptySurface)
{
    cEnumeration* kinds = MakeEnumeration("HitKinds", 3);
    kinds->AddFlags(cObject::kFlagLoaded);
    // The default pair, given two values (a pair of no indices counts as
    // retired).
    scene->pairProperties->m_firstIndex = 0;
    scene->pairProperties->m_secondIndex = 0;
    scene->pairProperties->m_firstValue = kinds->Get(1);
    scene->pairProperties->m_secondValue = kinds->Get(2);
    gcEntityAttack* attack = MakeAttack(1, 2);
    MakeAttacker(1);
    Victim(0.0f);
    Put(0, Above(0.0f));
    attacker->BeginAttack(attack);
    Put(0, Below(0.0f));
    Sweep();
    ASSERT_EQ(HitRecordAction::s_hits.size(), 1u);
    EXPECT_EQ(HitRecordAction::s_hits[0].pair[0], kinds->Get(1));
    EXPECT_EQ(HitRecordAction::s_hits[0].pair[1], kinds->Get(2));
}
} // namespace

// Entity replication: a save round trip of every group (the model's
// animation layers and blend parameters among them), what values cost,
// the two-pass save of spawned entities, cut and damaged streams, refused
// references, the initial checksums, and who controls an entity in a
// network game.
#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cOutStream.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eAnimationBlendNodeConfig.h"
#include "engine/anim/eAnimationBlendNodeEntry.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/material/eSkin.h"
#include "engine/world/ePath.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityAttackState.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityPlanningState.h"
#include "game/entity/gcEntitySoundConfig.h"
#include "game/entity/gcPartialEntityController.h"
#include "game/runtime/gcMap.h"
#include "game/script/gcEvent.h"
#include "game/net/gcNetGame.h"
#include "game/save/gcReplicationVisitor.h"
#include "tests/game/entity/EntityLifeFixture.h"
#include "game/net/gcMsgEntityDestroy.h"
#include "game/net/gcMsgUpdateEntityState.h"
#include "tests/support/FuzzCorpus.h"
#include "tests/support/NavMeshFixture.h"
#include "tests/support/RecordingSocket.h"

#include <set>
#include <vector>

namespace
{
using EntityFiles::GeomConfig;
using EntityFiles::SoundConfig;

// The network state of a test, put back afterwards.
class NetGameScope
{
public:
    // The initializer list copies the current flags and client id before the body overwrites them,
    // so the saved values are those of the surrounding code. Scopes may nest: each puts back what
    // it found, and destructors run in reverse order.
    NetGameScope(uint32_t flags, int clientId) : m_flags(gcNetGame::s_nFlags), m_clientId(gcNetGame::s_nClientId)
    {
        gcNetGame::s_nFlags = flags;
        gcNetGame::s_nClientId = clientId;
    }
    ~NetGameScope()
    {
        gcNetGame::s_nFlags = m_flags;
        gcNetGame::s_nClientId = m_clientId;
    }

private:
    uint32_t m_flags;
    int32_t m_clientId;
};

// These flag sets go with a client id passed separately to NetGameScope: the tests pair the client
// game with id 1 and the host game with id 0.
constexpr uint32_t kClientGame = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
constexpr uint32_t kHostGame = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagServer;

// Fixture for the plain replication tests: it builds the objects a stream can refer to, a template
// that uses them, and entities of that template. Fill gives an entity values that differ from the
// template's, Write turns its state into bytes, and Read applies such bytes to another entity.
// Tests compare by writing the reader again, by looking at fields, or both.
class EntityReplicationTest : public EntityLifeFixture
{
protected:
    void SetUp() override
    {
        EntityLifeFixture::SetUp();
        // Three entries each. FullTemplate keys controllers and relationship slots by kinds, and
        // variables, timers and time-since stamps by values, so index 2 is the last valid slot of
        // each set.
        kinds = MakeEnumeration("Kinds", 3);
        values = MakeEnumeration("Values", 3);
        model = Make<TestEntityModelTemplate>("Model");
        other = Make<cTestThing>("Other");
        third = Make<cTestThing>("Third");
        attack = Make<gcEntityAttack>("Attack");
        skin = Make<eSkin>("Skin");
        // One skin in the list gives Fill something to select with SetSkin(0, ...), and gives the
        // saved model a reference to restore.
        model->m_skins.SetSize(1);
        model->m_skins[0] = cHandleT<eSkin>(skin);
        // Streams name only loaded objects.
        for (cObject* object : std::initializer_list<cObject*>{other, third, attack, skin})
            object->AddFlags(cObject::kFlagLoaded);
    }
    void TearDown() override
    {
        // The model lets go of the skin while the base fixture is still up, undoing SetUp in
        // reverse order.
        model->m_skins.RemoveAll();
        EntityLifeFixture::TearDown();
    }

    // A template with a model, two sub-geometries (the second with a
    // controller), two controllers, a partial controller, variables
    // (defaults 5), timers, time-since stamps, two sound channels,
    // relationship slots with defaults, an attack and a planning state.
    gcEntityTemplate* FullTemplate(uint8_t flags = gcEntityTemplate::kFlagAttackState | gcEntityTemplate::kFlagPlanning,
                                   const std::string& name = "Full")
    {
        EntityFiles::Template t;
        // The default-relationships flag is added whatever the caller passes. A template made with
        // flags 0 therefore has no attack or planning state but still has its relationship
        // defaults.
        t.flags = static_cast<uint8_t>(flags | gcEntityTemplate::kFlagDefaultRelationships);
        t.geomTemplate = RefTo(model);
        GeomConfig plain;
        plain.geomTemplate = RefTo(model);
        // The second configuration starts as a copy of the first and differs in type id and
        // controller. Sub-geometry 0 is thus the plain one and 1 the controlled one.
        GeomConfig controlled = plain;
        controlled.typeId = kTestControlledGeomConfigId;
        controlled.hasController = true;
        t.subGeomConfigs = ElementsOf(std::vector<GeomConfig>{plain, controlled}, EntityFiles::GeomConfigObject);
        // Controller i is keyed by entry i of kinds, so the two controllers have different keys
        // and index 1 selects the second of them.
        t.controllerTemplates = ElementsOf(std::vector<int>{0, 1}, [this](ObjectFileWriter& w, int i) {
            ControllerElement(w, kTestControllerTemplateId, ValueOf(kinds->Get(i)));
        });
        t.partialControllerTemplates = ElementsOf(std::vector<int>{0}, [this](ObjectFileWriter& w, int) {
            ControllerElement(w, kTestPartialTemplateId, ValueOf(kinds->Get(0)));
        });
        // All three variables default to 5. Tests rely on that number: a variable still reading 5
        // was either left alone or restored to its default.
        t.variableSets = ElementsOf(std::vector<UIFiles::FloatSet>{FloatSet(values, {5, 5, 5})}, UIFiles::FloatSetObject);
        t.timerSets.refs = {RefTo(values)};
        t.timeSinceSets.refs = {RefTo(values)};
        t.soundConfigs = ElementsOf(std::vector<SoundConfig>{SoundConfig{}, SoundConfig{}}, EntityFiles::SoundConfigObject);
        t.relationshipSets.refs = {RefTo(kinds)};
        // The single default is other, which lands in slot 0 of the first relationship set. Fill
        // writes slot 1 instead, so a test can tell a default from a value that came out of the
        // stream.
        t.defaultRelationships = {EntityFiles::Refs{{RefTo(other)}, {}}};
        gcEntityTemplate* entityTemplate = Make<gcEntityTemplate>(name);
        EXPECT_TRUE(ReadTemplate(entityTemplate, t));
        // Spawn records and references name objects by key, so the template too has to count as
        // loaded before a stream may name it.
        entityTemplate->AddFlags(cObject::kFlagLoaded);
        return entityTemplate;
    }

    // A placed entity of the template, in the world.
    gcEntity* Placed(gcEntityTemplate* t)
    {
        gcEntity* entity = EntityOf(t);
        // The flag lets a stream name this entity as someone's parent, originator or relationship.
        // Without it, the attached entities in these tests could not be restored.
        entity->AddFlags(cObject::kFlagLoaded);
        entity->AddToWorld(&world);
        return entity;
    }

    // Gives the entity a value in every group.
    void Fill(gcEntity* entity, gcEntity* parent)
    {
        // Together with untouched slot 0 the set covers three cases: the default 5, an ordinary
        // number and zero. VariablesCostOneBitAtTheirDefault shows that these take different
        // numbers of bits.
        entity->GetVariables()[0][1] = 0.5f;
        entity->GetVariables()[0][2] = 0.0f;
        entity->GetRelationshipTable()[0][1] = cHandle(third);
        entity->SetTimer(values->Get(0), 600);
        entity->SetTimeSince(values->Get(2), 300);
        // A null parent gives a null originator here and skips the attachment below, so Fill also
        // works for an entity that stands alone.
        entity->SetOriginator(cHandleT<gcEntity>(parent));
        entity->SetAge(77);
        // The attack and planning lines need a template with both of those flags. Callers of Fill
        // use FullTemplate() with its default flags for this reason; an entity of FullTemplate(0)
        // must not be passed in.
        entity->BeginAttack(cHandleT<gcEntityAttack>(attack));
        entity->GetPlanningState()->m_bPlannerMode = true;
        entity->GetPlanningState()->m_replanInterval = 90;
        entity->GetModel()->SetSkin(0, -1, -1, -1);
        // Scaling on the X axis alone makes the axis flags part of what has to come back, not just
        // the factor 2.
        entity->GetModel()->SetScale(2.0f, eGeom::kFlagScaleX);
        entity->GetModel()->SetMaterialVariables(mVec4(1.0f, 2.0f, 3.0f, 4.0f));
        entity->SetTimeScale(0.5f);
        // Sub-geometry 0 is attached and 1 is left detached, so the saved state holds both cases
        // and a reader that attached all or none would show.
        entity->AttachSubGeom(0);
        // The four numbers are all different, so two fields swapped between writing and reading
        // would be noticed.
        gcEntityControllerCommonState* state = entity->GetCommonControllerState();
        state->m_turnDamping.x = 0.25f;
        state->m_speedScaleBlend = 0.5f;
        state->m_moveHeadingHold = 0.75f;
        state->m_pathLookAheadTime = 2.0f;
        // Attaching ends a running lerp: the lerp starts after.
        if (parent)
        {
            mOCS frame = mOCS::Identity();
            frame.position = mVec3(1.0f, 2.0f, 3.0f);
            entity->AttachToParent(parent, -1, frame, false);
        }
        // The lerp target is separate from the attachment frame set above: (10, 20, 30) against
        // (1, 2, 3). Tests check one component of each, so mixing the two up fails.
        mOCS target = mOCS::Identity();
        target.position = mVec3(10.0f, 20.0f, 30.0f);
        target.basis.SetHPR(mVec3(45.0f, 0.0f, 0.0f));
        entity->LerpTo(target, 30, false);
        entity->Activate(true);
    }

    // Replicates the entity into a fresh buffer and returns just the bytes used. The optional bits
    // result gives the exact length, since a change of one or two bits can vanish in the byte
    // count. The default mode is a save; kUpdateWrite gives a network update instead.
    std::vector<uint8_t> Write(gcEntity* entity, uint32_t mode = gcReplicationVisitor::kMemCardWrite,
                               int* bits = nullptr)
    {
        std::vector<uint8_t> buffer(16384);
        cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
        gcReplicationVisitor visitor(mode, &out);
        // A network update is written for a particular connection, so the visitor is given one
        // before Replicate runs; connection 0 serves here.
        if (mode == gcReplicationVisitor::kUpdateWrite)
            visitor.SetNetConnection(0);
        entity->Replicate(&visitor);
        // An overflowing buffer would cut the state short, and later comparisons would then
        // compare truncated data. A larger template may need more than these 16384 bytes.
        EXPECT_FALSE(out.HasBufferOverflowed());
        buffer.resize(static_cast<size_t>(out.NumBytesWritten()));
        if (bits)
            *bits = out.bitPos;
        return buffer;
    }
    // Reads the first bytes of data into the entity; true when the stream
    // held everything the read asked for.
    static bool Read(gcEntity* entity, const std::vector<uint8_t>& data, size_t bytes)
    {
        // The stream is told that it ends after the given number of bytes even when data holds
        // more. That is how the cut tests shorten a save without copying it. Asking for bits past
        // that end marks the overrun that turns the result false.
        cInStream in(data.data(), static_cast<int>(bytes));
        gcReplicationVisitor visitor(gcReplicationVisitor::kMemCardRead, &in);
        entity->Replicate(&visitor);
        return !in.HasOverrun();
    }

    // Made anew by SetUp for each test; FullTemplate and Fill refer to them, so neither may be
    // called before SetUp has finished.
    cEnumeration* kinds = nullptr;
    cEnumeration* values = nullptr;
    TestEntityModelTemplate* model = nullptr;
    cTestThing* other = nullptr;
    cTestThing* third = nullptr;
    gcEntityAttack* attack = nullptr;
    eSkin* skin = nullptr;
};

// Two kinds of check back each other up. Equal bytes from the copy prove that what the stream
// holds was applied, but a field that is missing from the stream would pass unseen; the field
// checks that follow catch that.
TEST_F(EntityReplicationTest, ASaveRestoresEveryGroupFieldByField)
{
    gcEntityTemplate* t = FullTemplate();
    gcEntity* parent = Placed(FullTemplate(0, "Parent"));
    gcEntity* source = Placed(t);
    Fill(source, parent);
    // Destroying with a fade of 45 marks the entity but leaves it able to replicate, so the mark
    // and the fade length are part of the save.
    source->Destroy(45);
    const std::vector<uint8_t> saved = Write(source);

    // The copy comes straight from the template, without Fill, so the filled values checked below
    // can have reached it through the stream alone.
    gcEntity* copy = Placed(t);
    ASSERT_TRUE(Read(copy, saved, saved.size()));
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(Write(copy), saved);

    EXPECT_EQ(copy->GetVariables()[0][0], 5.0f);
    EXPECT_EQ(copy->GetVariables()[0][1], 0.5f);
    EXPECT_EQ(copy->GetVariables()[0][2], 0.0f);
    EXPECT_EQ(copy->GetRelationshipTable()[0][1].Get(), third);
    // Slot 0 was never written by Fill. It must still hold the template's default after slot 1 has
    // been read.
    EXPECT_EQ(copy->GetRelationship(0, 0), other);
    EXPECT_EQ(static_cast<int>(copy->GetTimer(values->Get(0))), 600);
    EXPECT_EQ(static_cast<int>(copy->GetTimeSince(values->Get(2))), 300);
    // Restoring the number 600 is not enough: the flag must come back too, as the source got it
    // through SetTimer while the copy never had that call.
    EXPECT_NE(copy->GetUpdateFlags() & gcEntity::kUpdateTimers, 0u);
    EXPECT_EQ(copy->GetParent(), parent);
    EXPECT_EQ(copy->GetOriginator(), parent);
    EXPECT_EQ(static_cast<int>(copy->GetAge()), 77);
    EXPECT_TRUE(copy->IsMarkedForDestroy());
    EXPECT_EQ(static_cast<int>(copy->GetFadeDuration()), 45);
    EXPECT_EQ(copy->GetAttackState()->GetAttack(), attack);
    // As with the timers, reading an attack must also set the update flag that goes with a running
    // one, not just the attack reference.
    EXPECT_NE(copy->GetFinalUpdateFlags() & gcEntity::kFinalAttack, 0u);
    EXPECT_TRUE(copy->GetPlanningState()->m_bPlannerMode);
    EXPECT_EQ(static_cast<int>(copy->GetPlanningState()->m_replanInterval), 90);
    EXPECT_EQ(copy->GetModel()->GetSkin().Get(), skin);
    EXPECT_EQ(copy->GetModel()->GetScale(), 2.0f);
    EXPECT_EQ(copy->GetModel()->GetGeomFlags() & eGeom::kFlagScaleAxes, eGeom::kFlagScaleX);
    EXPECT_EQ(copy->GetModel()->GetMaterialVariables().w, 4.0f);
    EXPECT_EQ(copy->GetTimeScale(), 0.5f);
    EXPECT_NE(copy->GetSubGeom(0)->GetParent(), nullptr);
    EXPECT_EQ(copy->GetSubGeom(1)->GetParent(), nullptr);
    const gcEntityControllerCommonState* state = copy->GetCommonControllerState();
    EXPECT_EQ(state->m_turnDamping.x, 0.25f);
    EXPECT_EQ(state->m_speedScaleBlend, 0.5f);
    EXPECT_EQ(state->m_moveHeadingHold, 0.75f);
    EXPECT_EQ(state->m_pathLookAheadTime, 2.0f);
    EXPECT_NE(state->m_flags & gcEntityControllerCommonState::kLerpToPose, 0u);
    EXPECT_EQ(static_cast<int>(state->m_lerpTimeLeft), 30);
    EXPECT_EQ(state->m_lerpTarget.position.y, 20.0f);
    mVec3 hpr;
    state->m_lerpTarget.basis.GetHPR(&hpr);
    // The heading went through a rotation basis and back to angles, so it is compared with a
    // tolerance, while plain numbers above are compared exactly.
    EXPECT_NEAR(hpr.x, 45.0f, 0.01f);
    EXPECT_EQ(copy->GetModel()->GetLocalToParent().position.z, 3.0f);
}

// Runs the same round trip with no controller selected (-1) and with the second one (1). Both must
// give the same position and the same bytes when written again, although the placement takes a
// different route through the stream.
TEST_F(EntityReplicationTest, APlacementGoesAsAPoseOrThroughTheSelectedController)
{
    gcEntityTemplate* t = FullTemplate();
    for (const int selected : {-1, 1})
    {
        SCOPED_TRACE(selected);
        gcEntity* source = Placed(t);
        source->SetPrimaryController(selected);
        mOCS pose = mOCS::Identity();
        pose.position = mVec3(100.0f, -50.0f, 7.5f);
        pose.basis.SetHPR(mVec3(90.0f, 0.0f, 0.0f));
        // The controller is selected before the snap, so the pose is set with that controller
        // already in charge, and the save sees both together.
        source->SnapTo(pose, true, true);
        const std::vector<uint8_t> saved = Write(source);
        gcEntity* copy = Placed(t);
        ASSERT_TRUE(Read(copy, saved, saved.size()));
        EXPECT_EQ(copy->GetPrimaryControllerIndex(), selected);
        EXPECT_EQ(copy->GetPosition().x, 100.0f);
        EXPECT_EQ(copy->GetPosition().z, 7.5f);
        EXPECT_EQ(Write(copy), saved);
    }
}

// Measures the cost of a value as a difference: the entity is written once with all variables at
// their default, then again with one changed. Everything else in the stream is equal, so the
// difference in bits belongs to that variable.
TEST_F(EntityReplicationTest, VariablesCostOneBitAtTheirDefault)
{
    gcEntityTemplate* t = FullTemplate();
    gcEntity* entity = Placed(t);
    int atDefault = 0;
    Write(entity, gcReplicationVisitor::kMemCardWrite, &atDefault);
    struct Row
    {
        float value;
        int extraBits;
    };
    // With one bit at the default, two extra bits make 3 for 0 and 1, and 29 extra make 30 for
    // 0.5. The large -1234.25 costs the same 30, so the size does not grow with the magnitude. A
    // change of the variable encoding must update this table.
    for (const Row& row : {Row{5.0f, 0}, Row{0.5f, 29}, Row{0.0f, 2}, Row{1.0f, 2}, Row{-1234.25f, 29}})
    {
        SCOPED_TRACE(row.value);
        entity->GetVariables()[0][0] = row.value;
        int bits = 0;
        const std::vector<uint8_t> saved = Write(entity, gcReplicationVisitor::kMemCardWrite, &bits);
        EXPECT_EQ(bits - atDefault, row.extraBits);
        gcEntity* copy = Placed(t);
        // The copy starts at 99, a value no row uses. Without it the 5.0 row would pass even if
        // the reader skipped a variable at its default instead of setting it back.
        copy->GetVariables()[0][0] = 99.0f;
        ASSERT_TRUE(Read(copy, saved, saved.size()));
        EXPECT_EQ(copy->GetVariables()[0][0], row.value);
    }
}

// A group has to be read completely before it is applied. The first loop shortens a save to each
// possible length and the second damages one byte at a time.
TEST_F(EntityReplicationTest, ACutStreamAppliesOnlyWholeGroupsAndFlippedBytesAreSafe)
{
    gcEntityTemplate* t = FullTemplate();
    gcEntity* parent = Placed(FullTemplate(0, "Parent"));
    gcEntity* source = Placed(t);
    Fill(source, parent);
    const std::vector<uint8_t> saved = Write(source);
    gcEntity* fresh = Placed(t);
    // The state of an untouched entity is the starting point for counting, so a first cut that
    // changes nothing counts as no change.
    const std::vector<uint8_t> before = Write(fresh);
    Remove(fresh);

    // Cut at every byte: the read reports the stream's end, and the state
    // written back changes only at group ends, never inside a group.
    std::vector<uint8_t> last = before;
    int changes = 0;
    for (size_t cut = 0; cut < saved.size(); ++cut)
    {
        gcEntity* copy = Placed(t);
        // No proper prefix may pass as complete, not even the one that lacks just the last byte:
        // its bits are needed too.
        EXPECT_FALSE(Read(copy, saved, cut)) << cut;
        const std::vector<uint8_t> now = Write(copy);
        // Counts how often the written state differs from that of the cut one byte shorter. A
        // reader that applied half-read groups would change the state in many more places than
        // there are groups.
        if (now != last)
            ++changes;
        last = now;
        Remove(copy);
    }
    // Fewer changes than groups are fine, since a group may hold nothing that differs from a fresh
    // entity, and two may end within the same byte. The lower bound keeps the test from passing
    // when nothing was applied at all.
    EXPECT_LE(changes, gcEntity::kNumReplicationGroups);
    EXPECT_GT(changes, 3);

    // Flipped bytes read without harm.
    for (size_t i = 0; i < saved.size(); ++i)
    {
        std::vector<uint8_t> damaged = saved;
        // XOR with 0xFF inverts all eight bits of one byte, the rest staying intact. What Read
        // returns is ignored, because a damaged stream may or may not run past its end.
        damaged[i] ^= 0xFF;
        gcEntity* copy = Placed(t);
        Read(copy, damaged, damaged.size());
        Remove(copy);
    }
}

// Entities whose model has two animation layers and one blend parameter,
// and three animations to play on them.
class EntityAnimationReplicationTest : public EntityReplicationTest
{
protected:
    // SetUp stores this handle in the one blend entry and Parameter() looks the entry up by it, so
    // both must use the same constant.
    static constexpr uint32_t kEntrySub = 0x00E00000;

    void SetUp() override
    {
        // The base set-up comes first because it makes the model that the mesh, layers and blend
        // configuration are put on. The animation system is started before any animation is made.
        EntityReplicationTest::SetUp();
        ASSERT_TRUE(eAnimation::Initialize());
        config = Make<eAnimationBlendNodeConfig>("Blend");
        auto* entry = static_cast<eAnimationBlendNodeEntry*>(eAnimationBlendNodeEntry::New(Pool(), config));
        entry->m_subHandle = kEntrySub;
        ASSERT_TRUE(config->m_entries.InsertAt(0, entry));
        config->AddFlags(cObject::kFlagLoaded);
        // A model has layers only over a mesh: one of a single node.
        mesh = Make<eDynamicMesh>("Mesh");
        ASSERT_NE(mesh, nullptr);
        // The smallest valid skeleton: one root node, marked by parent -1, and an order list that
        // visits just that node 0.
        mesh->m_nodes.SetSize(1);
        mesh->m_nodes[0].m_parent = -1;
        mesh->m_nodeOrder.SetSize(1);
        mesh->m_nodeOrder[0] = 0;
        model->SetMesh(cHandleT<eMesh>(mesh));
        // One extra layer on top of the base layer gives the two animation controllers that the
        // round-trip test asserts.
        model->m_extraAnimationLayers = 1;
        model->m_blendNodeConfigs.SetSize(1);
        model->m_blendNodeConfigs[0] = cHandleT<eAnimationBlendNodeConfig>(config);
        for (int i = 0; i < 3; ++i)
        {
            eAnimation* a = Make<eAnimation>("Animation" + std::to_string(i));
            ASSERT_NE(a, nullptr);
            a->AddFlags(cObject::kFlagLoaded);
            animations[i] = cHandleT<eAnimation>(a);
        }
    }
    void TearDown() override
    {
        // The model drops the blend configuration and the mesh before the base fixture goes down.
        // The animation system is stopped last, mirroring its start after the base set-up.
        model->m_blendNodeConfigs.RemoveAll();
        model->SetMesh(cHandleT<eMesh>());
        EntityReplicationTest::TearDown();
        eAnimation::Uninitialize();
    }

    // Names the blend parameter the way a caller of the model does: by the configuration and the
    // entry's handle within it.
    eAnimationBlendNodeRef Parameter() const
    {
        return eAnimationBlendNodeRef(cHandleT<eAnimationBlendNodeConfig>(config),
                                      eAnimationBlendNodeConfig::tSubHandle(kEntrySub));
    }

    // What the two groups carry: the first layer's weights and states (the
    // one an entity replicates), and the blend parameters' values.
    struct Layers
    {
        std::vector<const eAnimation*> animations;
        std::vector<float> values;
        // Compares the animation pointers and the floats exactly, element by element. Exact floats
        // suit the cut test, where both sides were read from the same bits; the round-trip test
        // compares with a tolerance instead.
        bool operator==(const Layers&) const = default;
        // GoogleTest calls this when a comparison fails, so the message shows the numbers instead
        // of raw bytes.
        friend void PrintTo(const Layers& layers, std::ostream* os)
        {
            *os << layers.animations.size() << " states;";
            for (float v : layers.values)
                *os << ' ' << v;
        }
    };
    static Layers LayersOf(const eDynamicModel& m)
    {
        Layers out;
        // A model without layers gives empty lists, so the first layer is not touched unless it
        // exists.
        if (m.GetNumAnimationControllers() > 0)
        {
            const eModelAnimationController& layer = m.GetAnimationControllers()[0];
            out.values.push_back(layer.m_weight);
            out.values.push_back(layer.m_weightRate);
            const eModelAnimationState* current = layer.m_pCurrent;
            // The states form a ring that starts at the current one. The walk stops when the next
            // state is the current one again, or is null, so each state is visited once and a
            // layer that plays nothing gives no states.
            for (const eModelAnimationState* s = current; s; s = s->m_pNext == current ? nullptr : s->m_pNext)
            {
                out.animations.push_back(s->m_animation.Get());
                // Five numbers per state follow the two of the layer. Two playing states therefore
                // give 2 + 2 * 5 = 12 values, in ring order.
                for (const float v : {s->m_weight, s->m_weightRate, s->m_phase,
                                      static_cast<float>(static_cast<int>(s->m_doneLeadTime)),
                                      static_cast<float>(s->m_flags)})
                    out.values.push_back(v);
            }
        }
        return out;
    }
    // Flattens each parameter to its current weight, target weight and rate. One configuration
    // with one entry gives three floats.
    static std::vector<float> BlendOf(const eDynamicModel& m)
    {
        std::vector<float> out;
        const cArray<cArray<eModelBlendNodeState>>& states = m.GetBlendNodeStates();
        for (int c = 0; c < states.GetSize(); ++c)
            for (int e = 0; e < states[c].GetSize(); ++e)
            {
                const eModelBlendNodeState& s = states[c][e];
                for (const float v : {s.m_weight, s.m_targetWeight, s.m_weightRate})
                    out.push_back(v);
            }
        return out;
    }

    eDynamicMesh* mesh = nullptr;
    eAnimationBlendNodeConfig* config = nullptr;
    cHandleT<eAnimation> animations[3];
};

// Plays two animations on the first layer and one on the second, sets the blend parameter moving,
// and restores all of it into an entity that plays nothing.
TEST_F(EntityAnimationReplicationTest, ASaveRestoresTheModelsLayersAndBlendParameters)
{
    gcEntityTemplate* t = FullTemplate();
    gcEntity* source = Placed(t);
    eDynamicModel* m = source->GetModel();
    ASSERT_EQ(m->GetNumAnimationControllers(), 2);
    ASSERT_EQ(m->GetBlendNodeStates().GetSize(), 1);
    ASSERT_TRUE(m->PlayAnimation(0, animations[0], 0.25f));
    ASSERT_TRUE(m->PlayAnimation(0, animations[1], 0.5f));
    ASSERT_TRUE(m->PlayAnimation(1, animations[2], 0.75f));
    // Moving to 0.5 over a time of 40 leaves the parameter in the middle of a change, so the
    // target and the rate matter as well as the current weight.
    m->SetAnimationBlendNodeWeight(Parameter(), 0.5f, cTimeValue(40));
    const Layers layers = LayersOf(*m);
    const std::vector<float> blend = BlendOf(*m);
    // The second animation does not push the first out at once, so the layer holds two states and
    // their order can be checked.
    ASSERT_EQ(layers.animations.size(), 2u);
    // Guards against an empty test: if the parameter looked the same as on a fresh entity, the
    // comparison after the read would prove nothing.
    ASSERT_NE(blend, BlendOf(*Placed(t)->GetModel()));
    const std::vector<uint8_t> saved = Write(source);

    gcEntity* copy = Placed(t);
    ASSERT_TRUE(Read(copy, saved, saved.size()));
    // The states come back in order; the weights, rates and phases to the
    // precision of their fields.
    const Layers restored = LayersOf(*copy->GetModel());
    EXPECT_EQ(restored.animations, layers.animations);
    // An assertion that stops the test, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(restored.values.size(), layers.values.size());
    for (size_t i = 0; i < layers.values.size(); ++i)
        EXPECT_NEAR(restored.values[i], layers.values[i], 1e-3f) << i;
    EXPECT_EQ(BlendOf(*copy->GetModel()), blend);
    // Equal bytes hold even though the stored weights are rounded: a value that has been through
    // its field once must be written to the same bits the next time.
    EXPECT_EQ(Write(copy), saved);
}

// Like the general cut test, but it looks at the model directly and starts from a reader that is
// already playing something. That shows whether an incomplete group disturbs existing state, which
// a fresh entity could not.
TEST_F(EntityAnimationReplicationTest, ACutAnimationOrBlendGroupLeavesTheModelAsItWas)
{
    gcEntityTemplate* t = FullTemplate();
    gcEntity* source = Placed(t);
    eDynamicModel* m = source->GetModel();
    ASSERT_TRUE(m->PlayAnimation(0, animations[0], 0.25f));
    ASSERT_TRUE(m->PlayAnimation(0, animations[1], 0.5f));
    m->SetAnimationBlendNodeWeight(Parameter(), 0.5f, cTimeValue(40));
    const std::vector<uint8_t> saved = Write(source);

    // The reader's model plays something else, its parameter elsewhere.
    const auto prepare = [&](gcEntity* entity) {
        // Playing the third animation and a weight of 0.9 reached at once both differ from what
        // the save holds, so the reader's own state and the saved state cannot be confused.
        eDynamicModel* own = entity->GetModel();
        EXPECT_TRUE(own->PlayAnimation(0, animations[2], 0.1f));
        own->SetAnimationBlendNodeWeight(Parameter(), 0.9f, cTimeValue(0));
    };
    // One entity supplies both expected states: its own after prepare, and the saved one after a
    // full read. Taking the second from a reader rather than from the source includes the rounding
    // of the fields, which lets the loop compare exactly.
    gcEntity* reference = Placed(t);
    prepare(reference);
    const Layers ownLayers = LayersOf(*reference->GetModel());
    const std::vector<float> ownBlend = BlendOf(*reference->GetModel());
    ASSERT_TRUE(Read(reference, saved, saved.size()));
    const Layers savedLayers = LayersOf(*reference->GetModel());
    const std::vector<float> savedBlend = BlendOf(*reference->GetModel());
    // If either pair were equal, the loop could not tell an untouched group from a group that was
    // read.
    ASSERT_NE(ownLayers, savedLayers);
    ASSERT_NE(ownBlend, savedBlend);
    Remove(reference);

    // Cut at every byte: each group is either untouched or read whole, and
    // once read whole it stays so for every longer stream.
    bool layersRead = false;
    bool blendRead = false;
    for (size_t cut = 0; cut < saved.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        gcEntity* copy = Placed(t);
        prepare(copy);
        EXPECT_FALSE(Read(copy, saved, cut));
        const Layers layers = LayersOf(*copy->GetModel());
        const std::vector<float> blend = BlendOf(*copy->GetModel());
        // Once a cut has delivered the layers, each longer cut must deliver the same. Before that,
        // the first difference from the reader's own state has to be the complete saved state; a
        // mixture of the two fails here.
        if (layersRead)
            EXPECT_EQ(layers, savedLayers);
        else if (layers != ownLayers)
        {
            EXPECT_EQ(layers, savedLayers);
            layersRead = true;
        }
        if (blendRead)
            EXPECT_EQ(blend, savedBlend);
        else if (blend != ownBlend)
        {
            EXPECT_EQ(blend, savedBlend);
            // The layers come before the blend parameters in the stream, so no cut may show the
            // parameters restored while the layers are not.
            EXPECT_TRUE(layersRead);
            blendRead = true;
        }
        Remove(copy);
    }
    // The last group follows both: a stream cut inside it holds them whole.
    EXPECT_TRUE(layersRead);
    EXPECT_TRUE(blendRead);
}

// A parent taken from a stream has to be checked before it is attached: it must not be the entity
// itself or one of its descendants, and the object under its key must be an entity.
TEST_F(EntityReplicationTest, AParentLoopOrAReferenceOfAnotherClassIsRefused)
{
    gcEntityTemplate* t = FullTemplate(0);
    gcEntity* top = Placed(t);
    gcEntity* middle = Placed(t);
    gcEntity* bottom = Placed(t);
    // Builds the chain top, middle, bottom. The save of bottom then names middle as parent, which
    // is valid for bottom but not for the two entities above it.
    middle->AttachToParent(top, -1, mOCS::Identity(), false);
    bottom->AttachToParent(middle, -1, mOCS::Identity(), false);
    // bottom's state names middle as its parent: read into middle (itself)
    // and into top (an ancestor of middle) it is refused.
    const std::vector<uint8_t> saved = Write(bottom);
    Read(middle, saved, saved.size());
    EXPECT_EQ(middle->GetParent(), top);
    Read(top, saved, saved.size());
    // Accepting the parent would have put top under middle while middle is under top, a loop that
    // no walk up the parents could leave. Top keeps having no parent, and middle is still attached
    // to it.
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_EQ(middle->GetParent(), top);

    // The parent's key now names an object of another class: no parent.
    gcEntity* loose = Placed(t);
    loose->AttachToParent(top, -1, mOCS::Identity(), false);
    loose->SetOriginator(cHandleT<gcEntity>(top));
    const std::vector<uint8_t> attached = Write(loose);
    gcEntity* copy = Placed(t);
    // Taking top out of the manager frees its key but not the object, so its GUID can still be
    // read on the next line to give another object the same key. The stream's reference then
    // resolves, but to the wrong class.
    cManager::Remove(top);
    cTestThing* impostor = factory.Make<cTestThing>(top->GetGUID(), "Impostor");
    impostor->AddFlags(cObject::kFlagLoaded);
    Read(copy, attached, attached.size());
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetOriginator(), nullptr);
    // The impostor has to go first, as it occupies the key that top is registered under again.
    Remove(impostor);
    EXPECT_TRUE(cManager::Add(top));
}

// Pass 0 creates the entities and pass 1 fills in their state. With all of them present before any
// state is read, a reference from one spawned entity to another resolves whatever their order in
// the stream.
TEST_F(EntityReplicationTest, SpawnedEntitiesAreSavedInTwoPassesAndRespawnUnderTheirKeys)
{
    gcEntityTemplate* saved = FullTemplate(0, "Saved");
    gcEntityTemplate* notSaved = FullTemplate(gcEntityTemplate::kFlagNotSaved, "NotSaved");
    gcEntity* a = Spawn(saved);
    gcEntity* b = Spawn(saved);
    gcEntity* c = Spawn(notSaved);
    ASSERT_TRUE(a && b && c);
    // The reference from b to a is what needs the two passes, and 8 differs from the default 5, so
    // pass 1 must really have been applied.
    b->GetRelationshipTable()[0][2] = cHandle(a);
    b->GetVariables()[0][1] = 8.0f;
    // The keys are kept because the read replaces the entities; afterwards they are looked up by
    // key and the old pointers are not used.
    const uint32_t keyA = a->GetKey().GetKey();
    const uint32_t keyB = b->GetKey().GetKey();
    const uint32_t keyC = c->GetKey().GetKey();

    std::vector<uint8_t> buffer(16384);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    gcEntity::MemoryCardReplicateDynamic(writer, 0);
    gcEntity::MemoryCardReplicateDynamic(writer, 1);
    ASSERT_FALSE(out.HasBufferOverflowed());

    // Reading the spawned entities may switch events off for a while. The counter must be back at
    // its earlier value, or events would stay off for the rest of the game.
    const int events = gcEvent::s_nEnableEvents;
    // The input ends exactly where the writer stopped, so the overrun check below shows that the
    // reader asked for no more than was written.
    cInStream in(buffer.data(), out.NumBytesWritten());
    gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
    gcEntity::MemoryCardReplicateDynamic(reader, 0);
    gcEntity::MemoryCardReplicateDynamic(reader, 1);
    EXPECT_FALSE(in.HasOverrun());
    EXPECT_EQ(gcEvent::s_nEnableEvents, events);

    auto find = [](uint32_t key) {
        cObject* found = cManager::Find(cObjectKey(key));
        // The class is checked before the cast, so a key that now belongs to something else counts
        // as not found.
        return found && found->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(found) : nullptr;
    };
    gcEntity* newA = find(keyA);
    gcEntity* newB = find(keyB);
    ASSERT_NE(newA, nullptr);
    ASSERT_NE(newB, nullptr);
    // Entity c was spawned like the others and existed until the read. Its template is not saved,
    // so it is absent from the stream and must be gone afterwards.
    EXPECT_EQ(find(keyC), nullptr);
    EXPECT_TRUE(newA->IsDynamic() && newB->IsDynamic());
    EXPECT_EQ(newB->GetRelationshipTable()[0][2].Get(), newA);
    EXPECT_EQ(newB->GetVariables()[0][1], 8.0f);
    EXPECT_EQ(newB->GetTemplate().Get(), saved);
}

// The two passes fail differently. A bad spawn record can be skipped, because its size is known; a
// state record for an unknown entity cannot, because nothing tells how long it is.
TEST_F(EntityReplicationTest, ASpawnRecordOfAnotherClassOrAGoneEntityStopsNothingElse)
{
    gcEntityTemplate* saved = FullTemplate(0, "Saved");
    // Pass 0 naming a non-template under a free key spawns nothing.
    std::vector<uint8_t> buffer(64);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    // A record by hand: true announces an entry, then come the template reference and the 32-bit
    // key, and false ends the list. The reference names other, which is loaded but is no template.
    out.Write(true);
    cHandle(other).Write(out);
    out.Write(0x12345u, 32, true);
    out.Write(false);
    cInStream in(buffer.data(), out.NumBytesWritten());
    gcReplicationVisitor reader(gcReplicationVisitor::kMemCardRead, &in);
    // The count of entities and the lookup of the key together show that nothing was created,
    // neither under the given key nor under another.
    const int before = RingCount();
    gcEntity::MemoryCardReplicateDynamic(reader, 0);
    EXPECT_EQ(RingCount(), before);
    EXPECT_EQ(cManager::Find(cObjectKey(0x12345u)), nullptr);

    // Pass 1 naming an entity that is gone cannot go on: the stream fails.
    gcEntity* spawned = Spawn(saved);
    std::vector<uint8_t> state(4096);
    cOutStream stateOut(state.data(), static_cast<int>(state.size()));
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &stateOut);
    gcEntity::MemoryCardReplicateDynamic(writer, 1);
    // Marking the entity is not enough, as it could still be found by its key. The two calls that
    // follow take it away completely before its state is read.
    spawned->Destroy(0);
    gcEntity::RemoveAllInactive();
    gcEntity::FreeAllDestroyed();
    cInStream stateIn(state.data(), stateOut.NumBytesWritten());
    gcReplicationVisitor stateReader(gcReplicationVisitor::kMemCardRead, &stateIn);
    gcEntity::MemoryCardReplicateDynamic(stateReader, 1);
    // The reader reports the problem as an overrun, the same signal a cut stream gives, so a
    // caller has one condition to test.
    EXPECT_TRUE(stateIn.HasOverrun());
}

// Writes the groups into a side stream and keeps a checksum per group, first with ample room and
// then with three bytes.
TEST_F(EntityReplicationTest, InitialChecksumsCoverOnlyWhatTheStreamHeld)
{
    gcEntity* entity = Placed(FullTemplate());
    Fill(entity, nullptr);
    {
        uint8_t big[gcEntity::kNetCRCStreamBytes];
        cOutStream out(big, sizeof big);
        // No main stream is passed: in this mode the visitor works on the checksum stream set on
        // the next line.
        gcReplicationVisitor visitor(gcReplicationVisitor::kInitialChecksumWrite);
        visitor.SetInitCRCStream(&out, true);
        entity->Replicate(&visitor);
        EXPECT_NE(entity->GetReplicationGroup(gcEntity::kGroupPlacement).m_nInitialChecksum, 0);
        EXPECT_NE(entity->GetReplicationGroup(gcEntity::kGroupVariables).m_nInitialChecksum, 0);
    }
    // A stream that overflows within the first groups: the later groups
    // keep no checksum.
    uint8_t small[3];
    // Three bytes hold 24 bits, too few for the placement. It had a checksum from the pass above,
    // so a zero now shows that this pass dropped the old value instead of leaving it behind.
    cOutStream out(small, sizeof small);
    gcReplicationVisitor visitor(gcReplicationVisitor::kInitialChecksumWrite);
    visitor.SetInitCRCStream(&out, true);
    entity->Replicate(&visitor);
    EXPECT_TRUE(out.HasBufferOverflowed());
    EXPECT_EQ(entity->GetReplicationGroup(gcEntity::kGroupPlacement).m_nInitialChecksum, 0);
    EXPECT_EQ(entity->GetReplicationGroup(gcEntity::kGroupModel).m_nInitialChecksum, 0);
}

// Outside a network game the client id does not matter: an entity of client 2 is still controlled
// here. Inside one, the id is compared with the local client's.
TEST_F(EntityReplicationTest, OwnershipFollowsTheNetworkGame)
{
    gcEntityTemplate* t = FullTemplate(0);
    gcEntity* entity = Placed(t);
    ASSERT_TRUE(entity->IsNetReplicated());
    entity->SetNetClientId(2, 0);
    EXPECT_TRUE(entity->IsLocallyControlled());
    {
        NetGameScope net(kClientGame, 1);
        EXPECT_FALSE(entity->IsLocallyControlled());
        entity->SetNetClientId(1, 0);
        EXPECT_TRUE(entity->IsLocallyControlled());
        // The host's entity is driven here only once a full-screen
        // cinematic has started.
        entity->SetNetClientId(0, 0);
        EXPECT_FALSE(entity->IsLocallyControlled());
        cDynamicMemPool mapPool("replication map", 1u << 20, 0);
        // The map pointer is global, so it is remembered here and put back before the test's own
        // map is deleted; otherwise it would point at freed memory.
        gcMap* savedMap = gcMap::s_pMap;
        gcMap* map = cPoolNew<gcMap>(&mapPool);
        ASSERT_NE(map, nullptr);
        gcMap::s_pMap = map;
        // Both flags are set: one says the cinematic is full-screen, the other that it has
        // started.
        map->SetMapFlags(gcMap::kFlagFullscreenCinematic | gcMap::kFlagFullscreenStarted);
        EXPECT_TRUE(entity->IsLocallyControlled());
        // The cinematic hands over the host's entities alone. One that belongs to client 2 stays
        // remote for client 1 even now.
        entity->SetNetClientId(2, 0);
        EXPECT_FALSE(entity->IsLocallyControlled());
        gcMap::s_pMap = savedMap;
        delete map;
        // A client takes over nothing when a connection closes.
        gcEntity::OnConnectionClosed(2);
        EXPECT_EQ(entity->GetNetClientId(), 2);
    }
    {
        // The client scope above has ended, leaving the entity with client 2. The same call that
        // did nothing on a client now gives the entity to the host, id 0.
        NetGameScope net(kHostGame, 0);
        gcEntity::OnConnectionClosed(2);
        EXPECT_EQ(entity->GetNetClientId(), 0);
        // All bits set means each connection counts as having been told about the entity.
        EXPECT_EQ(entity->GetSentMask(), ~0u);
    }
}

// Handing over a parent passes the id down to its children, up to a limit, and skips a child whose
// template keeps its own owner.
TEST_F(EntityReplicationTest, AClientIdReachesTheFirst32ChildrenButKeepersOfTheirOwn)
{
    gcEntityTemplate* t = FullTemplate(0);
    gcEntityTemplate* keeper = FullTemplate(gcEntityTemplate::kFlagKeepsOwnerClient, "Keeper");
    gcEntity* parent = Placed(t);
    std::vector<gcEntity*> children;
    // Thirty-four children put indices 31 and 32 on either side of the limit, and index 1 is the
    // one that keeps its owner.
    for (int i = 0; i < 34; ++i)
    {
        gcEntity* child = Placed(i == 1 ? keeper : t);
        child->AttachToParent(parent, -1, mOCS::Identity(), false);
        children.push_back(child);
    }
    parent->SetNetClientId(3, 0);
    EXPECT_EQ(parent->GetNetClientId(), 3);
    EXPECT_EQ(children[0]->GetNetClientId(), 3);
    EXPECT_EQ(children[1]->GetNetClientId(), 0);
    EXPECT_EQ(children[31]->GetNetClientId(), 3);
    // The child at index 1 still uses up one of the 32 places even though it is skipped; if it did
    // not, index 32 would have received the id 3.
    EXPECT_EQ(children[32]->GetNetClientId(), 0);
    EXPECT_EQ(children[33]->GetNetClientId(), 0);
}

// One update is written as client 1 and then offered to a host four times, with different owners
// and connections. The host may apply it just when the connection is that of the entity's owner.
TEST_F(EntityReplicationTest, TheHostTakesStateOnlyFromTheControllingClientsConnection)
{
    gcEntityTemplate* t = FullTemplate(0);
    gcEntity* source = Placed(t);
    source->GetVariables()[0][1] = 2.5f;
    source->SetNetClientId(1, 0);
    std::vector<uint8_t> update;
    {
        // The client scope ends before the host scope begins, so writer and readers each run in
        // their own role.
        NetGameScope net(kClientGame, 1);
        update = Write(source, gcReplicationVisitor::kUpdateWrite);
    }
    NetGameScope net(kHostGame, 0);
    struct Row
    {
        const char* name;
        int owner;
        int connection;
        bool taken;
    };
    const Row rows[] = {
        {"the owner's connection", 1, 1, true},
        {"another client's connection", 1, 2, false},
        {"the host's own entity", 0, 0, false},
        {"no connection", 1, -1, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new entity for each row starts again at the default 5, so a value taken in one row
        // cannot show up in the next.
        gcEntity* copy = Placed(t);
        copy->SetNetClientId(row.owner, 0);
        cInStream in(update.data(), static_cast<int>(update.size()));
        gcReplicationVisitor reader(gcReplicationVisitor::kUpdateRead, &in);
        reader.SetNetConnection(row.connection);
        copy->Replicate(&reader);
        // The update holds 2.5. A refused update leaves the template's default 5, so the two
        // outcomes cannot be mistaken for each other.
        EXPECT_EQ(copy->GetVariables()[0][1], row.taken ? 2.5f : 5.0f);
        // Neither outcome may change who owns the entity; in the third row the update was written
        // by an entity of client 1, yet the copy stays with 0.
        EXPECT_EQ(copy->GetNetClientId(), row.owner);
    }
}

// Follows a client through a full-screen cinematic, from start to end, and then plays the host
// when connections close. Later steps use the entities left by the earlier ones, so their order
// matters.
TEST_F(EntityReplicationTest, ConnectionsAndCinematicsSettleOwnership)
{
    gcEntityTemplate* t = FullTemplate(0);
    gcEntity* placed = Placed(t);
    gcEntity* hostSpawned = Spawn(t, cGUID(), 0);
    gcEntity* confirmed = Spawn(t, cGUID(), 0);
    ASSERT_TRUE(hostSpawned && confirmed);
    NetGameScope net(kClientGame, 1);
    gcEntity::OnFullscreenCinematicStarting();
    confirmed->SetEntityFlags(confirmed->GetEntityFlags() | gcEntity::kFlagHostConfirmed);
    gcEntity::OnFullscreenCinematicStarted();
    // Of the three entities owned by the host, the spawned one without the host's confirmation is
    // destroyed. The confirmed one and the placed one, which was never spawned, remain.
    EXPECT_TRUE(hostSpawned->IsMarkedForDestroy());
    EXPECT_FALSE(confirmed->IsMarkedForDestroy());
    EXPECT_FALSE(placed->IsMarkedForDestroy());

    // Spawned during the cinematic: on a client one survives under a
    // parent controlled here that was not itself spawned meanwhile.
    gcEntity* orphan = Spawn(t, cGUID(), 1);
    gcEntity* kept = Spawn(t, cGUID(), 1);
    ASSERT_TRUE(orphan && kept);
    // Client id 1 makes placed locally controlled, which is what lets the child attached to it
    // survive. The orphan has the same flag but no parent.
    placed->SetNetClientId(1, 0);
    kept->AttachToParent(placed, -1, mOCS::Identity(), false);
    for (gcEntity* e : {orphan, kept})
        e->SetEntityFlags(e->GetEntityFlags() | gcEntity::kFlagSpawnedInCinematic);
    gcEntity::OnFullscreenCinematicEnded();
    EXPECT_TRUE(orphan->IsMarkedForDestroy());
    EXPECT_FALSE(kept->IsMarkedForDestroy());
    // The survivor loses the mark, so it counts as an ordinary entity when the next cinematic
    // ends.
    EXPECT_EQ(kept->GetEntityFlags() & gcEntity::kFlagSpawnedInCinematic, 0u);

    // The host takes a leaving client's entities, counted as announced;
    // ResetNetConnection forgets one connection everywhere.
    gcEntity::s_bInitialReplicationCompleted[2] = true;
    // This scope sits inside the client scope and is destroyed before it, so the network state
    // goes back to the client's and then to the one before the test.
    NetGameScope host(kHostGame, 0);
    gcEntity::OnConnectionClosed(1);
    EXPECT_EQ(placed->GetNetClientId(), 0);
    EXPECT_EQ(placed->GetSentMask(), ~0u);
    gcEntity::ResetNetConnection(2);
    EXPECT_FALSE(gcEntity::s_bInitialReplicationCompleted[2]);
    // Resetting connection 2 clears bit 2 alone: ~0u without 1 << 2 is ~4u. The entity counts as
    // unknown to that connection and stays announced to the others.
    EXPECT_EQ(placed->GetSentMask(), ~4u);
}

// Counts messages per connection on a socket that records what is sent. Counts without an argument
// cover all connections, so they also catch a message that went to the wrong one.
TEST_F(EntityReplicationTest, MessagesGoToTheControllingClientsConnection)
{
    RecordingSocket socket;
    socket.Install();
    const nwConnectionHandle two = socket.Open(2);
    const nwConnectionHandle three = socket.Open(3);
    gcEntity* entity = Placed(FullTemplate(0));
    gcEntity* child = Placed(FullTemplate(0, "Child"));
    child->AttachToParent(entity, -1, mOCS::Identity(), false);
    NetGameScope net(kHostGame, 0);
    // Handed to client 2: the peer on its connection hears of the entity
    // and of the child, which follows its parent.
    entity->SetNetClientId(2, two);
    // One message is for the entity and one for the child that took over its client id.
    EXPECT_EQ(socket.Count<gcMsgUpdateEntityState>(two), 2);
    EXPECT_EQ(child->GetNetClientId(), 2);
    // A connection that is gone hears nothing.
    entity->SetNetClientId(2, 0x1FF);
    EXPECT_EQ(socket.Count<gcMsgUpdateEntityState>(), 2);

    const gcMsgEntityDestroy message(entity->GetKey().GetKey());
    // With 0 as the second argument the message goes to the connection of the controlling client,
    // here that of client 2.
    entity->Deliver(message, 0);
    EXPECT_EQ(socket.Count<gcMsgEntityDestroy>(two), 1);
    entity->Deliver(message, two);
    // The total stays at one: given that connection as the second argument, Deliver does not send
    // the message back to it.
    EXPECT_EQ(socket.Count<gcMsgEntityDestroy>(), 1);
    // Controlled on every peer: every connection (none on this console's
    // network game), never the owner's alone.
    entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagControlledOnEveryPeer);
    entity->Deliver(message, 0);
    EXPECT_EQ(socket.Count<gcMsgEntityDestroy>(), 1);
    EXPECT_EQ(socket.Count<gcMsgEntityDestroy>(three), 0);
}

// The seeds of fuzz_entity_streams' replication readers: an entity's save
// (selector 5), its network update (6), both again for an entity following
// a navigation path, and the two passes of the spawned entities' save data
// (7).
TEST_F(EntityReplicationTest, TheStreamSeedsMatchTheFormats)
{
    // Seeds are compared with files below the source directory, or written there. Without that
    // directory there is nothing to compare, so the test is skipped rather than failed.
    const std::filesystem::path corpus = FuzzCorpusRoot();
    if (corpus.empty())
        GTEST_SKIP() << "GAME_SOURCE_DIR is not set";
    const std::filesystem::path dir = corpus / "fuzz_entity_streams";
    gcEntityTemplate* t = FullTemplate();
    gcEntity* parent = Placed(FullTemplate(0, "Parent"));
    gcEntity* source = Placed(t);
    Fill(source, parent);
    // The number passed with the bytes selects the reader in the fuzz target, so it must agree
    // with the format written: 5 for a save, 6 for a network update.
    CheckOrWriteSeed(dir / "entity_save", SelectorSeed(5, Write(source)));
    CheckOrWriteSeed(dir / "entity_update", SelectorSeed(6, Write(source, gcReplicationVisitor::kUpdateWrite)));
    {
        // An entity a quarter of the way along a navigation path: its
        // movement record holds the path's points.
        NavPoolScope navigation;
        gcEntity* follower = Placed(t);
        gcEntityControllerCommonState* state = follower->GetCommonControllerState();
        // The fixed GUID keeps the path's key the same from run to run; a key that changed would
        // change the bytes of the seed. The three points are filled in next.
        ASSERT_TRUE(state->m_navPath.Create(cGUID(0x5EED, 2), 3));
        ePath* path = state->m_navPath.Get();
        for (int i = 0; i < 3; ++i)
            path->m_points[0][i].frame.position = mVec3(2.0f * static_cast<float>(i), 1.0f, 0.5f);
        // The distances depend on the points, so they are worked out after all three are in place.
        // The points lie on a straight line with x at 0, 2 and 4.
        path->CalculateDistances(-1);
        state->m_pathController.Reset(cHandleT<ePath>(path), mVec3(0.0f, 1.0f, 0.5f), 0.25f, 1.0f, false, false);
        // The flag marks the path as being followed. It is set after the path and its controller
        // are complete, and before either seed is written.
        state->m_flags |= gcEntityControllerCommonState::kFollowingPath;
        CheckOrWriteSeed(dir / "entity_save_nav_path", SelectorSeed(5, Write(follower)));
        CheckOrWriteSeed(dir / "entity_update_nav_path",
                         SelectorSeed(6, Write(follower, gcReplicationVisitor::kUpdateWrite)));
        // The follower stays in the world after this block, while the navigation scope ends with
        // it. The path is therefore released here, before the scope goes away.
        state->m_navPath.Clear();
    }
    // Again a fixed GUID, because the spawn record holds the entity's key. The second number
    // differs from the path's, so the two keys do not collide.
    gcEntity* spawned = Spawn(t, cGUID(0x5EED, 1));
    ASSERT_NE(spawned, nullptr);
    spawned->GetVariables()[0][0] = 1.5f;
    std::vector<uint8_t> buffer(16384);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    gcReplicationVisitor writer(gcReplicationVisitor::kMemCardWrite, &out);
    gcEntity::MemoryCardReplicateDynamic(writer, 0);
    gcEntity::MemoryCardReplicateDynamic(writer, 1);
    // Cutting the buffer to the bytes written keeps the unused rest of the 16384 out of the seed.
    buffer.resize(static_cast<size_t>(out.NumBytesWritten()));
    CheckOrWriteSeed(dir / "spawned_entities", SelectorSeed(7, buffer));
}
} // namespace

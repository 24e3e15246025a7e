// The entity appearance actions on placed entities of the action scene:
// skins and their sets by index, from another entity or from a reference;
// the model's scale on chosen axes; one material variable with its update
// flag; the sub-geometry ops on curve, particle and child-model
// controllers; and the stored forms of the four actions.
#include "core/cMemPool.h"
#include "core/dcast.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/geom/eDynamicGeom.h"
#include "engine/material/eSkin.h"
#include "game/action/gcDoEntitySetMaterialVariable.h"
#include "game/action/gcDoEntitySetScale.h"
#include "game/action/gcDoEntitySetSkin.h"
#include "game/action/gcDoEntitySubGeomOp.h"
#include "game/entity/gcDynamicModelController.h"
#include "game/entity/gcGeomCurveController.h"
#include "game/entity/gcParticleSystemController.h"
#include "game/value/gcValNumber.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/game/action/ActionRecordParts.h"
#include "tests/game/action/EntityActionSceneTest.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace gcEntityAppearanceActionsTestNs
{
namespace
{
using Entity = EntityActionScene::Entity;
using Operand = std::optional<float>;
// The scale expected for operands that give no usable factor. It is compared exactly, so it must
// be the same float as the lower limit in the action.
constexpr float kMinScale = 0.00001f;
// Used as an operand and not as an expected value, since NaN compares unequal even to itself.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

using EntityAppearanceTest = EntityActionSceneTest;

// What a skin change can alter, gathered so that one comparison covers it. The skin is compared by
// address, so two skins with equal content still differ. A model without a skin has null and -1
// for its three sets.
struct SkinState
{
    const eSkin* skin;
    int materialSet;
    int surfaceSet;
    int maskSet;
    bool operator==(const SkinState&) const = default;
};
SkinState StateOf(const eDynamicModel& model)
{
    return {model.GetSkin().Get(), model.GetMaterialSetIndex(), model.GetSurfaceSetIndex(),
            model.GetCollisionMaskSetIndex()};
}
// Lets a failed comparison print the skin and its sets instead of raw bytes. It must stay in the
// namespace of SkinState, where the test library finds it by argument type.
std::ostream& operator<<(std::ostream& out, const SkinState& s)
{
    return out << "{skin " << s.skin << ", sets " << s.materialSet << " " << s.surfaceSet << " " << s.maskSet << "}";
}
} // namespace

// Each case starts from template skin 0 with sets 1, 1, 1 (or the skin
// outside the template's list, where named). Empty index operands keep the
// model's current index; a negative skin index keeps the skin by handle.
TEST_F(EntityAppearanceTest, SkinsComeByIndexFromAnotherEntityOrByReference)
{
    Entity& entity = scene.Placed(mVec3::Zero());
    const std::vector<eSkin*> skins = scene.Skins(entity, 2, 3);
    // A skin that is not in the template's list, so it has no index and can be kept or passed on
    // only by handle.
    eSkin* loose = scene.Skin(3);
    Entity& other = scene.Placed(mVec3(1, 0, 0));
    // The other entity wears it with sets 0, 0, 0 while the target starts from 1, 1, 1. The
    // expected {loose, 1, 2, 1} therefore shows that the skin comes from the other entity and the
    // sets do not.
    other.GetModel()->SetSkin(cHandleT<eSkin>(loose), 0, 0, 0);
    ASSERT_TRUE(scene.Ok());
    // The case table below reads skins[0] and skins[1], so the size is checked before it is built.
    ASSERT_EQ(skins.size(), 2u);

    struct Case
    {
        const char* name;
        int32_t mode;
        // Empty leaves the operand without a value, which means keep the current index; 0 selects
        // set 0.
        Operand skin, material, surface, mask;
        const gcEntity* otherEntity;
        const eSkin* reference;
        // Starts the row with the skin outside the list instead of skin 0.
        bool startLoose;
        float result;
        SkinState expected;
        Entity* target = nullptr;
    };
    // The two ways of finding nothing differ: mode 1 without another entity answers 0 and changes
    // nothing, while mode 2 with an empty reference answers 1 and takes the skin away. An index of
    // 1.9 becomes 1, and an unlisted mode answers 1 without any change.
    const Case cases[] = {
        {"index -1 keeps the skin, applies the sets", 0, -1.0f, 2.0f, 0.0f, 2.0f, nullptr, nullptr, false, 1.0f,
         {skins[0], 2, 0, 2}},
        {"all empty re-select skin 0 and its sets", 0, {}, {}, {}, {}, nullptr, nullptr, false, 1.0f,
         {skins[0], 1, 1, 1}},
        {"all empty keep a skin outside the list by handle", 0, {}, {}, {}, {}, nullptr, nullptr, true, 1.0f,
         {loose, 1, 1, 1}},
        {"index 1, one set given", 0, 1.0f, 0.0f, {}, {}, nullptr, nullptr, false, 1.0f, {skins[1], 0, 1, 1}},
        {"index truncated toward zero", 0, 1.9f, {}, {}, {}, nullptr, nullptr, false, 1.0f, {skins[1], 1, 1, 1}},
        {"another entity's skin with the target's sets", 1, {}, {}, 2.0f, {}, &other, nullptr, false, 1.0f,
         {loose, 1, 2, 1}},
        {"no other entity", 1, {}, {}, {}, {}, nullptr, nullptr, false, 0.0f, {skins[0], 1, 1, 1}},
        {"by reference", 2, {}, 0.0f, {}, {}, nullptr, skins[1], false, 1.0f, {skins[1], 0, 1, 1}},
        {"a reference to nothing gives no skin", 2, {}, {}, {}, {}, nullptr, nullptr, false, 1.0f,
         {nullptr, -1, -1, -1}},
        {"a mode not listed", 7, 1.0f, {}, {}, {}, nullptr, nullptr, false, 1.0f, {skins[0], 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        eDynamicModel& model = *entity.GetModel();
        // All rows share one model, so its state is set again here and does not depend on the row
        // before.
        if (c.startLoose)
            model.SetSkin(cHandleT<eSkin>(loose), 1, 1, 1);
        else
            model.SetSkin(0, 1, 1, 1);
        auto* a = Make<gcDoEntitySetSkin>();
        Explicit(a->m_entity, &entity);
        a->m_nMode = c.mode;
        Set(a->m_skinIndex, c.skin);
        Set(a->m_materialSetIndex, c.material);
        Set(a->m_surfaceSetIndex, c.surface);
        Set(a->m_collisionMaskSetIndex, c.mask);
        Explicit(a->m_otherEntity, c.otherEntity);
        // Filled in every row, mostly with a null handle. In modes 0 and 1 the reference must be
        // ignored, or those rows would lose their skin.
        a->m_skin.GetHelper().m_primary = gcDesiredObjectHelper::kExplicit;
        a->m_skin.GetHelper().m_explicit = cHandle(c.reference);
        EXPECT_EQ(Run(a), c.result);
        EXPECT_EQ(StateOf(model), c.expected);
    }
    // Another machine's entity is left alone.
    scene.Remote(entity);
    entity.GetModel()->SetSkin(0, 1, 1, 1);
    auto* a = Make<gcDoEntitySetSkin>();
    Explicit(a->m_entity, &entity);
    // Skin 1 exists and the model has skin 0, so an action that went ahead would be seen in the
    // index.
    Set(a->m_skinIndex, 1.0f);
    EXPECT_EQ(Run(a), 0.0f);
    EXPECT_EQ(entity.GetModel()->GetSkinIndex(), 0);
}

// The factor is at least 0.00001 (empty, negative, NaN and infinite
// operands give that); the three axis bits are replaced, the geometry's
// other flags kept.
TEST_F(EntityAppearanceTest, ScaleReplacesTheAxesAndKeepsTheFactorPositive)
{
    Entity& entity = scene.Placed(mVec3::Zero());
    eDynamicModel& model = *entity.GetModel();
    struct Case
    {
        Operand scale;
        // 0 to 6 are the listed choices; other numbers, here 9 and -1, act like 0.
        int32_t axes;
        float factor;
        unsigned bits;
    };
    // The bits 0x20, 0x40 and 0x80 stand for one axis each. Axes 1 to 3 select one of them, 4
    // gives 0x60, 5 gives 0xC0 and 6 gives 0xA0, the three pairs; 0 and unlisted numbers give all
    // of them, 0xE0. Positive infinity falls to the lower limit like the negative values and is
    // not taken as a large factor.
    const Case cases[] = {
        {2.5f, 0, 2.5f, 0xE0},     {3.0f, 1, 3.0f, 0x20},    {{}, 2, kMinScale, 0x40},
        {-4.0f, 3, kMinScale, 0x80}, {kNaN, 4, kMinScale, 0x60}, {kInf, 5, kMinScale, 0xC0},
        {-kInf, 6, kMinScale, 0xA0}, {0.5f, 9, 0.5f, 0xE0},     {0.5f, -1, 0.5f, 0xE0},
    };
    for (const Case& c : cases)
    {
        // The -99 is the mark of an empty operand in the failure message and does not reach the
        // action.
        SCOPED_TRACE(testing::Message() << "scale " << (c.scale ? *c.scale : -99.0f) << " axes " << c.axes);
        // Factor 7 occurs in no row, so every row has to write the factor, and starting from all
        // three axis bits shows that unselected ones are cleared.
        model.SetScale(7.0f, 0xE0);
        // Taken after the starting scale is set and before the action runs, so a later difference
        // is the action's doing.
        const unsigned others = model.GetGeomFlags() & ~eGeom::kFlagScaleAxes;
        auto* a = Make<gcDoEntitySetScale>();
        Explicit(a->m_entity, &entity);
        Set(a->m_scale, c.scale);
        a->m_nAxes = c.axes;
        EXPECT_EQ(Run(a), 1.0f);
        EXPECT_EQ(model.GetScale(), c.factor);
        EXPECT_EQ(model.GetGeomFlags() & eGeom::kFlagScaleAxes, c.bits);
        EXPECT_EQ(model.GetGeomFlags() & ~eGeom::kFlagScaleAxes, others);
    }
    // Axes 1 after axes 0: Y and Z are no longer scaled.
    auto* all = Make<gcDoEntitySetScale>();
    Explicit(all->m_entity, &entity);
    Set(all->m_scale, 2.0f);
    auto* x = Make<gcDoEntitySetScale>();
    Explicit(x->m_entity, &entity);
    Set(x->m_scale, 2.0f);
    x->m_nAxes = 1;
    EXPECT_EQ(Run(all), 1.0f);
    EXPECT_EQ(Run(x), 1.0f);
    // The bits are replaced, not combined: 0xE0 followed by axes 1 leaves 0x20, where adding bits
    // would have left 0xE0.
    EXPECT_EQ(model.GetGeomFlags() & eGeom::kFlagScaleAxes, gcDoEntitySetScale::kAxisX);
    // Without a locally controlled target nothing is scaled.
    scene.Remote(entity);
    // A factor other than the 2 in place, so that a scale applied in spite of the remote entity
    // would show.
    Set(all->m_scale, 9.0f);
    EXPECT_EQ(Run(all), 0.0f);
    EXPECT_EQ(model.GetScale(), 2.0f);
}

// One component changes, and only a change raises the material-variable
// update flag; an index outside 0-3 changes nothing. Every case answers 1.
TEST_F(EntityAppearanceTest, MaterialVariableSetsOneComponentAndFlagsOnlyAChange)
{
    struct Case
    {
        int32_t index;
        Operand value;
        mVec4 expected;
        // Whether the action must raise the update flag, which depends on the stored component
        // really changing.
        bool flagged;
    };
    // The variables start at zero, so writing 0 to component 2 changes nothing and raises no flag.
    // An empty operand has the same outcome. Indices 4 and -1 lie just outside the four components
    // and must not write beside them.
    const Case cases[] = {
        {0, 0.5f, mVec4(0.5f, 0, 0, 0), true},  {3, -2.0f, mVec4(0, 0, 0, -2.0f), true},
        {2, 0.0f, mVec4(0, 0, 0, 0), false},    {1, {}, mVec4(0, 0, 0, 0), false},
        {4, 1.0f, mVec4(0, 0, 0, 0), false},    {-1, 1.0f, mVec4(0, 0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        // A new entity for each row, so that neither a component nor a flag is left over from the
        // row before.
        Entity& entity = scene.Placed(mVec3::Zero());
        eDynamicModel& model = *entity.GetModel();
        // The geometry's own update takes the pending work (a new model
        // has its material variables pending).
        model.eDynamicGeom::Update(0, 0);
        // With no work pending at the start, a flag seen after the run was raised by the action.
        ASSERT_EQ(model.GetUpdateFlags(), 0u);
        auto* a = Make<gcDoEntitySetMaterialVariable>();
        Explicit(a->m_entity, &entity);
        Set(a->m_value, c.value);
        a->m_nIndex = c.index;
        EXPECT_EQ(Run(a), 1.0f);
        EXPECT_EQ(model.GetMaterialVariables(), c.expected);
        EXPECT_EQ((model.GetUpdateFlags() & eDynamicGeom::kUpdateMaterialVariables) != 0, c.flagged);
    }
    // The same value again raises nothing.
    Entity& entity = scene.Placed(mVec3::Zero());
    eDynamicModel& model = *entity.GetModel();
    // Setting the variables directly raises the flag as well, so the update after it clears the
    // pending work before the flags are recorded.
    model.SetMaterialVariables(mVec4(0, 0.75f, 0, 0));
    model.eDynamicGeom::Update(0, 0);
    const uint32_t flags = model.GetUpdateFlags();
    auto* a = Make<gcDoEntitySetMaterialVariable>();
    Explicit(a->m_entity, &entity);
    Set(a->m_value, 0.75f);
    a->m_nIndex = 1;
    EXPECT_EQ(Run(a), 1.0f);
    EXPECT_EQ(model.GetUpdateFlags(), flags);
    scene.Remote(entity);
    // Differs from the 0.75 in place; the y component would become 0.25 if the remote entity were
    // changed.
    Set(a->m_value, 0.25f);
    EXPECT_EQ(Run(a), 0.0f);
    EXPECT_EQ(model.GetMaterialVariables().y, 0.75f);
}

// Each op against each controller kind (0 a curve, 1 particles, 2 a child
// model): an op for another kind does nothing and still answers 1; no
// controller at the index answers 0.
TEST_F(EntityAppearanceTest, SubGeomOpsActOnTheirControllerKindOnly)
{
    gcEntityTemplate* t = scene.AppearanceTemplate();
    ASSERT_TRUE(scene.Ok());
    Entity& target = scene.Placed(mVec3(5, 0, 0));
    // Added after the node the model already has, so it gets index 1, the number checked for op 2
    // below.
    target.Model().AddNode("muzzle", mOCS::Identity());
    ePoint* point = scene.Point(mOCS::Identity());
    // Fills all the operands whatever the op, so an op that uses another op's operand has
    // something to act on and is noticed. The point and the target are captured by reference and
    // are the same for all the actions built here.
    const auto build = [&](Entity& entity, Operand index, int32_t op, Operand value, Operand seconds) {
        auto* a = Make<gcDoEntitySubGeomOp>();
        Explicit(a->m_entity, &entity);
        Set(a->m_subGeomIndex, index);
        a->m_nOp = op;
        Set(a->m_value, value);
        Set(a->m_time, seconds);
        a->m_point.GetHelper().m_explicit = cHandle(point);
        Explicit(a->m_targetEntity, &target);
        a->m_targetNode = cName("muzzle");
        return a;
    };
    // Thirty combinations of controller and op. Op 9 lies past the last one with an effect and
    // must change nothing while still answering 1.
    for (int index = 0; index < 3; ++index)
        for (int32_t op = 0; op <= 9; ++op)
        {
            SCOPED_TRACE(testing::Message() << "index " << index << " op " << op);
            // Fade, targets, birth rate and the spawn request stay on a controller once set, so
            // each combination gets an entity of its own.
            Entity& entity = scene.PlacedOf(t, mVec3::Zero());
            ASSERT_EQ(entity.GetNumSubGeoms(), 3);
            gcSubGeomController* c = entity.GetSubGeomController(index);
            ASSERT_NE(c, nullptr);
            auto* particles = dcast<gcParticleSystemController*>(c);
            const bool isModel = c->IsA(gcDynamicModelController::Type());
            // Ties the index to the kind of controller: 1 is the particle system and 2 the child
            // model. The expectations below depend on this order in the template.
            ASSERT_EQ(particles != nullptr, index == 1);
            ASSERT_EQ(isModel, index == 2);
            eDynamicGeom* geom = c->GetGeom();
            ASSERT_NE(geom, nullptr);
            const float fadeBefore = c->GetFade();
            // A known start: factor 1 on all axes, which a combination that does not scale must
            // leave as it is.
            geom->SetScale(1.0f, 0xE0);
            // The extra half checks that the index is truncated: 0.5, 1.5 and 2.5 mean 0, 1 and 2.
            // Op 3 gets -1 to reach the lower limit of the scale; the others get 2.
            EXPECT_EQ(Run(build(entity, static_cast<float>(index) + 0.5f, op, op == 3 ? -1.0f : 2.0f, 0.001f)),
                      1.0f);
            EXPECT_EQ(c->GetFade(), op == 0 ? 2.0f : fadeBefore) << "0.001 s is 0 ticks: the fade lands at once";
            // Ops 3 to 6 scale, and they do so on the child model alone. A curve or particle
            // controller keeps factor 1 and all its axes.
            const bool scaled = isModel && op >= 3 && op <= 6;
            // Indexed by op - 3: op 3 scales all axes, and ops 4, 5 and 6 one axis each.
            static const unsigned kBits[] = {0xE0, 0x20, 0x40, 0x80};
            EXPECT_EQ(geom->GetScale(), scaled ? (op == 3 ? kMinScale : 2.0f) : 1.0f);
            // The table is read only when scaled is true, which keeps op - 3 within 0 to 3; for op
            // 0 it would be -3.
            EXPECT_EQ(geom->GetGeomFlags() & eGeom::kFlagScaleAxes, scaled ? kBits[op - 3] : 0xE0u);
            if (particles)
            {
                EXPECT_EQ(particles->GetTarget().m_point.Get(), op == 1 ? point : nullptr);
                EXPECT_EQ(particles->GetTarget().m_entity.Get(), op == 2 ? &target : nullptr);
                // The node index has a meaning only with an entity target, so it is checked for op
                // 2 alone.
                if (op == 2)
                {
                    EXPECT_EQ(particles->GetTarget().m_nNode, 1);
                }
                // -1 is the rate of a controller that has been given none; op 7 replaces it with
                // the value operand.
                EXPECT_EQ(particles->GetBirthRate(), op == 7 ? 2.0f : -1.0f);
                EXPECT_EQ(particles->IsSpawnRequested(), op == 8);
            }
        }
    Entity& entity = scene.PlacedOf(t, mVec3::Zero());
    gcSubGeomController* c = entity.GetSubGeomController(0);
    // A fade over time steps toward the value; the time is read before it.
    EXPECT_EQ(Run(build(entity, 0.0f, 0, 0.0f, 2.0f)), 1.0f);
    // No update runs between the action and these checks, so the target is already 0 while the
    // fade is still 1.
    EXPECT_EQ(c->GetFadeTarget(), 0.0f);
    EXPECT_EQ(c->GetFade(), 1.0f);
    // No controller at the index, or no local entity.
    for (Operand index : {Operand(3.0f), Operand(-1.0f)})
        EXPECT_EQ(Run(build(entity, index, 0, 0.5f, {})), 0.0f);
    scene.Remote(entity);
    EXPECT_EQ(Run(build(entity, 0.0f, 0, 0.5f, {})), 0.0f);
    // Still the 0 set by the first action; neither the wrong indices nor the remote entity let the
    // 0.5 through.
    EXPECT_EQ(c->GetFadeTarget(), 0.0f);
}

namespace
{
using W = ObjectFileWriter;

using ActionRecordParts::CommonRef;
using ActionRecordParts::EntityRef;
using ActionRecordParts::Held;
using ActionRecordParts::Number;

// Adds nothing to its base; it gives the tests of stored records a suite apart from those that run
// the actions in a scene.
class EntityAppearanceReadTest : public ActionReadFixture
{
};
} // namespace

// Versions 6 to 9: the surface set from 8; the skin as a bare handle at 6
// (an explicit reference to it), as a reference from 7; the obsolete
// operand at 6 to 8, read in the action's pool and gone with nothing kept.
TEST_F(EntityAppearanceReadTest, SkinRecordsOfEveryVersion)
{
    // The handle written at version 6 refers to this object, so it must exist before the record is
    // read.
    const eSkin* stored = Make<eSkin>("stored skin");
    ASSERT_NE(stored, nullptr);
    // Versions 5 and 10 lie just outside the accepted range and must give no action at all, rather
    // than one that is partly filled.
    for (uint32_t version = 5; version <= 10; ++version)
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        // All fields are filled whatever the version. The number operands hold 1, 2, 3, 4 and 99,
        // so a value read into the wrong operand is noticed.
        ActionWriter::EntitySetSkin w;
        w.version = version;
        w.entity = EntityRef(2);
        w.skinIndex = Number(1.0f);
        w.materialSet = Number(2.0f);
        w.surfaceSet = Number(3.0f);
        w.maskSet = Number(4.0f);
        w.otherEntity = EntityRef(3);
        // Two forms of the skin are supplied: this bare handle for version 6 and the reference
        // with source 4 below for version 7 on. The checks after reading tell which one was used.
        w.skinHandle = [stored](W& out) { RefWriter::Handle(out, Stored(stored)); };
        w.skin = CommonRef(4, 2);
        w.mode = 2;
        w.obsolete = Number(99.0f);
        auto* a = Read<gcDoEntitySetSkin>([&](W& out) { ActionWriter::EntitySetSkinNode(out, w); });
        if (version < 6 || version > 9)
        {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_entity.GetHelper().m_primary, 2);
        EXPECT_EQ(Held(a->m_skinIndex), 1.0f);
        EXPECT_EQ(Held(a->m_materialSetIndex), 2.0f);
        // At versions 6 and 7 the operand stays empty, which for the running action means that the
        // model keeps its surface set.
        if (version >= 8)
            EXPECT_EQ(Held(a->m_surfaceSetIndex), 3.0f);
        else
            EXPECT_EQ(a->m_surfaceSetIndex.GetValue(), nullptr);
        // Also holds for the versions without a surface set, so leaving that field out does not
        // shift the ones read after it.
        EXPECT_EQ(Held(a->m_collisionMaskSetIndex), 4.0f);
        EXPECT_EQ(a->m_otherEntity.GetHelper().m_primary, 3);
        EXPECT_EQ(a->m_skin.GetHelper().m_primary,
                  version == 6 ? gcDesiredObjectHelper::kExplicit : static_cast<gcDesiredObjectHelper::gcPrimary>(4));
        // From version 7 on the reference names source 4 and carries no explicit object, hence
        // null.
        EXPECT_EQ(a->m_skin.GetHelper().m_explicit.Get(), version == 6 ? stored : nullptr);
        // What the action holds was read in its pool, and nothing of the
        // obsolete operand is kept.
        EXPECT_EQ(cMemPool::GetPoolFromPtr(a->m_skinIndex.GetValue()), cMemPool::GetPoolFromPtr(a));
        EXPECT_EQ(a->m_nMode, 2);
    }
}

// Scale and material variable at 4 only; the sub-geometry op at 2 only,
// its node name lower-cased.
TEST_F(EntityAppearanceReadTest, ScaleMaterialVariableAndSubGeomRecords)
{
    // Versions 3 and 5 are the neighbours of the single accepted version, so both sides of the
    // check are tried for both actions.
    for (uint32_t version = 3; version <= 5; ++version)
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        ActionWriter::EntitySetScale scale;
        scale.version = version;
        scale.entity = EntityRef(2);
        scale.scale = Number(1.5f);
        scale.axes = 6;
        auto* s = Read<gcDoEntitySetScale>([&](W& out) { ActionWriter::EntitySetScaleNode(out, scale); });
        ActionWriter::EntitySetMaterialVariable variable;
        variable.version = version;
        variable.entity = EntityRef(3);
        variable.value = Number(0.25f);
        variable.index = 3;
        auto* v = Read<gcDoEntitySetMaterialVariable>(
            [&](W& out) { ActionWriter::EntitySetMaterialVariableNode(out, variable); });
        if (version != 4)
        {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(v, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(s->m_entity.GetHelper().m_primary, 2);
        EXPECT_EQ(Held(s->m_scale), 1.5f);
        EXPECT_EQ(s->m_nAxes, 6);
        EXPECT_EQ(v->m_entity.GetHelper().m_primary, 3);
        EXPECT_EQ(Held(v->m_value), 0.25f);
        EXPECT_EQ(v->m_nIndex, 3);
    }
    // The same pattern around version 2: 1 and 3 must be refused.
    for (uint32_t version = 1; version <= 3; ++version)
    {
        SCOPED_TRACE(testing::Message() << "sub-geometry version " << version);
        ActionWriter::EntitySubGeomOp w;
        w.version = version;
        w.entity = EntityRef(2);
        w.subGeomIndex = Number(1.0f);
        w.point = CommonRef(7, 1);
        w.targetEntity = EntityRef(3);
        // Upper-case letters on purpose: the action is expected to hold muzzle_l, so the
        // lower-casing happens while the record is read.
        w.targetNode = "Muzzle_L";
        w.op = 8;
        w.value = Number(4.0f);
        w.time = Number(0.5f);
        auto* a = Read<gcDoEntitySubGeomOp>([&](W& out) { ActionWriter::EntitySubGeomOpNode(out, w); });
        if (version != 2)
        {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_entity.GetHelper().m_primary, 2);
        EXPECT_EQ(Held(a->m_subGeomIndex), 1.0f);
        // The reference was written with source 7, which comes back as the explicit one.
        EXPECT_EQ(a->m_point.GetHelper().m_primary, gcDesiredObjectHelper::kExplicit);
        EXPECT_EQ(a->m_targetEntity.GetHelper().m_primary, 3);
        EXPECT_EQ(a->m_targetNode, cName("muzzle_l"));
        EXPECT_EQ(a->m_nOp, 8);
        EXPECT_EQ(Held(a->m_value), 4.0f);
        EXPECT_EQ(Held(a->m_time), 0.5f);
    }
}
} // namespace gcEntityAppearanceActionsTestNs

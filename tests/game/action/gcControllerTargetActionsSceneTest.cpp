// The attractor and curve target actions on placed entities: attractors
// of entities whose controllers share a state (a node named by a name and
// an index, a node by index alone, clearing, a missing attracting entity),
// and the curve and particle sub-geometries of an entity.
#include "engine/world/ePoint.h"
#include "game/action/gcDoEntitySetAttractor.h"
#include "game/action/gcDoEntitySetGeomCurveTarget.h"
#include "game/entity/gcGeomCurveController.h"
#include "game/entity/gcParticleSystemController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestReferences.h"

#include <gtest/gtest.h>

namespace
{
// Run hands the same action a fresh event frame on each call, so one test can change the action's
// fields step by step and see which entity, node or nothing ends up in the attracted entity's
// controller state.
class SetAttractorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp here with action still null, which the delete in
        // TearDown accepts.
        ASSERT_TRUE(scene.Ok());
        action = static_cast<gcDoEntitySetAttractor*>(gcDoEntitySetAttractor::New(scene.Pool(), nullptr));
        // The frame's self object is attracted to object 1.
        action->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
        action->m_attractor.GetHelper().m_primary = static_cast<gcDesiredEntityHelper::gcPrimary>(2);
    }
    // This runs before the scene member is destroyed, so the action goes while the pool it came
    // from still exists.
    void TearDown() override { delete action; }

    float Run(gcEntity* self, gcEntity* attractor)
    {
        scene.params = gcEventParams(self, attractor);
        // Starting at 0 means a checked answer of 1 has to come from Evaluate.
        float result = 0.0f;
        scene.Run([&] { result = action->Evaluate(); });
        return result;
    }

    EntityActionScene scene;
    gcDoEntitySetAttractor* action = nullptr;
};

TEST_F(SetAttractorTest, NamesAndIndicesPickTheNode)
{
    auto& self = scene.Placed(mVec3(0, 0, 0));
    auto& target = scene.Placed(mVec3(5, 0, 0));
    target.Model().AddNode("hand", mOCS::Identity());
    const int hand3 = target.Model().AddNode("hand3", mOCS::Identity());
    gcEntityControllerCommonState* state = self.GetCommonControllerState();
    ASSERT_NE(state, nullptr);

    action->m_attractorNode = cName("hand");
    // The index truncates to 3 and joins the name, giving "hand3". The plain "hand" node also
    // exists, so an ignored index would pick a different node.
    action->m_attractorNodeIndex.SetValue(RefBuild::Constant(scene.Pool(), 3.7f));
    EXPECT_EQ(Run(&self, &target), 1.0f);
    EXPECT_EQ(state->m_attractorEntity.Get(), &target);
    EXPECT_EQ(state->m_attractorNode, hand3) << "hand3";

    // The index alone names the node by number.
    action->m_attractorNode = cName();
    // The index operand still holds 3.7, so with the name gone the stored number is 3 itself.
    EXPECT_EQ(Run(&self, &target), 1.0f);
    EXPECT_EQ(state->m_attractorNode, 3);

    // A missing attracting entity changes nothing and still answers 1.
    EXPECT_EQ(Run(&self, nullptr), 1.0f);
    EXPECT_EQ(state->m_attractorEntity.Get(), &target);

    // Clearing names no entity, also when the action names one.
    action->m_nAttractorMode = gcDoEntitySetAttractor::kClear;
    EXPECT_EQ(Run(&self, &target), 1.0f);
    // The frame still offers the target as object 1, so the null here comes from the mode and not
    // from an unresolved entity.
    EXPECT_EQ(state->m_attractorEntity.Get(), nullptr);
    EXPECT_EQ(state->m_attractorNode, -1);

    // Another mode does nothing.
    state->SetAttractor(&target, 2);
    action->m_nAttractorMode = 2;
    EXPECT_EQ(Run(&self, &target), 1.0f);
    EXPECT_EQ(state->m_attractorNode, 2);
}

TEST(SetGeomCurveTargetTest, OnlyACurveControllerAtTheIndexTakesTheTarget)
{
    EntityActionScene scene;
    gcEntityTemplate* t = scene.CurveAndParticleTemplate();
    ASSERT_TRUE(scene.Ok());
    auto& entity = scene.PlacedOf(t, mVec3(0, 0, 0));
    auto& target = scene.Placed(mVec3(5, 0, 0));
    target.Model().AddNode("muzzle", mOCS::Identity());
    ASSERT_EQ(entity.GetNumSubGeoms(), 2);
    gcSubGeomController* at0 = entity.GetSubGeomController(0);
    ASSERT_NE(at0, nullptr);
    // The exact type is checked first because the static_cast below relies on it.
    ASSERT_TRUE(at0->IsExactlyA(gcGeomCurveController::Type()));
    auto* curve = static_cast<gcGeomCurveController*>(at0);
    ASSERT_NE(entity.GetSubGeomController(1), nullptr);
    EXPECT_TRUE(entity.GetSubGeomController(1)->IsA(gcParticleSystemController::Type()));

    auto* action = static_cast<gcDoEntitySetGeomCurveTarget*>(gcDoEntitySetGeomCurveTarget::New(scene.Pool(), nullptr));
    action->m_targetEntity.GetHelper().m_primary = static_cast<gcDesiredEntityHelper::gcPrimary>(2);
    action->m_targetNode = cName("muzzle");
    // Self becomes object 0 and the target is object 1 in each frame, so passing null for self
    // removes only the entity that owns the curve.
    const auto run = [&](gcEntity* self) {
        scene.params = gcEventParams(self, &target);
        float result = 0.0f;
        scene.Run([&] { result = action->Evaluate(); });
        return result;
    };
    // This is a copy, so it keeps the earlier target while the loop compares against the live
    // controller.
    const gcSubGeomTarget before = curve->GetTarget();
    // Index 1 is the particle controller, 2 lies past the two sub-geometries and -1 lies below
    // them.
    for (int index : {1, 2, -1})
    {
        SCOPED_TRACE(index);
        action->m_nSubGeom = index;
        EXPECT_EQ(run(&entity), 0.0f);
        EXPECT_EQ(curve->GetTarget().m_entity, before.m_entity);
    }
    action->m_nSubGeom = 0;
    // The index is valid by now, so the 0 comes from the missing entity alone.
    EXPECT_EQ(run(nullptr), 0.0f);
    EXPECT_EQ(run(&entity), 1.0f);
    EXPECT_EQ(curve->GetTarget().m_nKind, gcSubGeomTarget::kEntityNode);
    EXPECT_EQ(curve->GetTarget().m_entity.Get(), &target);
    EXPECT_EQ(curve->GetTarget().m_nNode, 1);

    ePoint* point = scene.Point(mOCS::Identity());
    // The node name stays set on the action, yet the target kind switches to the point.
    action->m_nTargetMode = gcDoEntitySetGeomCurveTarget::kPoint;
    action->m_point.GetHelper().m_explicit = cHandle(point);
    EXPECT_EQ(run(&entity), 1.0f);
    EXPECT_EQ(curve->GetTarget().m_nKind, gcSubGeomTarget::kPoint);
    EXPECT_EQ(curve->GetTarget().m_point.Get(), point);
    delete action;
}
} // namespace

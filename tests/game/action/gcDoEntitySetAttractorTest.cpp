// The attractor action on placed entities whose controllers share a state:
// a node named by a name and an index, a node by index alone, clearing,
// and a missing attracting entity.
#include "game/action/gcDoEntitySetAttractor.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "tests/support/EntityActionScene.h"
#include "tests/support/TestReferences.h"

#include <gtest/gtest.h>

namespace
{
class SetAttractorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.Ok());
        action = static_cast<gcDoEntitySetAttractor*>(gcDoEntitySetAttractor::New(scene.Pool(), nullptr));
        // The frame's self object is attracted to object 1.
        action->m_entity.GetHelper().m_primary = gcDesiredEntityHelper::kParam0;
        action->m_attractor.GetHelper().m_primary = static_cast<gcDesiredEntityHelper::gcPrimary>(2);
    }
    void TearDown() override { delete action; }

    float Run(gcEntity* self, gcEntity* attractor)
    {
        scene.params = gcEventParams(self, attractor);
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
    action->m_attractorNodeIndex.SetValue(RefBuild::Constant(scene.Pool(), 3.7f));
    EXPECT_EQ(Run(&self, &target), 1.0f);
    EXPECT_EQ(state->m_attractorEntity.Get(), &target);
    EXPECT_EQ(state->m_attractorNode, hand3) << "hand3";

    // The index alone names the node by number.
    action->m_attractorNode = cName();
    EXPECT_EQ(Run(&self, &target), 1.0f);
    EXPECT_EQ(state->m_attractorNode, 3);

    // A missing attracting entity changes nothing and still answers 1.
    EXPECT_EQ(Run(&self, nullptr), 1.0f);
    EXPECT_EQ(state->m_attractorEntity.Get(), &target);

    // Clearing names no entity, also when the action names one.
    action->m_nAttractorMode = gcDoEntitySetAttractor::kClear;
    EXPECT_EQ(Run(&self, &target), 1.0f);
    EXPECT_EQ(state->m_attractorEntity.Get(), nullptr);
    EXPECT_EQ(state->m_attractorNode, -1);

    // Another mode does nothing.
    state->SetAttractor(&target, 2);
    action->m_nAttractorMode = 2;
    EXPECT_EQ(Run(&self, &target), 1.0f);
    EXPECT_EQ(state->m_attractorNode, 2);
}
} // namespace

#pragma once
// A test over the entity action scene: actions made in the scene's pool and
// deleted after the test, operands set to numbers, entity references made
// explicit, and an action evaluated inside a running scene.
#include "core/cHandle.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/value/gcValNumber.h"
#include "tests/support/EntityActionScene.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

class EntityActionSceneTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(scene.Ok()); }
    void TearDown() override
    {
        for (gcAction* action : m_actions)
            delete action;
    }

    template <class T>
    T* Make()
    {
        auto* a = static_cast<T*>(T::New(scene.Pool(), nullptr));
        m_actions.push_back(a);
        return a;
    }
    // An empty operand for nullopt, else a number (NaN and infinities too).
    static void Set(gcDesiredValue& operand, std::optional<float> value)
    {
        operand.SetValue(value ? new gcValNumber(nullptr, *value) : nullptr);
    }
    static void Explicit(gcDesiredEntity& reference, const gcEntity* entity)
    {
        reference.GetHelper().m_primary = gcDesiredEntityHelper::kExplicit;
        reference.GetHelper().m_explicit = cHandle(entity);
    }
    float Run(const gcAction* a)
    {
        float result = -1.0f;
        scene.Run([&] { result = a->Evaluate(); });
        return result;
    }

    EntityActionScene scene;
    std::vector<gcAction*> m_actions;
};

#pragma once
// A test over the entity action scene: actions made in the scene's pool and
// deleted after the test, operands set to numbers, entity references made
// explicit, and an action evaluated inside a running scene. A test that
// plays a network game by hand puts the network game's flags and client id
// back with RestoreNetGame (the scene's Remote puts them back itself).
#include "core/cHandle.h"
#include "game/net/gcNetGame.h"
#include "game/ref/gcDesiredEntity.h"
#include "game/ref/gcDesiredEntityHelper.h"
#include "game/ref/gcDesiredValue.h"
#include "game/script/gcAction.h"
#include "game/value/gcValNumber.h"
#include "tests/support/EntityActionScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

class EntityActionSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedNetFlags = gcNetGame::s_nFlags;
        m_savedClientId = gcNetGame::s_nClientId;
        ASSERT_TRUE(scene.Ok());
    }
    void TearDown() override
    {
        for (gcAction* action : m_actions)
            delete action;
    }
    // The network game's flags and client id as they were before the test.
    void RestoreNetGame() const
    {
        gcNetGame::s_nFlags = m_savedNetFlags;
        gcNetGame::s_nClientId = m_savedClientId;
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

private:
    uint32_t m_savedNetFlags = 0;
    int32_t m_savedClientId = 0;
};

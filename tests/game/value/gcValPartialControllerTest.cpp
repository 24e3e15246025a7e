// The values that reach an entity's partial controllers by name: whether it
// has one (and whether it is active), the look-at joint's explicit angles,
// and the partial-body variable that has no quantity. The entity has a
// skeletal model with two look-at definitions and controllers named by the
// entries of one enumeration.
#include "core/cEnumeration.h"
#include "core/cEnumerationEntry.h"
#include "engine/anim/eModelLookAtController.h"
#include "game/entity/gcIkController.h"
#include "game/entity/gcLookAtController.h"
#include "game/entity/gcPartialBodyController.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/value/gcValEntityPartialControllerVariable.h"
#include "game/value/gcValHasPartialController.h"
#include "game/value/gcValLookAtControllerVariable.h"
#include "game/net/gcNetGame.h"
#include "tests/game/entity/PartialKindsFixture.h"
#include "tests/support/TestReferences.h"

#include <vector>

namespace
{
using namespace PartialKindsTesting;

class PartialControllerValuesTest : public PartialKindsFixture
{
protected:
    // Name sources of the table rows besides an entry index.
    static constexpr int kEmptyName = -1;
    static constexpr int kAnyEntry = -2;

    void SetUp() override
    {
        PartialKindsFixture::SetUp();
        names = static_cast<cEnumeration*>(game->CreateObject(cEnumeration::Type(), cGUID(0x5F, 1), false, 0, false));
        ASSERT_NE(names, nullptr);
        names->SetEnumerationFlags(cEnumeration::kFlagSequentialIds);
        for (int i = 0; i < 4; ++i)
        {
            cEnumerationValue value;
            names->CreateSubObject(cEnumerationEntry::Type(), &value);
            entries.push_back(value);
        }
        netFlags = gcNetGame::s_nFlags;
        clientId = gcNetGame::s_nClientId;
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = netFlags;
        gcNetGame::s_nClientId = clientId;
        for (cBase* node : nodes)
            delete node;
        if (entity)
        {
            entity->GetModel()->ResetControllers();
            for (int i = entityTemplate->GetPartialControllerTemplates().GetSize() - 1; i >= 0; --i)
                entityTemplate->GetPartialControllerTemplates().Store(i, nullptr);
            entityTemplate->GetPartialControllerTemplates().RemoveAll();
            cManager::Remove(entity);
            delete entity;
        }
        PartialKindsFixture::TearDown();
    }

    // Controller templates in order, each with its name and its look-at
    // slot or body layer; then the entity that has them (all inactive).
    struct Kind
    {
        char kind; // 'L' look-at, 'I' IK, 'B' partial body
        int name;  // entry index
        int slot;
    };
    void EntityWith(const std::vector<Kind>& kinds)
    {
        for (size_t i = 0; i < kinds.size(); ++i)
        {
            gcPartialEntityControllerTemplate* t = nullptr;
            if (kinds[i].kind == 'L')
            {
                auto* l = NewTemplate<gcLookAtControllerTemplate>();
                l->SetLookAtIndex(kinds[i].slot);
                t = l;
            }
            else if (kinds[i].kind == 'I')
            {
                auto* k = NewTemplate<gcIkControllerTemplate>();
                k->SetIkIndex(kinds[i].slot);
                t = k;
            }
            else
            {
                auto* b = NewTemplate<gcPartialBodyControllerTemplate>();
                b->SetLayer(kinds[i].slot);
                t = b;
            }
            t->SetControllerName(entries[kinds[i].name]);
            entityTemplate->GetPartialControllerTemplates().InsertAt(static_cast<int>(i), t);
        }
        entity = MakeEntity(0x5D10, mVec3(0, 0, 0));
        ASSERT_EQ(entity->GetNumPartialControllers(), static_cast<int>(kinds.size()));
    }
    // The entity's controller at position i, in its order.
    gcPartialEntityController* At(int i)
    {
        const cEnumerationValue any(names, cSubHandleT<cEnumerationEntry>());
        gcPartialEntityController* at = nullptr;
        for (int n = 0; n <= i; ++n)
            at = entity->GetPartialController(any, at, nullptr, true);
        return at;
    }

    template <class T>
    T* Node()
    {
        auto* node = static_cast<T*>(T::New(&game.pool, nullptr));
        nodes.push_back(node);
        return node;
    }
    // Names entry index (or no name, or entry 0 of the enumeration), moved
    // by the offset when one is given.
    void Name(gcDesiredEnumerationEntry& name, int entry, const float* offset = nullptr)
    {
        if (entry == kEmptyName)
            return;
        name.GetSelector().m_source = gcDesiredEnumerationEntryHelper::kExplicit;
        name.GetSelector().m_value =
            entry == kAnyEntry ? cEnumerationValue(names, cSubHandleT<cEnumerationEntry>()) : entries[entry];
        if (offset)
            name.GetOffset().SetValue(RefBuild::Constant(&game.pool, *offset));
    }
    gcValLookAtControllerVariable* LookAtValue(int entry, int variable)
    {
        auto* value = Node<gcValLookAtControllerVariable>();
        Name(value->GetControllerName(), entry);
        value->SetVariable(variable);
        return value;
    }

    // Runs f in an event frame whose first object is on.
    template <class F>
    static void With(gcEntity* on, F f)
    {
        const gcEvent event;
        gcEventStackData data;
        gcEventParams params(on);
        gcEvent::gcStack frame(&event, params, data);
        f();
    }
    float Read(const gcValue& value, gcEntity* on)
    {
        float result = -1.0f;
        With(on, [&] { result = value.Evaluate(); });
        return result;
    }
    void Write(gcLValue& value, gcEntity* on, float v)
    {
        With(on, [&] { value.Set(v); });
    }
    // The entity as a copy another peer drives.
    void MakeRemote()
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagNetworkGame | gcNetGame::kFlagClient;
        gcNetGame::s_nClientId = 1;
        entity->SetEntityFlags(entity->GetEntityFlags() | gcEntity::kFlagNetReplicated);
        entity->SetNetClientId(2, 0);
    }
    eModelLookAtController& Joint(int index) { return entity->GetModel()->GetLookAtControllers()[index]; }

    cEnumeration* names = nullptr;
    std::vector<cEnumerationValue> entries;
    gcEntity* entity = nullptr;
    std::vector<cBase*> nodes;
    uint32_t netFlags = 0;
    int clientId = 0;
};

// Positions 0-2: a partial body named 1 (active), a look-at named 0
// (inactive), an IK named 0 (active). Nothing is named 3.
TEST_F(PartialControllerValuesTest, HasPartialControllerFindsByNameAndActivity)
{
    EntityWith({{'B', 1, 0}, {'L', 0, 0}, {'I', 0, 0}});
    At(0)->Activate(true, 0);
    At(2)->Activate(true, 0);
    ASSERT_TRUE(At(0)->IsActive());
    ASSERT_FALSE(At(1)->IsActive());

    struct Row
    {
        const char* what;
        int name;
        bool hasOffset;
        float offset;
        bool requireActive;
        float reads;
    };
    const Row rows[] = {
        {"present", 0, false, 0.0f, false, 1.0f},
        {"the first of the name is inactive", 0, false, 0.0f, true, 0.0f},
        {"active", 1, false, 0.0f, true, 1.0f},
        {"nothing of the name", 3, false, 0.0f, false, 0.0f},
        {"no name", kEmptyName, false, 0.0f, false, 0.0f},
        {"entry 0 finds the first of the enumeration", kAnyEntry, false, 0.0f, false, 1.0f},
        {"entry 0 takes the first, active", kAnyEntry, false, 0.0f, true, 1.0f},
        {"offset 1.9 moves to the next entry", 0, true, 1.9f, true, 1.0f},
        {"offset -0.5 truncates toward zero", 1, true, -0.5f, true, 1.0f},
        {"offset 2 from entry 1 names nothing held", 1, true, 2.0f, false, 0.0f},
        {"an offset past the enumeration names no entry", 1, true, 40.0f, false, 0.0f},
        {"an offset before its first entry names no entry", 0, true, -1.0f, false, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto* has = Node<gcValHasPartialController>();
        Name(has->GetControllerName(), row.name, row.hasOffset ? &row.offset : nullptr);
        has->SetRequireActive(row.requireActive);
        EXPECT_EQ(Read(*has, entity), row.reads);
        EXPECT_EQ(Read(*has, nullptr), 0.0f) << "no entity";
    }

    // The same value follows the controller being switched off and on.
    auto* active = Node<gcValHasPartialController>();
    Name(active->GetControllerName(), 1);
    active->SetRequireActive(true);
    At(0)->Activate(false, 0);
    EXPECT_EQ(Read(*active, entity), 0.0f);
    active->SetRequireActive(false);
    EXPECT_EQ(Read(*active, entity), 1.0f);
    // Entry 0 with the first controller switched off: the later active ones
    // are not looked at.
    auto* any = Node<gcValHasPartialController>();
    Name(any->GetControllerName(), kAnyEntry);
    any->SetRequireActive(true);
    EXPECT_EQ(Read(*any, entity), 0.0f);
}

// The look-at named 0 turns joint 0; the look-at named 1 has slot 2, past
// the model's two look-at definitions; 2 names a partial body.
TEST_F(PartialControllerValuesTest, LookAtAnglesAreSetInTheirSpaceAndReadFromTheJoint)
{
    EntityWith({{'L', 0, 0}, {'L', 1, 2}, {'B', 2, 0}});
    auto* look = static_cast<gcLookAtController*>(At(0));

    // Writes in order: a change of space zeroes the other angles.
    struct Step
    {
        int variable;
        float value;
        mVec3 target;
        bool world;
    };
    const Step steps[] = {
        {2, 45.0f, mVec3(45, 0, 0), true},   {3, 10.0f, mVec3(45, 10, 0), true}, {5, 7.0f, mVec3(45, 10, 7), true},
        {1, 5.0f, mVec3(0, 5, 0), false},    {0, 20.0f, mVec3(20, 5, 0), false}, {4, -3.0f, mVec3(20, 5, -3), false},
        {6, 99.0f, mVec3(20, 5, -3), false}, {-1, 9.0f, mVec3(20, 5, -3), false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.variable);
        Write(*LookAtValue(0, step.variable), entity, step.value);
        EXPECT_EQ(Joint(0).m_target, step.target);
        EXPECT_EQ(look->IsWorldLAEnabled(), step.world);
    }

    // Reads give the angles the joint has turned to, local and world alike.
    Joint(0).m_angles = mVec3(33, 12, 7);
    const float reads[] = {33, 12, 33, 12, 7, 7, 0};
    for (int variable = 0; variable < 7; ++variable)
        EXPECT_EQ(Read(*LookAtValue(0, variable), entity), reads[variable]) << variable;
    EXPECT_EQ(Read(*LookAtValue(0, 0), nullptr), 0.0f) << "no entity";

    // A slot past the definitions, a name of another kind, no name: 0.0 and
    // nothing written to either joint.
    Joint(1).m_angles = mVec3(8, 8, 8);
    for (int name : {1, 2, kEmptyName})
    {
        SCOPED_TRACE(name);
        for (int variable : {0, 2, 5})
        {
            EXPECT_EQ(Read(*LookAtValue(name, variable), entity), 0.0f);
            Write(*LookAtValue(name, variable), entity, 60.0f);
        }
        EXPECT_EQ(Joint(0).m_target, mVec3(20, 5, -3));
        EXPECT_EQ(Joint(1).m_target, mVec3(0, 0, 0));
        EXPECT_FALSE(look->IsWorldLAEnabled());
    }

    // Another peer's copy: reads still work, writes change nothing.
    MakeRemote();
    ASSERT_FALSE(entity->IsLocallyControlled());
    Write(*LookAtValue(0, 2), entity, 80.0f);
    EXPECT_EQ(Joint(0).m_target, mVec3(20, 5, -3));
    EXPECT_FALSE(look->IsWorldLAEnabled());
    EXPECT_EQ(Read(*LookAtValue(0, 0), entity), 33.0f);
}

// The partial-body variable names its controller but has no quantity.
TEST_F(PartialControllerValuesTest, PartialBodyVariablesReadZeroAndSetNothing)
{
    EntityWith({{'B', 0, 1}, {'L', 1, 0}});
    auto* body = At(0);
    body->Activate(true, 0);
    const uint16_t flags = body->GetFlags();
    auto* has = Node<gcValHasPartialController>();
    Name(has->GetControllerName(), 0);
    ASSERT_EQ(Read(*has, entity), 1.0f) << "the controller is there";

    for (int name : {0, 1})
        for (int variable : {0, 1, 2, 5, -1})
        {
            SCOPED_TRACE(variable);
            auto* value = Node<gcValEntityPartialControllerVariable>();
            Name(value->GetControllerName(), name);
            value->SetVariable(variable);
            EXPECT_EQ(Read(*value, entity), 0.0f);
            Write(*value, entity, 1.0f);
            EXPECT_EQ(Read(*value, entity), 0.0f);
        }
    EXPECT_EQ(body->GetFlags(), flags);
    EXPECT_TRUE(body->IsActive());
    EXPECT_EQ(Joint(0).m_target, mVec3(0, 0, 0)) << "the look-at named 1 is not touched";
}
} // namespace

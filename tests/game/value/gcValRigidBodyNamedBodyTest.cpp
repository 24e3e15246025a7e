// The rigid-body controller variable choosing a body by name, read from its
// stored forms, on the real simulated controller of a rigid-body entity
// whose two bodies (a constrained set) bear the names "arm" and "hand".
#include "engine/controller/eSimulatedState.h"
#include "engine/physics/eRigidBodyState.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/value/gcValRigidBodyControllerVariable.h"
#include "tests/engine/ObjectFileFixture.h"
#include "tests/game/entity/RigidBodyEntityScene.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
constexpr uint32_t kMarker = 0x600DF00D;

// The scene base supplies the entity and its physics, the file base opens what a writer produced.
// A test passes a value through Stored, then evaluates it with Read against the entity built in
// SetUp.
class RigidBodyValueByName : public RigidBodyEntityScene, public ObjectFileFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the helpers use entity
        // and simulated without checking them.
        ASSERT_TRUE(started);
        const int arm = AddNode("arm", 0, mVec3(0.0f, 0.0f, 1.0f));
        const int hand = AddNode("hand", arm, mVec3(1.0f, 0.0f, 0.0f));
        AddBox("arm", arm);
        AddBox("hand", hand);
        // The indices follow the order of the AddBox calls, arm 0 and hand 1. Body(i) and the
        // expected speeds rely on that order, which the GetSubObjectIndex assertion below
        // confirms.
        AddConstrained("limb", {0, 1});
        AddConfig("limb");
        entity = NewEntity(mVec3(0.0f, 0.0f, 5.0f));
        ASSERT_NE(entity, nullptr);
        simulated = PhysicsOf(entity);
        ASSERT_NE(simulated, nullptr);
        ASSERT_EQ(entity->GetModel()->GetCurrentPhysicsController(), simulated);
        ASSERT_EQ(simulated->GetNumSubObjects(), 2);
        ASSERT_EQ(simulated->GetSubObjectIndex(cName("hand")), 1);
        // Distinct speeds tell the bodies apart.
        Body(0).m_linearVelocity = mVec3(1.0f, 0.0f, 0.0f);
        // The speed is sqrt(0 + 9 + 16) = 5 against 1 for the arm. Neither is 0, so a reading of 0
        // can only mean that no body was chosen.
        Body(1).m_linearVelocity = mVec3(0.0f, 3.0f, 4.0f);
    }
    eRigidBodyState& Body(int i) { return *simulated->GetState(i)->m_pRigidBody; }

    // The value read from its stored form (the entity of the frame's first
    // object); null when the read fails or does not end at its block's end.
    std::unique_ptr<gcValRigidBodyControllerVariable> Stored(const ValueWriter::RigidBodyControllerVariable& v)
    {
        ObjectFileWriter w;
        ValueWriter::RigidBodyControllerVariableNode(w, v);
        // A reader that stops short of its block's end or runs past it picks up other bytes here,
        // and the comparison in Stored fails.
        w.U32(kMarker);
        auto file = Open(w);
        ReadMarker(*file); // the type id
        auto node = std::make_unique<gcValRigidBodyControllerVariable>();
        const bool ok = node->Read(*file, &entityPool);
        if (!ok || ReadMarker(*file) != kMarker)
            return nullptr;
        return node;
    }
    // Evaluate takes no arguments, so the entity reaches the value through the frame, which must
    // be in scope during the call. The event, parameters and data are declared before the frame
    // and so outlive it.
    float Read(const gcValue& value)
    {
        const gcEvent event;
        gcEventStackData data;
        gcEventParams params(entity);
        gcEvent::gcStack frame(&event, params, data);
        return value.Evaluate();
    }

    gcEntity* entity = nullptr;
    eSimulatedController* simulated = nullptr;
};

TEST_F(RigidBodyValueByName, StoredNamesChooseTheirBody)
{
    const auto entityRef = [](ObjectFileWriter& w) { RefWriter::EntityBlock(w, RefWriter::Entity{}); };
    struct Row
    {
        const char* what;
        uint32_t version;
        const char* name;
        int32_t selector; // version 3 only
        float reads;      // the chosen body's speed (number 7)
    };
    // Version 2 lets a non-empty name decide, while version 3 obeys its stored selector even when
    // a name is present: "Hand" gives 5 with selector 1, 0 with selector 0 and the arm's 1 with
    // selector 4.
    const Row rows[] = {
        {"version 2 chooses by the name, lower-cased", 2, "Hand", 0, 5.0f},
        {"version 2, the other body", 2, "ARM", 0, 1.0f},
        {"version 2 without a name wants the only body", 2, "", 0, 0.0f},
        {"version 1 has no name: the only body", 1, "", 0, 0.0f},
        {"version 2, a name no body bears", 2, "Wrist", 0, 0.0f},
        {"version 3 keeps its selector: by name", 3, "Hand", 1, 5.0f},
        {"version 3 keeps its selector: the only body", 3, "Hand", 0, 0.0f},
        {"version 3, another selector takes body 0", 3, "Hand", 4, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ValueWriter::RigidBodyControllerVariable v;
        v.version = row.version;
        v.entity = entityRef;
        v.variable = 7;
        v.bodyName = row.name;
        v.selector = row.selector;
        auto node = Stored(v);
        ASSERT_NE(node, nullptr);
        if (row.version >= 2)
        {
            std::string lower = row.name;
            // Plain ASCII arithmetic keeps the expected text independent of the locale: 'H' is 72,
            // and 72 - 65 + 97 = 104, which is 'h'.
            for (char& c : lower)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            EXPECT_STREQ(node->GetBodyName().Get(), lower.c_str());
            // The text check above would still pass if the checksum had been left over from the
            // mixed-case spelling, so the names are compared as well.
            EXPECT_EQ(node->GetBodyName(), cName(lower.c_str())) << "the checksum is rebuilt";
        }
        EXPECT_FLOAT_EQ(Read(*node), row.reads);
    }
}
} // namespace

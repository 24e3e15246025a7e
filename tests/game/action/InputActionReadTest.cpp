// The stored forms of the input, mouse, viewport and player actions: each
// class at every version it accepts and at one it rejects (the block is
// skipped and the node dropped; the next block always follows), and the
// renumbering of old input-op blocks.
#include "engine/material/eMaterial.h"
#include "engine/material/eOffscreenTexture.h"
#include "engine/sprite/eSpriteSimple.h"
#include "game/action/gcDoInputOp.h"
#include "game/action/gcDoMouseOp.h"
#include "game/action/gcDoPlayerAssignController.h"
#include "game/action/gcDoPlayerSetEntity.h"
#include "game/action/gcDoPlayerSetViewport.h"
#include "game/action/gcDoViewportSetConfig.h"
#include "tests/game/action/ActionReadFixture.h"
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"
#include "tools/objectfile/ValueFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace InputActionReadTestNs
{
namespace
{
using W = ObjectFileWriter;

// The value is captured by copy because the body runs later, when the writer calls it, and by then
// the parameter is gone.
ActionWriter::Body Number(float value)
{
    return [value](W& w) { ValueWriter::NumberNode(w, value); };
}
// The number a holder holds; NaN when it is empty.
float Held(const gcDesiredValue& value)
{
    // An empty holder evaluates to 0.0, the same as a stored zero, so the pointer is tested first.
    // NaN compares unequal to every number, so an EXPECT_EQ against a number also fails on an
    // empty holder.
    return value.GetValue() ? value.Evaluate() : std::nanf("");
}
// The tests here pass 0 instead of taking the default of 1, and then look for that 0 in the
// action's entity helper.
ActionWriter::Body EntityRef(uint8_t primary = 1)
{
    return [primary](W& w) {
        RefWriter::Entity e;
        e.primary = primary;
        RefWriter::EntityBlock(w, e);
    };
}
// The object is captured by copy: callers pass temporaries such as Stored(sprite) or {}, and a
// captured reference would dangle by the time the body is written.
ActionWriter::Body SpriteRef(const RefWriter::Explicit& object)
{
    return [object](W& w) {
        RefWriter::Common c;
        c.object = object;
        RefWriter::CommonBlock(w, c);
    };
}
} // namespace

class InputActionReadTest : public ActionReadFixture
{
protected:
    // Fills in the same fields for every version and leaves it to the tests to say which ones
    // survive. The controller is 7.0 and the operands are 1.0, 2.0 and 3.0, all different, so a
    // value that lands in the wrong holder can be recognised.
    ActionWriter::InputOpFields Input(uint32_t version, int32_t operation)
    {
        ActionWriter::InputOpFields f;
        f.version = version;
        f.entity = EntityRef(0);
        f.source = 3;
        f.operation = operation;
        f.analog = 1;
        f.axis = 2;
        f.axisElement = 3;
        f.button = 15;
        f.controller = Number(7.0f);
        f.operand1 = Number(1.0f);
        f.operand2 = Number(2.0f);
        f.operand3 = Number(3.0f);
        f.pointerSprite = SpriteRef({});
        return f;
    }
};

TEST_F(InputActionReadTest, InputOpAtEveryVersion)
{
    eSprite* sprite = Make<eSpriteSimple>("pointer");
    for (uint32_t version : {2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(version);
        // This operation keeps its number at all five versions, unlike the two old numbers covered
        // by the next test.
        ActionWriter::InputOpFields f = Input(version, gcDoInputOp::kMplsAccelCorrection);
        f.pointerSprite = SpriteRef(Stored(sprite));
        auto* action = Read<gcDoInputOp>([&](W& w) { ActionWriter::InputOp(w, f); });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetOperation(), gcDoInputOp::kMplsAccelCorrection);
        EXPECT_EQ(action->GetButton(), 15);
        EXPECT_EQ(action->GetEntity().GetHelper().m_primary, 0);
        EXPECT_EQ(action->GetControllerSource(), version >= 5 ? 3 : 1) << "a new action's source below 5";
        if (version >= 5)
            EXPECT_EQ(Held(action->GetController()), 7.0f);
        else
            EXPECT_TRUE(std::isnan(Held(action->GetController()))) << "empty below 5";
        // Comparing the two booleans checks both directions: empty below the limit and filled from
        // it on. At version 4, for instance, operands 1 and 2 are held while operand 3, which
        // arrives with version 6, is empty.
        EXPECT_TRUE(std::isnan(Held(action->GetOperand1())) == (version < 3));
        EXPECT_TRUE(std::isnan(Held(action->GetOperand2())) == (version < 3));
        EXPECT_TRUE(std::isnan(Held(action->GetOperand3())) == (version < 6));
        // The sprite is stored in the fields at every version, but versions 2 and 3 must give
        // null.
        EXPECT_EQ(action->GetPointerSprite().Get(false), version >= 4 ? sprite : nullptr);
    }
    // A version-2 block holds no operands: each evaluates to 0.0.
    auto* v2 = Read<gcDoInputOp>([&](W& w) { ActionWriter::InputOp(w, Input(2, gcDoInputOp::kAccelParam)); });
    ASSERT_NE(v2, nullptr);
    // Evaluate is called directly instead of through Held, which would turn an empty holder into
    // NaN and hide the 0.0 that callers get.
    for (gcDesiredValue* operand : {&v2->GetController(), &v2->GetOperand1(), &v2->GetOperand2(), &v2->GetOperand3()})
        EXPECT_EQ(operand->Evaluate(), 0.0f);
    // 1 and 7 lie just outside the accepted range of 2 to 6.
    for (uint32_t rejected : {1u, 7u})
        EXPECT_EQ(Read<gcDoInputOp>([&](W& w) { ActionWriter::InputOp(w, Input(rejected, 0)); }), nullptr);
}

// Blocks before version 5 numbered "enable pointer" 11 and "pointer sprite"
// 13, each taking its controller from its first operand.
TEST_F(InputActionReadTest, OldInputOpBlocksAreRenumbered)
{
    // One row gives the version and operation number written to the block, then the operation,
    // source and holders expected after reading.
    struct Case
    {
        uint32_t version;
        int32_t stored;
        int32_t op;
        int32_t source;
        float controller, operand1, operand2; // NaN: empty
    };
    const float kEmpty = std::nanf("");
    // Input stores operands 1.0 and 2.0. Old operation 13 moves the first into the controller and
    // leaves the second in place: 1.0, empty, 2.0. Old 11 also moves the second down: 1.0, 2.0,
    // empty. Version 2 has no operands to move, yet its source still becomes 2. Stored 9 is
    // already the current number for enabling the pointer, so nothing moves. At version 5, 11 and
    // 13 are different operations and keep the stored source 3 and controller 7.0.
    const Case cases[] = {
        {4, 13, gcDoInputOp::kPointerSprite, 2, 1.0f, kEmpty, 2.0f},
        {3, 13, gcDoInputOp::kPointerSprite, 2, 1.0f, kEmpty, 2.0f},
        {4, 11, gcDoInputOp::kEnablePointer, 2, 1.0f, 2.0f, kEmpty},
        {2, 11, gcDoInputOp::kEnablePointer, 2, kEmpty, kEmpty, kEmpty},
        {4, 9, gcDoInputOp::kEnablePointer, 1, kEmpty, 1.0f, 2.0f},
        {5, 13, gcDoInputOp::kEnableMpls, 3, 7.0f, 1.0f, 2.0f},
        {5, 11, gcDoInputOp::kZeroMpls, 3, 7.0f, 1.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " op " << c.stored);
        auto* action = Read<gcDoInputOp>([&](W& w) { ActionWriter::InputOp(w, Input(c.version, c.stored)); });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetOperation(), c.op);
        EXPECT_EQ(action->GetControllerSource(), c.source);
        // NaN is not equal even to itself, so an expected empty holder needs isnan on both sides
        // and a plain comparison would always fail.
        const auto same = [](float got, float want) { return std::isnan(want) ? std::isnan(got) : got == want; };
        EXPECT_TRUE(same(Held(action->GetController()), c.controller)) << Held(action->GetController());
        EXPECT_TRUE(same(Held(action->GetOperand1()), c.operand1)) << Held(action->GetOperand1());
        EXPECT_TRUE(same(Held(action->GetOperand2()), c.operand2)) << Held(action->GetOperand2());
        // The copies are the action's own, made in its pool.
        if (const gcExpression* moved = action->GetController().GetValue())
        {
            // An expression moved into the controller must live in the same pool as the action and
            // name it as owner. Rows that leave the controller empty skip these checks.
            EXPECT_EQ(cMemPool::GetPoolFromPtr(moved), cMemPool::GetPoolFromPtr(action));
            EXPECT_EQ(moved->GetOwner(), action);
        }
    }
}

// Colour, material and operation must come back at both versions; the cursor sprite is the only
// field whose result depends on the version.
TEST_F(InputActionReadTest, MouseOpAtBothVersions)
{
    eSprite* sprite = Make<eSpriteSimple>("cursor");
    eMaterial* material = Make<eMaterial>("box");
    for (uint32_t version : {1u, 2u})
    {
        SCOPED_TRACE(version);
        ActionWriter::MouseOpFields f;
        f.version = version;
        f.operation = gcDoMouseOp::kSetCursor;
        f.dragColor = 0x80112233;
        f.dragMaterial = [&](W& w) { RefWriter::Handle(w, Stored(material)); };
        f.cursor = SpriteRef(Stored(sprite));
        auto* action = Read<gcDoMouseOp>([&](W& w) { ActionWriter::MouseOp(w, f); });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetOperation(), gcDoMouseOp::kSetCursor);
        EXPECT_EQ(action->GetDragColor(), 0x80112233u);
        EXPECT_EQ(action->GetDragMaterial().Get(), material);
        // A version-1 block has no cursor sprite: setting it clears it.
        EXPECT_EQ(action->GetCursor().Get(false), version == 2 ? sprite : nullptr);
    }
    // Every other field keeps its default, as version 3 alone must cause the node to be dropped.
    ActionWriter::MouseOpFields rejected;
    rejected.version = 3;
    EXPECT_EQ(Read<gcDoMouseOp>([&](W& w) { ActionWriter::MouseOp(w, rejected); }), nullptr);
}

TEST_F(InputActionReadTest, ViewportAndPlayerActionsAtTheirVersions)
{
    eOffscreenTexture* texture = Make<eOffscreenTexture>("screen");
    // The accepted version comes first, followed by its neighbours on either side. The three loops
    // after this one are built the same way.
    for (uint32_t version : {3u, 2u, 4u})
    {
        SCOPED_TRACE(version);
        ActionWriter::ViewportSetConfigFields f;
        f.version = version;
        f.operation = gcDoViewportSetConfig::kShowInTexture;
        f.configuration = 4;
        f.texture = [&](W& w) { RefWriter::Handle(w, Stored(texture)); };
        f.viewport = Number(2.0f);
        auto* action = Read<gcDoViewportSetConfig>([&](W& w) { ActionWriter::ViewportSetConfig(w, f); });
        // One assertion covers both outcomes: version 3 must give an action, 2 and 4 must give
        // null. The null case then has to leave the iteration before any getter is called.
        ASSERT_EQ(action != nullptr, version == 3);
        if (!action)
            continue;
        EXPECT_EQ(action->GetOperation(), gcDoViewportSetConfig::kShowInTexture);
        EXPECT_EQ(action->GetConfiguration(), 4);
        EXPECT_EQ(action->GetTexture(), texture);
        EXPECT_EQ(Held(action->GetViewport()), 2.0f);
    }
    // Only version 4 is accepted. Player and viewport are given different numbers, 1.0 and 3.0, so
    // swapping them would show.
    for (uint32_t version : {4u, 3u, 5u})
    {
        auto* action = Read<gcDoPlayerSetViewport>(
            [&](W& w) { ActionWriter::PlayerSetViewport(w, Number(1.0f), Number(3.0f), version); });
        ASSERT_EQ(action != nullptr, version == 4) << version;
        if (action)
        {
            EXPECT_EQ(Held(action->GetPlayer()), 1.0f);
            EXPECT_EQ(Held(action->GetViewport()), 3.0f);
        }
    }
    // Only version 2 is accepted, with 1 and 3 as the rejected neighbours.
    for (uint32_t version : {2u, 1u, 3u})
    {
        auto* action = Read<gcDoPlayerSetEntity>(
            [&](W& w) { ActionWriter::PlayerSetEntity(w, Number(5.0f), EntityRef(0), version); });
        ASSERT_EQ(action != nullptr, version == 2) << version;
        if (action)
        {
            EXPECT_EQ(Held(action->GetPlayer()), 5.0f);
            EXPECT_EQ(action->GetEntity().GetHelper().m_primary, 0);
        }
    }
    // Only version 5 is accepted. The player is written before the argument, and the values 2.0
    // and 1.0 tell the two apart.
    for (uint32_t version : {5u, 4u, 6u})
    {
        auto* action = Read<gcDoPlayerAssignController>([&](W& w) {
            ActionWriter::PlayerAssignController(w, gcDoPlayerAssignController::kSetController, Number(2.0f),
                                                 Number(1.0f), version);
        });
        ASSERT_EQ(action != nullptr, version == 5) << version;
        if (action)
        {
            EXPECT_EQ(action->GetOperation(), gcDoPlayerAssignController::kSetController);
            EXPECT_EQ(Held(action->GetPlayer()), 2.0f);
            EXPECT_EQ(Held(action->GetArgument()), 1.0f);
        }
    }
}

} // namespace InputActionReadTestNs

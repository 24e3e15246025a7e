// The entity actions' shared helpers: operands as integers and ticks, node
// names from a name and an index, checked object slots, lower-cased names.
#include "game/action/gcEntityAction.h"
#include "game/script/gcEventStackData.h"
#include "tests/support/TestReferences.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>

namespace
{
// The pool supplies the constants that operands refer to. It is a member, so it outlives every
// operand declared inside a test body.
class EntityActionTest : public ::testing::Test
{
protected:
    // An empty optional stores null, which is a different state from a constant 0: BuildNodeName,
    // for one, tells the two apart.
    void Set(gcDesiredValue& operand, std::optional<float> value)
    {
        operand.SetValue(value ? RefBuild::Constant(&m_pool, *value) : nullptr);
    }
    cDynamicMemPool m_pool{"entity action helpers", 64 * 1024, 0};
};

TEST_F(EntityActionTest, OperandsAsIntegersAndTicks)
{
    struct Case
    {
        float value;
        int32_t integer;
    };
    // The fraction is cut toward zero, so -2.9 gives -2 and not -3. NaN becomes 0, and values
    // outside the int range stop at its nearest end, where a plain cast would be undefined.
    const Case cases[] = {{2.9f, 2}, {-2.9f, -2}, {NAN, 0}, {1e10f, INT_MAX}, {-1e10f, INT_MIN}, {INFINITY, INT_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(gcEntityAction::ToInt(c.value), c.integer) << c.value;

    gcDesiredValue seconds;
    EXPECT_EQ(gcEntityAction::GetInt(seconds), 0) << "an empty operand reads 0";
    EXPECT_EQ(static_cast<int>(gcEntityAction::GetTicks(seconds)), 0);
    // Ticks run at 600 to the second, so 0.5 gives 300.
    Set(seconds, 0.5f);
    EXPECT_EQ(static_cast<int>(gcEntityAction::GetTicks(seconds)), 300);
    // 1e9 seconds would be 6e11 ticks, far above INT_MAX.
    Set(seconds, 1e9f);
    EXPECT_EQ(static_cast<int>(gcEntityAction::GetTicks(seconds)), INT_MAX) << "saturates";
    Set(seconds, {});
}

TEST_F(EntityActionTest, NodeNames)
{
    struct Case
    {
        const char* name;
        std::optional<float> index;
        const char* built;
    };
    // The index goes through the same truncation: 1.7 appends "1" and -1.5 appends "-1". NaN
    // counts as a present index and appends "0", while an empty operand appends nothing.
    const Case cases[] = {
        {"hand", {}, "hand"},   {"hand", 2.0f, "hand2"}, {"hand", 1.7f, "hand1"}, {"hand", -1.5f, "hand-1"},
        {"", 3.0f, "3"},        {"", {}, ""},            {"hand", NAN, "hand0"},
    };
    gcDesiredValue index;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.built);
        Set(index, c.index);
        // Starting from another name shows that the output is replaced, also when both name and
        // index are empty.
        cName out("stale");
        gcEntityAction::BuildNodeName(&out, cName(c.name), index);
        EXPECT_EQ(out, cName(c.built));
    }
    Set(index, {});
}

TEST_F(EntityActionTest, OnlyTheFiveSlotsAreNamed)
{
    gcEventStackData data;
    cTestConstantValue object;
    // The loop runs one step past each end, so -1 and kNumSlots must be refused. The expected
    // range comes from the event data's own kNumObjects.
    for (int slot = -1; slot <= gcEntityAction::kNumSlots; ++slot)
    {
        SCOPED_TRACE(slot);
        const bool named = slot >= 0 && slot < gcEventStackData::kNumObjects;
        EXPECT_EQ(gcEntityAction::SetSlot(&data, slot, &object), named);
        EXPECT_EQ(gcEntityAction::GetSlot(&data, slot), named ? &object : nullptr);
        EXPECT_FALSE(gcEntityAction::SetSlot(nullptr, slot, &object));
        EXPECT_EQ(gcEntityAction::GetSlot(nullptr, slot), nullptr);
    }
    EXPECT_EQ(data.m_pIterator, nullptr) << "nothing beside the slots changes";
}

TEST_F(EntityActionTest, NamesAreLowerCased)
{
    cName name("Left_HAND-2z");
    gcEntityAction::LowerCaseName(name);
    EXPECT_STREQ(name.Get(), "left_hand-2z");
    EXPECT_EQ(name, cName("left_hand-2z")) << "the checksum is rebuilt";
}
} // namespace

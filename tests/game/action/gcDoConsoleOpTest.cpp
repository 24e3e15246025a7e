// The console half of the console operation: operands from values or texts,
// and the operations this console serves before (or instead of) the shared
// half.
#include "game/action/gcDoConsoleOp.h"

#include "core/cUpdateOS.h"
#include "engine/platform/wii/eHomeButton.h"
#include "game/value/gcValConsoleInfo.h"
#include "sdk/vi/VI.h"
#include "sdk/vi/VIHost.h"
#include "sdk/wpad/WPADHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gcDoConsoleOpTestNs
{
// Stands in for a number operand: Evaluate answers whatever the test stored, fractions and
// out-of-range values included, so truncation is left to the operation under test.
class cOperandNumber : public gcValue
{
    C_REFLECTED_CLASS(cOperandNumber, gcValue)
public:
    explicit cOperandNumber(cBase* owner = nullptr) : gcValue(owner) {}
    float Evaluate() const override { return value; }
    void AssignCopy(const cBase*) override {}
    float value = 0.0f;
};

// Stands in for a text operand and obeys the caller's buffer size, which lets a test see how much
// of a long text the operation reads.
class cOperandText : public gcStringValue
{
    C_REFLECTED_CLASS(cOperandText, gcStringValue)
public:
    explicit cOperandText(cBase* owner = nullptr) : gcStringValue(owner) {}
    // Copies at most capacity - 1 characters and then terminates. With capacity 4, "12ab" arrives
    // as "12a".
    void Get(char16_t* buffer, int capacity) const override
    {
        // Without this return the terminator would be written to a buffer that has no room for it.
        if (capacity < 1)
            return;
        int i = 0;
        for (; i + 1 < capacity && i < static_cast<int>(text.size()); ++i)
            buffer[i] = text[static_cast<size_t>(i)];
        buffer[i] = u'\0';
    }
    using gcStringValue::Get;
    void AssignCopy(const cBase*) override {}
    std::u16string text;
};

C_REFLECTED_TYPE(cOperandNumber, "Test Operand Number", 0x7E5F0101, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cOperandText, "Test Operand Text", 0x7E5F0102, nullptr, nullptr, nullptr, 0)

class ConsoleOpTest : public ::testing::Test
{
protected:
    // The request flags, the HOME button counter and the host's call log outlive a single test, so
    // they are put into a known state before each one.
    void SetUp() override
    {
        s_bQuit = false;
        s_bSysMenu = false;
        s_bDataMenu = false;
        eHomeButton::s_nHomeButtonDisableCounter = 0;
        WPADHostClearCalls();
        VIEnableDimming(true);
    }
    // The shared state is put back again so that tests outside this fixture don't inherit a
    // pending quit or a disabled HOME button.
    void TearDown() override
    {
        s_bQuit = false;
        s_bSysMenu = false;
        s_bDataMenu = false;
        eHomeButton::s_nHomeButtonDisableCounter = 0;
        VIEnableDimming(true);
        VIHostReset();
    }

    // Replaces both number operands but returns the same m_op each time. The text mode and text
    // operands set by a test therefore stay in force across calls.
    gcDoConsoleOp& Op(int operation, float a = 0.0f, float b = 0.0f)
    {
        m_op.SetOperation(operation);
        m_op.SetValueA(Number(a));
        m_op.SetValueB(Number(b));
        return m_op;
    }
    cOperandNumber* Number(float value)
    {
        auto* n = new (&m_pool) cOperandNumber(&m_op);
        n->value = value;
        return n;
    }
    cOperandText* Text(const char16_t* text)
    {
        auto* t = new (&m_pool) cOperandText(&m_op);
        t->text = text;
        return t;
    }
    // Filters the host's log down to disconnects and keeps their order, so a test can compare the
    // whole sequence of channels.
    static std::vector<int32_t> Disconnected()
    {
        std::vector<int32_t> channels;
        for (const WPADHostCall& call : WPADHostGetCalls())
            if (call.kind == WPADHostCallKind::Disconnect)
                channels.push_back(call.channel);
        return channels;
    }

    // Declared before m_op so that it is destroyed after it: the operands m_op refers to live in
    // this pool.
    cDynamicMemPool m_pool{"console op", 64 * 1024, 0};
    gcDoConsoleOp m_op;
};

TEST_F(ConsoleOpTest, SystemMenuAndDataManagerAreRequestedNeverAQuit)
{
    EXPECT_FLOAT_EQ(Op(gcDoConsoleOp::kOpSystemMenu).Evaluate(), 1.0f);
    EXPECT_TRUE(s_bSysMenu);
    EXPECT_FALSE(s_bQuit);
    Op(gcDoConsoleOp::kOpDataMenu).Evaluate();
    EXPECT_TRUE(s_bDataMenu);
    EXPECT_FALSE(s_bQuit);
    // Operation 1 is the shared half's quit.
    Op(gcDoConsoleOp::kOpQuit).Evaluate();
    EXPECT_TRUE(s_bQuit);
}

TEST_F(ConsoleOpTest, DimmingFollowsTheTruncatedOperand)
{
    Op(gcDoConsoleOp::kOpScreenDimming, 0.9f).Evaluate();
    // The display is read only after a retrace step, here and below, so that the new dimming
    // setting has taken effect.
    VIHostStepRetrace();
    EXPECT_FALSE(VIHostGetDisplay().dimming) << "0.9 truncates to 0";
    // -1.5 truncates to -1, and a value other than 0 turns dimming on.
    Op(gcDoConsoleOp::kOpScreenDimming, -1.5f).Evaluate();
    VIHostStepRetrace();
    EXPECT_TRUE(VIHostGetDisplay().dimming);
}

TEST_F(ConsoleOpTest, HomeButtonForbidsNestAndOnlyItsOperationMovesTheCounter)
{
    // Two forbids raise the counter to 2 and one permit lowers it to 1, so the button stays
    // disabled until each forbid is matched.
    Op(gcDoConsoleOp::kOpHomeButton, 0.0f).Evaluate();
    Op(gcDoConsoleOp::kOpHomeButton, 0.0f).Evaluate();
    Op(gcDoConsoleOp::kOpHomeButton, 1.0f).Evaluate();
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 1);
    EXPECT_NE(eHomeButton::s_nHomeButtonDisableCounter, 0);

    // Disconnecting a remote leaves the HOME button as it was, whatever a.
    Op(gcDoConsoleOp::kOpDisconnectRemote, 2.7f).Evaluate();
    Op(gcDoConsoleOp::kOpDisconnectRemote, 0.0f).Evaluate();
    EXPECT_EQ(Disconnected(), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 1);
    EXPECT_FALSE(s_bQuit);
}

TEST_F(ConsoleOpTest, AChannelThatNamesNoRemoteDisconnectsNothing)
{
    // Channels run from 0 to 3. 4 is just past the end, -1 is below it, and 1e10 doesn't fit an
    // int32_t, so it must not turn into a valid channel on conversion.
    for (float channel : {4.0f, -1.0f, 1e10f})
        Op(gcDoConsoleOp::kOpDisconnectRemote, channel).Evaluate();
    EXPECT_TRUE(Disconnected().empty());
}

TEST_F(ConsoleOpTest, TextOperandsAreReadAsAtolReadsTheirFirst19Characters)
{
    struct Case
    {
        const char16_t* text;
        int32_t a;
    };
    // Leading blanks and a sign are accepted, reading stops at the first non-digit, and a number
    // too large saturates. In the long text eighteen zeros and the 7 fill the nineteen characters,
    // so 1234 is never seen.
    const Case cases[] = {
        {u"12ab", 12},
        {u" -12xy", -12},
        {u"letters", 0},
        {u"", 0},
        {u"00000000000000000071234", 7}, // the digits past 19 are cut
        {u"99999999999", INT32_MAX},
    };
    for (const Case& c : cases)
    {
        // Value A is 5, a result no text in the table gives, so falling back to it would show,
        // also for "letters" and the empty text.
        Op(gcDoConsoleOp::kOpHomeButton, 5.0f, 3.0f);
        m_op.SetTextOperands(true);
        m_op.SetTextA(Text(c.text));
        // Both start at -1, so an expected 0 has to be written by GetOperands.
        int32_t a = -1, b = -1;
        m_op.GetOperands(a, b);
        EXPECT_EQ(a, c.a) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(b, 3) << "b comes from value B for every operation but 25";
    }

    // Operation 25 takes b from text B (0 when absent); no text A: both 0.
    Op(gcDoConsoleOp::kOpTextOperands, 5.0f, 3.0f);
    // Values A and B still hold 5 and 3 here, but this operation reads neither of them in text
    // mode.
    m_op.SetTextOperands(true);
    m_op.SetTextA(Text(u"4"));
    m_op.SetTextB(Text(u"77"));
    int32_t a = 0, b = 0;
    m_op.GetOperands(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 77);
    // b held 77 from the call before, so the 0 is written anew and is not value B's 3.
    m_op.SetTextB(nullptr);
    m_op.GetOperands(a, b);
    EXPECT_EQ(b, 0);
    // A missing text A gives 0 and does not fall back to value A.
    m_op.SetTextA(nullptr);
    m_op.GetOperands(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(ConsoleOpTest, ConsoleInfoAnswersTheSharedHalf)
{
    gcValConsoleInfo info;
    EXPECT_FLOAT_EQ(info.Evaluate(), info.EvaluateCommon());
}
} // namespace gcDoConsoleOpTestNs

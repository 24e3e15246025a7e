// Scripts asking for the system dialog and driving user sign-in: what the
// system-UI holder records, which events run on which object, and the user
// service's counts, masks and flag.
#include "core/cManager.h"
#include "core/cObject.h"
#include "engine/platform/wii/eUser.h"
#include "game/action/gcDoSystemUI.h"
#include "game/action/gcDoUserOp.h"
#include "game/ref/gcDesiredObject.h"
#include "game/runtime/gcSystemUI.h"
#include "game/script/gcEvent.h"
#include "game/value/gcValNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gcSystemActionsTestNs
{
// Logs the self object of the frame it runs in.
class cSelfProbe : public gcAction
{
    C_REFLECTED_CLASS(cSelfProbe, gcAction)
public:
    explicit cSelfProbe(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override
    {
        const gcEventParams* params = gcEvent::GetCurParams();
        // A null entry is logged both when no event frame is current and when the frame has no
        // object, so the length of the list counts runs while its entries show which object each
        // run saw.
        s_selves.push_back(params ? params->m_pObjects[0] : nullptr);
        return 0.0f;
    }
    void AssignCopy(const cBase*) override {}
    // Static, so the log outlives the probes, which die with their action or pool. It also
    // outlives a test, which is why SetUp clears it.
    static std::vector<const cBase*> s_selves;
};
std::vector<const cBase*> cSelfProbe::s_selves;

// A reference to a fixed object, counting its resolutions.
class cFixedObject : public gcDesiredObject
{
    C_REFLECTED_CLASS(cFixedObject, gcDesiredObject)
public:
    explicit cFixedObject(cBase* owner = nullptr) : gcDesiredObject(owner) {}
    // The flag argument is ignored; each call counts, whatever the caller asks for. The counter is
    // mutable because resolving is a const operation.
    cBase* GetObject(bool) const override
    {
        ++resolved;
        return target;
    }
    // Declares cObject even though target can hold any cBase. One test relies on this mismatch to
    // show that the dialog action looks at the object it really gets.
    const cType* GetDesiredType() const override { return cObject::Type(); }
    void AssignCopy(const cBase*) override {}
    cBase* target = nullptr;
    mutable int resolved = 0;
};

// A text operand counting its fetches.
class cCountedText : public gcStringValue
{
    C_REFLECTED_CLASS(cCountedText, gcStringValue)
public:
    explicit cCountedText(cBase* owner = nullptr) : gcStringValue(owner) {}
    // Logs the name before touching the buffer, so a fetch with zero capacity still counts. The
    // text handed back is empty; tests tell operands apart by name only.
    void Get(char16_t* buffer, int capacity) const override
    {
        s_fetched.push_back(name);
        if (capacity > 0)
            buffer[0] = u'\0';
    }
    using gcStringValue::Get;
    void AssignCopy(const cBase*) override {}
    // Only the pointer is kept, so the string must outlive the operand; the tests pass literals.
    const char* name = "";
    static std::vector<std::string> s_fetched;
};
std::vector<std::string> cCountedText::s_fetched;

// A number counting its evaluations.
class cCountedNumber : public gcValue
{
    C_REFLECTED_CLASS(cCountedNumber, gcValue)
public:
    explicit cCountedNumber(cBase* owner = nullptr) : gcValue(owner) {}
    float Evaluate() const override
    {
        ++evaluated;
        return value;
    }
    void AssignCopy(const cBase*) override {}
    float value = 0.0f;
    mutable int evaluated = 0;
};

C_REFLECTED_TYPE(cCountedNumber, "Test Counted Number", 0x7E5F0A44, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cSelfProbe, "Test Self Probe", 0x7E5F0A41, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cFixedObject, "Test Fixed Object", 0x7E5F0A42, nullptr, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cCountedText, "Test Counted Text", 0x7E5F0A43, nullptr, nullptr, nullptr, 0)

class SystemActionsTest : public ::testing::Test
{
protected:
    // A failed registration is fatal, so the test body doesn't run with an object the manager
    // doesn't know. The logs are static and have to be emptied here for the exact comparisons in
    // the tests to hold.
    void SetUp() override
    {
        ASSERT_TRUE(cManager::Add(&m_object));
        cSelfProbe::s_selves.clear();
        cCountedText::s_fetched.clear();
        Forget();
    }
    // The order matters: the holder's thread is waited for first, then the request is dropped, and
    // only then is the object it may refer to removed from the manager. The user state is global
    // too and is zeroed for the next test.
    void TearDown() override
    {
        gcSystemUI::s_instance.WaitForFinish();
        Forget();
        cManager::Remove(&m_object);
        eUser::s_nNumUsers = 0;
        eUser::s_bIsSigningIn = false;
        eUser::s_nUserChangedMask = eUser::s_nSigninChangedMask = 0;
    }
    // No request is left in the holder from another test.
    static void Forget()
    {
        gcSystemUI& ui = gcSystemUI::s_instance;
        ui.SetupUIOptions(gcSystemUI::kUITypeNone, 0, 0, nullptr, nullptr, cHandle());
    }
    // Evaluates, then waits for the holder's thread, so the next request
    // never finds it busy.
    static float Run(const gcAction* action)
    {
        // The answer is saved before the wait, so it is what Evaluate returned and not something
        // the thread produced later.
        const float result = action->Evaluate();
        gcSystemUI::s_instance.WaitForFinish();
        return result;
    }
    gcValNumber* Num(float value) { return cPoolNew<gcValNumber>(&m_pool, nullptr, value); }
    cCountedText* Text(const char* name)
    {
        auto* text = cPoolNew<cCountedText>(&m_pool);
        text->name = name;
        return text;
    }
    // A dialog request of the style with three options and a probe in each
    // event, on m_object.
    gcDoSystemUI* Dialog(float style, int count)
    {
        auto* action = cPoolNew<gcDoSystemUI>(&m_pool);
        action->GetStyle().SetValue(Num(style));
        action->SetTitle(Text("title"));
        action->SetMessage(Text("message"));
        action->SetOption(0, Text("1"));
        action->SetOption(1, Text("2"));
        action->SetOption(2, Text("3"));
        // All three options are set whatever the count is, so a test can tell whether the action
        // stops at the count or fetches every option present.
        action->SetOptionCount(count);
        action->GetShownEvent().GetActions().Insert(0, cPoolNew<cSelfProbe>(&m_pool));
        action->GetResultEvent().GetActions().Insert(0, cPoolNew<cSelfProbe>(&m_pool));
        auto* object = cPoolNew<cFixedObject>(&m_pool);
        object->target = &m_object;
        action->SetObject(object);
        return action;
    }

    cDynamicMemPool m_pool{"system actions", 1024 * 1024, 0};
    cObject m_object;
};

TEST_F(SystemActionsTest, DialogRecordsTheRequestRunsTheShownEventAndSetsTheCountedOptions)
{
    // 3.9 truncates to style 3, the highest one accepted. The count of 2 leaves the third option
    // unused.
    gcDoSystemUI* action = Dialog(3.9f, 2);
    action->SetKind(true);
    EXPECT_EQ(Run(action), 0.0f) << "a shown dialog answers 0.0";
    const gcSystemUI& ui = gcSystemUI::s_instance;
    EXPECT_EQ(ui.GetUIType(), 1);
    EXPECT_EQ(ui.GetOptionCount(), 3) << "the style";
    EXPECT_EQ(ui.GetDefaultOption(), -1) << "the count, kept in this console's range";
    EXPECT_EQ(ui.GetObject().Get(), &m_object);
    EXPECT_EQ(ui.GetShowEvent(), nullptr) << "taken when it ran";
    // The holder keeps the address of an event inside the action, so a pending request is valid
    // only while the action lives.
    EXPECT_EQ(ui.GetResultEvent(), &action->GetResultEvent());
    // Exactly one entry: the shown event ran once, and the result event, which has a probe of its
    // own, hasn't run yet.
    EXPECT_EQ(cSelfProbe::s_selves, std::vector<const cBase*>{&m_object}) << "shown event ran inside, on the object";
    // Pins the order as well as the set: title, message, then options up to the count. With a
    // count of 2, "3" is never fetched.
    EXPECT_EQ(cCountedText::s_fetched, (std::vector<std::string>{"title", "message", "1", "2"}));
    delete action;
}

TEST_F(SystemActionsTest, DialogRefusesBadStylesAndABusyThreadAndClosesWithoutEvaluating)
{
    // Accepted styles are 0 to 3 after truncation toward zero: 4.0 is one too high, and -1.0 and
    // -1.5 both become -1.
    for (float style : {4.0f, -1.0f, -1.5f})
    {
        gcDoSystemUI* action = Dialog(style, 3);
        EXPECT_EQ(Run(action), 0.0f) << style;
        EXPECT_EQ(gcSystemUI::s_instance.GetResultEvent(), nullptr) << style << ": nothing recorded";
        delete action;
    }
    gcDoSystemUI* ok = Dialog(-0.5f, 3); // truncates to style 0
    EXPECT_EQ(Run(ok), 0.0f);
    EXPECT_EQ(gcSystemUI::s_instance.GetResultEvent(), &ok->GetResultEvent());
    // Deleting the action also drops its request, so the null result event checked after the close
    // can't be hiding a leftover from this one.
    delete ok;
    cSelfProbe::s_selves.clear();
    cCountedText::s_fetched.clear();

    // Close: 1.0, nothing evaluated, nothing recorded.
    gcDoSystemUI* close = Dialog(0.0f, 3);
    close->SetClose(true);
    EXPECT_EQ(Run(close), 1.0f);
    EXPECT_EQ(static_cast<cFixedObject*>(close->GetObject())->resolved, 0);
    EXPECT_TRUE(cCountedText::s_fetched.empty());
    EXPECT_TRUE(cSelfProbe::s_selves.empty());
    EXPECT_EQ(gcSystemUI::s_instance.GetResultEvent(), nullptr);
    delete close;

    // Without an object, or one that is no cObject, the request has none.
    gcDoSystemUI* plain = Dialog(1.0f, 1);
    // The action itself serves as the target: a valid cBase that is not a cObject.
    static_cast<cFixedObject*>(plain->GetObject())->target = plain;
    EXPECT_EQ(Run(plain), 0.0f);
    EXPECT_EQ(gcSystemUI::s_instance.GetObject().Get(), nullptr);
    // One null entry, not an empty list: the shown event still runs when the request has no
    // object.
    EXPECT_EQ(cSelfProbe::s_selves, std::vector<const cBase*>{nullptr});
    delete plain;
}

TEST_F(SystemActionsTest, DeletingTheActionDropsItsPendingRequest)
{
    gcDoSystemUI* action = Dialog(0.0f, 1);
    Run(action);
    // Never evaluated, so the holder knows nothing of it; its destruction must not clear a request
    // that belongs to a different action.
    gcDoSystemUI* other = Dialog(0.0f, 1);
    delete other;
    EXPECT_EQ(gcSystemUI::s_instance.GetResultEvent(), &action->GetResultEvent()) << "another action's request stays";
    delete action;
    EXPECT_EQ(gcSystemUI::s_instance.GetResultEvent(), nullptr);
    EXPECT_EQ(gcSystemUI::s_instance.GetObject().Get(), nullptr);
    gcSystemUI::s_instance.DeliverResult(); // nothing left to run
    // The single entry comes from the shown event during Run. A delivered result would have added
    // a second.
    EXPECT_EQ(cSelfProbe::s_selves.size(), 1u);
}

TEST_F(SystemActionsTest, ResettingThePoolThatHoldsTheActionDropsItsPendingRequest)
{
    gcDoSystemUI* action = Dialog(0.0f, 1);
    Run(action);
    cDynamicMemPool elsewhere{"elsewhere", 4096, 0};
    // The reset hook is called directly and no pool is really reset, so the action stays valid and
    // can be deleted at the end.
    gcSystemUI::s_instance.OnMemPoolReset(&elsewhere, 0);
    EXPECT_EQ(gcSystemUI::s_instance.GetResultEvent(), &action->GetResultEvent()) << "another pool's reset";
    gcSystemUI::s_instance.OnMemPoolReset(&m_pool, 0);
    EXPECT_EQ(gcSystemUI::s_instance.GetResultEvent(), nullptr);
    EXPECT_EQ(gcSystemUI::s_instance.GetObject().Get(), nullptr);
    gcSystemUI::s_instance.DeliverResult(); // nothing left to run
    EXPECT_EQ(cSelfProbe::s_selves.size(), 1u);
    delete action;
}

TEST_F(SystemActionsTest, UserOperationsCheckTheUserAndEvaluateItAgain)
{
    // The first two fields are the input and the rest the expected state afterwards; changedMask
    // is expected of both masks.
    struct Case
    {
        int op;
        float user;
        int users;
        bool signingIn;
        unsigned char changedMask;
    };
    // Masks start at 0xFF; the signing-in flag starts true.
    const Case cases[] = {
        {0, 7.0f, 7, true, 0xFF},   {3, -0.5f, 0, false, 0xFF}, {3, 2.0f, 0, true, 0xFF},
        {2, 2.9f, 0, true, 0xFB},   {2, 4.0f, 0, true, 0xFF},   {2, -1.0f, 0, true, 0xFF},
        {4, 4.0f, 0, true, 0xFF},   {1, 3.0f, 0, true, 0xFF},   {9, 3.0f, 0, true, 0xFF},
    };
    // User operands truncate as styles do, and 0 to 3 are valid. Operation 2 with 2.9 clears bit 2
    // in both masks: 0xFF without 0x04 is 0xFB. Operation 3 clears the flag for -0.5, which
    // becomes user 0, but not for user 2. Operation 0 takes 7 as a count, beyond the user range.
    for (const Case& c : cases)
    {
        // Reset for each case, to values that differ from what a successful operation leaves, so
        // an untouched field can be told from a written one.
        eUser::s_nNumUsers = 0;
        eUser::s_bIsSigningIn = true;
        eUser::s_nUserChangedMask = eUser::s_nSigninChangedMask = 0xFF;
        gcDoUserOp action;
        action.SetOperation(c.op);
        action.GetUser().SetValue(Num(c.user));
        EXPECT_EQ(action.Evaluate(), 0.0f);
        EXPECT_EQ(eUser::s_nNumUsers, c.users) << c.op << " " << c.user;
        EXPECT_EQ(eUser::s_bIsSigningIn, c.signingIn) << c.op << " " << c.user;
        EXPECT_EQ(eUser::s_nUserChangedMask, c.changedMask) << c.op << " " << c.user;
        EXPECT_EQ(eUser::s_nSigninChangedMask, c.changedMask) << c.op << " " << c.user;
    }
}

// The check reads the user once; every service call reads it again.
TEST_F(SystemActionsTest, EachUserCallEvaluatesTheOperandAgain)
{
    // Pairs of operation and expected evaluations. Operation 1 shows the check alone, 1; one
    // service call makes 2; operation 2 makes two calls, one for each mask, so 1 + 2 = 3.
    const std::pair<int, int> expected[] = {{0, 2}, {1, 1}, {2, 3}, {3, 2}, {4, 2}, {6, 2}};
    for (const auto& [op, evaluations] : expected)
    {
        gcDoUserOp action;
        action.SetOperation(op);
        // A new operand for each operation, so its count starts at zero. The value 1 is a valid
        // user and passes the check, letting the calls after it happen.
        auto* user = cPoolNew<cCountedNumber>(&m_pool);
        user->value = 1.0f;
        action.GetUser().SetValue(user);
        action.Evaluate();
        EXPECT_EQ(user->evaluated, evaluations) << op;
    }
}
} // namespace gcSystemActionsTestNs

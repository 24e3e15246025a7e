#pragma once
// Script nodes for tests, fuzz targets and benchmarks: actions that record,
// return, break, continue, loop, run a nested list or call a function, and
// a value that counts. Their stored forms (class block version 1 each, the
// action or value part first):
//   record    (kTestRecordActionId)   s32 tag
//   return    (kTestReturnActionId)   f32 value
//   break     (kTestBreakActionId)    nothing
//   continue  (kTestContinueActionId) nothing
//   loop      (kTestLoopActionId)     s32 passes, condition (a polymorphic
//                                     value, -1 for none), body (a list)
//   block     (kTestBlockActionId)    body (a list)
//   call      (kTestCallActionId)     stored handle of a function
//   counting  (kTestCountingValueId)  s32 limit
// Builders below make them in a pool for tests that build scripts in code.
#include "core/cBasePtr.h"
#include "core/cHandle.h"
#include "game/script/gcAction.h"
#include "game/script/gcEvent.h"
#include "game/script/gcExpressionList.h"
#include "game/script/gcFunction.h"
#include "game/script/gcValue.h"

#include <initializer_list>
#include <string>

constexpr unsigned kTestRecordActionId = 0x7E5E0001;
constexpr unsigned kTestReturnActionId = 0x7E5E0002;
constexpr unsigned kTestBreakActionId = 0x7E5E0003;
constexpr unsigned kTestContinueActionId = 0x7E5E0004;
constexpr unsigned kTestLoopActionId = 0x7E5E0005;
constexpr unsigned kTestBlockActionId = 0x7E5E0006;
constexpr unsigned kTestCallActionId = 0x7E5E0007;
constexpr unsigned kTestCountingValueId = 0x7E5E0008;

// The loop passes and calls the test nodes may still make (negative: no
// limit). Fuzz targets bound the work of any input with it.
struct TestScriptBudget
{
    static int s_remaining;
    // Takes one unit; false when none is left.
    static bool Take()
    {
        if (s_remaining == 0)
            return false;
        if (s_remaining > 0)
            --s_remaining;
        return true;
    }
};

// Appends (tag, the frame's iterator object) to the log, then writes its tag
// into local 0 and itself into object slot 0 of the frame's stack data;
// answers 1.0.
class cTestRecordAction : public gcAction
{
    C_REFLECTED_CLASS(cTestRecordAction, gcAction)
public:
    static constexpr int kLogCapacity = 256;
    struct Entry
    {
        int tag;
        const cBase* iterator;
    };

    explicit cTestRecordAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    // The log: entries past the capacity are counted, not kept.
    static void ClearLog() { s_logCount = 0; }
    static int GetLogCount() { return s_logCount; }
    static const Entry& GetLogEntry(int i) { return s_log[i]; }
    // The logged tags separated by spaces.
    static std::string LogTags();

    int tag = 0;

private:
    static Entry s_log[kLogCapacity];
    static int s_logCount;
};

// Stores its value as the result, sets the return flag, answers the value.
class cTestReturnAction : public gcAction
{
    C_REFLECTED_CLASS(cTestReturnAction, gcAction)
public:
    explicit cTestReturnAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    float value = 0.0f;
};

// Sets the break flag; answers 1.0.
class cTestBreakAction : public gcAction
{
    C_REFLECTED_CLASS(cTestBreakAction, gcAction)
public:
    explicit cTestBreakAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override { gcAction::AssignCopy(source); }
};

// Sets the continue flag; answers 1.0.
class cTestContinueAction : public gcAction
{
    C_REFLECTED_CLASS(cTestContinueAction, gcAction)
public:
    explicit cTestContinueAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override { gcAction::AssignCopy(source); }
};

// A while loop: at most `passes` passes (and never more than kMaxPasses),
// each while the condition (when there is one) is non-zero; the iterator
// object of each pass is the loop itself. Answers the last body result.
class cTestLoopAction : public gcAction
{
    C_REFLECTED_CLASS(cTestLoopAction, gcAction)
public:
    static constexpr int kMaxPasses = 10000;

    explicit cTestLoopAction(cBase* owner = nullptr) : gcAction(owner), condition(this), body(this) {}
    float Evaluate() const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    int passes = 0;
    cBasePtrT<gcValue> condition;
    gcExpressionList body;
};

// Runs its body in the current frame; answers the body's result.
class cTestBlockAction : public gcAction
{
    C_REFLECTED_CLASS(cTestBlockAction, gcAction)
public:
    explicit cTestBlockAction(cBase* owner = nullptr) : gcAction(owner), body(this) {}
    float Evaluate() const override { return body.Evaluate(); }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    void VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass) override;

    gcExpressionList body;
};

// Calls a function as scripts do: its body on fresh stack data, with the
// calling frame's object 0 and transform; answers the body's result (0.0
// when the function does not resolve).
class cTestCallAction : public gcAction
{
    C_REFLECTED_CLASS(cTestCallAction, gcAction)
public:
    explicit cTestCallAction(cBase* owner = nullptr) : gcAction(owner) {}
    float Evaluate() const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    cHandleT<gcFunction> function;
};

// Answers 1.0 for `limit` evaluations, then 0.0 once, and starts over; counts
// every evaluation.
class cTestCountingValue : public gcValue
{
    C_REFLECTED_CLASS(cTestCountingValue, gcValue)
public:
    explicit cTestCountingValue(cBase* owner = nullptr) : gcValue(owner) {}
    float Evaluate() const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    int limit = 0;
    mutable int evaluations = 0;

private:
    mutable int m_phase = 0;
};

// Builders: nodes made in a pool (null when it is exhausted).
namespace ScriptBuild
{
gcAction* Record(cMemPool* pool, int tag);
gcAction* Return(cMemPool* pool, float value);
gcAction* Break(cMemPool* pool);
gcAction* Continue(cMemPool* pool);
gcAction* Loop(cMemPool* pool, int passes, std::initializer_list<gcAction*> body, gcValue* condition = nullptr);
gcAction* Block(cMemPool* pool, std::initializer_list<gcAction*> body);
gcAction* Call(cMemPool* pool, const gcFunction* function);
cTestCountingValue* Counting(cMemPool* pool, int limit);
// The action, commented out.
gcAction* Off(gcAction* action);
// Appends the actions to the list.
void Append(gcExpressionList& list, std::initializer_list<gcAction*> actions);
// A new event in the pool holding the actions.
gcEvent* Event(cMemPool* pool, std::initializer_list<gcAction*> actions);
} // namespace ScriptBuild

/*
 * Runs script nodes whose effects tests can observe in the current event frame and in static data.
 * Leaf actions write a result, a local or a flag into the frame's stack data, while the loop,
 * block and call nodes run nested lists around them. Loop passes and calls draw on one shared
 * static budget, and record actions share one static log, so a test sets the budget and clears the
 * log before it relies on either. The builders pass a null from the pool on to their caller.
 */
#include "tests/support/TestScript.h"

#include "core/cReadBlock.h"
#include "game/script/gcReadBlockOf.h"

#include <algorithm>

C_REFLECTED_TYPE(cTestRecordAction, "Test Record", kTestRecordActionId, &cTestRecordAction::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestReturnAction, "Test Return", kTestReturnActionId, &cTestReturnAction::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestBreakAction, "Test Break", kTestBreakActionId, &cTestBreakAction::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestContinueAction, "Test Continue", kTestContinueActionId, &cTestContinueAction::New, nullptr,
                 nullptr, 0)
C_REFLECTED_TYPE(cTestLoopAction, "Test Loop", kTestLoopActionId, &cTestLoopAction::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestBlockAction, "Test Block", kTestBlockActionId, &cTestBlockAction::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestCallAction, "Test Call", kTestCallActionId, &cTestCallAction::New, nullptr, nullptr, 0)
C_REFLECTED_TYPE(cTestCountingValue, "Test Counting", kTestCountingValueId, &cTestCountingValue::New, nullptr,
                 nullptr, 0)

int TestScriptBudget::s_remaining = -1;
// Entries hold plain pointers to the iterator objects, so they can be followed only while those
// objects live.
cTestRecordAction::Entry cTestRecordAction::s_log[kLogCapacity];
// Clearing the log resets just this count; old entries stay in the array until new ones overwrite
// them.
int cTestRecordAction::s_logCount = 0;

namespace
{
// The class block of a test action: the action part, then the fields.
template <class Fields>
bool ReadAction(gcAction& action, cFile& file, cMemPool* pool, Fields fields)
{
    // The qualified call runs the base reader directly; a virtual call would come back to the
    // override that called this helper and recurse. The fields are read only once the action part
    // has succeeded.
    return gcReadBlockOf(file, 1, [&](cReadBlock& block) { return action.gcAction::Read(file, pool) && fields(block); });
}

// Answers true so that the outcome of the read rests on the action part alone.
bool NoFields(cReadBlock&)
{
    return true;
}

// Adds the flag to those already set, and does nothing when no event frame is current.
void SetFlag(uint32_t flag)
{
    if (gcEventStackData* data = gcEvent::GetCurStackData())
        data->m_flags |= flag;
}
} // namespace

float cTestRecordAction::Evaluate() const
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    // The count also grows past the capacity: 300 evaluations leave 256 entries and a count of
    // 300.
    if (s_logCount < kLogCapacity)
        s_log[s_logCount] = {tag, data ? data->m_pIterator : nullptr};
    ++s_logCount;
    if (data)
    {
        // These slots are overwritten by each record action, so they show the last one that ran in
        // the frame.
        data->m_fLocals[0] = static_cast<float>(tag);
        data->m_pObjects[0] = const_cast<cTestRecordAction*>(this);
    }
    return 1.0f;
}

bool cTestRecordAction::Read(cFile& file, cMemPool* pool)
{
    return ReadAction(*this, file, pool, [&](cReadBlock& block) { return block.Read(tag); });
}

void cTestRecordAction::AssignCopy(const cBase* source)
{
    gcAction::AssignCopy(source);
    if (source && source->IsA(Type()))
        tag = static_cast<const cTestRecordAction*>(source)->tag;
}

std::string cTestRecordAction::LogTags()
{
    std::string text;
    // The count can exceed the stored entries, so the smaller number bounds the walk. Tags 3, 1
    // and 2 give "3 1 2", and an empty log gives an empty string.
    for (int i = 0; i < std::min(s_logCount, kLogCapacity); ++i)
    {
        if (i > 0)
            text += ' ';
        text += std::to_string(s_log[i].tag);
    }
    return text;
}

float cTestReturnAction::Evaluate() const
{
    // Without a current frame neither result nor flag is stored, and the value is still answered.
    if (gcEventStackData* data = gcEvent::GetCurStackData())
        data->m_fResult = value;
    SetFlag(gcEventStackData::kFlagReturn);
    return value;
}

bool cTestReturnAction::Read(cFile& file, cMemPool* pool)
{
    return ReadAction(*this, file, pool, [&](cReadBlock& block) { return block.Read(value); });
}

void cTestReturnAction::AssignCopy(const cBase* source)
{
    gcAction::AssignCopy(source);
    if (source && source->IsA(Type()))
        value = static_cast<const cTestReturnAction*>(source)->value;
}

float cTestBreakAction::Evaluate() const
{
    SetFlag(gcEventStackData::kFlagBreak);
    return 1.0f;
}

bool cTestBreakAction::Read(cFile& file, cMemPool* pool)
{
    return ReadAction(*this, file, pool, NoFields);
}

float cTestContinueAction::Evaluate() const
{
    SetFlag(gcEventStackData::kFlagContinue);
    return 1.0f;
}

bool cTestContinueAction::Read(cFile& file, cMemPool* pool)
{
    return ReadAction(*this, file, pool, NoFields);
}

float cTestLoopAction::Evaluate() const
{
    gcEvent::gcLoop loop;
    // A negative pass count becomes 0 and 50000 becomes 10000, so stored data cannot ask for more.
    const int limit = std::clamp(passes, 0, kMaxPasses);
    for (int i = 0; i < limit; ++i)
    {
        // The condition is tested before the budget is charged, so the check that ends the loop
        // costs nothing. A counting condition with limit 3 answers 1, 1, 1, 0 and allows three
        // passes if `passes` is at least 3.
        if (const gcValue* value = condition.Get(); value && value->Evaluate() == 0.0f)
            break;
        if (!TestScriptBudget::Take())
            break;
        if (!loop.Pass(const_cast<cTestLoopAction*>(this), body))
            break;
    }
    return loop.GetResult();
}

bool cTestLoopAction::Read(cFile& file, cMemPool* pool)
{
    // The order of these reads is the stored order, and the first failure leaves the later fields
    // unread.
    return ReadAction(*this, file, pool,
                      [&](cReadBlock& block) { return block.Read(passes) && condition.Read(block) && body.Read(block); });
}

void cTestLoopAction::AssignCopy(const cBase* source)
{
    gcAction::AssignCopy(source);
    if (!source || !source->IsA(Type()))
        return;
    const cTestLoopAction* loop = static_cast<const cTestLoopAction*>(source);
    passes = loop->passes;
    condition = loop->condition;
    body = loop->body;
}

void cTestLoopAction::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcAction::VisitReferences(mark, from, callback, user, pass);
    // The condition and body are visited with this node as their origin, while the action part
    // keeps the caller's `from`.
    cObject::VisitReference(condition.Get(), mark, this, callback, user, pass);
    body.VisitReferences(mark, this, callback, user, pass);
}

bool cTestBlockAction::Read(cFile& file, cMemPool* pool)
{
    return ReadAction(*this, file, pool, [&](cReadBlock& block) { return body.Read(block); });
}

void cTestBlockAction::AssignCopy(const cBase* source)
{
    gcAction::AssignCopy(source);
    if (source && source->IsA(Type()))
        body = static_cast<const cTestBlockAction*>(source)->body;
}

void cTestBlockAction::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user, unsigned pass)
{
    gcAction::VisitReferences(mark, from, callback, user, pass);
    body.VisitReferences(mark, this, callback, user, pass);
}

float cTestCallAction::Evaluate() const
{
    const gcFunction* called = function.Get();
    // An unresolved function returns before a unit is taken. A function that calls itself ends
    // here when the budget reaches 0, so such scripts need a budget that is not negative.
    if (!called || !TestScriptBudget::Take())
        return 0.0f;
    gcEventParams params;
    if (const gcEventParams* calling = gcEvent::GetCurParams())
    {
        // Other parameters keep their defaults, so the called body sees only object 0 and the
        // transform of its caller.
        params.m_pObjects[0] = calling->m_pObjects[0];
        params.m_pTransform = calling->m_pTransform;
    }
    // Unlike a block, which shares the frame, the call starts from default stack data instead of
    // the caller's locals and flags.
    const gcEventStackData fresh;
    return called->GetBody().Apply(params, fresh);
}

bool cTestCallAction::Read(cFile& file, cMemPool* pool)
{
    return ReadAction(*this, file, pool, [&](cReadBlock& block) { return block.Read(function); });
}

void cTestCallAction::AssignCopy(const cBase* source)
{
    gcAction::AssignCopy(source);
    if (source && source->IsA(Type()))
        function = static_cast<const cTestCallAction*>(source)->function;
}

float cTestCountingValue::Evaluate() const
{
    ++evaluations;
    // With limit 2 the answers run 1, 1, 0, 1, 1, 0. A limit of 0 or less answers 0.0 each time.
    // The phase outlives a loop, so one that stops early on its pass count leaves the next loop to
    // start partway through.
    if (m_phase >= limit)
    {
        m_phase = 0;
        return 0.0f;
    }
    ++m_phase;
    return 1.0f;
}

bool cTestCountingValue::Read(cFile& file, cMemPool* pool)
{
    return gcReadBlockOf(file, 1, [&](cReadBlock& block) { return gcValue::Read(file, pool) && block.Read(limit); });
}

void cTestCountingValue::AssignCopy(const cBase* source)
{
    // Only the limit is copied; the evaluation count and phase stay those of the target.
    if (source && source->IsA(Type()))
        limit = static_cast<const cTestCountingValue*>(source)->limit;
}

namespace ScriptBuild
{

namespace
{
template <class T>
T* Make(cMemPool* pool)
{
    // A null from New stays null through the cast, which is how the builders learn that the pool
    // is exhausted.
    return static_cast<T*>(T::New(pool, nullptr));
}
} // namespace

gcAction* Record(cMemPool* pool, int tag)
{
    cTestRecordAction* action = Make<cTestRecordAction>(pool);
    if (action)
        action->tag = tag;
    return action;
}

gcAction* Return(cMemPool* pool, float value)
{
    cTestReturnAction* action = Make<cTestReturnAction>(pool);
    if (action)
        action->value = value;
    return action;
}

gcAction* Break(cMemPool* pool)
{
    return Make<cTestBreakAction>(pool);
}

gcAction* Continue(cMemPool* pool)
{
    return Make<cTestContinueAction>(pool);
}

gcAction* Loop(cMemPool* pool, int passes, std::initializer_list<gcAction*> body, gcValue* condition)
{
    cTestLoopAction* loop = Make<cTestLoopAction>(pool);
    if (!loop)
        return nullptr;
    loop->passes = passes;
    if (condition)
    {
        // A value from Counting is made without an owner, so it is tied to the loop here.
        condition->SetOwner(loop);
        loop->condition.Set(condition);
    }
    Append(loop->body, body);
    return loop;
}

gcAction* Block(cMemPool* pool, std::initializer_list<gcAction*> body)
{
    cTestBlockAction* block = Make<cTestBlockAction>(pool);
    if (block)
        Append(block->body, body);
    return block;
}

gcAction* Call(cMemPool* pool, const gcFunction* function)
{
    cTestCallAction* call = Make<cTestCallAction>(pool);
    if (call)
        call->function = cHandleT<gcFunction>(function);
    return call;
}

cTestCountingValue* Counting(cMemPool* pool, int limit)
{
    cTestCountingValue* value = Make<cTestCountingValue>(pool);
    if (value)
        value->limit = limit;
    return value;
}

// Answers the same action, so the call can stand inside a builder's action list.
gcAction* Off(gcAction* action)
{
    if (action)
        action->CommentOut(true);
    return action;
}

void Append(gcExpressionList& list, std::initializer_list<gcAction*> actions)
{
    // The size is read again for each insert, which keeps the actions in the order given.
    for (gcAction* action : actions)
        list.Insert(list.GetSize(), action);
}

gcEvent* Event(cMemPool* pool, std::initializer_list<gcAction*> actions)
{
    gcEvent* event = static_cast<gcEvent*>(gcEvent::New(pool, nullptr));
    if (event)
        Append(event->GetActions(), actions);
    return event;
}

} // namespace ScriptBuild

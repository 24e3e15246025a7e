// Constants, external variables and functions: loaded from their own files
// through their groups, rejected blocks, calls and copies.
#include "game/script/gcConstant.h"
#include "game/script/gcExternalVariable.h"
#include "game/script/gcFunction.h"
#include "game/script/gcGroups.h"
#include "game/script/gcStateFunction.h"
#include "tests/game/script/ScriptFixture.h"
#include "tests/support/TestStored.h"

using namespace ScriptBuild;
using namespace StoredWriter;

namespace
{

// A factory with the groups of external types, the on-demand ones too (the
// external variables), as the game makes them.
class cScriptFactory : public cTestTreeFactory
{
public:
    // Making the groups in the constructor means they exist before a test's first LoadObject or
    // CreateObject.
    explicit cScriptFactory(cBase* owner) : cTestTreeFactory(owner) { CreateGroups(false, true, true); }
};

// A new fixture, and so a new factory, is built for every test, so objects and guids used in one
// test don't reach the next.
class ScriptObjectTest : public ScriptFixture
{
protected:
    // Writes the block to the test disc as an object file, then has the factory load it. The path
    // and the type id both come from T::Type(), so a caller gives just the guid and the block. The
    // write has to come before LoadObject, which looks for the file by the same type and guid.
    template <class T>
    T* Load(const cGUID& guid, const std::function<void(ObjectFileWriter&)>& block)
    {
        m_disc.Write(PathOf(T::Type(), guid), File(guid, T::Type()->GetTypeId(), block));
        return static_cast<T*>(factory->LoadObject(T::Type(), guid, 0, nullptr, false));
    }

    PooledFactory<cScriptFactory> factory{"scripts"};
};

TEST_F(ScriptObjectTest, LoadThroughTheirGroups)
{
    auto* constant = Load<gcConstant>(cGUID(1, 1), [](ObjectFileWriter& w) { ScriptWriter::NumberBlock(w, "Gravity", -9.5f); });
    auto* variable = Load<gcExternalVariable>(cGUID(1, 2), [](ObjectFileWriter& w) { ScriptWriter::NumberBlock(w, "Score", 12.0f); });
    auto* function = Load<gcFunction>(cGUID(1, 3), [](ObjectFileWriter& w) {
        ScriptWriter::Event body;
        // The count is stored apart from the records, so it has to match what the callback writes:
        // one Record and one Return.
        body.count = 2;
        body.actions = [](ObjectFileWriter& out) {
            ScriptWriter::Record(out, 1);
            ScriptWriter::Return(out, 3.5f);
        };
        ScriptWriter::FunctionBlock(w, "Jump", body);
    });
    ASSERT_NE(constant, nullptr);
    ASSERT_NE(variable, nullptr);
    ASSERT_NE(function, nullptr);
    EXPECT_FALSE(constant->DidLoadFail());
    EXPECT_STREQ(constant->GetName(), "Gravity");
    // Exact comparison is fine here, as -9.5, 12.0, 3.5 and 0.5 all have exact binary forms.
    EXPECT_EQ(constant->GetValue(), -9.5f);
    EXPECT_EQ(variable->GetValue(), 12.0f);
    EXPECT_EQ(function->GetBody().GetActions().GetSize(), 2);
    EXPECT_EQ(function->GetBody().GetOwner(), function);
    // The owner shows which group took the object in; IsExactlyA also rules out a type derived
    // from that group.
    EXPECT_TRUE(constant->GetOwner()->IsExactlyA(gcConstantGroup::Type()));
    EXPECT_TRUE(variable->GetOwner()->IsExactlyA(gcExternalVariableGroup::Type()));
    EXPECT_TRUE(function->GetOwner()->IsExactlyA(gcFunctionGroup::Type()));

    // One variable, one value: every handle to it sees a write at once.
    const cHandleT<gcExternalVariable> first(variable), second(variable);
    first->SetValue(3.0f);
    EXPECT_EQ(second->GetValue(), 3.0f);

    // A call runs the body on fresh data; the caller's data stays as it was.
    gcEvent* caller = Event(&pool, {Call(&pool, function), Return(&pool, 0.5f)});
    // Event keeps the order of its list, so action 0 is the call and action 1 the return, which
    // makes the cast valid.
    static_cast<cTestCallAction*>(caller->GetActions()[0])->function = cHandleT<gcFunction>(function);
    gcEventStackData data(2.0f);
    // The 0.5 is the caller's own Return. The function's Return of 3.5 ends its own body and
    // doesn't end or replace the result of the caller; the log below shows that the body did run.
    EXPECT_EQ(caller->Apply(gcEventParams(), data), 0.5f);
    EXPECT_EQ(cTestRecordAction::LogTags(), "1");
    EXPECT_EQ(data.m_fLocals[0], 0.0f) << "the body's writes went to its own data";
    EXPECT_EQ(data.m_fArguments[0], 2.0f);

    // Unloaded, the function gives 0.0 and nothing runs.
    delete function;
    // The log still holds tag 1 from the call above, so the count of 0 below needs it emptied
    // first.
    cTestRecordAction::ClearLog();
    // The call action is evaluated by itself, because Apply on the caller would give 0.5 from its
    // Return and hide what the call gives.
    EXPECT_EQ(caller->GetActions()[0]->Evaluate(), 0.0f);
    EXPECT_EQ(cTestRecordAction::GetLogCount(), 0);
    delete caller;
}

// Rejected blocks leave the objects as they were; a rejected body leaves a
// function readable with its old body.
TEST_F(ScriptObjectTest, RejectedBlocks)
{
    struct Case
    {
        const char* what;
        std::function<void(ObjectFileWriter&)> block;
        // The result expected from Read; it also picks the expected value, 5.0 when the block is
        // taken and the initial 0.0 when it isn't.
        bool reads;
    };
    ScriptWriter::Event oldBody;
    // This event version is the one the function's body rejects, while the function block around
    // it is still accepted.
    oldBody.version = 4;
    oldBody.count = 1;
    oldBody.actions = [](ObjectFileWriter& w) { ScriptWriter::Record(w, 1); };
    const Case constants[] = {
        {"version 2", [](ObjectFileWriter& w) { ScriptWriter::NumberBlock(w, "K", 5.0f, 2); }, false},
        {"version 1", [](ObjectFileWriter& w) { ScriptWriter::NumberBlock(w, "K", 5.0f, 1); }, true},
    };
    for (const Case& c : constants)
    {
        SCOPED_TRACE(c.what);
        ObjectFileWriter w;
        c.block(w);
        // New objects for each case, so a value of 0.0 after a rejected block can't be left over
        // from an earlier case.
        gcConstant constant;
        gcExternalVariable variable;
        // Both types take the same block form, so one set of bytes serves both; it is opened again
        // for the second Read, which has to start at the beginning.
        EXPECT_EQ(constant.Read(*Open(w), &pool), c.reads);
        EXPECT_EQ(variable.Read(*Open(w), &pool), c.reads);
        EXPECT_EQ(constant.GetValue(), c.reads ? 5.0f : 0.0f);
        EXPECT_EQ(variable.GetValue(), c.reads ? 5.0f : 0.0f);
    }

    gcFunction* function = static_cast<gcFunction*>(gcFunction::New(&pool, nullptr));
    // Tag 7 marks the body already in place. The rejected one also has one action, with tag 1, so
    // the size alone couldn't tell them apart.
    Append(function->GetBody().GetActions(), {Record(&pool, 7)});
    ObjectFileWriter w;
    ScriptWriter::FunctionBlock(w, "Old", oldBody);
    // Read succeeds although the body is rejected: the name becomes "Old" and the action with tag
    // 7 stays.
    EXPECT_TRUE(function->Read(*Open(w), &pool));
    EXPECT_STREQ(function->GetName(), "Old");
    ASSERT_EQ(function->GetBody().GetActions().GetSize(), 1);
    EXPECT_EQ(static_cast<cTestRecordAction*>(function->GetBody().GetActions()[0])->tag, 7);
    ObjectFileWriter v2;
    // The 2 here is the version of the function block itself, not of the body, so the whole read
    // fails and the name from the read above must survive.
    ScriptWriter::FunctionBlock(v2, "New", oldBody, 2);
    EXPECT_FALSE(function->Read(*Open(v2), &pool));
    EXPECT_STREQ(function->GetName(), "Old");
    delete function;
}

// A state machine's function reads its name, its own sub-handle and its
// event in one version; another version is passed over whole and leaves it
// as it was.
TEST_F(ScriptObjectTest, StateFunctionsReadOneVersion)
{
    ScriptWriter::Event body;
    body.count = 2;
    body.actions = [](ObjectFileWriter& w) {
        ScriptWriter::Record(w, 5);
        ScriptWriter::Return(w, 4.0f);
    };
    auto* function = static_cast<gcStateFunction*>(gcStateFunction::New(&pool, nullptr));
    // Version 1 goes first to fill the function; the rejected versions 0 and 2 then have a name,
    // sub-handle and body that they must leave alone.
    for (const uint32_t version : {1u, 0u, 2u})
    {
        SCOPED_TRACE(version);
        ObjectFileWriter w;
        // The rejected blocks carry another name, so a read that stored the name before checking
        // the version would show up as "Other".
        ScriptWriter::StateFunctionBlock(w, version == 1 ? "OnAlarm" : "Other", 0x30002, body, version);
        // A marker right behind the block: reading it back shows that Read stopped exactly at the
        // block's end, whether it took the block or not.
        w.U32(0xFEEDF00D);
        auto file = Open(w);
        EXPECT_EQ(function->Read(*file, &pool), version == 1);
        EXPECT_EQ(ReadMarker(*file), 0xFEEDF00Du) << "the block is passed over whole";
        EXPECT_STREQ(function->GetName(), "OnAlarm");
        EXPECT_EQ(function->GetSubHandleValue(), 0x30002u);
        // Still 2 after the later rounds, so a rejected block neither empties the body nor adds to
        // it.
        ASSERT_EQ(function->GetEvent().GetActions().GetSize(), 2);
    }
    cTestRecordAction::ClearLog();
    // Runs the body after both rejected reads: Record logs tag 5, then Return gives 4.0.
    EXPECT_EQ(function->GetEvent().Apply(gcEventParams(), gcEventStackData()), 4.0f);
    EXPECT_EQ(cTestRecordAction::LogTags(), "5");
    delete function;
}

TEST_F(ScriptObjectTest, CopiesTakeValueAndBody)
{
    gcConstant* constant = static_cast<gcConstant*>(factory->CreateObject(gcConstant::Type(), cGUID(2, 1), false, 0, false));
    gcFunction* function = static_cast<gcFunction*>(factory->CreateObject(gcFunction::Type(), cGUID(2, 2), false, 0, false));
    ObjectFileWriter w;
    ScriptWriter::NumberBlock(w, "Half", 0.5f);
    ASSERT_TRUE(constant->Read(*Open(w), &factory.pool));
    // The body is built in memory, so this test of copying doesn't depend on reading a function
    // block.
    Append(function->GetBody().GetActions(), {Record(&factory.pool, 4), Return(&factory.pool, 2.0f)});

    auto* constantCopy = static_cast<gcConstant*>(constant->Copy(&factory.pool, nullptr));
    auto* functionCopy = static_cast<gcFunction*>(function->Copy(&factory.pool, nullptr));
    ASSERT_NE(constantCopy, nullptr);
    ASSERT_NE(functionCopy, nullptr);
    EXPECT_EQ(constantCopy->GetValue(), 0.5f);
    EXPECT_STREQ(constantCopy->GetName(), "Half");
    ASSERT_EQ(functionCopy->GetBody().GetActions().GetSize(), 2);
    // Different pointers show that the action itself was copied; the next check shows that the new
    // one belongs to the copy's body, not to the original's.
    EXPECT_NE(functionCopy->GetBody().GetActions()[0], function->GetBody().GetActions()[0]);
    EXPECT_EQ(functionCopy->GetBody().GetActions()[0]->GetOwner(), &functionCopy->GetBody());
    // The original goes before the copy runs, so a copy that still leaned on the original's
    // actions couldn't pass for an independent one.
    delete function;
    EXPECT_EQ(functionCopy->GetBody().Apply(gcEventParams(), gcEventStackData()), 2.0f);
    EXPECT_EQ(cTestRecordAction::LogTags(), "4");
}

} // namespace

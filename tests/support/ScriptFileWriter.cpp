/*
 * Writes test script nodes and the blocks that hold them in their stored form. A node is a type id
 * and a version 1 block with its base part first and its own fields after; Action supplies the
 * action part and Counting the value part. Nested nodes are passed in as callbacks that write into
 * the same writer, so the order of calls is the order in the file.
 */
#include "tests/support/ScriptFileWriter.h"

#include "tools/objectfile/ValueFiles.h"

#include "tests/support/TestScript.h"
#include "tests/support/TestStored.h"

namespace ScriptWriter
{

namespace
{
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kEnumerationId = 0xAB;
constexpr uint32_t kFunctionId = 0x74;

// A test node's class block around its part and fields.
void Node(ObjectFileWriter& w, uint32_t typeId, const Body& part, const Body& fields)
{
    w.TypeId(typeId).BeginBlock(1);
    part(w);
    // Break and Continue pass null here, which leaves a block with the action part alone.
    if (fields)
        fields(w);
    w.EndBlock();
}

void Action(ObjectFileWriter& w, uint32_t typeId, const Body& fields, bool commentedOut = false)
{
    Node(w, typeId, [&](ObjectFileWriter& out) { ActionPart(out, commentedOut); }, fields);
}

void Reference(ObjectFileWriter& w, uint32_t typeId, uint32_t high, uint32_t low)
{
    // Only a GUID with both halves 0 is stored as an empty handle; a single zero half still makes
    // a reference.
    if (high == 0 && low == 0)
        w.StoredHandle(-1, 0, 0, 0, 0, "", false);
    else
        StoredWriter::Reference(w, typeId, cGUID(high, low), true); // loaded from its own file
}
} // namespace

void ActionPart(ObjectFileWriter& w, bool commentedOut, uint32_t version)
{
    // The flag becomes the number 1 or 0 in the action's base part.
    ActionWriter::Base(w, commentedOut ? 1 : 0, version);
}

void ValuePart(ObjectFileWriter& w, uint32_t version)
{
    ValueWriter::Base(w, false, version);
}

void Record(ObjectFileWriter& w, int32_t tag, bool commentedOut)
{
    Action(w, kTestRecordActionId, [&](ObjectFileWriter& out) { out.S32(tag); }, commentedOut);
}

void Return(ObjectFileWriter& w, float value)
{
    Action(w, kTestReturnActionId, [&](ObjectFileWriter& out) { out.F32(value); });
}

void Break(ObjectFileWriter& w)
{
    Action(w, kTestBreakActionId, nullptr);
}

void Continue(ObjectFileWriter& w)
{
    Action(w, kTestContinueActionId, nullptr);
}

void Loop(ObjectFileWriter& w, int32_t passes, const Body& body, const Body& condition)
{
    Action(w, kTestLoopActionId, [&](ObjectFileWriter& out) {
        // Stored as passes, condition, body. A missing condition still has to write None, or the
        // body would stand in the condition's place.
        out.S32(passes);
        if (condition)
            condition(out);
        else
            None(out);
        // Called without a check, so unlike the condition the body must be given.
        body(out);
    });
}

void Counting(ObjectFileWriter& w, int32_t limit)
{
    Node(w, kTestCountingValueId, [](ObjectFileWriter& out) { ValuePart(out); },
         [&](ObjectFileWriter& out) { out.S32(limit); });
}

void Call(ObjectFileWriter& w, uint32_t guidHigh, uint32_t guidLow)
{
    Action(w, kTestCallActionId, [&](ObjectFileWriter& out) { Reference(out, kFunctionId, guidHigh, guidLow); });
}

void None(ObjectFileWriter& w)
{
    // An absent object is this type id alone, with no block behind it.
    w.TypeId(kNone);
}

void HandlerBlock(ObjectFileWriter& w, const Handler& h)
{
    w.BeginBlock(h.version);
    // The order is fixed: enumeration, sub, kind, function, event. The function's type id comes
    // from the handler, so a test can refer to different kinds of function.
    Reference(w, kEnumerationId, h.enumHigh, h.enumLow);
    w.U32(h.sub).S32(h.kind);
    Reference(w, h.functionTypeId, h.functionHigh, h.functionLow);
    // A handler without an event of its own stores None, so the event's place is filled either
    // way.
    if (h.event)
        h.event(w);
    else
        None(w);
    w.EndBlock();
}

void NumberBlock(ObjectFileWriter& w, const std::string& name, float value, uint32_t version)
{
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, name);
    w.F32(value);
    w.EndBlock();
}

void FunctionBlock(ObjectFileWriter& w, const std::string& name, const Event& body, uint32_t version)
{
    // The version belongs to the outer block; the name and the event are written inside it by
    // their own writers.
    w.BeginBlock(version);
    StoredWriter::ObjectPart(w, name);
    EventBlock(w, body);
    w.EndBlock();
}

void StateFunctionBlock(ObjectFileWriter& w, const std::string& name, uint32_t subHandle, const Event& body,
                        uint32_t version)
{
    w.BeginBlock(version);
    // Here the name goes in a small version 1 block instead of the object part that FunctionBlock
    // writes, and the sub handle follows before the event.
    w.BeginBlock(1).Name(name, 0).EndBlock();
    w.U32(subHandle);
    EventBlock(w, body);
    w.EndBlock();
}

} // namespace ScriptWriter

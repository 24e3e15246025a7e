#pragma once
// Writers of the stored forms of script objects and of the test script
// nodes (tests/support/TestScript.h), into an ObjectFileWriter.
#include "tools/objectfile/EventFiles.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ScriptWriter
{
// The action part (block version 3 around the expression part, then the
// commented-out byte), the value part (version 1 around the expression
// part).
void ActionPart(ObjectFileWriter& w, bool commentedOut = false, uint32_t version = 3);
void ValuePart(ObjectFileWriter& w, uint32_t version = 1);

// Polymorphic test nodes: the type id, then the class block.
void Record(ObjectFileWriter& w, int32_t tag, bool commentedOut = false);
void Return(ObjectFileWriter& w, float value);
void Break(ObjectFileWriter& w);
void Continue(ObjectFileWriter& w);
// condition writes a polymorphic value (or nothing for none).
void Loop(ObjectFileWriter& w, int32_t passes, const Body& body, const Body& condition = nullptr);
void Counting(ObjectFileWriter& w, int32_t limit);
// The call action naming a function stored in its own file.
void Call(ObjectFileWriter& w, uint32_t guidHigh, uint32_t guidLow);
// A polymorphic slot holding nothing.
void None(ObjectFileWriter& w);

// A message handler's block: the message (a reference to an enumeration in
// its own file, or none when enumHigh and enumLow are 0), the sub-handle,
// the kind, the function (none when 0, 0; normally of the function type)
// and the event slot (event writes
// the polymorphic sub-object).
struct Handler
{
    uint32_t version = 2;
    uint32_t enumHigh = 0, enumLow = 0;
    uint32_t sub = 0;
    int32_t kind = 0;
    uint32_t functionHigh = 0, functionLow = 0;
    uint32_t functionTypeId = 0x74; // the type the stored reference names
    Body event;
};
void HandlerBlock(ObjectFileWriter& w, const Handler& h);

// The blocks of the stored number objects and of a function (block version
// 1 around the object part).
void NumberBlock(ObjectFileWriter& w, const std::string& name, float value, uint32_t version = 1);
void FunctionBlock(ObjectFileWriter& w, const std::string& name, const Event& body, uint32_t version = 1);
// A state machine's function: block version 1 around the name part, the
// function's own sub-handle and its event.
void StateFunctionBlock(ObjectFileWriter& w, const std::string& name, uint32_t subHandle, const Event& body,
                        uint32_t version = 1);
} // namespace ScriptWriter

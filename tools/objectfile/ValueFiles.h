#pragma once
// Writers of the stored forms of script values into an ObjectFileWriter: the
// frame every value's class block follows (for a settable value the L-value
// block around the value block, else the value block alone, around the
// expression block). The member encodings are those of actions
// (ActionFiles.h). Each value class adds its writer here.
#include "tools/objectfile/ActionFiles.h"

#include <cstdint>

namespace ValueWriter
{
using ScriptWriter::Body;

// The base blocks: for a settable value the L-value block (lvalueVersion)
// around the value block, else the value block alone (valueVersion), around
// the expression block.
void Base(ObjectFileWriter& w, bool settable = false, uint32_t valueVersion = 1, uint32_t lvalueVersion = 1,
          uint32_t expressionVersion = 1);
// A value as a polymorphic entry: its type id, then its class block of
// classVersion holding the base blocks and what fields writes.
void Node(ObjectFileWriter& w, uint32_t typeId, uint32_t classVersion, bool settable, const Body& fields,
          uint32_t valueVersion = 1, uint32_t lvalueVersion = 1);

// Console info: the selector; from version 2 the second integer, the first
// number operand (value holder) and the owned operand (a polymorphic
// entry); from version 4 the second number operand. Null bodies write empty
// entries.
struct ConsoleInfo
{
    uint32_t version = 4;
    uint32_t selector = 0;
    uint32_t second = 0;
    Body valueA;
    Body operand;
    Body valueB;
};
void ConsoleInfoNode(ObjectFileWriter& w, const ConsoleInfo& v);
} // namespace ValueWriter

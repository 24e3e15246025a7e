#pragma once
// Writers of the stored forms of script actions into an ObjectFileWriter:
// the frame every action's class block follows (the action base block
// around the expression block, then the commented-out byte) and the stored
// forms of the members actions hold. Each action class adds its writer here.
#include "tools/objectfile/EventFiles.h"

#include <cstdint>
#include <string_view>

namespace ActionWriter
{
using ScriptWriter::Body;

constexpr uint32_t kNone = 0xFFFFFFFF;

// The action base block (version 3 in every stored file) around the
// expression block (version 1, no fields), then the commented-out byte.
void Base(ObjectFileWriter& w, uint8_t commentedOut = 0, uint32_t version = 3, uint32_t expressionVersion = 1);
// An action as a polymorphic entry: its type id, then its class block of
// classVersion holding the base block and what fields writes.
void Node(ObjectFileWriter& w, uint32_t typeId, uint32_t classVersion, const Body& fields, uint8_t commentedOut = 0,
          uint32_t baseVersion = 3, uint32_t expressionVersion = 1);

// Member encodings.
// An empty polymorphic entry.
void None(ObjectFileWriter& w);
// A value holder: a block of its own around one polymorphic entry.
void ValueHolder(ObjectFileWriter& w, const Body& entry, uint32_t version = 1);
// An owned array: a u32 count, then that many polymorphic entries.
void Array(ObjectFileWriter& w, uint32_t count, const Body& entries);
// A text: a u32 length, then the bytes.
void Text(ObjectFileWriter& w, std::string_view text);

// Classes.
// A comment: its text; a version-1 block also holds the old log level
// (and whatever rest writes after it, which the reader passes over).
void Comment(ObjectFileWriter& w, std::string_view text, uint32_t version = 2, int32_t oldLevel = 0,
             const Body& rest = nullptr);
} // namespace ActionWriter

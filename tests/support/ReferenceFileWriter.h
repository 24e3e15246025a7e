#pragma once
// Writers of the stored forms of the test value and the test relationship
// (tests/support/TestReferences.h); the reference writers they build on are
// the tools' own.
#include "tools/objectfile/ReferenceFiles.h"

namespace RefWriter
{
// The test constant value as a polymorphic object.
void Constant(ObjectFileWriter& w, float value);
// The test relationship as a polymorphic object.
void Relationship(ObjectFileWriter& w, int32_t tag, const Entry& name = {}, uint32_t partVersion = 2);
} // namespace RefWriter

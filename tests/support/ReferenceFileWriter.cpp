/*
 * Writes the test value and the test relationship, each as a type id followed by a version 1
 * block.
 */
#include "tests/support/ReferenceFileWriter.h"

#include "tests/support/ScriptFileWriter.h"
#include "tests/support/TestReferences.h"

namespace RefWriter
{

void Constant(ObjectFileWriter& w, float value)
{
    w.TypeId(kTestConstantValueId).BeginBlock(1);
    ScriptWriter::ValuePart(w);
    w.F32(value);
    w.EndBlock();
}

void Relationship(ObjectFileWriter& w, int32_t tag, const Entry& name, uint32_t partVersion)
{
    w.TypeId(kTestRelationshipId).BeginBlock(1);
    // The name has an inner block of its own, closed before the tag, so partVersion can vary while
    // the outer version stays 1.
    w.BeginBlock(partVersion);
    EntryBlock(w, name);
    w.EndBlock();
    w.S32(tag);
    w.EndBlock();
}

} // namespace RefWriter

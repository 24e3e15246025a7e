/*
 * Builds stored blocks in memory order, each writer opening a block with its version, emitting
 * fields and closing it, so nested calls give nested blocks. Values that may be polymorphic or
 * absent arrive as callbacks and go through the RefWriter helpers. The version numbers in the
 * structs choose between older and newer layouts, so a test can produce either from one
 * description.
 */
#include "tests/support/StringFileWriter.h"

#include "tests/support/TestStringValues.h"

namespace StringWriter
{

namespace
{
using RefWriter::Object;

// The 32-bit count comes first, then each element as an object slot; an empty list is just a zero
// count.
void Array(ObjectFileWriter& w, const std::vector<Body>& elements)
{
    w.U32(static_cast<uint32_t>(elements.size()));
    for (const Body& element : elements)
        Object(w, element);
}

// The string-value block (version 1, no fields).
void ValueBase(ObjectFileWriter& w)
{
    w.BeginBlock(1);
    w.EndBlock();
}
} // namespace

void Entry(ObjectFileWriter& w, const Explicit& table, uint32_t sub)
{
    RefWriter::Handle(w, table);
    w.U32(sub);
}

void DesiredBlock(ObjectFileWriter& w, const Desired& d)
{
    w.BeginBlock(d.version);
    RefWriter::Base(w, d.relationship);
    w.BeginBlock(d.selectionVersion);
    // From version 3 the selection is two bytes, primary then position. Older versions store
    // primary alone as a 32-bit word, and d.position is not written.
    if (d.selectionVersion >= 3)
        w.U8(d.primary).U8(d.position);
    else
        w.U32(d.primary);
    Entry(w, d.table, d.sub);
    w.EndBlock();
    RefWriter::Value(w, d.operand);
    w.EndBlock();
}

void FormatObject(ObjectFileWriter& w, const Format& f)
{
    w.TypeId(0xEA);
    w.BeginBlock(f.version);
    ValueBase(w);
    Entry(w, f.table, f.sub);
    Array(w, f.numbers);
    Array(w, f.texts);
    w.EndBlock();
}

void BasePart(ObjectFileWriter& w, bool lvalue)
{
    if (!lvalue)
        return ValueBase(w);
    w.BeginBlock(1);
    ValueBase(w);
    w.EndBlock();
}

void FixedObject(ObjectFileWriter& w, bool writes, const std::string& text)
{
    w.TypeId(kTestFixedStringId);
    w.BeginBlock(1);
    ValueBase(w);
    // The length takes one byte, so text must be at most 255 bytes for the count to match the
    // bytes that follow.
    w.U8(writes ? 1 : 0).U8(static_cast<uint8_t>(text.size()));
    w.Bytes(text.data(), text.size());
    w.EndBlock();
}

void ParamsBlock(ObjectFileWriter& w, const Params& p)
{
    w.BeginBlock(p.version);
    Array(w, p.objects);
    if (p.version >= 3)
        Array(w, p.entries);
    else
        RefWriter::EntryBlock(w, p.oldEntry);
    if (p.version >= 2)
        Object(w, p.text);
    w.EndBlock();
}

void SurfaceBlock(ObjectFileWriter& w, const Surface& s)
{
    w.BeginBlock(s.version);
    w.BeginBlock(s.selectorVersion);
    w.U8(s.source).U8(s.position);
    RefWriter::Handle(w, s.table);
    w.U32(s.entry);
    w.EndBlock();
    RefWriter::Value(w, s.offset);
    w.EndBlock();
}
} // namespace StringWriter

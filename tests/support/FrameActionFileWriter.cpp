/*
 * Each function writes one action by handing a type id, a version and a field-writing callback to
 * ActionWriter::Node, except SetValue, which forwards to ActionWriter. Embedded references, values
 * and scripts come from the caller as callbacks or small structs. The order of the writes is the
 * stored layout; the version decides which fields are present or how a reference is stored.
 */
#include "tests/support/FrameActionFileWriter.h"

namespace FrameActionWriter
{
namespace
{
// Type half of the handle that version 1 of ObjectForEachRelationship writes.
constexpr uint32_t kEnumerationId = 0xAB;
} // namespace

void SetEventObject(ObjectFileWriter& w, int32_t slot, const Body& reference, uint32_t version)
{
    ActionWriter::Node(w, 0xF6, version, [&](ObjectFileWriter& o) {
        o.S32(slot);
        RefWriter::Object(o, reference);
    });
}

void SetEventObjectFromReturn(ObjectFileWriter& w, int32_t slot, const Body& call, uint32_t version)
{
    // Same field order as SetEventObject under another type id, with a call as the embedded
    // object.
    ActionWriter::Node(w, 0x1EC1BF12, version, [&](ObjectFileWriter& o) {
        o.S32(slot);
        RefWriter::Object(o, call);
    });
}

void SetEventObjectArray(ObjectFileWriter& w, int32_t slot, uint32_t count, const Body& references,
                         const Body& index, uint32_t version)
{
    ActionWriter::Node(w, 0x1FD, version, [&](ObjectFileWriter& o) {
        o.S32(slot);
        // The count is passed apart from the callback that writes the entries, so the caller must
        // keep the two in step.
        ActionWriter::Array(o, count, references);
        ActionWriter::ValueHolder(o, index);
    });
}

void SetEventEnumParam(ObjectFileWriter& w, const RefWriter::Entry& entry, int32_t parameter, uint32_t version)
{
    ActionWriter::Node(w, 0x154, version, [&](ObjectFileWriter& o) {
        RefWriter::EntryBlock(o, entry);
        if (version >= 2)
            o.S32(parameter);
    });
}

void SetValue(ObjectFileWriter& w, int32_t operation, const Body& target, const Body& source, uint32_t version)
{
    ActionWriter::SetValue(w, operation, target, source, version);
}

void SetStringValue(ObjectFileWriter& w, const Body& target, const Body& source, uint32_t version)
{
    ActionWriter::Node(w, 0x180, version, [&](ObjectFileWriter& o) {
        // Both parts are written the same way, so swapping them would still give a well-formed
        // node, but with target and source reversed.
        RefWriter::Object(o, target);
        RefWriter::Object(o, source);
    });
}

void SetObjectRelationship(ObjectFileWriter& w, const Body& relationship, const Body& reference, uint32_t version)
{
    ActionWriter::Node(w, 0x138, version, [&](ObjectFileWriter& o) {
        RefWriter::Object(o, relationship);
        RefWriter::Object(o, reference);
    });
}

void ObjectForEachRelationship(ObjectFileWriter& w, const Body& subject, const RefWriter::Entry& relationship,
                               uint32_t count, const Body& body, uint32_t version)
{
    ActionWriter::Node(w, 0x1A4, version, [&](ObjectFileWriter& o) {
        RefWriter::Object(o, subject);
        // Version 1 keeps only the enumeration, so the rest of relationship is ignored; other
        // versions store the full entry.
        if (version == 1)
            RefWriter::Handle(o, {kEnumerationId, relationship.enumeration});
        else
            RefWriter::EntryBlock(o, relationship);
        ScriptWriter::List(o, count, body);
    });
}

void TriggerActivate(ObjectFileWriter& w, const RefWriter::Common& trigger, uint8_t activate, uint32_t mask,
                     int32_t mode, uint32_t version)
{
    ActionWriter::Node(w, 0xFB, version, [&](ObjectFileWriter& o) {
        RefWriter::CommonBlock(o, trigger);
        o.U8(activate);
        // Mask and mode are stored together or not at all; for version 1 both arguments are
        // ignored.
        if (version >= 2)
            o.U32(mask).S32(mode);
    });
}

void TimerActivate(ObjectFileWriter& w, const RefWriter::Common& timer, uint8_t activate, uint8_t restart,
                   uint32_t version)
{
    ActionWriter::Node(w, 0xDF, version, [&](ObjectFileWriter& o) {
        RefWriter::CommonBlock(o, timer);
        o.U8(activate).U8(restart);
    });
}

void TableQueryNode(ObjectFileWriter& w, const TableQuery& q)
{
    ActionWriter::Node(w, 0x21A, q.version, [&](ObjectFileWriter& o) {
        // Below version 3 only q.table.object is used, and the other parts of the reference are
        // not stored.
        if (q.version < 3)
            RefWriter::Handle(o, q.table.object);
        else
            RefWriter::CommonBlock(o, q.table);
        ActionWriter::Array(o, q.columnCount, q.columns);
        ActionWriter::Array(o, q.directionCount, q.directions);
        ScriptWriter::EventBlock(o, q.filter);
        ScriptWriter::EventBlock(o, q.postFilter);
        // The compare event comes last, so leaving it out in version 1 does not shift the fields
        // before it.
        if (q.version >= 2)
            ScriptWriter::EventBlock(o, q.compare);
    });
}
} // namespace FrameActionWriter

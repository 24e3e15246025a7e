#pragma once
// Writers of the stored forms of the actions that write the running frame,
// assign values, walk relationships, switch triggers and timers and query
// tables: each writes the action as a polymorphic entry (type id, then its
// class block with the action base block first).
#include "tests/support/ReferenceFileWriter.h"
#include "tools/objectfile/ActionFiles.h"

#include <cstdint>

namespace FrameActionWriter
{
using Body = RefWriter::Body;

void SetEventObject(ObjectFileWriter& w, int32_t slot, const Body& reference, uint32_t version = 4);
void SetEventObjectFromReturn(ObjectFileWriter& w, int32_t slot, const Body& call, uint32_t version = 1);
// references writes count polymorphic entries; index writes the holder's entry.
void SetEventObjectArray(ObjectFileWriter& w, int32_t slot, uint32_t count, const Body& references,
                         const Body& index, uint32_t version = 1);
// Version 1 holds no parameter index.
void SetEventEnumParam(ObjectFileWriter& w, const RefWriter::Entry& entry, int32_t parameter,
                       uint32_t version = 2);
void SetValue(ObjectFileWriter& w, int32_t operation, const Body& target, const Body& source,
              uint32_t version = 2);
void SetStringValue(ObjectFileWriter& w, const Body& target, const Body& source, uint32_t version = 1);
void SetObjectRelationship(ObjectFileWriter& w, const Body& relationship, const Body& reference,
                           uint32_t version = 4);
// Version 1 names the relationship by the enumeration's handle (GUID of
// relationship.enumeration), version 2 by the entry block.
void ObjectForEachRelationship(ObjectFileWriter& w, const Body& subject, const RefWriter::Entry& relationship,
                               uint32_t count, const Body& body, uint32_t version = 2);
// Version 1 holds neither mask nor selection mode.
void TriggerActivate(ObjectFileWriter& w, const RefWriter::Common& trigger, uint8_t activate, uint32_t mask,
                     int32_t mode, uint32_t version = 2);
void TimerActivate(ObjectFileWriter& w, const RefWriter::Common& timer, uint8_t activate, uint8_t restart,
                   uint32_t version = 1);
// Versions 1 and 2 name the table by table.object's handle, version 3 by the
// reference block; version 1 holds no compare event. Columns and directions
// write that many polymorphic values each.
struct TableQuery
{
    uint32_t version = 3;
    RefWriter::Common table;
    uint32_t columnCount = 0;
    Body columns;
    uint32_t directionCount = 0;
    Body directions;
    ScriptWriter::Event filter;
    ScriptWriter::Event postFilter;
    ScriptWriter::Event compare;
};
void TableQueryNode(ObjectFileWriter& w, const TableQuery& q);

// The type ids of the desired-object references these actions embed.
constexpr uint32_t kDesiredTriggerId = 0x12E;
constexpr uint32_t kDesiredTimerId = 0x12F;
constexpr uint32_t kDesiredTableTemplateId = 0xEB;
} // namespace FrameActionWriter

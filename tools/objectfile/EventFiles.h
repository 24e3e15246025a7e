#pragma once
// Writers of the stored forms of events and of the lists they hold, into an
// ObjectFileWriter: the pieces of script data every stored game object
// carries (a game's, a map's or a region's events).
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>

namespace ScriptWriter
{
using Body = std::function<void(ObjectFileWriter&)>;

// A list: a nested block holding the count and the elements that elements
// writes (count must match what it writes).
void List(ObjectFileWriter& w, uint32_t count, const Body& elements, uint32_t version = 1);

struct Event
{
    uint32_t version = 3;
    uint32_t count = 0;
    Body actions;
    uint32_t wordA = 0xA0A0A0A0;
    uint32_t wordB = 0xB0B0B0B0;
    bool labels = true; // version 3: a label block with some text
};
// An event's block (the object behind a polymorphic slot or inside a
// function).
void EventBlock(ObjectFileWriter& w, const Event& e);
// An event as a polymorphic sub-object (type id, then the block).
void EventObject(ObjectFileWriter& w, const Event& e);
} // namespace ScriptWriter

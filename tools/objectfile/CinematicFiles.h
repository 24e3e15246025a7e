#pragma once
// Writers of the stored forms of cinematics, their timed events and
// external cinematics, into an ObjectFileWriter.
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CinematicWriter
{
constexpr uint32_t kCinematicId = 0x163;
constexpr uint32_t kCinematicEventId = 0x164;
constexpr uint32_t kExternalCinematicId = 0x209;

using Body = std::function<void(ObjectFileWriter&)>;

// A stored handle that names nothing.
void NoHandle(ObjectFileWriter& w);

// A timed event's block, versions 5 to 9.
struct Event
{
    uint32_t version = 9;
    std::string label;
    // The stored label count when it is not the label's length.
    std::optional<int32_t> labelCount;
    int32_t time = 0;
    ScriptWriter::Event onEvent;
    // Each handle field; empty writes a handle that names nothing.
    Body voSound, subtitle, speaker, relationship;
    uint32_t subtitleSub = 0;
    uint32_t relationshipSub = 0;
    // The sound-slot value as a polymorphic object (type id and blocks);
    // empty writes "none".
    Body soundSlot;
    bool play2D = false;
    bool mapSpeaker = false;
    bool notifyEntity = false;
    // Bytes after the fields (version 5 blocks carry such).
    std::vector<uint8_t> trailing;
};
void EventBlock(ObjectFileWriter& w, const Event& e);
// An event as an element of the cinematic's array (type id, then the block).
void EventObject(ObjectFileWriter& w, const Event& e);

// A cinematic's block, versions 5 and 6.
struct Cinematic
{
    uint32_t version = 6;
    std::string name = "Cinematic";
    std::vector<Event> events;
    // Replaces the events' array (count and elements) when set.
    Body eventArray;
    bool skippable = false;
    bool cancellable = false;
    Body voTextBox, linkedTextBox;
    uint32_t voWidget = 0;
    uint32_t linkedWidget = 0;
    ScriptWriter::Event onEnded;
};
void CinematicBlock(ObjectFileWriter& w, const Cinematic& c);

// An external cinematic's block (version 1): the object part, then the held
// cinematic's block.
void ExternalCinematicBlock(ObjectFileWriter& w, const Cinematic& c, uint32_t version = 1,
                            const std::string& name = "External");
} // namespace CinematicWriter

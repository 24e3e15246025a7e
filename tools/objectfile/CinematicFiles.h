#pragma once
// Writers of the stored forms of cinematics, their timed events and
// external cinematics, into an ObjectFileWriter.
#include "core/cGUID.h"
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// Streamed cinematics and their configurations.
constexpr uint32_t kStreamedCinematicId = 0x16B;
constexpr uint32_t kStreamedCinematicConfigId = 0x1BE;
constexpr uint32_t kStreamedCinematicConfigGroupId = 0x114;

// A streamed cinematic's block: the factory part (an object part named
// "Cinematic"), from version 2 the groups (what groups writes; a count of 0
// when none), then the cinematic's own block.
ObjectFileWriter& StreamedCinematicBlock(ObjectFileWriter& w, uint32_t version = 2, const Body& groups = {},
                                         const Cinematic& cinematic = {});
// A streamed cinematic's object file (its GUID in the header).
std::vector<uint8_t> StreamedCinematicFile(uint32_t high, uint32_t low, const Cinematic& cinematic = {},
                                           const Body& groups = {});

// One configuration's block: the cinematic's GUID; from version 3 the
// initiator (none unless given), the full-screen flag, a second GUID and
// the background-load flag.
struct Config
{
    uint32_t version = 3;
    cGUID cinematic;
    bool fullscreen = false;
    cGUID second;
    bool halfPool = false;
    Body initiator;
};
ObjectFileWriter& ConfigBlock(ObjectFileWriter& w, const Config& c);
// A configuration as an element of a list: its type id, then its block.
void ConfigObject(ObjectFileWriter& w, const Config& c);

// A named list of configurations (block version 1); each element is written
// by its own writer (a configuration's type id and block, or anything else).
ObjectFileWriter& ConfigGroupBlock(ObjectFileWriter& w, std::string_view name, const std::vector<Body>& elements,
                                   uint32_t version = 1);
} // namespace CinematicWriter

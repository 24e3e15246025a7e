#pragma once
// Writers of the stored forms of state machines ("StateMachines/<GUID>.sm"
// and the like): the machine's block with its states, each state's typed
// handlers and, in older versions, its default handlers, into an
// ObjectFileWriter.
#include "core/cGUID.h"
#include "tools/objectfile/EventFiles.h"
#include "tools/objectfile/ObjectFileWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace StateMachineFiles
{
constexpr uint32_t kStateMachineTypeId = 0xB6;
constexpr uint32_t kStateTypeId = 0xB5;
constexpr uint32_t kHandlerTypeId = 0xD1;
constexpr uint32_t kDefaultHandlerTypeId = 0xDA;
// A handler's message names an entry of the built-in system messages by
// this bit and the message's number.
constexpr uint32_t kSystemMessage = 0x10000;
// The handler kind that runs its actions.
constexpr uint32_t kRunActions = 1;

// A state of a machine (the machine's file, loaded when needed) and its
// sub-handle; none when the machine is not valid.
struct Pair
{
    cGUID machine;
    uint32_t sub = 0;
};
void PairFields(ObjectFileWriter& w, const Pair& pair);

// The game's built-in enumeration of the system messages.
constexpr cGUID kSystemMessages(1, 2);
constexpr uint32_t kEnumerationTypeId = 0xAB;

struct Handler
{
    // The message: an entry of the enumeration (none when not valid).
    cGUID messageEnumeration;
    uint32_t message = kSystemMessage | 10;
    uint32_t kind = 4;
    Pair target;
    // The handler's event with its actions; none when not given.
    std::optional<ScriptWriter::Event> actions;
};
// A typed handler's block, and a default handler's with its exclusive-to
// and except-in lists.
void HandlerBlock(ObjectFileWriter& w, const Handler& h);
void DefaultHandlerBlock(ObjectFileWriter& w, const Handler& h, const std::vector<Pair>& exclusiveTo,
                         const std::vector<Pair>& exceptIn);

struct State
{
    std::string name;
    uint32_t sub = 0;
    Pair link;
    bool derived = false;
    std::vector<Handler> handlers;
};
struct Machine
{
    uint32_t version = 5;
    std::string name;
    cGUID base;
    Pair defaultState;
    std::vector<State> states;
    // Version 5: the slot table is made from the states (slot = index);
    // version 4: this old table (sub-handle and link of each entry).
    std::vector<State> oldTable;
    // Versions before 5: the default handlers with their exclusive-to lists.
    std::vector<std::pair<Handler, std::vector<Pair>>> defaultHandlers;
};
void MachineBlock(ObjectFileWriter& w, const Machine& m);
std::vector<uint8_t> MachineFile(const cGUID& guid, const Machine& m);
} // namespace StateMachineFiles

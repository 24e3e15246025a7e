#pragma once
// Writers of stored state machines ("StateMachines/<GUID>.sm", version 5,
// and the older versions 3 and 4) into an ObjectFileWriter: the slot table,
// the states with their typed message handlers (each running its own actions
// or changing state), no functions and, before version 5, the default
// handlers.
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
constexpr uint32_t kStateHandlerTypeId = 0xD1;
constexpr uint32_t kDefaultHandlerTypeId = 0xDA;

// The sub-handle of the state in slot i; the built-in enumeration of the
// system messages (made at run time, never loaded) and the sub-handle of
// its message n.
constexpr uint32_t StateSub(uint32_t slot)
{
    return 0x10000u | slot;
}
constexpr uint32_t kEnumerationTypeId = 0xAB;
constexpr cGUID kSystemMessages(1, 2);
constexpr uint32_t SystemMessage(uint32_t n)
{
    return 0x10000u | n;
}
constexpr uint32_t kEnterMessage = SystemMessage(0);

// A state of a machine: the machine (none when not valid; loaded from its
// own file when needed) and the state's sub-handle.
struct Pair
{
    cGUID machine;
    uint32_t sub = 0;
};
void PairFields(ObjectFileWriter& w, const Pair& pair);

// A handler of one message (an entry of an enumeration, none when not
// valid: the system messages' entry for entering the state by default).
// Kind 1 runs the actions (count actions that actions writes; none when
// null); kinds 2 and 3 change to the target.
struct Handler
{
    cGUID messages = kSystemMessages;
    uint32_t message = kEnterMessage;
    uint32_t kind = 1;
    uint32_t count = 0;
    ScriptWriter::Body actions;
    Pair target;
};
void HandlerBlock(ObjectFileWriter& w, const Handler& h);
// A default handler's block with its exclusive-to and except-in lists.
void DefaultHandlerBlock(ObjectFileWriter& w, const Handler& h, const std::vector<Pair>& exclusiveTo,
                         const std::vector<Pair>& exceptIn);

struct State
{
    std::string name;
    uint32_t sub = 0;
    // The state this one links to, and whether it is derived from it.
    Pair link;
    bool derived = false;
    std::vector<Handler> handlers;
};

struct Machine
{
    uint32_t version = 5;
    std::string name;
    uint16_t objectFlags = 0; // the flags word of its cObject part
    // The state entered first: states[defaultState] (none when negative),
    // unless defaultPair names it outright (another machine's state, say).
    int defaultState = 0;
    std::optional<Pair> defaultPair;
    cGUID base; // none when not valid
    std::vector<State> states;
    // Version 5: the slot table is made from the states (slot = index);
    // version 4: this old table (sub-handle and link of each entry).
    std::vector<State> oldTable;
    // Versions before 5: the default handlers with their exclusive-to lists.
    std::vector<std::pair<Handler, std::vector<Pair>>> defaultHandlers;
};
// The machine's block; guid is the machine's own, which its default state
// names.
void MachineBlock(ObjectFileWriter& w, const cGUID& guid, const Machine& m);
std::vector<uint8_t> MachineFile(const cGUID& guid, const Machine& m);
} // namespace StateMachineFiles

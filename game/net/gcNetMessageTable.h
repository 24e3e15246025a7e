#pragma once
// The table of the game's message kinds: for each kind its type id, the
// flags of its type record, its registered name and which peers may send
// it. The network layer's own kinds (ids 0-4) are not in it.
//
// RegisterAll registers every kind whose class is built, from the game
// area's start-up (gcGameInit), so the type table is complete before the
// first message arrives; a kind also registers itself on first use.
#include <cstdint>

class gcNetMessageTable
{
public:
    // Who may send a kind, as the receiver sees it.
    enum gcSender : uint8_t
    {
        kFromAnyPeer = 0,  // either side (owners of entities, both ways)
        kFromHost = 1,     // applied on a client, and only from its server connection
        kFromClient = 2,   // applied only on a host
    };

    struct gcRow
    {
        uint8_t id;
        uint8_t flags;
        const char* name;
        gcSender sender;
    };

    static constexpr int kNumKinds = 25;

    // The row of a game kind; null for any other id.
    static const gcRow* Find(unsigned id);
    static const gcRow* GetRows();

    // Registers every built kind; true when each registered record holds
    // the id, flags and name of its row.
    static bool RegisterAll();
};

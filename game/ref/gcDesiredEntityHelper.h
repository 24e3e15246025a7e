#pragma once
// The selection of an entity reference: a primary source, then up to two
// relationship hops (to the parent or the originator), each evaluated anew
// on every call.
//
// Primary sources (any other value selects nothing):
//   1-4     parameter object 0-3 of the current parameters
//   5-8     the entity of player 1-4
//   9       the explicit entity
//   10      the iterator object of the current stack data
//   11, 12  object slot 0, 1 of the current stack data
//   13-15   the entity of the player whose number is in local 0-2
//   16-18   object slot 2-4 of the current stack data
//   19, 20  the entity of the player whose number is in local 3, 4
//   21      the entity of the running map
// A player number is the local truncated toward zero (0.0 outside a frame);
// numbers outside 0-7 select nothing. Whatever the source, only an entity
// is answered.
//
// Hops: 0 none, 1 the parent (the entity it is attached to), 2 the
// originator (the entity named when it was spawned), any other value the
// entity itself. Hop 2 is applied only after a non-zero hop 1.
#include "core/cHandle.h"

#include <cstdint>

class cReadBlock;
class gcEntity;

class gcDesiredEntityHelper
{
public:
    enum gcPrimary : int8_t
    {
        kNone = 0,
        kParam0 = 1,
        kParam3 = 4,
        kPlayer1 = 5,
        kPlayer4 = 8,
        kExplicit = 9,
        kIterator = 10,
        kObject0 = 11,
        kObject1 = 12,
        kTempPlayer1 = 13,
        kTempPlayer3 = 15,
        kObject2 = 16,
        kObject4 = 18,
        kTempPlayer4 = 19,
        kTempPlayer5 = 20,
        kMap = 21,
    };
    enum gcRelationship : int8_t
    {
        kNoHop = 0,
        kParent = 1,
        kOriginator = 2,
    };

    explicit gcDesiredEntityHelper(gcPrimary primary = kParam0, gcRelationship hop1 = kNoHop,
                                   gcRelationship hop2 = kNoHop)
        : m_primary(primary), m_hop1(hop1), m_hop2(hop2)
    {
    }

    // The selection's nested block (any version): u8 primary, u8 hop 1, u8
    // hop 2, then the explicit entity as a stored handle (read in the pool
    // that holds the selection). False, with the selection unchanged, when
    // the data ended or the block is broken.
    bool Read(cReadBlock& block);

    // The primary's entity, then the hops. The flag changes nothing.
    gcEntity* Get(bool flag) const;
    gcEntity* GetPrimary(bool flag) const;
    gcEntity* GetRelative(gcRelationship hop, gcEntity* entity, bool flag) const;

    int8_t m_primary;
    int8_t m_hop1;
    int8_t m_hop2;
    cHandle m_explicit;
};

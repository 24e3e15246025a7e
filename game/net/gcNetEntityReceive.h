#pragma once
// The checks the receivers of the entity messages add to the common ones
// (gcNetReceive): the gates that hold entity messages back while the map
// is not running or a full-screen cinematic plays, the lookup of a key as
// an object of one class that counts a key naming another class, the rule
// that an entity's state comes only from its owner or the host, and the
// finiteness of received poses and values. A message refused by any of
// them is skipped whole and counted.
#include "core/cObjectKey.h"
#include "network/nwConnectionHandle.h"

#include <cstdint>

class cInStream;
class cObject;
class cType;
class gcEntity;
struct mOCS;

class gcNetEntityReceive
{
public:
    enum gcGate : int
    {
        // Map loaded, its loop started or its network start-up running, no
        // full-screen cinematic playing: spawn, destroy, state,
        // acknowledgement, attach.
        kGateEntity,
        // Map loaded, no full-screen cinematic playing: move-to and
        // send-message.
        kGateMoveOrMessage,
    };

    gcNetEntityReceive() = delete;

    // Whether the gate is open; when it is not the message is skipped and
    // counted.
    static bool PassGate(cInStream& in, gcGate gate);
    static bool IsGateOpen(gcGate gate);

    // The loaded object of key when it is of type (or derives from it).
    // Null for key 0, for no object, and for an object of another class,
    // which is counted as a refused reference.
    static cObject* Resolve(cObjectKey key, const cType* type);
    template <class T>
    static T* Resolve(uint32_t key)
    {
        return static_cast<T*>(Resolve(cObjectKey(key), T::Type()));
    }

    // The state of an entity counts only from the connection of its owner
    // (a host's client id is its connection's number) or from the server
    // connection.
    static bool IsFromOwnerOrServer(const gcEntity& entity, nwConnectionHandle from);

    static bool IsFinite(float value);
    static bool IsFinite(const mOCS& pose);

    enum gcDropReason : int
    {
        kDropGateClosed,     // the map is not running or a full-screen cinematic plays
        kDropNotOwner,       // an entity's state or destroy from neither its owner nor the host
        kDropWrongClass,     // a key or reference that names an object of another class
        kDropRefusedValue,   // a pose or value that is not finite, a mode out of range, a name that is not plain
        kDropForeignPath,    // an entity's path record naming a path object that entity does not hold
        kNumDropReasons
    };
    // Skips the rest of the message and counts it.
    static void Drop(cInStream& in, gcDropReason reason);
    // Counts a record refused inside a message whose rest is still read.
    static void Count(gcDropReason reason);
    static uint64_t GetDropCount(gcDropReason reason);
    static void ResetDropCounts();
    // The reason in words, for reports ("path record naming a path its
    // entity does not hold").
    static const char* GetDropName(gcDropReason reason);

private:
    static uint64_t s_drops[kNumDropReasons];
};

#pragma once
// What every receiver of a game message does before it applies anything:
// the sender check (the kinds only a host sends are taken on a client from
// its server connection alone and never on a host; the join request only
// on a host), the map-ready test, the lookup of an object key as an object
// of the expected type, the connection's number, and skipping a message
// whole. A message refused by the sender check or the map-ready test is
// skipped (its stream is left at its end, so nothing of it is read) and
// counted by reason.
//
// A receiver reads:
//     if (!gcNetReceive::Accept(in, *this, from, gcNetReceive::kNeedsMap))
//         return;
//     ... decode every field ...
//     if (in.HasOverrun())
//         return;
//     ... apply ...
#include "core/cObjectKey.h"
#include "network/nwConnectionHandle.h"

#include <cstdint>

class cInStream;
class cObject;
class cType;
class gcEntity;
class nwConnection;
class nwMsg;

class gcNetReceive
{
public:
    enum gcNeeds : int
    {
        kNeedsNothing = 0,
        kNeedsMap = 1,  // the running map must be loaded (IsMapReady)
    };

    enum gcDropReason : int
    {
        kDropWrongSender,  // a kind this peer takes from no one, or not from that connection
        kDropMapNotReady,  // the running map is not loaded
        kNumDropReasons
    };

    gcNetReceive() = delete;

    // The sender check, then (with kNeedsMap) the map-ready test, for a
    // message that arrived over from (0: no connection). False, with the
    // message skipped and counted, when either fails.
    static bool Accept(cInStream& in, const nwMsg& message, nwConnectionHandle from, int needs);
    // The sender check alone, for the kind with that type id: kinds that
    // only the host sends pass on a client that got them over its server
    // connection; the join request passes on a host that got it over a
    // connection; every other kind passes.
    static bool IsSenderAllowed(unsigned typeId, nwConnectionHandle from);
    // No map is being loaded and the running map's object is loaded.
    static bool IsMapReady();
    // Moves the stream to its end: nothing more of the message is read.
    static void Skip(cInStream& in);

    // The live connection of the game socket that from names; null when it
    // is gone (or 0, or there is no game socket).
    static nwConnection* FindConnection(nwConnectionHandle from);
    // Its number in the game socket (a host's client id); -1 when it is
    // gone.
    static int GetConnectionIndex(nwConnectionHandle from);

    // The live object registered under key when its type is type or derives
    // from it; null otherwise (also for key 0).
    static cObject* FindObject(cObjectKey key, const cType* type);
    template <class T>
    static T* Find(cObjectKey key)
    {
        return static_cast<T*>(FindObject(key, T::Type()));
    }
    static gcEntity* FindEntity(cObjectKey key);

    // Messages skipped for a reason since the last reset.
    static uint64_t GetDropCount(gcDropReason reason);
    static void ResetDropCounts();

private:
    static void CountDrop(gcDropReason reason);
    static uint64_t s_drops[kNumDropReasons];
};

/*
 * Decides whether a received entity message or record may be applied, and counts refusals by
 * reason in one static array. The tests differ in what they do on failure: PassGate skips the
 * message and counts it, Resolve counts a wrong class but leaves the stream alone, and the sender
 * and finiteness tests only answer, so their caller must follow with Drop or Count.
 */
#include "game/net/gcNetEntityReceive.h"

#include "core/cInStream.h"
#include "core/cManager.h"
#include "core/cObject.h"
#include "game/camera/gcStreamedCinematic.h"
#include "game/entity/gcEntity.h"
#include "game/net/gcNetGame.h"
#include "game/net/gcNetReceive.h"
#include "game/runtime/gcMap.h"
#include "math/mOCS.h"

#include <cmath>

uint64_t gcNetEntityReceive::s_drops[gcNetEntityReceive::kNumDropReasons] = {};

bool gcNetEntityReceive::IsGateOpen(gcGate gate)
{
    if (!gcNetReceive::IsMapReady() || gcStreamedCinematic::IsFullscreenPlaying())
        return false;
    if (gate != kGateEntity)
        return true;
    const gcMap* map = gcMap::s_pMap;
    return map && map->GetFlag(gcMap::kFlagRunning | gcMap::kFlagWaitingForNetwork);
}

bool gcNetEntityReceive::PassGate(cInStream& in, gcGate gate)
{
    if (IsGateOpen(gate))
        return true;
    Drop(in, kDropGateClosed);
    return false;
}

cObject* gcNetEntityReceive::Resolve(cObjectKey key, const cType* type)
{
    if (!key.IsValid())
        return nullptr;
    cObject* object = cManager::Find(key);
    if (!object)
        return nullptr;
    // Tested before IsLoaded, so an object of the wrong class is counted even while it is not
    // loaded. An unknown key or an unloaded object gives null without a count.
    if (!object->IsA(type))
    {
        ++s_drops[kDropWrongClass];
        return nullptr;
    }
    return object->IsLoaded() ? object : nullptr;
}

bool gcNetEntityReceive::IsFromOwnerOrServer(const gcEntity& entity, nwConnectionHandle from)
{
    if (!gcNetGame::IsNetworkGame())
        return true;
    // s_hServerConnection is 0 on a host, so without the test for 0 an empty handle would pass as
    // the server's.
    if (from != 0 && from == gcNetGame::s_hServerConnection)
        return true;
    const int index = gcNetReceive::GetConnectionIndex(from);
    // A negative index is refused first, since it could otherwise equal a client id of -1.
    return index >= 0 && index == entity.GetNetClientId();
}

bool gcNetEntityReceive::IsFinite(float value)
{
    return std::isfinite(value);
}

bool gcNetEntityReceive::IsFinite(const mOCS& pose)
{
    // Twelve components are tested, x, y and z of four rows, and a single NaN or infinity refuses
    // the pose. The basis's lengths and angles are not looked at.
    for (const mVec3* row : {&pose.basis.right, &pose.basis.forward, &pose.basis.up, &pose.position})
        if (!std::isfinite(row->x) || !std::isfinite(row->y) || !std::isfinite(row->z))
            return false;
    return true;
}

void gcNetEntityReceive::Drop(cInStream& in, gcDropReason reason)
{
    gcNetReceive::Skip(in);
    Count(reason);
}

void gcNetEntityReceive::Count(gcDropReason reason)
{
    // kNumDropReasons is itself a value of the enum and would index one past the end of s_drops.
    if (reason >= 0 && reason < kNumDropReasons)
        ++s_drops[reason];
}

uint64_t gcNetEntityReceive::GetDropCount(gcDropReason reason)
{
    return reason >= 0 && reason < kNumDropReasons ? s_drops[reason] : 0;
}

const char* gcNetEntityReceive::GetDropName(gcDropReason reason)
{
    // Matched to gcDropReason by position alone: a reason inserted in the enum needs its text at
    // the same place here. A text missing at the end would leave a null pointer rather than stop
    // the build.
    static const char* const kNames[kNumDropReasons] = {
        "entity message while the map was loading or not running, or a full-screen cinematic played",
        "entity state or destroy from a peer that does not own the entity",
        "key naming an object of another class",
        "value not finite, out of range or not plain",
        "path record naming a path its entity does not hold",
    };
    return reason >= 0 && reason < kNumDropReasons ? kNames[reason] : "";
}

void gcNetEntityReceive::ResetDropCounts()
{
    for (uint64_t& count : s_drops)
        count = 0;
}

#pragma once
// A placed environment map: a capture point for a cube map of its
// surroundings. Every placed map is in one ring and joins the room that
// contains it, one map per room; a map whose room is taken waits and is
// tried again every frame.
#include "core/cHandle.h"
#include "core/cObject.h"
#include "math/mVec3.h"

class eCamera;
class eRoom;
class eWorld;

class alignas(16) eEnvironmentMap : public cObject
{
    C_REFLECTED_CLASS(eEnvironmentMap, cObject)
public:
    static constexpr unsigned kMinVersion = 1;
    static constexpr unsigned kVersion = 6;

    explicit eEnvironmentMap(cBase* owner = nullptr) : cObject(owner) {}
    // Leaves the ring and releases its cache entry; its room keeps a stale
    // handle, which counts as empty.
    ~eEnvironmentMap() override;

    // A block of versions 1-6: the object part and the position. Another
    // version or a failing object part is skipped and the read fails.
    bool Read(cFile& file, cMemPool* pool) override;
    void Reset(cMemPool*, bool) override {}
    // The position only; the target leaves its world, the ring and its
    // cache entry, and keeps its object part and room.
    void AssignCopy(const cBase* source) override;

    // The per-view hook of a culled room's map: nothing to do per view.
    void Cull(const eCamera&) const {}
    // Gives the placed maps without a live room the room at their
    // position when that room holds no live map.
    static void UpdateAll();

    // Places the map in a world (never null) and finds its room. A map
    // already placed only changes world and position: it is never linked
    // twice.
    void SetWorld(const eWorld* world);
    const eWorld* GetWorld() const { return m_pWorld; }
    // Moves the map; a change of room leaves the old one and joins the new
    // one when free, and every change releases the cached cube map.
    void SetPosition(const mVec3& position);
    const mVec3& GetPosition() const { return m_position; }
    const cHandleT<eRoom>& GetRoom() const { return m_room; }
    bool IsPlaced() const { return m_pNext != nullptr; }
    eEnvironmentMap* GetNext() const { return m_pNext; }
    eEnvironmentMap* GetPrev() const { return m_pPrev; }

    static eEnvironmentMap* s_pFirstEnvMap;

    mVec3 m_position{0.0f, 0.0f, 0.0f};
    // The cache entry (0-9) that holds the map's cube map when an entry
    // names this map.
    int32_t m_nCacheEntry = 0;

private:
    void Unlink();
    // Tries to take the room at the position (none given: searched from
    // scratch).
    void TakeRoomAt(const eRoom* hint);
    void ReleaseCacheEntry();

    const eWorld* m_pWorld = nullptr;
    cHandleT<eRoom> m_room;
    eEnvironmentMap* m_pNext = nullptr;
    eEnvironmentMap* m_pPrev = nullptr;
};

#pragma once
// A character controller's record of one contact of the character: a hit of
// its ground probes or a contact of the solver's collision, kept from step
// to step in the character's contact list.
#include "core/cHandle.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "math/mVec3.h"

#include <cstddef>
#include <cstdint>

class cMemPool;
class eCollisionMask;
class eGeom;
class eRigidBodyState;
class eSolverRow;
class eSimulatedBipedControllerConfig;

class eSimBipedContact
{
public:
    static constexpr uint16_t kFlagValid = 0x001;     // cleared when the touched geom is removed
    static constexpr uint16_t kFlagRefreshed = 0x002; // refreshed in the current step
    static constexpr uint16_t kFlagReported = 0x004;  // the game posted its event since the refresh
    static constexpr uint16_t kFlagProbe = 0x008;     // made by a ground probe
    static constexpr uint16_t kFlagSphere = 0x010;    // made by the sphere probe
    // Chosen as the ground contact in this step; becomes flag 0x10 of the
    // character's contact event.
    static constexpr uint16_t kFlagGround = 0x020;
    static constexpr uint16_t kFlagSoft = 0x040;
    static constexpr uint16_t kFlagSupporting = 0x080;
    static constexpr uint16_t kFlagWallSupport = 0x100;
    static constexpr uint16_t kFlagSlideSupport = 0x200;
    static constexpr uint16_t kFlagClampReach = 0x400;
    static constexpr uint16_t kFlagOutOfReach = 0x800;
    // The bits every rating pass recomputes.
    static constexpr uint16_t kRatingBits = kFlagGround | kFlagSupporting | kFlagWallSupport | kFlagSlideSupport |
                                            kFlagClampReach | kFlagOutOfReach;

    // maskBits: the character ignores the touched surface; the touched body
    // ignores the character.
    static constexpr uint8_t kMaskOwnIgnores = 0x1;
    static constexpr uint8_t kMaskOtherIgnores = 0x2;

    static constexpr int kMaxRows = 4;

    // Records live in the physics pool.
    static void* operator new(size_t size, cMemPool* pool) noexcept;
    static void operator delete(void* p);
    static void operator delete(void* p, cMemPool*) { operator delete(p); }

    // True when every bit of the mask is set.
    bool CheckFlags(uint16_t mask) const { return (m_flags & mask) == mask; }
    // In reach: not beyond the probe depth, or within the clamp reach.
    bool IsInReach() const { return !(m_flags & kFlagOutOfReach) || (m_flags & kFlagClampReach); }

    mVec3 m_point = mVec3::Zero();
    // From the character into the touched surface (level ground: down).
    mVec3 m_normal = mVec3::Zero();
    // Probe contacts: the probe depth less the hit's distance below the
    // character's lowest point; 0 for collision contacts.
    float m_probeMargin = 0.0f;
    eSurfacePropertyRef m_ownSurface;
    eSurfacePropertyRef m_otherSurface;
    cHandleT<eCollisionMask> m_ownMask;
    cHandleT<eCollisionMask> m_otherMask;
    const eGeom* m_pOtherGeom = nullptr;
    eRigidBodyState* m_pBody = nullptr;
    uint16_t m_flags = 0;
    uint8_t m_maskBits = 0;
    eSolverRow* m_rows[kMaxRows] = {};
    int m_rowCount = 0;
    eSimBipedContact* m_pNext = nullptr;
};

// The character's contact list: records from the physics pool, newest at
// the head.
class eSimBipedContactList
{
public:
    eSimBipedContactList() = default;
    ~eSimBipedContactList() { Clear(true); }
    eSimBipedContactList(const eSimBipedContactList&) = delete;
    eSimBipedContactList& operator=(const eSimBipedContactList&) = delete;

    // Empties the list; with free, each record goes back to its pool.
    void Clear(bool free);
    void PushFront(eSimBipedContact* contact);
    // Unlinks and frees every record that lacks one of the bits.
    void Prune(uint16_t keep);

    eSimBipedContact* m_pHead = nullptr;
    int m_count = 0;
};

// The state of one ground probe, handed to its hit filter.
class eSimBipedHitProcessData
{
public:
    eSimBipedHitProcessData(eSimBipedContact* contacts, int capacity, const eSimulatedBipedControllerConfig* config,
                            const mVec3& direction, bool fromSphere, cHandleT<eCollisionMask> ownMask,
                            const eSurfacePropertyRef& ownSurface, uint32_t ignoreBits)
        : m_pContacts(contacts), m_capacity(capacity), m_pConfig(config), m_direction(direction),
          m_bFromSphere(fromSphere), m_ownMask(ownMask), m_ownSurface(ownSurface), m_ignoreBits(ignoreBits)
    {
    }

    eSimBipedContact* m_pContacts;
    int m_capacity;
    int m_count = 0;
    const eSimulatedBipedControllerConfig* m_pConfig;
    mVec3 m_direction;
    bool m_bFromSphere;
    cHandleT<eCollisionMask> m_ownMask;
    eSurfacePropertyRef m_ownSurface;
    uint32_t m_ignoreBits;
};

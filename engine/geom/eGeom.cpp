/*
 * Carries a placed object from its update state to its draw state and keeps its world filing in
 * step. Setters write the update fields and flag bits and, while a world is set, queue the geom in
 * that world's rings. UpdateLocalToWorld settles a dirty transform and looks up the primary room;
 * CopyUpdateToDrawState later consumes the one-shot flags, copies the fields and files the geom
 * again. The ring heads live in the world, so the world pointer has to be stored before a ring is
 * joined and cleared after both are left.
 */
#include "engine/geom/eGeom.h"

#include "core/cReadBlock.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eShape.h"
#include "engine/config/eConfigBase.h"
#include "engine/geom/eGeomTemplate.h"
#include "engine/geom/eHeadRing.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/world/eRoom.h"
#include "engine/world/eWorld.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

C_REFLECTED_TYPE(eGeom, "Geom", 0x16, nullptr, nullptr, nullptr, 0)

cDynamicMemPool eGeom::s_geomMgrPool("GeomMgr", 0, cMemAllocator::kLocking);

namespace
{
// The fallback size, 2,097,152, used when there is no config or its value is zero or negative.
constexpr unsigned kDefaultGeomMgrPoolSize = 0x200000;
} // namespace

bool eGeom::Initialize()
{
    cMemAllocator* allocator = s_geomMgrPool.GetAllocator();
    // A start address means the pool already has its memory, so a repeated call allocates nothing.
    if (allocator->GetStart())
        return true;
    unsigned size = kDefaultGeomMgrPoolSize;
    if (eConfigBase::s_pInstance && eConfigBase::s_pInstance->m_nGeomMemPoolSize > 0)
        size = static_cast<unsigned>(eConfigBase::s_pInstance->m_nGeomMemPoolSize);
    allocator->AllocPoolMemory(size, nullptr);
    return true;
}

eGeom::~eGeom()
{
    // Within a destructor virtual calls reach eGeom's own versions, so overrides in derived
    // classes do not run here. The copy is called directly because the removal cannot wait for the
    // next hand-over: the rings and rooms would keep pointers to a destroyed geom.
    if (m_pWorld)
    {
        SetGeomFlagsOnOff(kFlagRemove, 0);
        OnRemovedFromWorld();
        AddToStateChangedList();
        CopyUpdateToDrawState();
    }
    if (m_nGeomFlags & kFlagTransformDirty)
    {
        UpdateLocalToWorld();
        RemoveFromNeedsUpdateList();
    }
}

bool eGeom::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    // Skipping moves the file past a block of another version, so the caller can go on reading
    // what follows it.
    if (block.GetVersion() != kVersion)
    {
        block.Skip();
        return false;
    }
    return true;
}

void eGeom::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()) || source == this)
        return;
    *this = *static_cast<const eGeom*>(source);
}

eGeom& eGeom::operator=(const eGeom& other)
{
    if (&other == this)
        return *this;
    m_drawState.m_localToWorld = other.m_drawState.m_localToWorld;
    m_drawState.m_worldVisVolume = other.m_drawState.m_worldVisVolume;
    m_drawState.m_fScale = other.m_drawState.m_fScale;
    m_drawState.m_nGeomFlags = other.m_drawState.m_nGeomFlags;
    m_drawState.m_nCullFlags = other.m_drawState.m_nCullFlags;
    m_localToWorld = other.m_localToWorld;
    m_localVisVolume = other.m_localVisVolume;
    m_fScale = other.m_fScale;
    m_nGeomFlags = other.m_nGeomFlags;
    m_nCullFlags = other.m_nCullFlags;
    m_pTemplate = other.m_pTemplate;
    m_fCollisionRadius = other.m_fCollisionRadius;
    return *this;
}

// Bits in off win over the same bits in on: with old 0x00E4, on 0x0001 and off 0x0004 the result
// is 0x00E1. A call that changes no bit returns early and joins no ring, even if the transform is
// already dirty.
void eGeom::SetGeomFlagsOnOff(unsigned on, unsigned off)
{
    const uint16_t old = m_nGeomFlags;
    const uint16_t flags = static_cast<uint16_t>((old | on) & ~off);
    if (flags == old)
        return;
    m_nGeomFlags = flags;
    if ((old ^ flags) & kFlagActive)
    {
        AddToStateChangedList();
        // Activation forces a fresh transform so that the primary room gets looked up. With a
        // visibility radius of zero or less, as before SetVisVolume is first called, the geom
        // takes the other branch and has no primary room.
        if ((flags & kFlagActive) && GetVisRadius() > 0.0f)
        {
            m_nGeomFlags |= kFlagTransformDirty;
        }
        else
        {
            // The pending transform is settled before the geom leaves the ring; the room is
            // cleared last because the update may set it.
            if (m_nGeomFlags & kFlagTransformDirty)
                UpdateLocalToWorld();
            RemoveFromNeedsUpdateList();
            m_pPrimaryRoom = nullptr;
        }
    }
    if ((m_nGeomFlags & kFlagTransformDirty) && m_pWorld)
        AddToNeedsUpdateList();
}

void eGeom::GetOccluderVolume(int, mBox* box) const
{
    box->SetEmpty();
}

void eGeom::PreDraw(eDrawContext&, const eCamera&, const eDrawContext::eInfo&) const {}

void eGeom::Draw(eDrawContext&, const eCamera&, const eDrawContext::eInfo&, const eDrawContext::eState&) const {}

void eGeom::SubCull(eDrawContext&, const eCamera&, unsigned, int, const eViewport&, const mFrustum&, unsigned) const {}

void eGeom::ApplyLocalToWorld(const mOCS& frame)
{
    // The frame is stored before the flag call, which returns early when the transform is dirty
    // already.
    m_localToWorld = frame;
    SetGeomFlagsOnOff(kFlagTransformDirty, 0);
}

void eGeom::UpdateLocalToWorld()
{
    // The dirty bit has to go first: RemoveFromNeedsUpdateList calls this method while the bit is
    // set, so a path from here to it would otherwise recurse.
    m_nGeomFlags &= ~kFlagTransformDirty;
    if (m_pWorld)
    {
        m_pWorld->RemoveFromGeomNeedsUpdateList(this);
        if (IsActive() && GetVisRadius() > 0.0f)
            m_pPrimaryRoom = m_pWorld->GetRoomFromPos(m_pPrimaryRoom, m_localToWorld.position, false);
    }
    AddToStateChangedList();
}

// The scale moves the centre only along axes whose flag is set, but always multiplies the radius.
// With normalizeRows the longest row also scales the radius and the centre uses unit rows. For a
// longest row of 2, a scale of 1.5 and a local radius of 4, the radius is 12 with normalizeRows
// and 6 without.
mSphere eGeom::ComputeWorldVisVolume(const mOCS& frame, bool normalizeRows) const
{
    const float sx = (m_nGeomFlags & kFlagScaleX) ? m_fScale : 1.0f;
    const float sy = (m_nGeomFlags & kFlagScaleY) ? m_fScale : 1.0f;
    const float sz = (m_nGeomFlags & kFlagScaleZ) ? m_fScale : 1.0f;
    mVec3 rows[3] = {frame.basis.right, frame.basis.forward, frame.basis.up};
    float largest = 1.0f;
    if (normalizeRows)
    {
        largest = 0.0f;
        for (mVec3& row : rows)
        {
            const float length = row.Length();
            if (length > largest)
                largest = length;
            row.Normalize();
        }
    }
    const mSphere& l = m_localVisVolume;
    mVec3 centre;
    centre.AddScaled(rows[0], sx * l.x, rows[1], sy * l.y, rows[2], sz * l.z);
    centre.Add(frame.position);
    return mSphere(centre, largest * m_fScale * l.radius);
}

// The one-shot flags are cleared before the flags are copied, so the draw state does not see them
// and each request is served once.
void eGeom::CopyUpdateToDrawState()
{
    if (m_nGeomFlags & kFlagRefile)
    {
        // Radius -1 marks the old filing as void, so the stored sphere no longer vouches for the
        // geom's place.
        m_drawState.m_roomListSphere.radius = -1.0f;
        m_nGeomFlags &= ~kFlagRefile;
    }
    bool moveIntoWorld = false;
    if (m_nGeomFlags & kFlagMoveIntoWorld)
    {
        moveIntoWorld = true;
        m_nGeomFlags &= ~kFlagMoveIntoWorld;
    }
    if (m_nGeomFlags & kFlagRemove)
    {
        // The dirty bit is dropped along with the request, so leaving the needs-update ring below
        // does not recompute the transform of a departing geom.
        m_nGeomFlags &= ~(kFlagRemove | kFlagTransformDirty);
        if (m_drawState.m_pRoom || m_drawState.m_pRoomNodes)
        {
            eRoom::RemoveGeom(this);
            m_drawState.m_pRoom = nullptr;
        }
        if (m_pWorld && m_drawState.m_pWorldNext && m_drawState.m_pWorldPrev)
            m_pWorld->RemoveGeom(this);
        m_pPrimaryRoom = nullptr;
        // Both removals return at once without a world, so the pointer is cleared only after them.
        RemoveFromStateChangedList();
        RemoveFromNeedsUpdateList();
        m_pWorld = nullptr;
    }
    m_drawState.m_localToWorld = m_localToWorld;
    m_drawState.m_fScale = m_fScale;
    m_drawState.m_nGeomFlags = m_nGeomFlags;
    m_drawState.m_nCullFlags = m_nCullFlags;
    m_drawState.m_worldVisVolume = ComputeWorldVisVolume(m_localToWorld, true);

    // A geom removed above has no world now and stops here, after its draw fields have been
    // refreshed.
    if (!m_pWorld || (m_nGeomFlags & kFlagFixedInRoom))
        return;
    if (!IsActive())
    {
        if (m_drawState.m_pWorldNext && m_drawState.m_pWorldPrev)
            m_pWorld->RemoveGeom(this);
        if (m_drawState.m_pRoom || m_drawState.m_pRoomNodes)
        {
            eRoom::RemoveGeom(this);
            m_drawState.m_pRoom = nullptr;
        }
        m_drawState.m_roomListSphere.radius = -1.0f;
    }
    else if (moveIntoWorld)
    {
        // Only a geom filed from a room is moved. The sphere is stored first, so the world files
        // the geom under the same sphere that the draw state remembers.
        if (m_drawState.m_pRoom)
        {
            eRoom::RemoveGeom(this);
            m_drawState.m_pRoom = nullptr;
            m_drawState.m_roomListSphere = GetWorldVisVolume();
            m_pWorld->AddGeom(this, m_drawState.m_roomListSphere);
        }
        m_pPrimaryRoom = nullptr;
    }
    else
    {
        m_pWorld->UpdateGeomLocation(this);
    }
}

const mOCS& eGeom::GetLocalToWorld()
{
    if (m_nGeomFlags & kFlagTransformDirty)
        UpdateLocalToWorld();
    return m_localToWorld;
}

eRoom* eGeom::GetPrimaryRoom()
{
    // The primary room is looked up as part of the transform update, so it may be out of date
    // while the transform is dirty.
    if (m_nGeomFlags & kFlagTransformDirty)
        UpdateLocalToWorld();
    return m_pPrimaryRoom;
}

void eGeom::SetPrimaryRoom(eRoom* room)
{
    AddToStateChangedList();
    m_pPrimaryRoom = room;
}

void eGeom::SetVisVolume(const mVec3& centre, float radius)
{
    if (!(m_localVisVolume.GetCenter() != centre) && m_localVisVolume.radius == radius)
        return;
    m_localVisVolume.Set(centre, radius);
    SetGeomFlagsOnOff(kFlagTransformDirty, 0);
    AddToStateChangedList();
}

void eGeom::SetScale(float scale, unsigned axisBits)
{
    // A NaN fails the comparison too and becomes 0.00001. Axis bits replace the old ones: flags
    // 0x00E1 with axisBits 0x0020 give 0x0021. They are not masked to the three axes, so axisBits
    // must hold only scale flags. The transform stays clean, as the copy recomputes the world
    // sphere.
    m_fScale = scale > 0.00001f ? scale : 0.00001f;
    m_nGeomFlags = static_cast<uint16_t>((m_nGeomFlags & ~kFlagScaleAxes) | (axisBits & 0xFFFF));
    AddToStateChangedList();
}

void eGeom::SetLocalToWorld(const mOCS& frame)
{
    // A dirty transform's stored frame is not where the geom is (a dynamic
    // geom recomputes it from its parent), so it proves nothing equal.
    if (!(m_nGeomFlags & kFlagTransformDirty) && frame == m_localToWorld)
        return;
    ApplyLocalToWorld(frame);
}

mSphere eGeom::GetWorldVisVolume()
{
    if (m_nGeomFlags & kFlagTransformDirty)
        UpdateLocalToWorld();
    return ComputeWorldVisVolume(m_localToWorld, false);
}

void eGeom::SetTemplate(cHandleT<eGeomTemplate> geomTemplate, bool reset)
{
    const bool wasActive = IsActive();
    if (wasActive)
    {
        // Deactivating and copying at once takes the geom out of its rooms and the world's ring
        // before the template changes, unless it is fixed in a room. The second copy below files
        // it again.
        SetGeomFlagsOnOff(0, kFlagActive);
        CopyUpdateToDrawState();
    }
    m_pTemplate = geomTemplate.Get();
    if (reset)
        Reset(cMemPool::GetPoolFromPtr(this), true);
    if (wasActive)
    {
        SetGeomFlagsOnOff(kFlagActive, 0);
        CopyUpdateToDrawState();
    }
}

void eGeom::AddToWorld(eWorld* world)
{
    m_pWorld = world;
    // A new geom starts out dirty, so this call may change nothing and join no ring. The two
    // explicit joins cover that case and do nothing if the geom is already listed.
    SetGeomFlagsOnOff(kFlagTransformDirty, 0);
    AddToStateChangedList();
    AddToNeedsUpdateList();
    OnAddedToWorld();
}

void eGeom::PlaceInWorld(eWorld* world)
{
    if (m_pWorld != world)
        AddToWorld(world);
    SetGeomFlagsOnOff(kFlagActive, 0);
}

void eGeom::TakeOutOfWorld()
{
    SetGeomFlagsOnOff(0, kFlagActive);
    if (!m_pWorld)
        return;
    // The world pointer stays set, since the next copy needs it to unlink the geom and clears it
    // afterwards.
    SetGeomFlagsOnOff(kFlagRemove, 0);
    OnRemovedFromWorld();
    AddToStateChangedList();
}

void eGeom::ReadOwned(cReadBlock& block, cMemPool* pool, cBase* owner, eGeom*& slot, eGeomTemplate* geomTemplate,
                      const cType* required)
{
    if (!required)
        required = eGeom::Type();
    // The current geom is offered to CreateBase, which may keep it, and the slot stays empty until
    // the result has been checked.
    cBase* object = slot;
    const bool follows = block.CreateBase(pool, owner, object);
    slot = nullptr;
    if (!follows)
    {
        // None or a type passed over (the slot is empty now), or the data
        // ended before the type id (the slot keeps its geom).
        slot = static_cast<eGeom*>(object);
        return;
    }
    // The template is set before the blocks are read, so Read can already rely on it.
    if (object->IsA(required) && geomTemplate)
    {
        slot = static_cast<eGeom*>(object);
        slot->SetTemplate(cHandleT<eGeomTemplate>(geomTemplate), false);
        slot->Read(block.GetFile(), pool);
        return;
    }
    // The blocks follow all the same: the first one holds the others.
    {
        cReadBlock passed(block.GetFile());
        passed.Skip();
    }
    // An object of the required class is kept unread when there was no template; one of another
    // class is deleted here, as nothing else takes it.
    if (object->IsA(required))
        slot = static_cast<eGeom*>(object);
    else
        delete object;
}

void eGeom::AddToNeedsUpdateList()
{
    // Joining twice would corrupt the ring, so a geom already linked is left where it is.
    if (!m_pWorld || IsInNeedsUpdateList())
        return;
    eHeadRing<eGeom>::Join(m_pWorld->m_pNeedsUpdateList, this, &eGeom::m_pNeedsUpdateNext,
                           &eGeom::m_pNeedsUpdatePrev);
}

void eGeom::RemoveFromNeedsUpdateList()
{
    // A geom must not leave the ring with its transform still pending, so the update runs first;
    // it may already take the geom out, and the links are therefore tested afterwards.
    if (m_nGeomFlags & kFlagTransformDirty)
        UpdateLocalToWorld();
    if (!m_pWorld || !m_pNeedsUpdateNext || !m_pNeedsUpdatePrev)
        return;
    eHeadRing<eGeom>::Leave(m_pWorld->m_pNeedsUpdateList, this, &eGeom::m_pNeedsUpdateNext,
                            &eGeom::m_pNeedsUpdatePrev);
}

void eGeom::AddToStateChangedList()
{
    if (!m_pWorld || IsInStateChangedList())
        return;
    eHeadRing<eGeom>::Join(m_pWorld->m_pStateChangedList, this, &eGeom::m_pStateChangedNext,
                           &eGeom::m_pStateChangedPrev);
}

void eGeom::RemoveFromStateChangedList()
{
    if (!m_pWorld || !m_pStateChangedNext || !m_pStateChangedPrev)
        return;
    eHeadRing<eGeom>::Leave(m_pWorld->m_pStateChangedList, this, &eGeom::m_pStateChangedNext,
                            &eGeom::m_pStateChangedPrev);
}

eSurfacePropertyRef eGeom::GetSurfaceProperty(int) const
{
    return eSurfacePropertyRef();
}

cHandleT<eCollisionMask> eGeom::GetCollisionMask(int) const
{
    return cHandleT<eCollisionMask>();
}

bool eGeom::CastRay(const eCollisionInfo&, const mRay&, mCollideHit*) const
{
    return false;
}

bool eGeom::CastSphere(const eCollisionInfo&, const mRay&, float, mCollideHit*) const
{
    return false;
}

bool eGeom::GetSweptContacts(const eCollisionInfo&, int, const mSphere*, const mCollideInfo*,
                             eContactCollector*) const
{
    return false;
}

bool eGeom::CastShapeSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit)
{
    // Without a shape the hit is left untouched. Otherwise hit must not be null, since the
    // addresses of its fields are passed on. The ray becomes a sweep with an explicit end: origin
    // (0, 0, 0), direction (1, 0, 0) and length 5 end at (5, 0, 0).
    if (!info.shape)
        return false;
    mVec3 end;
    end.AddScaled(ray.origin, ray.direction, ray.length);
    mCollideInfo sweep;
    sweep.start = ray.origin;
    sweep.end = end;
    sweep.direction = ray.direction;
    sweep.length = ray.length;
    return info.shape->CastSphere(mSphere(ray.origin, radius), sweep, info, &hit->point, &hit->normal,
                                  &hit->distance);
}

bool eGeom::GetShapeSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                  const mCollideInfo* moves, eContactCollector* collector)
{
    // A missing shape gives false before the collector is used.
    return info.shape && info.shape->GetSweptContacts(count, spheres, moves, info, collector);
}

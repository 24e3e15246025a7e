/*
 * Implements a placed shape that a world can file and that sorts itself into a query's entered,
 * inside or left list. Changes of place or of the active flag go through the world, which files
 * the volume under rooms or in its ring; leaving undoes whichever of the two applies. Queries are
 * answered in the volume's own frame, so each shape is tested around the origin.
 */
#include "engine/world/eVolume.h"

#include "core/cReadBlock.h"
#include "engine/world/eRoom.h"
#include "engine/world/eStoredFrame.h"
#include "engine/world/eVolumeQuery.h"
#include "engine/world/eWorld.h"

C_REFLECTED_TYPE(eVolume, "Volume", 0x38, &eVolume::New, nullptr, nullptr, 0)

eVolume::~eVolume()
{
    // Room nodes mean the volume is filed under rooms; without them it can only be in the world's
    // ring.
    if (m_pRoomNodes)
    {
        eRoom::ClearRoomVolumeList(this);
        m_pRoom = nullptr;
    }
    else if (m_pWorld)
    {
        m_pWorld->UnlinkVolume(this);
    }
}

bool eVolume::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, kVersion, true);
    // Read aside, so that a cut-off block leaves the volume as it was.
    uint32_t shape = 0;
    float radius = 0.0f;
    mVec3 size = mVec3::Zero();
    mOCS frame = mOCS::Identity();
    if (block.GetVersion() != kVersion || !block.Read(shape) || !block.Read(radius) ||
        !eStoredFrame::ReadVec3(block, size) || !eStoredFrame::Read(block, frame))
    {
        block.Skip();
        return false;
    }
    m_nShape = shape;
    m_fRadius = radius;
    m_size = size;
    m_frame = frame;
    return true;
}

void eVolume::SetLocalToWorld(const mOCS& frame)
{
    // The frame must be stored first, because the world reads the new position from it while
    // filing.
    m_frame = frame;
    if (m_pWorld)
        m_pWorld->UpdateVolumeLocation(this);
}

void eVolume::SetVolumeFlagsOnOff(unsigned on, unsigned off)
{
    const uint8_t old = m_nVolumeFlags;
    // A bit given in both masks ends up cleared, since off is applied last.
    const uint8_t flags = static_cast<uint8_t>((old | on) & ~off);
    if (flags == old)
        return;
    // Stored before any filing, because UpdateVolumeLocation asks IsActive and would refuse a
    // volume that still looked inactive.
    m_nVolumeFlags = flags;
    const bool wasActive = (old & kFlagActive) != 0;
    if (IsActive() && !wasActive)
    {
        if (m_pWorld)
            m_pWorld->UpdateVolumeLocation(this);
    }
    else if (!IsActive() && wasActive)
    {
        if (m_pRoomNodes)
        {
            eRoom::ClearRoomVolumeList(this);
            m_pRoom = nullptr;
        }
        else if (m_pWorld)
        {
            m_pWorld->UnlinkVolume(this);
        }
    }
}

void eVolume::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eVolume* other = static_cast<const eVolume*>(source);
    // The world, room, ring and room-node pointers are left out: they describe where this object
    // is filed, not the source.
    m_nShape = other->m_nShape;
    m_fRadius = other->m_fRadius;
    m_size = other->m_size;
    m_frame = other->m_frame;
    m_pQueryObject = other->m_pQueryObject;
    m_nVolumeFlags = other->m_nVolumeFlags;
    m_nTypeMask = other->m_nTypeMask;
    m_nQueryStamp = other->m_nQueryStamp;
}

void eVolume::QueryVolumeType(eVolumeQuery* query) const
{
    const mBasis& b = m_frame.basis;
    // Dot products with the basis rows undo the rotation only while those rows are perpendicular
    // and of unit length.
    auto toLocal = [&](const mVec3& p) {
        mVec3 d;
        d.Sub(p, m_frame.position);
        return mVec3(d.Dot(b.right), d.Dot(b.forward), d.Dot(b.up));
    };
    const mVec3& dir = query->m_ray.direction;
    const mRay localRay(toLocal(query->m_start), mVec3(dir.Dot(b.right), dir.Dot(b.forward), dir.Dot(b.up)),
                        query->m_ray.length);
    const mVec3 s = toLocal(query->m_start), e = toLocal(query->m_end);
    const mVec3 half(0.5f * m_size.x, 0.5f * m_size.y, 0.5f * m_size.z);
    bool startInside = false, endInside = false;
    switch (m_nShape)
    {
    case kSphere:
        // A point exactly on the surface counts as inside, for the box as well.
        startInside = s.LengthSquared() <= m_fRadius * m_fRadius;
        endInside = e.LengthSquared() <= m_fRadius * m_fRadius;
        break;
    case kBox:
        startInside = mAbs(s.x) <= half.x && mAbs(s.y) <= half.y && mAbs(s.z) <= half.z;
        endInside = mAbs(e.x) <= half.x && mAbs(e.y) <= half.y && mAbs(e.z) <= half.z;
        break;
    case kRectangle:
    {
        // The rectangle lies in the local plane y = 0, with m_size.x along x and m_size.y along z.
        // Its inside is the half-space y <= 0, so a segment from y = 1 to y = -1 whose hit lies
        // within the extents enters it.
        mRayVolHit hit;
        if (!localRay.Intersect(mPlane(mVec3(0.0f, -1.0f, 0.0f), 0.0f), &hit, false, true) ||
            mAbs(hit.point.x) > half.x || mAbs(hit.point.z) > half.y)
            return;
        startInside = s.y <= 0.0f;
        endInside = e.y <= 0.0f;
        // Returning here keeps the rectangle out of the pass-through test below, which treats
        // anything but a sphere as a box.
        if (!startInside && !endInside)
            return;
        break;
    }
    default:
        return;
    }
    eVolume* self = const_cast<eVolume*>(this);
    if (endInside && !startInside)
    {
        query->AddEntered(self);
    }
    else if (startInside && !endInside)
    {
        query->AddLeft(self);
    }
    else if (startInside && endInside)
    {
        // A stay is normally listed as inside. StayIsEnter adds an entry to that, while
        // StayIsLeave replaces inside with left; both flags together give entered and left.
        if (!(query->m_nQueryFlags & eVolumeQuery::kFlagStayIsLeave))
            query->AddInside(self);
        if (query->m_nQueryFlags & eVolumeQuery::kFlagStayIsEnter)
            query->AddEntered(self);
        if (query->m_nQueryFlags & eVolumeQuery::kFlagStayIsLeave)
            query->AddLeft(self);
    }
    else
    {
        // Both ends are outside, yet the segment may still cut through the shape; it is then
        // reported as entered and left in the same query.
        const bool through = m_nShape == kSphere ? localRay.Intersect(mSphere(mVec3::Zero(), m_fRadius))
                                                 : localRay.Intersect(mBox(mVec3(-half.x, -half.y, -half.z), half));
        if (through)
        {
            query->AddEntered(self);
            query->AddLeft(self);
        }
    }
}

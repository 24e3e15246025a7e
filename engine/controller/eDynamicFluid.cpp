/*
 * Turns a template's box size into a fluid volume with a hull, and keeps the active fluids in one
 * doubly linked ring. The ring's head is static state shared between fluids, and Reset,
 * AssignCopy, SetGeomFlagsOnOff and the destructor keep membership in step with the geom's active
 * state. Update reports a moved box to the physics world, and ContainsPoint asks the volume about
 * a point. A fluid needs a Reset, or a copy from one that has a volume, before any point can lie
 * in it.
 */
#include "engine/controller/eDynamicFluid.h"

#include "core/cReadBlock.h"
#include "engine/controller/eDynamicFluidTemplate.h"
#include "engine/controller/eFluidVolume.h"
#include "engine/physics/ePhysics.h"
#include "engine/world/eBspTree.h"
#include "math/mBox.h"
#include "math/mMath.h"

C_REFLECTED_TYPE(eDynamicFluid, "Dynamic Fluid", 0x259, &eDynamicFluid::New, nullptr, nullptr, 0)

eDynamicFluid* eDynamicFluid::s_pFirstDynamicFluid = nullptr;

namespace
{
// The box's 12 triangles over the corners in mBox::GetCorners order.
constexpr unsigned short kHullIndices[36] = {5, 1, 0, 4, 5, 0, 3, 7, 6, 2, 3, 6, 1, 3, 2, 0, 1, 2,
                                             7, 5, 4, 6, 7, 4, 7, 3, 1, 5, 7, 1, 2, 6, 4, 0, 2, 4};
} // namespace

eDynamicFluid::~eDynamicFluid()
{
    // Leaving the ring comes first, so the neighbours and the head hold no pointer to a destroyed
    // fluid.
    UnlinkFromRing();
    delete m_pVolume;
    m_pVolume = nullptr;
}

bool eDynamicFluid::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !eDynamicGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

// Inserts the fluid just before the head, which is the tail of the ring. With a ring of A and B
// and head A, adding C gives C the links B and A, then points B forward and A back to C. Calling
// it for a member does nothing.
void eDynamicFluid::LinkIntoRing()
{
    if (IsInRing())
        return;
    eDynamicFluid* head = s_pFirstDynamicFluid;
    if (!head)
    {
        s_pFirstDynamicFluid = this;
        // A lone fluid links to itself, since IsInRing takes a null link to mean that it is
        // outside.
        m_pNextFluid = m_pPrevFluid = this;
        return;
    }
    m_pPrevFluid = head->m_pPrevFluid;
    m_pNextFluid = head;
    m_pPrevFluid->m_pNextFluid = this;
    head->m_pPrevFluid = this;
}

void eDynamicFluid::UnlinkFromRing()
{
    if (!IsInRing())
        return;
    // The head moves on while this fluid's links are still intact; a fluid that is its own
    // neighbour was the last one, so the ring becomes empty.
    if (s_pFirstDynamicFluid == this)
        s_pFirstDynamicFluid = m_pNextFluid == this ? nullptr : m_pNextFluid;
    m_pPrevFluid->m_pNextFluid = m_pNextFluid;
    m_pNextFluid->m_pPrevFluid = m_pPrevFluid;
    m_pNextFluid = m_pPrevFluid = nullptr;
}

bool eDynamicFluid::GetHalfExtents(mVec3* half) const
{
    const eGeomTemplate* t = GetTemplate();
    if (!t || !t->IsA(eDynamicFluidTemplate::Type()))
        return false;
    const auto* fluid = static_cast<const eDynamicFluidTemplate*>(t);
    half->Set(0.5f * fluid->m_fSizeX, 0.5f * fluid->m_fSizeY, 0.5f * fluid->m_fSizeZ);
    return true;
}

void eDynamicFluid::Reset(cMemPool* pool, bool dirty)
{
    if (dirty)
        DirtyUpdateFlag(kUpdateAll);
    SetCullFlags(1);
    // The ring never keeps a link to a fluid whose links are cleared here.
    UnlinkFromRing();

    mVec3 half;
    const eGeomTemplate* t = GetTemplate();
    if (!GetHalfExtents(&half))
    {
        SetVisVolume(mVec3::Zero(), -1.0f);
        delete m_pVolume;
        m_pVolume = nullptr;
    }
    else
    {
        // The cast holds because GetHalfExtents succeeds only for a template of this type.
        const auto* fluid = static_cast<const eDynamicFluidTemplate*>(t);
        if (!pool)
            pool = cMemPool::GetPoolFromPtr(this);
        if (!m_pVolume)
            m_pVolume = cPoolNew<eFluidVolume>(pool, this);
        // The radius is half the box's diagonal: a 4 by 4 by 3 box has half extents 2, 2 and 1.5,
        // giving the root of 10.25, about 3.2.
        SetVisVolume(mVec3::Zero(), mSqrt(half.x * half.x + half.y * half.y + half.z * half.z));
        if (m_pVolume)
        {
            m_pVolume->m_fDensity = fluid->m_fDensity;
            m_pVolume->m_fDrag = fluid->m_fDrag;
            if (!m_pVolume->m_pHull)
                m_pVolume->m_pHull = cPoolNew<eBspTree>(pool, this);
        }
        if (eBspTree* hull = m_pVolume ? m_pVolume->m_pHull : nullptr)
        {
            hull->m_planes.SetSize(6, mPlane(mVec3::Zero(), 0.0f));
            hull->m_planes[0].Set(mVec3(0.0f, 0.0f, 1.0f), half.z);
            hull->m_planes[1].Set(mVec3(0.0f, 0.0f, -1.0f), half.z);
            hull->m_planes[2].Set(mVec3(1.0f, 0.0f, 0.0f), half.x);
            hull->m_planes[3].Set(mVec3(-1.0f, 0.0f, 0.0f), half.x);
            hull->m_planes[4].Set(mVec3(0.0f, 1.0f, 0.0f), half.y);
            hull->m_planes[5].Set(mVec3(0.0f, -1.0f, 0.0f), half.y);
            hull->m_nodes.SetSize(6, eBspNode{});
            // The six nodes form a chain: the front of a plane is empty, the back leads to the
            // next plane, and only the back of the last is solid. A point must therefore lie
            // behind all six outward-facing planes. With a half height of 1.5, a point at z 2
            // leaves at node 0.
            for (int i = 0; i < 6; ++i)
            {
                eBspNode& node = hull->m_nodes[i];
                node.m_nPlane = static_cast<uint16_t>(i);
                node.m_nBack = i < 5 ? static_cast<uint16_t>(i + 1) : eBspTree::kSolidLeaf;
                node.m_nFront = eBspTree::kEmptyLeaf;
            }
            mBox box;
            box.min.Set(-half.x, -half.y, -half.z);
            box.max = half;
            mVec3 corners[8];
            box.GetCorners(corners);
            hull->SetHullData(8, corners, 36, kHullIndices, kHullWord);
        }
    }
    if (IsActive())
        LinkIntoRing();
}

void eDynamicFluid::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(Type()))
        return;
    const eDynamicFluid& other = *static_cast<const eDynamicFluid*>(source);
    eDynamicGeom::operator=(other);
    // The copy owns a volume (and hull) of its own.
    if (other.m_pVolume)
    {
        if (!m_pVolume)
            m_pVolume = cPoolNew<eFluidVolume>(cMemPool::GetPoolFromPtr(this), this);
        if (m_pVolume)
            m_pVolume->AssignCopy(other.m_pVolume);
    }
    else
    {
        delete m_pVolume;
        m_pVolume = nullptr;
    }
    if (IsActive())
        LinkIntoRing();
    else
        UnlinkFromRing();
}

void eDynamicFluid::SetGeomFlagsOnOff(unsigned on, unsigned off)
{
    const bool was = IsActive();
    eDynamicGeom::SetGeomFlagsOnOff(on, off);
    const bool now = IsActive();
    if (now && !was)
        LinkIntoRing();
    else if (was && !now)
        UnlinkFromRing();
}

void eDynamicFluid::Update(cTimeValue step, cTimeValue time)
{
    // The flags are taken before the base update, so whatever that call does to them cannot hide
    // the move.
    const uint32_t pending = GetUpdateFlags();
    eDynamicGeom::Update(step, time);
    mVec3 half;
    if (!(pending & kUpdateTransform) || !GetHalfExtents(&half))
        return;
    const mOCS& frame = GetLocalToWorld();
    mBox local;
    local.min.Set(-half.x, -half.y, -half.z);
    local.max = half;
    mVec3 corners[8];
    local.GetCorners(corners);
    mBox world;
    world.SetEmpty();
    // A turned box reaches further than its half extents, so its corners are carried over one by
    // one. Half extents of 2 by 2 turned 45 degrees about z reach about 2.83 along x and y.
    for (const mVec3& c : corners)
    {
        mVec3 p;
        p.Xform(c, frame);
        world.Extend(p);
    }
    if (ePhysics* physics = ePhysics::Get())
        physics->AddWakeBox(world, true);
}

bool eDynamicFluid::ContainsPoint(const mVec3& p)
{
    if (!m_pVolume)
        return false;
    const mOCS& frame = GetLocalToWorld();
    mVec3 offset, local;
    offset.Sub(p, frame.position);
    // Dot products with the axes undo the rotation, which is right as long as the axes are
    // perpendicular and of unit length. The order right, forward, up matches the hull's x, y and
    // z.
    local.Set(offset.Dot(frame.basis.right), offset.Dot(frame.basis.forward), offset.Dot(frame.basis.up));
    return m_pVolume->ContainsPoint(local);
}

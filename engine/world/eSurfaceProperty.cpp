/*
 * Stores the properties of a surface and works out the velocity it gives a touching body. Each
 * later block version appends fields, and GetSurfaceVelocity combines the speed, the angles and
 * the flags into one vector.
 */
#include "engine/world/eSurfaceProperty.h"

#include "core/cReadBlock.h"
#include "math/mBasis.h"

C_REFLECTED_TYPE(eSurfaceProperty, "Surface Property", 0x2B7, &eSurfaceProperty::New, nullptr, nullptr, 0)

bool eSurfaceProperty::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (!block.IsVersionKnown(kVersion) || !cNamed::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    const uint32_t version = block.GetVersion();
    bool ok = block.Read(m_id);
    // Fields that an older block lacks keep their values: a version 1 block read into a new object
    // leaves the speed at 0, a surface at rest.
    if (ok && version >= 2)
        ok = block.Read(m_spare) && block.Read(m_flags);
    if (ok && version >= 3)
        ok = block.Read(m_enumeration);
    if (ok && version >= 4)
        ok = block.Read(m_speed) && block.Read(m_heading) && block.Read(m_pitch);
    if (!ok)
    {
        block.Skip();
        return false;
    }
    return true;
}

void eSurfaceProperty::AssignCopy(const cBase* source)
{
    if (!source || !source->IsA(Type()))
        return;
    cNamed::AssignCopy(source);
    const eSurfaceProperty* other = static_cast<const eSurfaceProperty*>(source);
    m_spare = other->m_spare;
    m_flags = other->m_flags;
    m_speed = other->m_speed;
    m_heading = other->m_heading;
    m_pitch = other->m_pitch;
    m_id = other->m_id;
    m_enumeration = other->m_enumeration;
}

void eSurfaceProperty::VisitReferences(unsigned mark, cBase* from, cVisitCallback callback, void* user,
                                       unsigned pass)
{
    cNamed::VisitReferences(mark, from, callback, user, pass);
    cObject::VisitReference(m_enumeration.Get(), mark, this, callback, user, pass);
}

void eSurfaceProperty::GetSurfaceVelocity(const mVec3& point, const mBasis& frame, mVec3* out) const
{
    if (m_speed == 0.0f)
    {
        out->Set(0.0f, 0.0f, 0.0f);
        return;
    }
    float sinH, cosH;
    mSinCos(m_heading, &sinH, &cosH);
    const bool rotating = (m_flags & kFlagRotating) != 0;
    // The sliding velocity, or the rotation axis.
    mVec3 v;
    if (rotating)
    {
        float sinP, cosP;
        mSinCos(m_pitch, &sinP, &cosP);
        // A unit axis, without the speed: heading 0 and pitch 90 give (0, 0, 1).
        v.Set(-cosP * sinH, cosP * cosH, sinP);
    }
    else
    {
        // Heading 0 slides along +y; heading 90 at speed 2 gives (-2, 0, 0).
        v.Set(-sinH * m_speed, cosH * m_speed, 0.0f);
    }
    if (m_flags & kFlagLocalFrame)
    {
        // The copy keeps the source of Xform apart from its result.
        const mVec3 local = v;
        v.Xform(local, frame);
    }
    if (!rotating)
    {
        *out = v;
        return;
    }
    // The velocity grows with the distance from the axis: axis (0, 0, 1), point (3, 0, 0) and
    // speed 2 give (0, 3, 0), then (0, 6, 0).
    out->Cross(v, point);
    out->Scale(m_speed);
}

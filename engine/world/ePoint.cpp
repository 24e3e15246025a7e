/*
 * Registers the point type and moves a point's data in from a version 2 block or over from another
 * point. Read commits the frame and the spare word together, after the last value has arrived.
 */
#include "engine/world/ePoint.h"

#include "core/cReadBlock.h"
#include "engine/world/eStoredFrame.h"

C_REFLECTED_TYPE(ePoint, "Point", 0x43, &ePoint::New, "Points", "pnt", 0)

ePoint::~ePoint() = default;

bool ePoint::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    // Read aside, so that a cut-off block leaves the point as it was.
    mOCS frame = m_frame;
    uint32_t spare = 0;
    if (block.GetVersion() != kVersion || !cObject::Read(file, pool) || !eStoredFrame::Read(block, frame) ||
        !block.Read(spare))
    {
        block.Skip();
        return false;
    }
    m_frame = frame;
    m_spare = spare;
    return true;
}

void ePoint::AssignCopy(const cBase* source)
{
    // A null source or one of another type changes nothing, which makes the cast below valid.
    if (!source || !source->IsA(Type()))
        return;
    const ePoint* other = static_cast<const ePoint*>(source);
    cObject::operator=(*other);
    m_frame = other->m_frame;
    m_spare = other->m_spare;
}

/*
 * Packs the four switches of the cast options into one word of collision-iterator flags; the masks
 * and ignored geoms stay outside it.
 */
#include "engine/physics/eSweptTest.h"

#include "engine/physics/eCollisionIterator.h"

uint32_t eSweptTest::GetIteratorFlags() const
{
    return (m_bIgnoreSoft ? eCollisionIteratorFlags::kIgnoreSoft : 0u) |
           (m_bCheckBackfaces ? eCollisionIteratorFlags::kCheckBackfaces : 0u) |
           (m_bCountEmbedded ? eCollisionIteratorFlags::kCountEmbedded : 0u) |
           (m_bApplyBodyMask ? eCollisionIteratorFlags::kApplyBodyMask : 0u);
}

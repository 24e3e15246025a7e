/*
 * Hands out the body's cached box, computing it first when it is empty.
 */
#include "engine/physics/eRigidBodyStateAABBObject.h"

#include "engine/physics/eRigidBodyState.h"

void eRigidBodyStateAABBObject::GetAABB(mBox* box) const
{
    if (m_pBody->m_box.IsEmpty())
        m_pBody->UpdateAABB(false);
    *box = m_pBody->m_box;
}

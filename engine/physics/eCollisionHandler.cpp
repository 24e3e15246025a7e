/*
 * Replays the candidates of a cull through two virtual calls: SetLocalToWorld with the frame of a
 * geometry, then ProcessCollision for each record that uses it. Each bin is walked with a memory
 * of the last geometry seen, so neighbouring records of one geometry share a single frame call.
 */
#include "engine/physics/eCollisionHandler.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/physics/eCollisionCullBins.h"
#include "engine/physics/eCollisionInfo.h"

void eCollisionHandler::ProcessAllCollisions()
{
    if (!m_pBins)
        return;
    if (!(m_flags & kFlagSkipStatic))
    {
        const eGeom* previous = nullptr;
        for (int i = 0; i < m_pBins->GetNumStatic(); ++i)
        {
            const eCollisionInfo& info = m_pBins->GetStatic(i);
            if (info.geom != previous)
            {
                eGeom* geom = const_cast<eGeom*>(info.geom);
                // The frame comes from the geom as it is now, not from the record's localToWorld,
                // so a pending transform has to be worked out first.
                if (geom->GetGeomFlags() & eGeom::kFlagTransformDirty)
                    geom->UpdateLocalToWorld();
                SetLocalToWorld(geom->GetUpdateLocalToWorld());
                previous = info.geom;
            }
            ProcessCollision(info);
        }
    }
    if (!(m_flags & kFlagSkipDynamic))
    {
        const eGeom* previous = nullptr;
        int previousCollider = -1;
        for (int i = 0; i < m_pBins->GetNumDynamic(); ++i)
        {
            const eCollisionInfo& info = m_pBins->GetDynamic(i);
            // Dynamic results belong to dynamic models.
            const eDynamicModel* model = static_cast<const eDynamicModel*>(info.geom);
            int ignoredCollider = -1;
            if (IsGeomIgnored(model, &ignoredCollider) || info.colliderIndex == ignoredCollider)
                continue;
            // Ignored records never get here, so the run A, ignored, A sets the frame of A once.
            if (info.geom != previous || info.colliderIndex != previousCollider)
            {
                mOCS frame;
                model->GetColliderToWorld(info.colliderIndex, &frame);
                SetLocalToWorld(frame);
                previous = info.geom;
                previousCollider = info.colliderIndex;
            }
            ProcessCollision(info);
        }
    }
}

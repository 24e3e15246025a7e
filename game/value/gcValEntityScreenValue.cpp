/*
 * Projects an entity through a camera and returns one screen measure, or stores several in the
 * running event's locals. Evaluate takes one of two routes: a single point (a node, raised or led
 * by the entity's motion) or the model's collider box, whose corners give a size as well. Both
 * routes fill the same screen position, size and visible flag, so normalising and the final choice
 * by mode are shared. Node names are put in lower case both when loaded and when set from code, so
 * the lookup sees one spelling.
 */
#include "game/value/gcValEntityScreenValue.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/render/eCamera.h"
#include "game/camera/gcCamera.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGeomConfig.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventStackData.h"
#include "math/mBox.h"

C_REFLECTED_TYPE(gcValEntityScreenValue, "Entity Screen Value", 0x16C, &gcValEntityScreenValue::New, nullptr,
                 nullptr, 0)

constinit const gcNodeMember gcValEntityScreenValue::s_members[] = {
    gcNodeField<&gcValEntityScreenValue::m_entity>(),
    {gcNodeMemberKind::kPlain, 0, 31, false, &gcNodeFrame::MemberOf<&gcValEntityScreenValue::m_nodeName>::At,
     &gcValEntityScreenValue::kNodeNameOps, nullptr},
    gcNodeField<&gcValEntityScreenValue::m_camera>(),
    gcNodeField<&gcValEntityScreenValue::m_nMode>(),
    gcNodeField<&gcValEntityScreenValue::m_nLead>(),
    gcNodeField<&gcValEntityScreenValue::m_projectileSpeed>(),
    gcNodeField<&gcValEntityScreenValue::m_spare>(),
    gcNodeField<&gcValEntityScreenValue::m_heightOffset>(),
    gcNodeField<&gcValEntityScreenValue::m_bNormalised>(5),
    gcNodeField<&gcValEntityScreenValue::m_bBounds>(5),
};
constinit const gcNodeDescription gcValEntityScreenValue::s_frame =
    gcNodeDescribe(gcNodeVersions(4, 5), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityScreenValue, gcValue)

bool gcValEntityScreenValue::ReadNodeName(void* member, cReadBlock& block, cMemPool*)
{
    cName& name = *static_cast<cName*>(member);
    const bool ok = name.Read(block);
    // Runs even when the read failed; the caller learns of the failure from the returned flag.
    gcEntityGeomConfig::LowerCaseNodeName(name);
    return ok;
}

void gcValEntityScreenValue::CopyNodeName(void* member, const void* source)
{
    *static_cast<cName*>(member) = *static_cast<const cName*>(source);
}

void gcValEntityScreenValue::SetNodeName(const char* name)
{
    m_nodeName.SetText(name);
    gcEntityGeomConfig::LowerCaseNodeName(m_nodeName);
}

namespace
{
// value / extent, or 0 for a view with no extent along the axis.
float Fraction(float value, float extent)
{
    return extent != 0.0f ? value / extent : 0.0f;
}
} // namespace

float gcValEntityScreenValue::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return -1.0f;
    const eDynamicModel* model = entity->GetModel();
    // Answered before the camera is resolved, because the radius does not depend on a view.
    if (m_nMode == kVisRadius)
        return model ? model->GetVisRadius() : 0.0f;
    const gcCamera* camera = m_camera.Get(true);
    if (!camera)
        return -1.0f;
    const eCamera& view = camera->GetCamera();
    // This comes after the entity and camera checks, so a bad mode with no camera still gives
    // -1.0. It also guarantees that the default case of the last switch can only be kStoreAll.
    if (m_nMode < kScreenX || m_nMode > kStoreAll)
        return 0.0f;

    // The view's size, from its 2-D screen camera, once for every point.
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    view.GetScreenExtents(&viewWidth, &viewHeight);

    const mOCS& modelToWorld = entity->GetLocalToWorld();
    mVec3 screen(0.0f, 0.0f, 0.0f);
    bool visible = false;
    float width = 0.0f;
    float height = 0.0f;
    // Width, height and store-all need a box whatever the bounds flag says; the flag only moves
    // the two position modes and kStorePosition from the point to the box.
    if (!m_bBounds && m_nMode != kWidth && m_nMode != kHeight && m_nMode != kStoreAll)
    {
        // The node's frame by name, searched from the first node; the
        // entity's own frame for an empty or unknown name.
        mOCS frame = modelToWorld;
        if (model && !m_nodeName.IsEmpty())
        {
            const int node = model->GetSubObjectIndex(m_nodeName, 0);
            if (node >= 0)
                model->GetSubObjectToWorld(node, &frame);
        }
        mVec3 point = frame.position;
        // The height offset applies only without lead; the led point is worked out from the node's
        // position, the entity's velocity and the projectile speed.
        if (m_nLead == 0)
            point.z += m_heightOffset.Evaluate();
        else
        {
            mVec3 velocity;
            entity->GetVelocity(&velocity);
            gcEntity::CalcLeadingPosition(camera->GetPosition(), mVec3(0.0f, 0.0f, 0.0f), frame.position, velocity,
                                          m_projectileSpeed.Evaluate(), &point);
        }
        visible = view.XformWorldToScreenExtents(point, &screen, viewWidth, viewHeight);
    }
    else
    {
        // The box starts inside out (min 1, max -1), so it counts as empty when there is no model
        // to fill it in.
        mBox box;
        box.min = mVec3(1.0f, 1.0f, 1.0f);
        box.max = mVec3(-1.0f, -1.0f, -1.0f);
        if (model)
            model->GetColliderAABB(&box);
        if (box.IsEmpty())
        {
            // No colliders: the model's position, no size.
            visible = view.XformWorldToScreenExtents(modelToWorld.position, &screen, viewWidth, viewHeight);
        }
        else
        {
            mVec3 centre;
            centre.Xform(box.GetCenter(), modelToWorld);
            // The centre supplies the position and depth, but its visibility result is dropped:
            // the corners below decide the flag.
            view.XformWorldToScreenExtents(centre, &screen, viewWidth, viewHeight);
            mVec3 corners[8];
            box.GetCorners(corners);
            float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
            for (int i = 0; i < 8; ++i)
            {
                // Corners are moved to world space one by one, so the screen size follows the
                // entity's rotation.
                mVec3 world;
                world.Xform(corners[i], modelToWorld);
                mVec3 corner;
                // One corner in view is enough to set the flag, and later corners never clear it.
                if (view.XformWorldToScreenExtents(world, &corner, viewWidth, viewHeight))
                    visible = true;
                // The first corner seeds all four limits; otherwise their initial zeros would
                // stretch the box to the centre of the screen. Corners spanning x from 120 to 260
                // give a width of 140, not 260.
                if (i == 0 || corner.x < minX)
                    minX = corner.x;
                if (i == 0 || corner.x > maxX)
                    maxX = corner.x;
                if (i == 0 || corner.y < minY)
                    minY = corner.y;
                if (i == 0 || corner.y > maxY)
                    maxY = corner.y;
            }
            width = maxX - minX;
            height = maxY - minY;
        }
    }

    float x = screen.x;
    float y = screen.y;
    if (m_bNormalised)
    {
        // Positions count from the centre, so they are divided by half the view, while sizes use
        // all of it. In a view 1280 wide, an x of 320 becomes 0.5 but a width of 320 becomes 0.25.
        x = Fraction(x, viewWidth / 2.0f);
        y = Fraction(y, viewHeight / 2.0f);
        width = Fraction(width, viewWidth);
        height = Fraction(height, viewHeight);
    }
    switch (m_nMode)
    {
    case kScreenX:
        return x;
    case kScreenY:
        return y;
    case kWidth:
        return width;
    case kHeight:
        return height;
    case kStorePosition:
        // With no event running nothing is stored, yet the flag is still returned. The slots are
        // written even when the flag is 0.0, so a script must test the flag rather than the slots.
        if (gcEventStackData* data = gcEvent::GetCurStackData())
        {
            data->m_fLocals[0] = x;
            data->m_fLocals[1] = y;
            data->m_fLocals[2] = screen.z * view.GetLODDistanceScale();
        }
        return visible ? 1.0f : 0.0f;
    default: // kStoreAll
        if (gcEventStackData* data = gcEvent::GetCurStackData())
        {
            data->m_fLocals[0] = x;
            data->m_fLocals[1] = y;
            // Depth is stored unscaled here, unlike in kStorePosition, so the two modes' depths
            // are not interchangeable.
            data->m_fLocals[2] = screen.z;
            data->m_fLocals[3] = width;
            data->m_fLocals[4] = height;
        }
        return visible ? 1.0f : 0.0f;
    }
}

/*
 * Steers a beam from its node to a target and reacts to what the beam hits. On each update the
 * target is resolved to a world frame and stored in the curve, the config's collision settings are
 * passed to it, and a hit flagged on the curve runs the config's event. That event may lead to the
 * controller being deleted, so the update has to stop right after it in that case. The target
 * names either an entity's node or a point, and is replicated in its own group after the base
 * controller's state.
 */
#include "game/entity/gcGeomCurveController.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/effects/eGeomCurve.h"
#include "engine/world/ePoint.h"
#include "engine/world/eSurfacePropertyTable.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcGeomCurveConfig.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"

C_REFLECTED_TYPE(gcGeomCurveController, "Geom Curve Controller", 0x1D7, &gcGeomCurveController::New, nullptr, nullptr,
                 0)

void gcSubGeomTarget::SetEntity(cHandleT<gcEntity> entity, const cName& node)
{
    m_nKind = kEntityNode;
    m_entity = entity;
    const gcEntity* resolved = entity.Get();
    const eDynamicModel* model = resolved ? resolved->GetModel() : nullptr;
    const int index = model ? model->GetSubObjectIndex(node, 0) : -1;
    m_nNode = static_cast<int16_t>(index >= -1 && index <= INT16_MAX ? index : -1);
    m_point.Empty();
}

void gcSubGeomTarget::SetPoint(cHandleT<ePoint> point)
{
    m_nKind = kPoint;
    m_point = point;
    m_entity.Empty();
}

// When this returns false the frame has not been written, so the caller can keep its earlier one.
// movableOnly applies to entities alone; a point is accepted whenever its handle resolves.
bool gcSubGeomTarget::GetWorldFrame(mOCS* frame, bool movableOnly) const
{
    if (m_nKind == kPoint)
    {
        const ePoint* point = m_point.Get();
        if (!point)
            return false;
        *frame = point->m_frame;
        return true;
    }
    if (m_nKind != kEntityNode)
        return false;
    const gcEntity* entity = m_entity.Get();
    if (!entity || (movableOnly && !(entity->GetEntityFlags() & gcEntity::kFlagMovable)))
        return false;
    const eDynamicModel* model = entity->GetModel();
    if (!model)
        return false;
    model->GetSubObjectToWorld(m_nNode, frame);
    return true;
}

void gcSubGeomTarget::Write(cOutStream& out) const
{
    // The kind goes first because the reader needs it to know whether a node index precedes the
    // handle. Widths and order must match Read exactly.
    out.Write(static_cast<unsigned>(m_nKind), kKindBits, true);
    if (m_nKind == kEntityNode)
    {
        out.Write(static_cast<int>(m_nNode), kNodeBits, true);
        out.Write(static_cast<const cHandle&>(m_entity));
    }
    else
        out.Write(static_cast<const cHandle&>(m_point));
}

bool gcSubGeomTarget::Read(cInStream& in)
{
    unsigned kind = 0;
    in.Read(kind, kKindBits, true);
    if (in.HasOverrun())
        return false;
    if (kind != static_cast<unsigned>(kEntityNode) && kind != static_cast<unsigned>(kPoint))
    {
        // Marking the stream as overrun makes a bad kind visible to whoever checks the stream,
        // since Replicate does not look at the result of Read.
        in.overrun = true;
        return false;
    }
    int node = -1;
    cHandleT<gcEntity> entity;
    cHandleT<ePoint> point;
    if (kind == static_cast<unsigned>(kEntityNode))
    {
        in.Read(node, kNodeBits, true);
        entity.Read(in);
    }
    else
        point.Read(in);
    // Everything has been read into locals up to here, so data that ends early leaves the previous
    // target in place.
    if (in.HasOverrun())
        return false;
    m_nKind = static_cast<int16_t>(kind);
    if (m_nKind == kEntityNode)
    {
        m_nNode = static_cast<int16_t>(node);
        m_entity = entity;
    }
    else
        m_point = point;
    return true;
}

void gcSubGeomTarget::Replicate(gcReplicationVisitor* visitor, gcReplicationGroup& group)
{
    if (visitor->IsWriteOp())
    {
        // A null stream means there is nothing to write for this group now; EndWrite is paired
        // only with a BeginWrite that gave a stream. The read side follows the same pattern.
        if (cOutStream* out = visitor->BeginWrite(&group, 1))
        {
            Write(*out);
            visitor->EndWrite();
        }
    }
    else if (visitor->IsReadOp())
    {
        if (cInStream* in = visitor->BeginRead(&group))
        {
            Read(*in);
            visitor->EndRead();
        }
    }
}

void gcGeomCurveController::AssignCopy(const cBase* source)
{
    if (!source || source == this || !source->IsA(gcGeomCurveController::Type()))
        return;
    gcSubGeomController::AssignCopy(source);
    const gcGeomCurveController* other = static_cast<const gcGeomCurveController*>(source);
    m_target = other->m_target;
    m_targetGroup = other->m_targetGroup;
}

bool gcGeomCurveController::Read(cFile& file, cMemPool* pool) { return ReadKindBlock(file, pool); }

// Null when there is no geometry or it is of another type, so callers must test the result.
eGeomCurve* gcGeomCurveController::GetCurve() const
{
    return m_pGeom && m_pGeom->IsA(eGeomCurve::Type()) ? static_cast<eGeomCurve*>(m_pGeom) : nullptr;
}

void gcGeomCurveController::SetTarget(cHandleT<gcEntity> entity, const cName& node)
{
    m_target.SetEntity(entity, node);
    if (eGeomCurve* curve = GetCurve())
    {
        // The end frame held by the curve belongs to the former target. Clearing the flag keeps it
        // from counting as set until Update resolves the new one.
        curve->m_bTargetSet = 0;
        curve->m_bDrawable = 0;
    }
}

void gcGeomCurveController::SetTarget(cHandleT<ePoint> point) { m_target.SetPoint(point); }

void gcGeomCurveController::Update(cTimeValue step)
{
    if (eGeomCurve* curve = GetCurve())
    {
        mOCS end;
        // If the target cannot be resolved, or its entity is not movable, the curve keeps its last
        // end frame and flag.
        if (m_target.GetWorldFrame(&end, true))
        {
            curve->m_targetFrame = end;
            curve->m_bTargetSet = 1;
        }
        const gcGeomCurveConfig* config = m_pConfig && m_pConfig->IsA(gcGeomCurveConfig::Type())
                                              ? static_cast<const gcGeomCurveConfig*>(m_pConfig)
                                              : nullptr;
        if (!config || !config->Collides())
            curve->SetCast(false, 0, 0, 0, nullptr);
        else
        {
            eDynamicGeom* ignored[kMaxIgnored] = {};
            int taken = 0;
            const cArray<gcDesiredEntityHelper>& list = config->GetIgnoredEntities();
            // The limit counts filled slots, not list entries: an entity that is missing or has no
            // model uses none. With three entries of which the second has no model, the first and
            // third go to slots 0 and 1 and taken is 2, provided kMaxIgnored allows two. Entries
            // left once the array is full are not ignored.
            for (int i = 0; i < list.GetSize() && taken < kMaxIgnored; ++i)
            {
                const gcEntity* entity = list[i].Get(true);
                eDynamicModel* model = entity ? entity->GetModel() : nullptr;
                if (model)
                    ignored[taken++] = const_cast<eDynamicGeom*>(model->GetRoot());
            }
            curve->SetCast(true, config->GetCollisionSegments(), config->GetCollisionMask(), taken, ignored);
            if (curve->m_bHit)
            {
                // The script may reset the owner, which then gives this
                // controller up: it goes now, touching nothing more.
                ++m_nRunningScripts;
                RunCollideEvent(*curve);
                --m_nRunningScripts;
                if (m_bDeleteAfterScript)
                {
                    // Only the outermost run deletes. If the script causes a second run on this
                    // controller, the count goes to 2; the inner one drops it to 1 and just
                    // returns, and the outer one reaches 0 and deletes. Both return without the
                    // base update, as members may no longer be touched.
                    if (m_nRunningScripts == 0)
                        delete this;
                    return;
                }
            }
        }
    }
    gcSubGeomController::Update(step);
}

// Needs m_pConfig to be a gcGeomCurveConfig, as the cast is unchecked; Update has tested this
// before calling. A hit on geometry not owned by an entity still runs the event, with a null hit
// entity.
void gcGeomCurveController::RunCollideEvent(const eGeomCurve& curve) const
{
    const gcGeomCurveConfig* config = static_cast<const gcGeomCurveConfig*>(m_pConfig);
    cBase* hitOwner = curve.m_pHitGeom ? curve.m_pHitGeom->GetOwner() : nullptr;
    gcEntity* hitEntity = hitOwner && hitOwner->IsA(gcEntity::Type()) ? static_cast<gcEntity*>(hitOwner) : nullptr;
    // The parameters get a pointer to this local copy, so a script that changes the frame does not
    // alter the curve.
    mOCS hitFrame = curve.m_hitFrame;
    gcEventParams params(GetEntity(), hitEntity, &hitFrame);
    gcEventStackData data;
    eSurfacePropertyTable::GetPairProperties(config->GetSurfaceProperty(), curve.m_hitSurface, &data.m_enumerations[0],
                                             &data.m_enumerations[1]);
    char16_t text[gcEventParams::kTextCapacity] = {};
    // The configured parameters come after the defaults are in place and before the event is
    // applied, so they can add to or replace them. The text buffer sits in the outer scope to last
    // until Apply returns.
    if (const gcDesiredEventParams* more = config->GetEventParams())
        more->Get(&params, &data, text, gcEventParams::kTextCapacity);
    const gcEvent& event = config->GetHitEvent();
    // Events run only while the counter is exactly 1; 0 or 2 both hold them back.
    if (!event.IsEmpty() && gcEvent::s_nEnableEvents == 1)
        event.Apply(params, data);
}

void gcGeomCurveController::Replicate(gcReplicationVisitor* visitor)
{
    // Base state first, then the target. Reading and writing share this function, which keeps the
    // order the same on both sides.
    gcSubGeomController::Replicate(visitor);
    m_target.Replicate(visitor, m_targetGroup);
}

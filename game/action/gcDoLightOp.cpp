/*
 * Applies one light operation either to a light controller of an entity or to lights placed in the
 * map. The entity route finds a single controller by index and goes through ApplyToController. The
 * placed route visits the map and its loaded regions, taking plain light instances first and then
 * lights inside prefab instances; both kinds end in ApplyToInstance, which decides whether a light
 * is eligible. Operands are evaluated inside the two apply methods, so on the placed route an
 * expression runs again for each light changed, and not at all if none qualifies.
 */
#include "game/action/gcDoLightOp.h"

#include "core/cGroup.h"
#include "core/cTimeValue.h"
#include "core/dcast.h"
#include "engine/geom/eLight.h"
#include "engine/geom/eLightInstance.h"
#include "engine/geom/eLightInstanceGroup.h"
#include "engine/geom/eMeshInstanceDataManager.h"
#include "engine/graph/eColorGraphObject.h"
#include "engine/graph/eDataGraphObject.h"
#include "engine/graph/eGraphObject.h"
#include "game/action/gcEntityAction.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcLightController.h"
#include "game/ref/gcDesiredLight.h"
#include "game/runtime/gcLightInstance.h"
#include "game/runtime/gcMap.h"
#include "game/runtime/gcPrefab.h"
#include "game/runtime/gcPrefabInstance.h"
#include "game/runtime/gcRegion.h"

C_REFLECTED_TYPE(gcDoLightOp, "Light Op", 0x285, &gcDoLightOp::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcDoLightOp::s_members[] = {
    // Version 3 stored a light reference of its own; it is read and dropped.
    {gcNodeMemberKind::kReference, 3, 3, false, &gcDoLightOp::NodeItself, &gcDoLightOp::kSkippedLightOps, nullptr},
    gcNodeField<&gcDoLightOp::m_nLightMask>(),
    gcNodeField<&gcDoLightOp::m_nOp>(),
    gcNodeField<&gcDoLightOp::m_fadeTime>(),
    gcNodeField<&gcDoLightOp::m_nTarget>(),
    gcNodeField<&gcDoLightOp::m_entity>(4),
    gcNodeField<&gcDoLightOp::m_subGeomIndex>(4),
    gcNodeField<&gcDoLightOp::m_graph>(4),
    gcNodeField<&gcDoLightOp::m_rate>(4),
    gcNodeField<&gcDoLightOp::m_scale>(4),
    gcNodeField<&gcDoLightOp::m_intensity>(4),
    gcNodeField<&gcDoLightOp::m_nColor>(4),
    gcEntityAction::SkippedByte(4, 4),
    gcNodeField<&gcDoLightOp::m_bRandomStart>(4),
};
constinit const gcNodeDescription gcDoLightOp::s_frame = gcNodeDescribe(gcNodeVersions(3, 5), s_members);
GC_NODE_FRAME_DEFINE(gcDoLightOp, gcAction)

bool gcDoLightOp::SkipLightReference(void*, cReadBlock& block, cMemPool* pool)
{
    // Whatever the old reference owned goes with it.
    gcDesiredLight old;
    // Reading into a local moves the file past the reference, so that the light mask, next in
    // s_members, is read from the right place.
    old.Read(block.GetFile(), pool);
    return true;
}

namespace
{
// The curve the reference names when it is of kind T; null otherwise. The
// reference is resolved as a curve of any kind first.
template <class T>
const T* CurveOf(const gcDesiredGraph& graph)
{
    // A curve of the wrong kind comes out as null: a colour curve given to kIntensityCurve, for
    // example, makes the operation do nothing.
    return dcast<const T*>(static_cast<const cBase*>(graph.Get(eGraphObject::Type(), true)));
}

// Marks a light whose settings changed, so that its next update evaluates
// them.
void MarkChanged(eLight& light)
{
    light.DirtyUpdateFlag(eLight::kUpdateSettings);
}
} // namespace

// Unlike ApplyToInstance, this tests neither the light mask nor script control: the controller was
// picked by index, so it is changed whatever its mask.
void gcDoLightOp::ApplyToController(gcLightController& controller) const
{
    switch (m_nOp)
    {
    case kOn:
    case kOff:
        controller.Activate(m_nOp == kOn, cTimeValue::FromSeconds(m_fadeTime.Evaluate()));
        break;
    case kIntensity:
    {
        // The fade gets a statement of its own because C++ does not fix the order in which call
        // arguments are evaluated. This way it runs before the intensity.
        const cTimeValue fade = cTimeValue::FromSeconds(m_fadeTime.Evaluate());
        controller.SetIntensity(m_intensity.Evaluate(), fade);
        break;
    }
    case kIntensityCurve:
        // Without a matching curve the fade, scale and rate are not evaluated either.
        if (const eDataGraphObject* curve = CurveOf<eDataGraphObject>(m_graph))
        {
            const cTimeValue fade = cTimeValue::FromSeconds(m_fadeTime.Evaluate());
            // Scale is evaluated before rate, the reverse of the order in which they are passed.
            const float scale = OrOne(m_scale);
            const float rate = OrOne(m_rate);
            controller.SetIntensity(cHandleT<eDataGraphObject>(curve), rate, scale, m_bRandomStart, fade);
        }
        break;
    case kColor:
        controller.SetColor(eColor(m_nColor), cTimeValue::FromSeconds(m_fadeTime.Evaluate()));
        break;
    case kColorCurve:
        if (const eColorGraphObject* curve = CurveOf<eColorGraphObject>(m_graph))
        {
            const cTimeValue fade = cTimeValue::FromSeconds(m_fadeTime.Evaluate());
            const float rate = OrOne(m_rate);
            controller.SetColor(cHandleT<eColorGraphObject>(curve), rate, m_bRandomStart, fade);
        }
        break;
    default:
        break;
    }
}

void gcDoLightOp::ApplyToInstance(eLightInstance& instance) const
{
    eLight* light = instance.GetLight();
    // One shared mask bit is enough: 0x6 against 0x2 passes, 0x6 against 0x8 does not, and an
    // operation mask of 0 matches no light. The light pointer is tested first, so an instance
    // without a light stops here.
    if (!light || (instance.GetSettings().m_nLightOpMask & m_nLightMask) == 0 || !instance.GetScriptControl())
        return;
    switch (m_nOp)
    {
    case kOn:
    {
        const cTimeValue fade = cTimeValue::FromSeconds(m_fadeTime.Evaluate());
        // An inactive instance is activated before its light, and without a fade; the fade belongs
        // to the light.
        if (!instance.IsActive())
            instance.Activate(true);
        light->Activate(true, fade);
        break;
    }
    case kOff:
        // Only the light is switched off; the instance itself is not deactivated here.
        light->Activate(false, cTimeValue::FromSeconds(m_fadeTime.Evaluate()));
        break;
    case kIntensity:
    {
        const cTimeValue fade = cTimeValue::FromSeconds(m_fadeTime.Evaluate());
        // The empty curve handle comes with a rate and scale of 1.0, so the evaluated intensity is
        // the one real setting passed.
        light->SetIntensity(m_intensity.Evaluate(), cHandleT<eDataGraphObject>(), 1.0f, 1.0f, false, fade);
        break;
    }
    case kIntensityCurve:
    {
        const eDataGraphObject* curve = CurveOf<eDataGraphObject>(m_graph);
        // Returning instead of breaking skips MarkChanged, since nothing was changed.
        if (!curve)
            return;
        const cTimeValue fade = cTimeValue::FromSeconds(m_fadeTime.Evaluate());
        const float scale = OrOne(m_scale);
        const float rate = OrOne(m_rate);
        // The plain intensity is passed as 1.0, and m_intensity is not evaluated when a curve is
        // used.
        light->SetIntensity(1.0f, cHandleT<eDataGraphObject>(curve), rate, scale, m_bRandomStart, fade);
        break;
    }
    case kColor:
    {
        const cTimeValue fade = cTimeValue::FromSeconds(m_fadeTime.Evaluate());
        light->SetColor(eColor(m_nColor), cHandleT<eColorGraphObject>(), 1.0f, false, fade);
        break;
    }
    case kColorCurve:
    {
        const eColorGraphObject* curve = CurveOf<eColorGraphObject>(m_graph);
        if (!curve)
            return;
        const cTimeValue fade = cTimeValue::FromSeconds(m_fadeTime.Evaluate());
        const float rate = OrOne(m_rate);
        // White stands in for the plain colour; m_nColor plays no part in the curve operation.
        light->SetColor(eColor(0xFFFFFFFFu), cHandleT<eColorGraphObject>(curve), rate, m_bRandomStart, fade);
        break;
    }
    default:
        return;
    }
    // Reached only after a case has changed the light; a missing curve or an unknown operation has
    // already returned.
    MarkChanged(*light);
}

void gcDoLightOp::EvaluateGroup(eLightInstanceGroup* group) const
{
    if (!group)
        return;
    group->ForEach<eLightInstance>([this](eLightInstance* instance) { ApplyToInstance(*instance); });
}

void gcDoLightOp::EvaluatePrefabGroup(gcPrefabGroup* group) const
{
    if (!group)
        return;
    group->ForEach<gcPrefab>([this](gcPrefab* prefab) {
        // This mask covers the whole prefab and can rule out its instances in one test. Lights
        // that get past it are tested again in ApplyToInstance against their own mask, so both
        // masks must share a bit with the operation's.
        if ((prefab->GetLightMask() & m_nLightMask) == 0)
            return;
        const cBaseArrayT<gcPrefabInstance>& instances = prefab->GetInstances();
        for (int i = 0; i < instances.GetSize(); ++i)
        {
            const auto* placed = dcast<const gcLightInstancePrefabInstance*>(instances[i]);
            // Instances of another kind, or with no light, give null here and are passed over.
            if (gcLightInstance* light = placed ? placed->GetLight() : nullptr)
                ApplyToInstance(*light);
        }
    });
}

void gcDoLightOp::ApplyToRegion(const gcRegionBase& region) const
{
    const eMeshInstanceDataManager* lights = region.GetInstanceData().Get();
    // A region without instance data, or without a light group, passes null on, and EvaluateGroup
    // accepts that as nothing to do. The prefab call below relies on the same rule.
    EvaluateGroup(lights ? dcast<eLightInstanceGroup*>(lights->FindGroup(eLightInstance::Type())) : nullptr);
    EvaluatePrefabGroup(dcast<gcPrefabGroup*>(region.FindGroup(gcPrefab::Type())));
}

float gcDoLightOp::Evaluate() const
{
    if (m_nTarget == kTargetEntity)
    {
        const gcEntity* entity = m_entity.GetLocalOnly(true);
        if (!entity)
            return 0.0f;
        // The index is evaluated only once the entity has been found.
        gcSubGeomController* controller = entity->GetSubGeomController(cFloatToInt(m_subGeomIndex.Evaluate()));
        if (!controller)
            return 0.0f;
        // A controller that is not a light controller is left alone, but the result is still 1.0;
        // 0.0 is kept for a missing entity or controller.
        if (gcLightController* light = dcast<gcLightController*>(controller))
            ApplyToController(*light);
        return 1.0f;
    }
    if (m_nTarget == kTargetPlaced)
    {
        const gcMap* map = gcMap::s_pMap;
        if (!map)
            return 0.0f;
        // The map is handled as a region in its own right, so its own lights are changed before
        // those of the loaded regions.
        ApplyToRegion(*map);
        for (int slot = 0; slot < 2; ++slot)
        {
            // Either slot may be empty, in which case it is skipped.
            if (const gcRegion* region = map->GetLoadedRegion(slot))
                ApplyToRegion(*region);
        }
    }
    // This does not tell whether a light was changed: it is also the answer when no mask matched
    // or when the target is neither of the two handled above.
    return 1.0f;
}

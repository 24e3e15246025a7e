#include "engine/anim/eDynamicModel.h"

#include "core/cSaturate.h"
#include "engine/anim/eAnimation.h"
#include "engine/anim/eDynamicMesh.h"
#include "engine/anim/eDynamicModelTemplate.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/collision/eCollisionMaskSet.h"
#include "engine/collision/eShape.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/render/eOcclusionMesh.h"
#include "engine/world/eSurfacePropertySet.h"
#include "math/mCollideInfo.h"
#include "math/mRay.h"

C_REFLECTED_TYPE(eDynamicModel, "Dynamic Model", 0x2D, nullptr, nullptr, nullptr, 0)

const eDynamicMesh* eDynamicModel::GetDynamicMesh() const
{
    const eGeomTemplate* t = GetTemplate();
    if (!t || !t->IsA(eDynamicModelTemplate::Type()))
        return nullptr;
    const eMesh* mesh = static_cast<const eDynamicModelTemplate*>(t)->GetMesh().Get();
    return mesh && mesh->IsA(eDynamicMesh::Type()) ? static_cast<const eDynamicMesh*>(mesh) : nullptr;
}

const eOcclusionMesh* eDynamicModel::GetOccluder(int index, const mOCS** frame) const
{
    const eDynamicMesh* mesh = GetDynamicMesh();
    if (!mesh)
        return nullptr;
    const auto& states = mesh->GetOcclusionMeshes();
    const int state = m_dynamicDrawState.m_nMeshState;
    if (state < 0 || state >= states.GetSize() || index < 0 || index >= states[state].GetSize())
        return nullptr;
    const int node = mesh->GetFirstOccluderNode() + index;
    if (node < 0 || node >= m_dynamicDrawState.m_nodeFrames.GetSize())
        return nullptr;
    *frame = &m_dynamicDrawState.m_nodeFrames[node];
    return &states[state][index];
}

void eDynamicModel::GetOccluderVolume(int index, mBox* box) const
{
    const mOCS* frame = nullptr;
    const eOcclusionMesh* occluder = GetOccluder(index, &frame);
    if (!occluder)
    {
        eDynamicGeom::GetOccluderVolume(index, box);
        return;
    }
    mBox local;
    local.Set(occluder->m_boundsMin, occluder->m_boundsMax);
    box->Xform(local, *frame);
}

bool eDynamicModel::HasMesh() const
{
    const eGeomTemplate* t = GetTemplate();
    return t && t->IsA(eDynamicModelTemplate::Type()) && static_cast<const eDynamicModelTemplate*>(t)->GetMesh().Get();
}

void eDynamicModel::GetColliderToWorld(int index, mOCS* frame) const
{
    *frame = m_pColliderStates[index].GetLocalToWorld();
}

namespace
{
// The rule of category for leaving an animation of category from: the
// first that names from exactly, else the last that names any category of
// from's table; null when none does.
const eAnimationTransition* FindTransition(const eAnimationTransitionCategory& category,
                                           const eAnimation::tTransitionCategory& from)
{
    const cBaseArrayT<eAnimationTransition>& rules = category.GetTransitions();
    const eAnimationTransition* any = nullptr;
    for (int i = 0, n = rules.GetSize(); i < n; ++i)
    {
        const eAnimationTransition* rule = rules[i];
        if (!rule)
            continue;
        const eAnimationTransition::tCategoryRef& to = rule->GetFromCategory();
        if (to == from)
            return rule;
        if (static_cast<uint32_t>(to.GetSubHandle()) == 0 && to.GetOwnerHandle() == from.GetOwnerHandle())
            any = rule;
    }
    return any;
}
} // namespace

void eDynamicModel::GetAnimationTransitionValues(eModelAnimationState* current, cHandleT<eAnimation> animation,
                                                 float callerPhase, float* startPhase, cTimeValue* blendTime,
                                                 cTimeValue* doneLeadTime)
{
    constexpr int kFallback = eAnimationTransitionCategory::kDefaultTime;
    const eAnimation* next = animation.Get();
    const eAnimationTransitionCategory* category = next ? next->GetTransitionCategory().GetSubObject(0) : nullptr;
    *doneLeadTime = category ? category->GetDoneLeadTime() : cTimeValue(kFallback);
    *blendTime = kFallback;

    const eAnimation* playing = current ? current->m_animation.Get() : nullptr;
    const bool currentLoops = playing && playing->Loops();

    const eAnimationTransition* rule = nullptr;
    if (category && !current)
    {
        // From nothing: the first rule whose from-category is empty.
        const eAnimation::tTransitionCategory none;
        const cBaseArrayT<eAnimationTransition>& rules = category->GetTransitions();
        for (int i = 0, n = rules.GetSize(); i < n && !rule; ++i)
            if (rules[i] && rules[i]->GetFromCategory() == none)
                rule = rules[i];
        *blendTime = rule ? rule->GetBlendTime() : cTimeValue(-1);
    }
    else if (category)
    {
        // From the oldest state to the newest: each state's weight blends its
        // own rule's time into what the older ones gave.
        eModelAnimationState* state = current->m_pPrev ? current->m_pPrev : current;
        for (int k = 0;; ++k)
        {
            const eAnimation* left = state->m_animation.Get();
            rule = left ? FindTransition(*category, left->GetTransitionCategory()) : nullptr;
            const int t = rule ? static_cast<int>(rule->GetBlendTime()) : kFallback;
            if (k == 0)
            {
                *blendTime = t;
            }
            else
            {
                const float b = static_cast<float>(static_cast<int>(*blendTime));
                const float v = b + state->m_weight * (static_cast<float>(t) - b);
                *blendTime = cFloatToInt(v >= 0.0f ? v + 0.5f : v - 0.5f);
            }
            if (state == current || !state->m_pPrev)
                break;
            state = state->m_pPrev;
        }
    }

    if (rule && (rule->GetFlags() & eAnimationTransition::kFlagCallerPhase))
        *startPhase = callerPhase;
    else if ((!rule || (rule->GetFlags() & eAnimationTransition::kFlagMatchPhase)) && currentLoops && next &&
             next->Loops())
        *startPhase = current->m_phase;
    else
        *startPhase = rule ? rule->GetStartPhase() : 0.0f;
}

void eDynamicModel::GetCollisionInfoFromIndex(int index, eRigidBodyState** body) const
{
    *body = m_pColliderStates && index >= 0 && index < m_nColliderStates ? &m_pColliderStates[index] : nullptr;
}

void eDynamicModel::GetCollisionInfoFromName(const cName& name, eRigidBodyState** body) const
{
    *body = nullptr;
    for (int i = 0; i < m_nColliderStates; ++i)
    {
        const eShape* shape = m_pColliderStates[i].m_pShape;
        if (shape && shape->m_name == name)
        {
            *body = &m_pColliderStates[i];
            return;
        }
    }
}

cHandleT<eCollisionMask> eDynamicModel::GetCollisionMask(int surface) const
{
    const cObject* set = m_currentCollisionMaskSet.cHandle::Get();
    if (!set || !set->IsA(eCollisionMaskSet::Type()))
        return cHandleT<eCollisionMask>();
    return static_cast<const eCollisionMaskSet*>(set)->Get(surface);
}

eSurfacePropertyRef eDynamicModel::GetSurfaceProperty(int surface) const
{
    const cObject* set = m_currentSurfaceSet.cHandle::Get();
    if (!set || !set->IsA(eSurfacePropertySet::Type()))
        return eSurfacePropertyRef();
    return static_cast<const eSurfacePropertySet*>(set)->Get(surface);
}

bool eDynamicModel::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    return info.shape && info.shape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
}

void eDynamicModel::Update(cTimeValue, cTimeValue)
{
    m_nUpdateRequests = 0;
}

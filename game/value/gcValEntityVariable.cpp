/*
 * Reads one of several properties of an entity, chosen by a kind number, and writes those that can
 * be set. Evaluate covers named variables, player numbers of the entity or its ancestors, the
 * model's chosen sets and its animation phase. Set handles named variables first, under their own
 * rule of control, and then the three model sets, which need local control and a skin. Writes to
 * other kinds have no effect.
 */
#include "game/value/gcValEntityVariable.h"

#include "core/cSaturate.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/anim/eModelAnimationState.h"
#include "engine/material/eSkin.h"
#include "game/entity/gcEntityTemplate.h"

C_REFLECTED_TYPE(gcValEntityVariable, "Entity Variable", 0xD2, &gcValEntityVariable::New, nullptr, nullptr, 0)

constinit const gcNodeMember gcValEntityVariable::s_members[] = {
    gcNodeField<&gcValEntityVariable::m_entity>(),
    gcNodeField<&gcValEntityVariable::m_variable>(),
    gcNodeField<&gcValEntityVariable::m_nKind>(3),
};
constinit const gcNodeDescription gcValEntityVariable::s_frame = gcNodeDescribe(gcNodeVersions(2, 3), s_members);
GC_NODE_FRAME_DEFINE(gcValEntityVariable, gcLValue)

namespace
{
enum : int
{
    kVariable = 0,
    kHasPlayer = 1,
    kMaterialSet = 2,
    kCollisionMaskSet = 3,
    kSurfaceSet = 4,
    kAnimationBlend = 5,
    kAncestorHasPlayer = 6,
    kPlayer = 7,
    kAncestorPlayer = 8,
};

// The player number of the first ancestor (from the parent up) that a
// player controls; -1 when none does.
int AncestorPlayer(const gcEntity& entity)
{
    // The walk starts at the parent, so a player on the entity itself does not count, and the
    // nearest controlled ancestor wins.
    for (const gcEntity* up = entity.GetParent(); up; up = up->GetParent())
        if (up->GetPlayerIndex() >= 0)
            return up->GetPlayerIndex();
    return -1;
}

// Whether index names one of the sets of the skin (the sets the model's
// setters choose from); an index outside them would clear the set.
template <class Sets>
bool NamesSet(const Sets& sets, int index)
{
    return index >= 0 && index < sets.GetSize();
}
} // namespace

float gcValEntityVariable::Evaluate() const
{
    const gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return 0.0f;
    const eDynamicModel* model = entity->GetModel();
    switch (m_nKind)
    {
    case kVariable:
    {
        cEnumerationValue value;
        m_variable.Get(&value);
        return entity->GetVariable(value);
    }
    case kHasPlayer:
        return entity->GetPlayerIndex() >= 0 ? 1.0f : 0.0f;
    case kMaterialSet:
        return model ? static_cast<float>(model->GetMaterialSetIndex()) : 0.0f;
    case kCollisionMaskSet:
        return model ? static_cast<float>(model->GetCollisionMaskSetIndex()) : 0.0f;
    case kSurfaceSet:
        return model ? static_cast<float>(model->GetSurfaceSetIndex()) : 0.0f;
    case kAnimationBlend:
    {
        if (!model || model->GetNumAnimationControllers() <= 0)
            return 0.0f;
        // Only the first controller is read, hence the count check above; it may have no current
        // state, which reads as 0.0.
        const eModelAnimationState* state = model->GetAnimationControllers()[0].m_pCurrent;
        return state ? state->m_phase : 0.0f;
    }
    case kAncestorHasPlayer:
        return AncestorPlayer(*entity) >= 0 ? 1.0f : 0.0f;
    case kPlayer:
        // Any negative player index is reported as exactly -1.
        return static_cast<float>(entity->GetPlayerIndex() >= 0 ? entity->GetPlayerIndex() : -1);
    case kAncestorPlayer:
        return static_cast<float>(AncestorPlayer(*entity));
    default:
        return 0.0f;
    }
}

void gcValEntityVariable::Set(float value)
{
    gcEntity* entity = m_entity.Get(true);
    if (!entity)
        return;
    // Variables are dealt with before the general control check because some of them may be
    // written without local control.
    if (m_nKind == kVariable)
    {
        cEnumerationValue entry;
        m_variable.Get(&entry);
        int set = -1;
        int index = -1;
        // Both outputs start at -1, so a set still negative afterwards means the entity has no
        // such variable and the write is dropped.
        entity->FindVariable(entry, false, &set, &index);
        if (set < 0)
            return;
        const cEnumeration* enumeration = entry.Get();
        const bool replicated = enumeration && enumeration->IsEntryReplicated(index);
        // A replicated variable may be written only by the peer in control; one that is not
        // replicated may be written on any peer. An entry with no enumeration counts as not
        // replicated.
        if (!replicated || entity->IsLocallyControlled())
            entity->GetVariables()[set][index] = value;
        return;
    }
    // Relies on the three set kinds being consecutive, 2 to 4; the player and animation kinds fall
    // outside and are read-only.
    if (m_nKind < kMaterialSet || m_nKind > kSurfaceSet || !entity->IsLocallyControlled())
        return;
    eDynamicModel* model = entity->GetModel();
    const eSkin* skin = model ? model->GetSkin().Get() : nullptr;
    // The skin holds the lists of sets, so without one there is nothing to check an index against.
    if (!skin)
        return;
    const int index = cFloatToInt(value);
    switch (m_nKind)
    {
    case kMaterialSet:
        // With three sets, 2.7 truncates to 2 and is accepted, while 3 is refused and the current
        // set stays.
        if (NamesSet(skin->m_materialSets, index))
            model->SetMaterialSet(index);
        break;
    case kCollisionMaskSet:
        if (NamesSet(skin->m_collisionMaskSets, index))
            model->SetCollisionMaskSet(index, true);
        break;
    case kSurfaceSet:
        if (NamesSet(skin->m_surfacePropertySets, index))
            model->SetSurfaceSet(index, true);
        break;
    default:
        break;
    }
}

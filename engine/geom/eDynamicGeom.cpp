/*
 * Keeps trees of moving geoms consistent: frames, flags and opacity flow from parent to child,
 * while changes are only marked and worked out later. Setters raise bits in the update word and
 * the transform-dirty geom flag; Update consumes the word, and UpdateLocalToWorld composes the
 * world frame from the parent's. Children form a ring through their sibling links, headed by the
 * parent's m_pFirstChild. AddChild and Detach are the places that change the parent link, and both
 * leave the geom transform-dirty.
 */
#include "engine/geom/eDynamicGeom.h"

#include "core/cReadBlock.h"
#include "engine/anim/eModelIkState.h"
#include "engine/geom/eHeadRing.h"

C_REFLECTED_TYPE(eDynamicGeom, "Dynamic Geom", 0x17, nullptr, nullptr, nullptr, 0)

namespace
{
// The flags a child is given with those of its parent: what an independent
// child never takes from its parent is its activation.
unsigned ForChild(const eDynamicGeom* child, unsigned flags)
{
    return (child->GetDynamicGeomFlags() & eDynamicGeom::kDynamicIndependent) ? flags & ~eGeom::kFlagActive : flags;
}
} // namespace

// The last child's next link leads back to the first, so meeting the first again ends the walk: a
// ring A, B, C visits A, B, C and stops because C's next is A.
template <class Visit>
void eDynamicGeom::ForEachChild(Visit visit) const
{
    eDynamicGeom* const first = m_pFirstChild;
    for (eDynamicGeom* child = first; child;)
    {
        eDynamicGeom* const next = child->m_pNextSibling != first ? child->m_pNextSibling : nullptr;
        visit(child);
        child = next;
    }
}

eDynamicGeom::eDynamicGeom(cBase* owner) : eGeom(owner)
{
    SetGeomFlagsOnOff(kFlagDynamic, 0);
}

// Each child's Detach removes it from m_pFirstChild, which is what ends the loop. This geom leaves
// its own parent first, so the children compute their last world frames from a frame that has
// already settled.
eDynamicGeom::~eDynamicGeom()
{
    Detach();
    while (m_pFirstChild)
        m_pFirstChild->Detach();
}

bool eDynamicGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion, true);
    if (block.GetVersion() != kVersion || !eGeom::Read(file, pool))
    {
        block.Skip();
        return false;
    }
    return true;
}

void eDynamicGeom::Reset(cMemPool*, bool)
{
    DirtyUpdateFlag(kUpdateAll);
}

eDynamicGeom& eDynamicGeom::operator=(const eDynamicGeom& other)
{
    if (&other == this)
        return *this;
    eGeom::operator=(other);
    m_dynamicDrawState = other.m_dynamicDrawState;
    m_materialVariables = other.m_materialVariables;
    m_fOpacity = other.m_fOpacity;
    m_fWorldOpacity = other.m_fWorldOpacity;
    m_localToParent = other.m_localToParent;
    m_nDynamicGeomFlags = other.m_nDynamicGeomFlags;
    // The word taken over is pending work: an idle geom that gets some tells
    // its owner, as any raise of the word does.
    if (!m_nUpdateFlags && other.m_nUpdateFlags && m_pUpdateNeededNotification)
        m_pUpdateNeededNotification(this);
    m_nUpdateFlags = other.m_nUpdateFlags;
    return *this;
}

// Only changes of state raise work: clean to dirty raises the transform bit, and inactive to
// active repeats the notification if work is still pending, so that the owner hears of it again.
// The flags then go down the whole subtree; an independent child drops the activation bit from
// both masks, so its own descendants do not receive it either.
void eDynamicGeom::SetGeomFlagsOnOff(unsigned on, unsigned off)
{
    const unsigned old = m_nGeomFlags;
    eGeom::SetGeomFlagsOnOff(on, off);
    if ((on & kFlagTransformDirty) && !(old & kFlagTransformDirty))
        DirtyUpdateFlag(kUpdateTransform);
    if (!(old & kFlagActive) && (on & kFlagActive) && m_nUpdateFlags && m_pUpdateNeededNotification)
        m_pUpdateNeededNotification(this);
    ForEachChild(
        [on, off](eDynamicGeom* child) { child->SetGeomFlagsOnOff(ForChild(child, on), ForChild(child, off)); });
}

void eDynamicGeom::CopyUpdateToDrawState()
{
    eGeom::CopyUpdateToDrawState();
    m_dynamicDrawState.m_materialVariables = m_materialVariables;
    m_dynamicDrawState.m_fOpacity = m_fWorldOpacity;
}

// Needs a parent; both callers test for one first. They share this method so that storing a frame
// and composing it again use the same parent frame.
void eDynamicGeom::GetParentFrame(mOCS* frame) const
{
    m_pParent->GetSubObjectToWorld(m_nAttachedSubIndex, frame);
    if (m_nDynamicGeomFlags & kDynamicPositionOnly)
        frame->basis = mBasis::Identity();
}

// The reverse of UpdateLocalToWorld. With an unrotated parent at x = 10, a world frame at x = 15
// is stored as 5, and the next update gives 10 + 5 = 15. The world frame itself is not written
// here, only marked dirty.
void eDynamicGeom::ApplyLocalToWorld(const mOCS& frame)
{
    if (!m_pParent)
    {
        m_localToParent = frame;
    }
    else
    {
        mOCS parent;
        GetParentFrame(&parent);
        m_localToParent.XformInv(frame, parent);
    }
    SetGeomFlagsOnOff(kFlagTransformDirty, 0);
}

void eDynamicGeom::UpdateLocalToWorld()
{
    if (m_pParent)
    {
        mOCS parent;
        GetParentFrame(&parent);
        m_localToWorld.Xform(m_localToParent, parent);
    }
    else
    {
        m_localToWorld = m_localToParent;
    }
    eGeom::UpdateLocalToWorld();
}

void eDynamicGeom::Update(cTimeValue, cTimeValue)
{
    // The word is cleared before the work, so a bit raised from here on counts as new work and
    // notifies the owner again.
    const uint32_t pending = m_nUpdateFlags;
    m_nUpdateFlags = 0;
    // Uses the parent's world opacity as it stands, so a parent must be updated before its
    // children. An opacity of 0.5 under a parent at 0.5 gives 0.25.
    if (pending & kUpdateOpacity)
        m_fWorldOpacity = m_fOpacity * (m_pParent ? m_pParent->m_fWorldOpacity : 1.0f);
    if ((pending & kUpdateMaterialVariables) && !(m_nDynamicGeomFlags & kDynamicIndependent) && m_pParent)
        m_materialVariables = m_pParent->m_materialVariables;
    AddToStateChangedList();
}

void eDynamicGeom::SetLocalToParent(const mOCS& frame)
{
    if (frame == m_localToParent)
        return;
    m_localToParent = frame;
    SetGeomFlagsOnOff(kFlagTransformDirty, 0);
    // Not redundant: the flag call above raises this bit only when the geom was clean, and a geom
    // may still be transform-dirty after Update has consumed the word.
    DirtyUpdateFlag(kUpdateTransform);
}

int eDynamicGeom::GetSubObjectIndex(const cName&, int) const
{
    return -1;
}

void eDynamicGeom::GetSubObjectToWorld(int, mOCS* frame) const
{
    *frame = const_cast<eDynamicGeom*>(this)->GetLocalToWorld();
}

void eDynamicGeom::AddChild(eDynamicGeom* child, int subObjectIndex)
{
    if (!child)
        return;
    // Walking up from this geom is enough, since a loop can arise only if the child is this geom
    // or stands above it.
    for (const eDynamicGeom* above = this; above; above = above->m_pParent)
        if (above == child)
            return;
    if (child->m_pParent == this && child->m_nAttachedSubIndex == subObjectIndex)
        return;
    // Must come before the join, because a geom has one pair of sibling links and cannot be in two
    // rings. It also turns the child's relative frame into its world frame, which is then read as
    // relative to the new parent: a child at x = 15 hung from an unrotated parent at x = 10 lands
    // at 25 until it is placed again.
    if (child->m_pParent)
        child->Detach();

    eHeadRing<eDynamicGeom>::Join(m_pFirstChild, child, &eDynamicGeom::m_pNextSibling,
                                  &eDynamicGeom::m_pPrevSibling);
    child->m_pParent = this;
    child->m_nAttachedSubIndex = static_cast<int16_t>(subObjectIndex);

    // Every flag of the parent, transform-dirty; of the scale axes only the
    // ones the parent lacks are lost.
    const unsigned on = (m_nGeomFlags & ~kFlagScaleAxes) | kFlagTransformDirty;
    // Limited to the 16 flag bits, without transform-dirty so that it cannot undo the bit in on. A
    // parent's flag 0x2000 is never in this mask, so the child stays marked as dynamic.
    const unsigned off = ~static_cast<unsigned>(m_nGeomFlags) & 0xFFFFu & ~kFlagTransformDirty;
    child->SetGeomFlagsOnOff(ForChild(child, on), ForChild(child, off));
    child->DirtyUpdateFlag(kUpdateOpacity);
    child->DirtyChildrenUpdateFlag(kUpdateOpacity);
}

void eDynamicGeom::Detach()
{
    if (!m_pParent)
        return;
    // Has to happen while the parent link is still set, as the pending frame is relative to that
    // parent.
    if (m_nGeomFlags & kFlagTransformDirty)
        UpdateLocalToWorld();
    mOCS kept = m_localToWorld;
    kept.basis.Orthonormalize();
    // Marked explicitly because SetLocalToParent below returns early when the kept frame equals
    // the one held, for instance under a parent at the identity. The world frame may still carry
    // the scale that orthonormalising took out.
    SetGeomFlagsOnOff(kFlagTransformDirty, 0);

    eDynamicGeom* const parent = m_pParent;
    eHeadRing<eDynamicGeom>::Leave(parent->m_pFirstChild, this, &eDynamicGeom::m_pNextSibling,
                                   &eDynamicGeom::m_pPrevSibling);
    m_pParent = nullptr;
    m_nAttachedSubIndex = -1;

    SetLocalToParent(kept);
}

const eDynamicGeom* eDynamicGeom::GetRoot() const
{
    const eDynamicGeom* root = this;
    while (root->m_pParent)
        root = root->m_pParent;
    return root;
}

void eDynamicGeom::UpdateLocalToWorldRecurse()
{
    UpdateLocalToWorld();
    UpdateDirtyDescendants();
}

// Goes below clean children as well, since a dirty geom may hang under a clean one. Each child is
// brought up to date before its own children read its frame.
void eDynamicGeom::UpdateDirtyDescendants()
{
    ForEachChild([](eDynamicGeom* child) {
        if (child->m_nGeomFlags & kFlagTransformDirty)
            child->UpdateLocalToWorld();
        child->UpdateDirtyDescendants();
    });
}

void eDynamicGeom::SetDynamicGeomFlagsOnOff(unsigned on, unsigned off)
{
    // Off wins over on: with no flags set, on 0x0C and off 0x08 leave 0x04.
    m_nDynamicGeomFlags = static_cast<uint16_t>((m_nDynamicGeomFlags | (on & 0xFFFFu)) & ~off);
}

void eDynamicGeom::DirtyUpdateFlag(unsigned bits)
{
    if (!bits)
        return;
    // The notification runs before the bits are stored, so a callback that reads the update word
    // here still sees 0.
    if (!m_nUpdateFlags && m_pUpdateNeededNotification)
        m_pUpdateNeededNotification(this);
    m_nUpdateFlags |= bits;
}

void eDynamicGeom::DirtyChildrenUpdateFlag(unsigned bits)
{
    ForEachChild([bits](eDynamicGeom* child) {
        if ((child->m_nUpdateFlags & bits) == bits)
            return;
        child->DirtyUpdateFlag(bits);
        child->DirtyChildrenUpdateFlag(bits);
    });
}

void eDynamicGeom::SetUpdateNeededNotification(tUpdateNeededNotification notification)
{
    m_pUpdateNeededNotification = notification;
    if (m_nUpdateFlags && notification)
        notification(this);
}

// World opacity is a product down the chain, so every descendant has to recompute its own. The
// product is formed in Update, not here.
void eDynamicGeom::SetOpacity(float opacity)
{
    if (opacity == m_fOpacity)
        return;
    m_fOpacity = opacity;
    DirtyUpdateFlag(kUpdateOpacity);
    DirtyChildrenUpdateFlag(kUpdateOpacity);
}

void eDynamicGeom::SetMaterialVariables(const mVec4& variables)
{
    const mVec4& v = m_materialVariables;
    if (v.x == variables.x && v.y == variables.y && v.z == variables.z && v.w == variables.w)
        return;
    m_materialVariables = variables;
    DirtyUpdateFlag(kUpdateMaterialVariables);
}

void eDynamicGeom::AddIkTargetState(eModelIkState* state)
{
    eHeadRing<eModelIkState>::Join(m_pIkTargetStates, state, &eModelIkState::m_pNext, &eModelIkState::m_pPrev);
}

void eDynamicGeom::RemoveIkTargetState(eModelIkState* state)
{
    // A state with a null link is taken as being in no ring and left alone. One that is linked
    // must belong to this geom's ring, because it is this geom's head that gets adjusted.
    if (state->m_pNext && state->m_pPrev)
        eHeadRing<eModelIkState>::Leave(m_pIkTargetStates, state, &eModelIkState::m_pNext, &eModelIkState::m_pPrev);
}

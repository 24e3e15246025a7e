// The widget side of focus, confirm, back and the pointer walk.
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUIWidget.h"
#include "game/ui/gcUIWidgetInstance.h"
#include "game/ui/gcViewport.h"
#include "math/mRay.h"

#include <cmath>

namespace
{
// SendSystem casts these numbers to gcSystemMessage, so they must agree with that enumeration.
constexpr int kMessageConfirm = 20;
constexpr int kMessageBack = 21;
constexpr int kMessageFocusGained = 24;
constexpr int kMessageFocusLost = 25;
// How far a pointer's ray reaches.
constexpr float kPointerRayLength = 1000000.0f;
// How far a basis row's squared length may be from 1 for the rigid inverse.
constexpr float kRigidTolerance = 1e-10f;

bool IsFinite(const mVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const mOCS& o)
{
    return IsFinite(o.basis.right) && IsFinite(o.basis.forward) && IsFinite(o.basis.up) && IsFinite(o.position);
}

bool IsUnitRow(const mVec3& row)
{
    // In single precision the nearest value to 1 is about 6e-8 away, so a row passes when its
    // squared length comes out as exactly 1. A NaN fails the comparison and sends the frame to the
    // general inverse.
    return std::fabs(row.LengthSquared() - 1.0f) <= kRigidTolerance;
}

// Calls visit with each child in ring order; a visit may relink or remove
// children: at most as many steps as there were children, and the walk ends
// at a child that left the ring.
template <class Visit>
void ForEachChild(gcUIWidgetInstance* parent, Visit visit)
{
    gcUIWidgetInstance* first = parent->GetFirstChild();
    int count = 0;
    for (gcUIWidgetInstance* c = first; c;)
    {
        ++count;
        c = c->GetNextSibling() != first ? c->GetNextSibling() : nullptr;
    }
    gcUIWidgetInstance* c = first;
    for (int i = 0; i < count && c; ++i)
    {
        // The next sibling is taken before the visit, since the visit may unlink c and clear its
        // links.
        gcUIWidgetInstance* next = c->GetNextSibling();
        visit(c);
        if (!next || next->GetOwner() != parent)
            break;
        c = next;
    }
}
// The ray from eye through point (both in the parent space of the frame
// world) enters box, given in the frame's local space: hit receives the
// entry point there. A ray that starts inside does not hit; nothing that is
// not finite hits.
bool RayEntersBox(const mVec3& eye, const mVec3& point, const mOCS& world, const mBox& box, mVec3* hit)
{
    if (!IsFinite(eye) || !IsFinite(point) || !IsFinite(world))
        return false;
    mOCS inverse;
    // The rigid inverse holds for a pure rotation; a scaled widget has rows of another length and
    // needs the affine one.
    if (IsUnitRow(world.basis.right) && IsUnitRow(world.basis.forward) && IsUnitRow(world.basis.up))
        inverse.Inverse(world);
    else
        inverse.AffineInverse(world);
    mVec3 origin, target, direction;
    origin.Xform(eye, inverse);
    target.Xform(point, inverse);
    direction.Sub(target, origin);
    // The direction is normalised after the change to local space, so the ray's reach is measured
    // in local units.
    direction.Normalize();
    const mRay ray(origin, direction, kPointerRayLength);
    mRayVolHit h;
    if (!ray.Intersect(box, &h, false, false))
        return false;
    if (hit)
        *hit = h.point;
    return true;
}
} // namespace

// Focus.

bool gcUIWidgetInstance::Focus(bool focus)
{
    // Asking for the state the widget already has changes nothing and sends nothing. This also
    // ends a call that comes back to this widget while its own change is under way.
    if (((m_nFlags & kFlagFocused) != 0) == focus)
        return false;
    // Gaining focus can be refused; giving it up cannot.
    if (focus && !CanTakeFocus())
        return false;
    const uint32_t old = m_nFlags;
    SetWidgetFlag(kFlagFocused, focus);
    SetDirtyState();
    OnFocus(focus);
    // Scripts run by the children may have turned the focus round again. That inner call then
    // reported its own change, so this one stays silent.
    if (((m_nFlags & kFlagFocused) != 0) != focus)
        return false;
    SendSystem(focus ? kMessageFocusGained : kMessageFocusLost, gcEventStackData(), true);
    if (m_instance)
        m_instance->OnWidgetChanged(this, old, m_nFlags);
    return true;
}

void gcUIWidgetInstance::OnFocus(bool focus)
{
    // The children go through Focus themselves, so one that cannot take focus refuses without
    // stopping its siblings.
    if (ShouldFocusChildren())
        ForEachChild(this, [focus](gcUIWidgetInstance* c) { c->Focus(focus); });
}

void gcUIWidgetInstance::SetFocusable(bool focusable)
{
    if (((m_nFlags & kFlagFocusable) != 0) == focusable)
        return;
    const uint32_t old = m_nFlags;
    SetWidgetFlag(kFlagFocusable, focusable);
    // The instance gets the old and the new flags and can see which bit changed. The focused bit
    // is not touched here.
    if (m_instance)
        m_instance->OnWidgetChanged(this, old, m_nFlags);
}

gcUIWidgetInstance* gcUIWidgetInstance::GetOuterMostFocusable() const
{
    if (CanTakeFocus())
        return const_cast<gcUIWidgetInstance*>(this);
    gcUIWidgetInstance* p = GetParent();
    while (p && !p->CanTakeFocus())
        p = p->GetParent();
    // From the nearest focusable ancestor the climb goes on while the next parent can take focus
    // too. With A and B focusable, their parent C not, and D above C focusable, the answer is B:
    // the gap at C ends the climb.
    while (p && p->GetParent() && p->GetParent()->CanTakeFocus())
        p = p->GetParent();
    return p;
}

gcUIWidgetInstance* gcUIWidgetInstance::GetNeighbor(int direction) const
{
    if (!m_node || !m_instance || direction < 0 || direction >= gcUIWidget::kNumNeighbors)
        return nullptr;
    return m_instance->GetWidget(m_node->GetNeighbor(direction));
}

// Confirm and back.

bool gcUIWidgetInstance::OnConfirm(const gcEventStackData& stackData)
{
    // A handler that returns anything but 0 has dealt with the message.
    return SendSystem(kMessageConfirm, stackData, true) != 0.0f;
}

bool gcUIWidgetInstance::OnBack(const gcEventStackData& stackData)
{
    return SendSystem(kMessageBack, stackData, true) != 0.0f;
}

bool gcUIWidgetInstance::Confirm(const gcEventStackData& stackData, bool passUp)
{
    // The chain climbs while each parent takes its children's confirms.
    for (gcUIWidgetInstance* w = this; w;)
    {
        // Tested again at each level, so a hidden or disabled ancestor ends the climb even if it
        // takes its children's confirms.
        if (!w->HasFlags(kFlagVisible | kFlagEnabled))
            return false;
        if (w->OnConfirm(stackData))
            return true;
        if (!passUp)
            return false;
        gcUIWidgetInstance* p = w->GetParent();
        // The parent's node has to opt in by flag; otherwise the confirm ends unhandled at its
        // child.
        if (!p || !p->m_node || !(p->m_node->GetFlags() & gcUIWidget::kFlagTakesChildConfirm))
            return false;
        w = p;
    }
    return false;
}

bool gcUIWidgetInstance::Back(const gcEventStackData& stackData, bool passUp)
{
    for (gcUIWidgetInstance* w = this; w;)
    {
        if (!w->HasFlags(kFlagVisible | kFlagEnabled))
            return false;
        if (w->OnBack(stackData))
            return true;
        if (!passUp)
            return false;
        gcUIWidgetInstance* p = w->GetParent();
        // Back has a flag of its own, so a node can take its children's backs without taking their
        // confirms.
        if (!p || !p->m_node || !(p->m_node->GetFlags() & gcUIWidget::kFlagTakesChildBack))
            return false;
        w = p;
    }
    return false;
}

// Pointers.

bool gcUIWidgetInstance::TakesPointer() const
{
    // The node says whether the kind of input is wanted; the live flags and the bounds say whether
    // there is something to hit at present.
    return m_node && (m_node->GetFlags() & gcUIWidget::kFlagPointerInput) && HasFlags(kFlagVisible | kFlagEnabled) &&
           !m_bounds.IsEmpty();
}

bool gcUIWidgetInstance::MouseIntersectsBounds(const mVec3& point, const gcViewport* viewport, const mOCS& world,
                                               mVec3* hit) const
{
    if (!viewport)
        return false;
    const gcUIDialogInstance* dialog = GetContainingDialog();
    const mVec3 eye = gcUIDialogInstance::GetPointerEye(point, *viewport, dialog && dialog->IsGeom());
    return RayEntersBox(eye, point, world, m_bounds, hit);
}

void gcUIWidgetInstance::UpdateMouse(const mOCS& parent, float opacity)
{
    if (!(m_nFlags & kFlagVisible))
        return;
    // Opacity multiplies down the tree: 0.5 in a parent of 0.5 gives 0.25. At 0 the widget and its
    // subtree get no pointer.
    const float o = m_fOpacity * opacity;
    if (o == 0.0f)
        return;
    mOCS world;
    world.Xform(GetLocalToParentDraw(), parent);
    UpdateMouseOver(world);
    // A widget that takes no pointer itself lets the walk pass to its children only when some
    // pointer's ray enters its bounds. One that does take the pointer passes it on in either case.
    if ((m_nFlags & kFlagPointerInputBelow) && !TakesPointer() && !UpdateMouseOverCheck(world))
        return;
    OnUpdateMouse(world, o);
}

void gcUIWidgetInstance::OnUpdateMouse(const mOCS& world, float opacity)
{
    if (m_nFlags & kFlagPointerInputBelow)
        ForEachChild(this, [&](gcUIWidgetInstance* c) { c->UpdateMouse(world, opacity); });
}

void gcUIWidgetInstance::UpdateMouseOver(const mOCS& world)
{
    // Without a dialog, or when the widget takes no pointer, the loop does not run and the
    // pointer-over flag is cleared below.
    gcUIDialogInstance* dialog = TakesPointer() ? GetContainingDialog() : nullptr;
    bool over = false;
    // Pointer numbers start at -1, so the loop makes kNumPointers steps and ends at kNumPointers -
    // 2.
    for (int p = -1; dialog && p < gcUIDialogInstance::kNumPointers - 1; ++p)
    {
        const gcUIDialogInstance::gcPointerProbe& probe = dialog->GetPointerProbe(p);
        mVec3 at;
        if (probe.viewport && RayEntersBox(probe.eye, probe.point, world, m_bounds, &at))
        {
            gcUIDialogInstance::gcPointer& record = dialog->GetPointer(p);
            // A widget visited later overwrites the record, so a child wins over its parent and a
            // later sibling over an earlier one. The hit point is in this widget's local space.
            record.m_pNextOver = this;
            record.m_hitPoint = at;
            over = true;
        }
    }
    SetWidgetFlag(kFlagPointerOver, over);
}

bool gcUIWidgetInstance::UpdateMouseOverCheck(const mOCS& world) const
{
    const gcUIDialogInstance* dialog = GetContainingDialog();
    for (int p = -1; dialog && p < gcUIDialogInstance::kNumPointers - 1; ++p)
    {
        const gcUIDialogInstance::gcPointerProbe& probe = dialog->GetPointerProbe(p);
        // No hit point is asked for and no record is written: this test just decides whether to go
        // further down.
        if (probe.viewport && RayEntersBox(probe.eye, probe.point, world, m_bounds, nullptr))
            return true;
    }
    return false;
}

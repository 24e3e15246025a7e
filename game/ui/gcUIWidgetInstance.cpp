/*
 * Runs the live widgets made from a template's nodes. Reset takes a widget's values from its node
 * and matches its children to the node's children; setters then change values and leave dirty bits
 * on the widget and its ancestors. UpdateSize follows those bits to work out bounds and anchor
 * displacements, and UpdateState copies the outcome into separate state fields and draw links,
 * from which drawing works. The size pass therefore has to come before the state pass, and the
 * state pass before drawing. Messages run the node's handlers and may climb to the parents, while
 * pointer rays are tested on the way down the tree.
 */
#include "game/ui/gcUIWidgetInstance.h"

#include "core/cRing.h"
#include "core/cStr.h"
#include "engine/render/eCamera.h"
#include "engine/sprite/eSprite.h"
#include "game/runtime/gcGameGlobals.h"
#include "game/script/gcEvent.h"
#include "game/script/gcEventParams.h"
#include "game/script/gcEventStackData.h"
#include "game/script/gcMessageHandler.h"
#include "game/ui/gcUI.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIGeom.h"
#include "game/ui/gcUITemplate.h"
#include "game/ui/gcUITemplateInstance.h"
#include "game/ui/gcUITemplateWidgetInstance.h"
#include "game/ui/gcUIWidget.h"
#include "game/ui/gcViewport.h"
#include "math/mSimd.h"

#include <algorithm>
#include <cmath>
#include <vector>

C_REFLECTED_TYPE(gcUIWidgetInstance, "UI Widget Instance", 0x1EC64893, nullptr, nullptr, nullptr, 0)

namespace
{
constexpr int kMessageShown = 22;
constexpr int kMessageHidden = 23;
// The frustum test of drawing tests every plane.
constexpr unsigned kClipAllPlanes = 0x40;

bool EventsEnabled()
{
    // Compared with 1 rather than tested for non-zero: at another value Show and Enable still
    // change the flags but report nothing.
    return gcEvent::s_nEnableEvents == 1;
}

// Calls visit with each child of parent in ring order. Visits may run
// scripts that relink or remove children: the walk takes at most as many
// steps as there were children and ends at a child that left the ring.
template <class Visit>
void ForEachChildSafely(gcUIWidgetInstance* parent, Visit visit)
{
    // With children A, B and C and a visit to A that removes B, the saved next is B, whose owner
    // is no longer parent. The walk ends there and C is not visited.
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
        gcUIWidgetInstance* next = c->GetNextSibling();
        visit(c);
        if (!next || next->GetOwner() != parent)
            break;
        c = next;
    }
}

constexpr int kMessageConfirm = 20;
constexpr int kMessageBack = 21;
constexpr int kMessageFocusGained = 24;
constexpr int kMessageFocusLost = 25;
// How far a pointer's ray reaches.
constexpr float kPointerRayLength = 1000000.0f;
// How far a basis row's squared length may be from 1 for the rigid inverse.
constexpr float kRigidTolerance = 1e-10f;
// A direction component at most this share of the direction's length runs
// parallel to that axis's faces.
constexpr float kParallelShare = 0.00001f;

// Zero for finite values, NaN for an infinity or a NaN among them.
float NonFinite(const mVec3& v)
{
    return v.x * 0.0f + v.y * 0.0f + v.z * 0.0f;
}

bool AnyLane(mSimd4i m)
{
    return (m[0] | m[1] | m[2] | m[3]) != 0;
}

// A widget's world frame taken back to its local space, made once and used
// for every pointer ray tested against the widget. A frame whose basis rows
// are all of unit length is inverted as a rotation (its rows, transposed);
// any other by the general inverse. Local coordinates are
// m_columns[0] * v.x + m_columns[1] * v.y + m_columns[2] * v.z for the
// offset v of a point from m_position.
class RayFrame
{
public:
    explicit RayFrame(const mOCS& world) : m_position(mSimdXYZ(mSimdLoad(&world.position)))
    {
        // The basis transposed: lane i of column j is row i's component j.
        const mSimd4 r = mSimdLoad(&world.basis.right), f = mSimdLoad(&world.basis.forward);
        // The fourth lane of u is cleared here and becomes lane 3 of each column, which keeps the
        // unused lane at 0 in the sums below.
        const mSimd4 u = mSimdXYZ(mSimdLoad(&world.basis.up));
        // With rows r, f and u this gives (r0, f0, r1, f1) and (r2, f2, r2, f2). The columns then
        // come out as (r0, f0, u0, 0), (r1, f1, u1, 0) and (r2, f2, u2, 0).
        const mSimd4 rf01 = __builtin_shufflevector(r, f, 0, 4, 1, 5);
        const mSimd4 rf2 = __builtin_shufflevector(r, f, 2, 6, 2, 6);
        m_columns[0] = __builtin_shufflevector(rf01, u, 0, 1, 4, 7);
        m_columns[1] = __builtin_shufflevector(rf01, u, 2, 3, 5, 7);
        m_columns[2] = __builtin_shufflevector(rf2, u, 0, 1, 6, 7);
        // Lane i: row i's squared length (the fourth lane is 0, never 1).
        const mSimd4 deviation =
            m_columns[0] * m_columns[0] + m_columns[1] * m_columns[1] + m_columns[2] * m_columns[2] - 1.0f;
        // The comparisons are false for NaN, so a row with a NaN counts as not of unit length and
        // falls to the general case.
        const mSimd4i unit = (deviation <= kRigidTolerance) & (deviation >= -kRigidTolerance);
        // Rows of unit length are finite.
        m_finite = unit[0] & unit[1] & unit[2];
        if (m_finite)
            return;
        mOCS inverse;
        inverse.AffineInverse(world);
        const mBasis& i = inverse.basis;
        // Multiplying a vector by the inverse basis adds up its rows weighted by x, y and z, so
        // those rows can stand in for the transposed columns. The inverse's position is not
        // needed, as Enters subtracts m_position first.
        m_columns[0] = mSimd4{i.right.x, i.right.y, i.right.z, 0.0f};
        m_columns[1] = mSimd4{i.forward.x, i.forward.y, i.forward.z, 0.0f};
        m_columns[2] = mSimd4{i.up.x, i.up.y, i.up.z, 0.0f};
        const mBasis& b = world.basis;
        // One infinity or NaN in the basis makes the sum NaN, and NaN does not equal 0.
        m_finite = NonFinite(b.right) + NonFinite(b.forward) + NonFinite(b.up) == 0.0f;
    }

    // The ray from eye through point (both in the frame's parent space)
    // enters box, given in local space: hit receives the entry point there.
    // The ray reaches kPointerRayLength (local units) from the eye; one that
    // starts inside the box does not hit; nothing that is not finite hits (a
    // position that is not finite makes the local eye so).
    bool Enters(const mVec3& eye, const mVec3& point, const mBox& box, mVec3* hit) const
    {
        if (!m_finite)
            return false;
        // Built from the components: the eye is often a value just returned
        // in registers, and a vector load of it would wait on its stores.
        const mSimd4 e = {eye.x, eye.y, eye.z, 0.0f};
        // The eye is a point and is taken relative to the frame's position. The direction is a
        // difference of two points, so the position drops out of it.
        const mSimd4 o = Local(e - m_position);
        const mSimd4 d = Local(mSimd4{point.x, point.y, point.z, 0.0f} - e);
        const mSimd4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
        // A finite lane times 0 is 0, while an infinity or a NaN gives NaN, which differs from 0.
        // This also catches a position that is not finite, which the constructor does not test.
        if (AnyLane(o * zero + d * zero != zero))
            return false;
        // Slab test on the segment o + s d, s in lengths of d. An axis the
        // ray runs parallel to only bounds it (the unused fourth lane is one
        // of those: zero everywhere).
        const mSimd4 d2 = d * d;
        const float length2 = d2[0] + d2[1] + d2[2];
        // Both sides are squares, which saves a root. If the point equals the eye, d is 0 and each
        // axis counts as parallel; entry then stays at -kHuge and nothing is hit.
        const mSimd4i parallel = d2 <= kParallelShare * kParallelShare * length2;
        const mSimd4 low = mSimdXYZ(mSimdLoad(&box.min));
        const mSimd4 high = mSimdXYZ(mSimdLoad(&box.max));
        // On a parallel axis the ray keeps its coordinate, so an eye outside the box's range there
        // can never come in.
        if (AnyLane(parallel & ((o < low) | (o > high))))
            return false;
        // A lane with d at 0 divides to infinity here; the selections below replace the parallel
        // lanes with -huge and huge, so those values are not used.
        const mSimd4 inv = 1.0f / d;
        const mSimd4 t1 = (low - o) * inv;
        const mSimd4 t2 = (high - o) * inv;
        const mSimd4 huge = {mBox::kHuge, mBox::kHuge, mBox::kHuge, mBox::kHuge};
        // With a negative direction the high face is met first, so the smaller of the two values
        // is the near one.
        const mSimd4 near = parallel ? -huge : (t1 < t2 ? t1 : t2);
        const mSimd4 far = parallel ? huge : (t1 < t2 ? t2 : t1);
        // The ray is inside once it has passed the last near face and until it meets the first far
        // one. With the eye at y = -10, d = (0, 5, 0) and a box from -1 to 1, y gives 1.8 and 2.2.
        // Entry is 1.8 and the hit lies at y = -10 + 1.8 * 5 = -1. The tests below are written
        // negated so that a NaN counts as a miss.
        const float entry = std::max(std::max(near[0], near[1]), near[2]);
        const float exit = std::min(std::min(far[0], far[1]), far[2]);
        // An eye inside the box has every entry behind it: entry <= 0.
        if (!(entry > 0.0f) || !(entry <= exit) ||
            !(entry * entry * length2 < kPointerRayLength * kPointerRayLength))
            return false;
        if (hit)
            mSimdStore(hit, o + d * entry);
        return true;
    }

private:
    mSimd4 Local(mSimd4 v) const { return m_columns[0] * v[0] + m_columns[1] * v[1] + m_columns[2] * v[2]; }

    mSimd4 m_columns[3];
    mSimd4 m_position;
    bool m_finite = false;
};
} // namespace

gcUIWidgetInstance::gcUIWidgetInstance(cBase* owner) : cBase(owner)
{
    // Empty bounds keep TakesPointer false until a size pass has filled them.
    m_bounds.SetEmpty();
    m_stateXform = mOCS::Identity();
    m_stateBounds.SetEmpty();
}

gcUIWidgetInstance::~gcUIWidgetInstance()
{
    StopSound();
    // Each child's destructor detaches it, which moves m_firstChild on until it is null.
    while (gcUIWidgetInstance* child = m_firstChild)
        delete child;
    Detach();
    // Detach returns early for a widget without a parent, such as a root, so the instance has to
    // be told here as well.
    if (m_instance)
        m_instance->RemoveWidget(this);
}

gcUIWidgetInstance& gcUIWidgetInstance::operator=(const gcUIWidgetInstance& source)
{
    if (&source == this)
        return *this;
    // Copies values and the links to node, instance and dialog, but not the place in the tree:
    // owner, siblings, children, draw links and sound stay this widget's own.
    m_subHandle = source.m_subHandle;
    m_node = source.m_node;
    m_instance = source.m_instance;
    m_dialog = source.m_dialog;
    m_nFlags = source.m_nFlags;
    m_origin = source.m_origin;
    m_bounds = source.m_bounds;
    m_position = source.m_position;
    m_rotation = source.m_rotation;
    m_scale = source.m_scale;
    m_offset = source.m_offset;
    m_anchorDisplacement = source.m_anchorDisplacement;
    m_drawOffset = source.m_drawOffset;
    m_drawRotation = source.m_drawRotation;
    m_drawScale = source.m_drawScale;
    m_fOpacity = source.m_fOpacity;
    m_nStateFlags = source.m_nStateFlags;
    m_fStateOpacity = source.m_fStateOpacity;
    m_stateXform = source.m_stateXform;
    m_stateBounds = source.m_stateBounds;
    return *this;
}

gcUIWidgetInstance* gcUIWidgetInstance::GetParent() const
{
    cBase* owner = GetOwner();
    return owner && owner->IsA(gcUIWidgetInstance::Type()) ? static_cast<gcUIWidgetInstance*>(owner) : nullptr;
}

gcUIDialogInstance* gcUIWidgetInstance::GetContainingDialog() const
{
    // Templates can be nested: an instance that is no dialog may be owned by a widget that holds
    // it. The climb goes from instance to holder to the holder's instance until a dialog turns up,
    // and gives null when an instance has no such holder.
    for (gcUITemplateInstance* t = m_instance; t;)
    {
        if (t->IsA(gcUIDialogInstance::Type()))
            return static_cast<gcUIDialogInstance*>(t);
        cBase* owner = t->GetOwner();
        const gcUIWidgetInstance* holder = owner && owner->IsA(gcUITemplateWidgetInstance::Type())
                                               ? static_cast<const gcUIWidgetInstance*>(owner)
                                               : nullptr;
        t = holder ? holder->m_instance : nullptr;
    }
    return nullptr;
}

void gcUIWidgetInstance::GetName(char* out) const
{
    cStrCopy(out, m_node ? m_node->GetName() : "???");
}

void gcUIWidgetInstance::SetWidgetFlag(int flags, bool on)
{
    if (on)
        m_nFlags |= static_cast<uint32_t>(flags);
    else
        m_nFlags &= ~static_cast<uint32_t>(flags);
}

// Tree.

void gcUIWidgetInstance::AddWidget(gcUIWidgetInstance* child)
{
    if (!child || child == this || child->GetParent() == this)
        return;
    // The sibling links serve one ring at a time, and the old parent, instance and dialog must
    // hear of the removal first.
    child->Detach();
    using Ring = cRing<gcUIWidgetInstance, &gcUIWidgetInstance::m_next, &gcUIWidgetInstance::m_prev>;
    Ring::Append(m_firstChild, child);
    child->SetOwner(this);
    child->m_instance = m_instance;
    if (m_instance)
    {
        m_instance->EnterWidget(child);
        // Drawing follows the draw links, not the ring, so a change of the ring does not show
        // until the links are copied again.
        m_instance->RelinkDrawLater();
    }
}

void gcUIWidgetInstance::Detach()
{
    gcUIWidgetInstance* parent = GetParent();
    if (!parent)
        return;
    using Ring = cRing<gcUIWidgetInstance, &gcUIWidgetInstance::m_next, &gcUIWidgetInstance::m_prev>;
    Ring::Unlink(parent->m_firstChild, this);
    SetOwner(nullptr);
    if (m_instance)
    {
        m_instance->RemoveWidget(this);
        m_instance->RelinkDrawLater();
    }
    // The dialog is found through m_instance, which Detach itself does not clear, so the lookup
    // still works with the owner gone.
    if (gcUIDialogInstance* dialog = GetContainingDialog())
        dialog->OnWidgetRemoved(this);
}

void gcUIWidgetInstance::LeaveInstance()
{
    StopSound();
    for (gcUIWidgetInstance* c = m_firstChild; c;)
    {
        // Does for the descendants what Detach did for the top of the subtree. The widget itself
        // is not taken out of the instance here, so Detach has to run first.
        if (c->m_instance)
            c->m_instance->RemoveWidget(c);
        if (gcUIDialogInstance* dialog = c->GetContainingDialog())
            dialog->OnWidgetRemoved(c);
        c->LeaveInstance();
        c = c->m_next != m_firstChild ? c->m_next : nullptr;
    }
}

void gcUIWidgetInstance::DestroyChild(gcUIWidgetInstance* child)
{
    if (!child || child->GetParent() != this)
        return;
    // The order matters: Detach takes the child from the ring, LeaveInstance takes its descendants
    // out of the instance's and dialog's books, and just then may the memory go. Draw links copied
    // earlier can still lead to the child, so an instance takes it over through FreeAfterDrawing
    // instead of deleting it at once.
    child->Detach();
    child->LeaveInstance();
    if (child->m_instance)
        child->m_instance->FreeAfterDrawing(child);
    else
        delete child;
}

void gcUIWidgetInstance::StopSound()
{
    if (eSound* sound = m_sound.Get())
    {
        sound->Stop(true);
        m_sound = eSound2DHandle();
    }
}

void gcUIWidgetInstance::Reset(cMemPool* pool, bool)
{
    // A widget without a node goes back to the defaults and loses its children, as there is
    // nothing to rebuild them from.
    if (!m_node)
    {
        m_subHandle = 0;
        m_nFlags = 0;
        m_position = m_rotation = m_offset = mVec3(0.0f, 0.0f, 0.0f);
        m_anchorDisplacement = m_drawOffset = m_drawRotation = mVec3(0.0f, 0.0f, 0.0f);
        m_scale = m_drawScale = mVec3(1.0f, 1.0f, 1.0f);
        m_origin = 5;
        m_fOpacity = 1.0f;
        // DestroyChild unlinks the child it is given, so m_firstChild moves on and the loop ends.
        while (m_firstChild)
            DestroyChild(m_firstChild);
        return;
    }
    m_subHandle = m_node->GetSubHandle();
    const uint32_t nodeFlags = m_node->GetFlags();
    const bool visible = (nodeFlags & gcUIWidget::kFlagVisible) != 0;
    const bool enabled = (nodeFlags & gcUIWidget::kFlagEnabled) != 0;
    // The wish (shown, enable requested) and the outcome (visible, enabled) start out alike. Show
    // and Enable later work out the outcome from the wish and the parent's state.
    SetWidgetFlag(kFlagVisible | kFlagShown, visible);
    SetWidgetFlag(kFlagEnabled | kFlagEnableRequested, enabled);
    SetWidgetFlag(kFlagFocusable, (nodeFlags & gcUIWidget::kFlagFocusable) != 0);
    // Kept as flags so that the update passes need not search the node's handlers.
    SetWidgetFlag(kFlagHasUpdateFocused, m_node->HasUpdateFocused());
    SetWidgetFlag(kFlagHasUpdateAppearance, m_node->HasUpdateAppearance());
    m_position = m_node->GetPosition();
    m_rotation = m_node->GetRotation();
    m_scale = m_node->GetScale();
    m_origin = m_node->GetOrigin();
    m_offset = m_node->GetOffset();
    m_fOpacity = m_node->GetOpacity();
    // Displacement and draw values are not stored in the node; what scripts or earlier passes left
    // there ends with the reset.
    m_anchorDisplacement = m_drawOffset = m_drawRotation = mVec3(0.0f, 0.0f, 0.0f);
    m_drawScale = mVec3(1.0f, 1.0f, 1.0f);
    ResetChildren(pool);
    // Marked after the children are linked, so that the marks can reach them as well.
    SetDirtyXformSize();
}

void gcUIWidgetInstance::ResetChildren(cMemPool* pool)
{
    if (!m_node)
        return;
    // Children whose node left the template (the root's sub-handle never
    // names a child). The walk needs no list: removing a child leaves its
    // siblings' links to each other.
    const gcUITemplate* source = m_node->GetTemplate();
    // Counted before anything is removed, because the first child, which would mark the end of the
    // ring, may itself be destroyed on the way.
    int count = 0;
    for (gcUIWidgetInstance* c = m_firstChild; c;)
    {
        ++count;
        c = c->m_next != m_firstChild ? c->m_next : nullptr;
    }
    gcUIWidgetInstance* c = m_firstChild;
    for (int i = 0; i < count && c; ++i)
    {
        gcUIWidgetInstance* next = c->m_next;
        const uint32_t sub = c->m_subHandle;
        // A widget stays if its sub-handle still names a node. Without a template there is nothing
        // to look it up in, so the children go.
        if (!source || sub == gcUITemplate::kRootWidget || !source->FindWidget(sub))
            DestroyChild(c);
        c = next;
    }

    bool pointerBelow = false;
    int order = 0;
    const gcUIWidget* first = m_node->GetFirstChild();
    for (const gcUIWidget* n = first; n;)
    {
        const cType* kind = n->GetInstanceType();
        // A live widget is looked up by sub-handle and used again, even when it now sits under
        // another parent of the same instance; AddWidget then moves it here.
        gcUIWidgetInstance* i = m_instance ? m_instance->GetWidget(n->GetSubHandle()) : nullptr;
        // A widget that holds this one (two nodes sharing a sub-handle in a
        // damaged file) is never moved below itself.
        for (const gcUIWidgetInstance* a = this; i && a; a = a->GetParent())
            if (a == i)
                i = nullptr;
        // The node's kind changed under the same sub-handle, so the old widget cannot serve it.
        // Its parent destroys it, and that need not be this widget.
        if (i && i->GetType() != kind)
        {
            if (gcUIWidgetInstance* parent = i->GetParent())
                parent->DestroyChild(i);
            else
                delete i;
            i = nullptr;
        }
        if (!i)
        {
            // Created without an owner; AddWidget makes this widget the owner. If no widget can be
            // made, the loop ends and the nodes after this one get none in this pass.
            cBase* made = kind ? kind->New(pool, nullptr) : nullptr;
            if (!made)
                break;
            if (!made->IsA(gcUIWidgetInstance::Type()))
            {
                delete made;
                break;
            }
            i = static_cast<gcUIWidgetInstance*>(made);
        }
        // Set before AddWidget, so that the instance already finds the right node and sub-handle
        // when the widget enters it.
        i->m_node = n;
        i->m_dialog = m_dialog;
        i->m_subHandle = n->GetSubHandle();
        AddWidget(i);
        i->Reset(pool, true);
        // AddWidget leaves a widget that already is a child where it stands, so the place is set
        // here. With nodes A, B, C and a ring C, A, B, placing A at 0 gives A, C, B; placing B at
        // 1 then gives A, B, C.
        i->SetDrawOrder(order++);
        // The child's own Reset has just settled its flag for the levels below it, so one look at
        // the direct children covers the whole subtree.
        if ((n->GetFlags() & gcUIWidget::kFlagPointerInput) || (i->m_nFlags & kFlagPointerInputBelow))
            pointerBelow = true;
        n = n->GetNextSibling() != first ? n->GetNextSibling() : nullptr;
    }
    SetWidgetFlag(kFlagPointerInputBelow, pointerBelow);
}

int gcUIWidgetInstance::GetDrawOrder() const
{
    const gcUIWidgetInstance* parent = GetParent();
    if (!parent || !parent->m_firstChild)
        return -1;
    int order = 0;
    for (const gcUIWidgetInstance* c = parent->m_firstChild; c;)
    {
        if (c == this)
            return order;
        ++order;
        c = c->m_next != parent->m_firstChild ? c->m_next : nullptr;
    }
    return -1;
}

bool gcUIWidgetInstance::SetDrawOrder(int n)
{
    gcUIWidgetInstance* parent = GetParent();
    if (!parent || !parent->m_firstChild)
        return false;
    using Ring = cRing<gcUIWidgetInstance, &gcUIWidgetInstance::m_next, &gcUIWidgetInstance::m_prev>;
    // The widget leaves the ring before positions are counted, so n is its place among the other
    // siblings. An n of 0 or less puts it first, and an n past the end puts it last.
    Ring::Unlink(parent->m_firstChild, this);
    gcUIWidgetInstance* first = parent->m_firstChild;
    if (!first)
    {
        parent->m_firstChild = this;
        m_prev = m_next = this;
    }
    else
    {
        // Before the first sibling at position n or later; at the end when
        // the walk comes back to the first child.
        gcUIWidgetInstance* before = first;
        bool found = false;
        int i = 0;
        for (gcUIWidgetInstance* q = first;;)
        {
            if (i >= n)
            {
                before = q;
                found = true;
                break;
            }
            ++i;
            q = q->m_next;
            if (q == first)
                break;
        }
        // Before the first child and after the last are the same spot in a ring, so the links are
        // set alike. What tells them apart is m_firstChild, which moves to this widget just when
        // the position was found at the front.
        m_next = before;
        m_prev = before->m_prev;
        before->m_prev->m_next = this;
        before->m_prev = this;
        if (found && before == first)
            parent->m_firstChild = this;
    }
    if (m_instance)
        m_instance->RelinkDrawLater();
    return true;
}

// Dirty marks.

namespace
{
// Sets own on widget and, when it has children, below too; then the same on
// each child that lacks some bit of own.
void MarkSubtree(gcUIWidgetInstance* widget, uint32_t own, uint32_t below)
{
    widget->SetWidgetFlag(static_cast<int>(own), true);
    gcUIWidgetInstance* first = widget->GetFirstChild();
    if (!first)
        return;
    widget->SetWidgetFlag(static_cast<int>(below), true);
    for (gcUIWidgetInstance* c = first; c;)
    {
        // A child that already has the bits is passed over with its subtree, which keeps repeated
        // marking cheap.
        if (!c->HasFlags(own))
            MarkSubtree(c, own, below);
        c = c->GetNextSibling() != first ? c->GetNextSibling() : nullptr;
    }
}
} // namespace

void gcUIWidgetInstance::MarkAncestors(uint32_t parentBits, uint32_t aboveBits) const
{
    gcUIWidgetInstance* a = GetParent();
    if (!a)
        return;
    // The parent may need other bits than the levels above it, since it is the one whose bounds
    // are made from this widget's box.
    a->m_nFlags |= parentBits;
    for (a = a->GetParent(); a; a = a->GetParent())
        a->m_nFlags |= aboveBits;
}

void gcUIWidgetInstance::NotifyGeom() const
{
    const gcUI* ui = m_dialog ? m_dialog->GetUI() : nullptr;
    // Only a UI owned by a gcUIGeom has a list to be put on; for another owner, or none, nothing
    // happens.
    cBase* owner = ui ? ui->GetOwner() : nullptr;
    if (owner && owner->IsA(gcUIGeom::Type()))
        static_cast<gcUIGeom*>(owner)->AddToStateChangedList();
}

void gcUIWidgetInstance::SetDirtyState()
{
    // A widget already marked ends here, which spares the walk up the tree when several values
    // change in one frame.
    if (m_nFlags & kFlagDirtyState)
        return;
    m_nFlags |= kFlagDirtyState;
    MarkAncestors(kFlagDirtyChildState, kFlagDirtyChildState);
    NotifyGeom();
}

void gcUIWidgetInstance::SetDirtyXformRecurse()
{
    MarkSubtree(this, kFlagDirtyXform | kFlagDirtyState, kFlagDirtyChildXform | kFlagDirtyChildState);
}

void gcUIWidgetInstance::SetDirtySizeRecurse()
{
    MarkSubtree(this, kFlagDirtySize | kFlagDirtyState, kFlagDirtyChildSize | kFlagDirtyChildState);
}

void gcUIWidgetInstance::SetDirtyXform()
{
    if (HasFlags(kFlagDirtyXform | kFlagDirtyState))
        return;
    SetDirtyXformRecurse();
    // Moving a widget leaves its own size alone but changes its parent's bounds, so the parent
    // gets the size bit without the child-size bit. The levels above need both: one to work out
    // their own bounds, the other so that UpdateSize goes down far enough to reach the parent.
    MarkAncestors(kFlagDirtySize | kFlagDirtyChildXform | kFlagDirtyChildState,
                  kFlagDirtySize | kFlagDirtyChildXform | kFlagDirtyChildSize | kFlagDirtyChildState);
    NotifyGeom();
}

void gcUIWidgetInstance::SetDirtySize()
{
    if (HasFlags(kFlagDirtySize | kFlagDirtyState))
        return;
    SetDirtySizeRecurse();
    // Here the widget's own size is dirty, so the direct parent needs the child-size bit as well;
    // UpdateSize goes down to the children just when it is set.
    const uint32_t above = kFlagDirtySize | kFlagDirtyChildSize | kFlagDirtyChildState;
    MarkAncestors(above, above);
    NotifyGeom();
}

void gcUIWidgetInstance::SetDirtyXformSize()
{
    if (HasFlags(kFlagDirtyXform | kFlagDirtySize | kFlagDirtyState))
        return;
    // The size bit goes on this widget alone: its children move with it but keep their sizes, so
    // they receive the transform and state bits.
    m_nFlags |= kFlagDirtySize;
    SetDirtyXformRecurse();
    const uint32_t above = kFlagDirtySize | kFlagDirtyChildXform | kFlagDirtyChildSize | kFlagDirtyChildState;
    MarkAncestors(above, above);
    NotifyGeom();
}

// Size pass and anchors.

namespace
{
// Calls visit with each child of parent in ring order (the passes here run
// no scripts, so the ring stays as it is).
template <class Visit>
void ForEachChild(gcUIWidgetInstance* parent, Visit visit)
{
    gcUIWidgetInstance* first = parent->GetFirstChild();
    for (gcUIWidgetInstance* c = first; c;)
    {
        gcUIWidgetInstance* next = c->GetNextSibling() != first ? c->GetNextSibling() : nullptr;
        visit(c);
        c = next;
    }
}

// One component of the minimum (0), the centre (1) or the maximum (2) of a
// box; 0 for any other alignment.
float Edge(const mBox& box, uint8_t alignment, int component)
{
    switch (alignment)
    {
    case 0:
        return box.min[component];
    case 1:
        return 0.5f * (box.min[component] + box.max[component]);
    case 2:
        return box.max[component];
    default:
        return 0.0f;
    }
}
} // namespace

void gcUIWidgetInstance::UpdateSize(bool run)
{
    // Hidden widgets, and calls with run false, end with empty bounds and skip the rest except for
    // the last line.
    m_bounds.SetEmpty();
    if ((m_nFlags & kFlagShown) && run)
    {
        OnPreUpdateSize();
        // The children are sized before their parent, since its bounds are joined from theirs.
        // Children without a size bit keep the bounds of an earlier pass. The bit is cleared
        // inside this branch, so a hidden widget keeps it until it is shown.
        if (m_nFlags & kFlagDirtyChildSize)
        {
            ForEachChild(this, [](gcUIWidgetInstance* c) {
                if (c->m_nFlags & (kFlagDirtySize | kFlagDirtyChildSize))
                    c->UpdateSize(true);
            });
            m_nFlags &= ~kFlagDirtyChildSize;
        }
        // Sits between the two child walks on purpose: anchoring needs the children's finished
        // bounds, and the joining below needs the displacements it sets. At this point m_bounds
        // holds just what OnPreUpdateSize put there, which is what a child anchored to its parent
        // is measured against.
        UpdateAnchor();
        ForEachChild(this, [this](gcUIWidgetInstance* c) {
            mBox box;
            box.Xform(c->m_bounds, c->GetLocalToParent());
            m_bounds.Extend(box);
        });
        // Runs after the children are joined, so a kind can still change the bounds before the
        // offset is taken from them.
        OnUpdateSize();
        m_nFlags &= ~kFlagDirtyChildXform;
        // With an origin the offset follows from the size and a stored one is overwritten; origin
        // 0 keeps it. The widget's plane is x and z, so the second component of size and offset
        // goes with z. Writing m_offset directly avoids the marks of SetComponent, which would
        // make the size dirty again.
        if (m_origin != 0)
        {
            if (m_bounds.IsEmpty())
                m_offset.Set(0.0f, 0.0f, 0.0f);
            else
            {
                const mVec2 size(m_bounds.max.x - m_bounds.min.x, m_bounds.max.z - m_bounds.min.z);
                mVec2 offset;
                eSprite::CalcAnchoredOffset(static_cast<eSprite::eOrigin>(m_origin), size, &offset);
                m_offset.Set(offset.x, 0.0f, offset.y);
            }
        }
    }
    m_nFlags &= ~kFlagDirtySize;
}

void gcUIWidgetInstance::UpdateAnchor()
{
    // The axes are placed one after the other because a widget may follow different anchors on
    // each. The visited marks are cleared in between, or the second axis would find its widgets
    // done already.
    for (int axis = 0; axis < 2; ++axis)
    {
        ForEachChild(this, [axis](gcUIWidgetInstance* c) {
            if (!c->IsVisited())
                c->UpdateAnchor(axis);
        });
        ForEachChild(this, [](gcUIWidgetInstance* c) { c->m_nFlags &= ~kFlagVisited; });
    }
}

void gcUIWidgetInstance::UpdateAnchor(int axis)
{
    // The chain runs from this widget through each anchor that is neither
    // the parent nor marked yet; each is marked as it is reached (so a ring
    // of anchors ends where it closes). They are then placed from the far
    // end back, each after the anchor it follows. The chain, as long as the
    // siblings anchored one to the next, sits in a list kept between passes
    // (it grows once to the longest chain met), never on the stack.
    static std::vector<gcUIWidgetInstance*> s_chain;
    // The list is shared by the widgets, so a call takes back just the entries above its own
    // start. Being static, it also ties the size pass to one thread at a time.
    const size_t start = s_chain.size();
    for (gcUIWidgetInstance* w = this; w;)
    {
        w->m_nFlags |= kFlagVisited;
        s_chain.push_back(w);
        gcUIWidgetInstance* anchor = w->GetAnchor(axis);
        // A marked anchor has been placed in this pass or sits in the present chain, so the walk
        // ends there. The parent ends it too, as its own place is not settled among its children.
        w = anchor && anchor != w->GetParent() && !anchor->IsVisited() ? anchor : nullptr;
    }
    // With A anchored to B and B to C the list is A, B, C, and the widgets are placed C, B, A.
    // Each then reads an anchor that already has its new displacement.
    while (s_chain.size() > start)
    {
        gcUIWidgetInstance* w = s_chain.back();
        s_chain.pop_back();
        w->PlaceOnAnchor(axis);
    }
}

void gcUIWidgetInstance::PlaceOnAnchor(int axis)
{
    // Axis 0 works on x, axis 1 on z.
    const int c = axis == 0 ? 0 : 2;
    gcUIWidgetInstance* anchor = GetAnchor(axis);
    // Stays 0 without an anchor, so a widget whose anchor is gone falls back to its plain
    // position.
    float displacement = 0.0f;
    if (anchor)
    {
        const gcUIWidgetInstance* parent = GetParent();
        const bool anchorEmpty = anchor->m_bounds.IsEmpty();
        float mine = 0.0f;
        // GetLocalToAnchor leaves out the present displacement, so mine does not depend on the
        // last pass. Taking m_position off again makes the position act as a distance from the
        // aligned place.
        if (!m_bounds.IsEmpty() && (!anchorEmpty || anchor->m_anchorDisplacement[c] != 0.0f))
        {
            mBox box;
            box.Xform(m_bounds, GetLocalToAnchor());
            mine = Edge(box, m_node->GetSelfAlignment(axis), c) - m_position[c];
        }
        float target;
        // An empty anchor has no edge, so it hands on its own displacement, and the widgets behind
        // it in the chain keep their line.
        if (anchorEmpty)
            target = anchor->m_anchorDisplacement[c];
        else if (anchor == parent)
            target = Edge(anchor->m_bounds, m_node->GetTargetAlignment(axis), c);
        else
        {
            // A sibling's bounds are in its own space and have to be brought into the common
            // parent's. The parent's bounds, used above, are in that space already.
            mBox box;
            box.Xform(anchor->m_bounds, anchor->GetLocalToParent());
            target = Edge(box, m_node->GetTargetAlignment(axis), c);
        }
        // Take a widget from -2 to 2 around its position, aligned by its minimum to the maximum of
        // an anchor that reaches from 10 to 20: mine is -2, target 20, displacement 22. At
        // position 1 its edge then lies at 1 - 2 + 22 = 21, one unit past the anchor.
        displacement = target - mine;
    }
    // A widget whose anchor went keeps no stale displacement in its draw
    // state either: a change is marked whatever its cause.
    if (displacement != m_anchorDisplacement[c])
    {
        m_anchorDisplacement[c] = displacement;
        m_nFlags |= kFlagDirtyXform | kFlagDirtyState;
    }
}

gcUIWidgetInstance* gcUIWidgetInstance::GetAnchor(int axis) const
{
    if (!m_node || !m_instance || axis < 0 || axis >= gcUIWidget::kNumAxes)
        return nullptr;
    return m_instance->GetWidget(m_node->GetAnchor(axis));
}

// Attribute setters.

bool gcUIWidgetInstance::SetComponent(eAttribute attribute, int component, float value)
{
    // Indexed by eAttribute, so the order of this table has to follow that enumeration.
    static constexpr mVec3 gcUIWidgetInstance::*kAttributes[kNumAttributes] = {
        &gcUIWidgetInstance::m_position,   &gcUIWidgetInstance::m_rotation,     &gcUIWidgetInstance::m_scale,
        &gcUIWidgetInstance::m_offset,     &gcUIWidgetInstance::m_drawOffset,   &gcUIWidgetInstance::m_drawRotation,
        &gcUIWidgetInstance::m_drawScale};
    // NaN is refused because it equals nothing, itself included: once stored it would count as a
    // change on each call and spread through the transforms.
    if (attribute >= kNumAttributes || component < 0 || component > 2 || std::isnan(value))
        return false;
    float& stored = (this->*kAttributes[attribute])[component];
    if (stored == value)
        return false;
    stored = value;
    // Rotation, scale and offset change the widget's own extent in its
    // parent; the others only move it.
    if (attribute == kRotation || attribute == kScale || attribute == kOffset)
        SetDirtyXformSize();
    else
        SetDirtyXform();
    return true;
}

bool gcUIWidgetInstance::SetOpacity(float opacity)
{
    // Not a number compares false both ways and becomes 0.
    const float clamped = opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f;
    if (clamped == m_fOpacity)
        return false;
    m_fOpacity = clamped;
    // Opacity affects neither size nor transform, so the state bit is enough.
    SetDirtyState();
    return true;
}

bool gcUIWidgetInstance::SetLocalWidth(float width)
{
    // The other component is read back and passed on unchanged. The base class has no size of its
    // own, so there this ends in SetLocalSize returning false.
    const mVec2 size = GetLocalSize();
    return SetLocalSize(mVec2(width, size.y));
}

bool gcUIWidgetInstance::SetLocalHeight(float height)
{
    const mVec2 size = GetLocalSize();
    return SetLocalSize(mVec2(size.x, height));
}

// Messages.

float gcUIWidgetInstance::SendToNode(const cEnumerationValue& message, const gcEventParams& params,
                                     const gcEventStackData& stackData) const
{
    if (!m_node || !m_instance)
        return 0.0f;
    const cBaseArrayT<gcMessageHandler>& handlers = m_node->GetHandlers();
    for (int i = 0; i < handlers.GetSize(); ++i)
    {
        const gcMessageHandler* handler = handlers[i];
        // The first handler for the message decides the result; later ones for the same message do
        // not run. The 0 returned when none matches is what callers read as not handled.
        if (handler && handler->GetMessage() == message)
            return handler->Process(params, stackData);
    }
    return 0.0f;
}

float gcUIWidgetInstance::Send(const cEnumerationValue& message, const gcEventParams& params,
                               const gcEventStackData& stackData)
{
    return SendToNode(message, params, stackData);
}

float gcUIWidgetInstance::SendSystem(int message, const gcEventStackData& stackData, bool virtualSend)
{
    const cEnumerationValue value =
        gcGameGlobals::GetSystemMessage(static_cast<gcStateMessages::gcSystemMessage>(message));
    const gcEventParams params(this);
    // Virtual sending goes through Send, which a kind may override; the other way calls the node's
    // handlers directly and passes such an override by.
    return virtualSend ? Send(value, params, stackData) : SendToNode(value, params, stackData);
}

float gcUIWidgetInstance::SendRecursive(const cEnumerationValue& message, gcEventParams& params,
                                        const gcEventStackData& stackData)
{
    // The widget itself is asked first with the caller's params as they are; a result other than 0
    // ends the climb.
    float result = Send(message, params, stackData);
    if (result != 0.0f)
        return result;
    for (gcUIWidgetInstance* w = this;;)
    {
        gcUIWidgetInstance* parent = w->GetParent();
        if (!parent)
        {
            if (!w->m_instance)
                return 0.0f;
            // The template instance comes last, after the root widget, and its result is returned
            // whatever it is. The object in params is replaced at each step, so the caller finds
            // the last receiver in it afterwards.
            params.m_pObjects[0] = w->m_instance;
            return w->m_instance->Send(message, params, stackData);
        }
        params.m_pObjects[0] = parent;
        result = parent->Send(message, params, stackData);
        if (result != 0.0f)
            return result;
        w = parent;
    }
}

bool gcUIWidgetInstance::Show(bool show, bool force)
{
    // The wish is stored even when nothing can change yet. Show(true) under a hidden parent sets
    // this flag and may return false; when the parent appears, its OnShow calls Show with the
    // stored wish and the widget appears too.
    SetWidgetFlag(kFlagShown, show);
    const gcUIWidgetInstance* parent = GetParent();
    const bool visible = show && (!parent || (parent->m_nFlags & kFlagVisible));
    if (!force && visible == ((m_nFlags & kFlagVisible) != 0))
        return false;
    const uint32_t old = m_nFlags;
    SetWidgetFlag(kFlagVisible, visible);
    SetDirtyXformSize();
    // The children are settled before this widget reports, so its handlers find the subtree in its
    // new state.
    OnShow(force);
    // Compared with show, not with visible: a widget asked to appear under a hidden parent reports
    // nothing, as the request has not taken effect.
    if (show == ((m_nFlags & kFlagVisible) != 0))
    {
        if (EventsEnabled())
            SendSystem(show ? kMessageShown : kMessageHidden, gcEventStackData(), true);
        // Asked a second time because the handler just run may have changed the switch.
        if (EventsEnabled() && m_instance)
            m_instance->OnWidgetChanged(this, old, m_nFlags);
    }
    return true;
}

void gcUIWidgetInstance::OnShow(bool force)
{
    if (!(m_nFlags & kFlagVisible))
        StopSound();
    // The children are passed their own wish, not the parent's state, so one that was hidden on
    // its own stays hidden when the parent comes back.
    ForEachChildSafely(this, [force](gcUIWidgetInstance* c) { c->Show((c->m_nFlags & kFlagShown) != 0, force); });
}

bool gcUIWidgetInstance::Enable(bool enable, bool force)
{
    SetWidgetFlag(kFlagEnableRequested, enable);
    const gcUIWidgetInstance* parent = GetParent();
    // Works like Show: the wish is kept apart from the outcome, and a disabled parent holds its
    // children disabled whatever they asked for.
    const bool enabled = enable && (!parent || (parent->m_nFlags & kFlagEnabled));
    if (!force && enabled == ((m_nFlags & kFlagEnabled) != 0))
        return false;
    const uint32_t old = m_nFlags;
    SetWidgetFlag(kFlagEnabled, enabled);
    SetDirtyXformSize();
    OnEnable(force);
    // No system message is sent for enabling, just the notice to the instance. It is left out when
    // scripts below have changed the outcome meanwhile.
    if (enabled == ((m_nFlags & kFlagEnabled) != 0) && EventsEnabled() && m_instance)
        m_instance->OnWidgetChanged(this, old, m_nFlags);
    return true;
}

void gcUIWidgetInstance::OnEnable(bool force)
{
    ForEachChildSafely(this,
                       [force](gcUIWidgetInstance* c) { c->Enable((c->m_nFlags & kFlagEnableRequested) != 0, force); });
}

void gcUIWidgetInstance::OnOpened()
{
    ForEachChildSafely(this, [](gcUIWidgetInstance* c) { c->OnOpened(); });
}

void gcUIWidgetInstance::OnClosed()
{
    ForEachChildSafely(this, [](gcUIWidgetInstance* c) { c->OnClosed(); });
}

bool gcUIWidgetInstance::UpdateFocusedStep(cTimeValue step, const gcEventStackData& stackData)
{
    if (!(m_nFlags & kFlagFocused))
        return false;
    // Focused children are updated before this widget's own message goes out.
    OnUpdateFocused(step, stackData);
    // The focus is tested again since scripts of the children may have taken it away. The result
    // thus tells whether the message was sent, not whether the widget was focused at the start.
    if (!HasFlags(kFlagFocused | kFlagHasUpdateFocused))
        return false;
    SendSystem(gcStateMessages::kUpdateFocused, stackData, ShouldSendVirtualUpdateFocused());
    return true;
}

bool gcUIWidgetInstance::UpdateFocused(cTimeValue step, const gcEventStackData& stackData)
{
    return UpdateFocusedStep(step, stackData);
}

void gcUIWidgetInstance::OnUpdateFocused(cTimeValue step, const gcEventStackData& stackData)
{
    if (!ShouldUpdateFocusedChildren())
        return;
    ForEachChildSafely(this, [&](gcUIWidgetInstance* c) { c->UpdateFocusedStep(step, stackData); });
}

void gcUIWidgetInstance::OnUpdateAppearance(cTimeValue step, const gcEventStackData& stackData)
{
    if (!(m_nFlags & kFlagVisible) || !ShouldUpdateAppearanceChildren())
        return;
    // The parent sends each child's message, after that child's own subtree was updated. This
    // widget's own message is therefore left to whoever calls this method on it.
    ForEachChildSafely(this, [&](gcUIWidgetInstance* c) {
        c->OnUpdateAppearance(step, stackData);
        if (c->m_nFlags & kFlagHasUpdateAppearance)
            c->SendSystem(gcStateMessages::kUpdateAppearance, stackData, c->ShouldSendVirtualUpdateAppearance());
    });
}

// Draw state.

mOCS gcUIWidgetInstance::ComposeLocal(bool anchored, bool draw) const
{
    // Composing the transform counts as bringing it up to date, so even this const method clears
    // the bit.
    m_nFlags &= ~kFlagDirtyXform;
    mVec3 angles = m_rotation;
    mVec3 scale = m_scale;
    if (draw)
    {
        // Draw values come on top of the layout values: angles and offsets are added, scales
        // multiplied. A scale of 2 with a draw scale of 0.5 draws at 1.
        angles.Add(m_drawRotation);
        scale.CompMult(m_scale, m_drawScale);
    }
    mOCS out;
    out.basis.SetHPR(angles);
    out.basis.right.Scale(scale.x);
    out.basis.forward.Scale(scale.y);
    out.basis.up.Scale(scale.z);
    mVec3 shifted;
    // The offset is in local space and turns and scales with the widget, so m_position stays the
    // pivot. Without rotation, an offset of -2 in x under a scale of 3 moves the content by -6.
    shifted.Xform(m_offset, out.basis);
    out.position = m_position;
    if (anchored)
        out.position.Add(m_anchorDisplacement);
    if (draw)
        out.position.Add(m_drawOffset);
    out.position.Add(shifted);
    return out;
}

mOCS gcUIWidgetInstance::GetLocalToParent() const
{
    // Leaves out the draw values, so moving or turning a widget for show does not change the
    // parent's bounds or the anchors that follow it.
    return ComposeLocal(true, false);
}

mOCS gcUIWidgetInstance::GetLocalToParentDraw() const
{
    return ComposeLocal(true, true);
}

mOCS gcUIWidgetInstance::GetLocalToAnchor() const
{
    return ComposeLocal(false, false);
}

mOCS gcUIWidgetInstance::GetLocalToWorld() const
{
    mOCS world = GetLocalToParentDraw();
    for (const gcUIWidgetInstance* a = GetParent(); a; a = a->GetParent())
    {
        // Copied first, because world is both an input and the output of the transform.
        const mOCS below = world;
        world.Xform(below, a->GetLocalToParentDraw());
    }
    return world;
}

void gcUIWidgetInstance::CopyDrawLinks()
{
    m_drawFirstChild = m_firstChild;
    for (gcUIWidgetInstance* c = m_firstChild; c;)
    {
        // Turns the ring into a list that ends in null. Drawing can then walk it without knowing
        // the first child, and a later change of the ring leaves it alone until the next copy.
        gcUIWidgetInstance* next = c->m_next != m_firstChild ? c->m_next : nullptr;
        c->m_drawNext = next;
        c = next;
    }
}

void gcUIWidgetInstance::CopyDrawLinksRecurse()
{
    CopyDrawLinks();
    for (gcUIWidgetInstance* c = m_drawFirstChild; c; c = c->m_drawNext)
        c->CopyDrawLinksRecurse();
}

void gcUIWidgetInstance::OnUpdateState()
{
    // The copies let drawing go on with one consistent state while scripts change the live values.
    m_nStateFlags = m_nFlags;
    m_fStateOpacity = m_fOpacity;
    m_stateXform = GetLocalToParentDraw();
    m_stateBounds = m_bounds;
    CopyDrawLinks();
}

void gcUIWidgetInstance::UpdateState()
{
    OnUpdateState();
    // Both bits have to be set, so a hidden widget does not go down. It keeps its child bit, and
    // the children are brought up to date once it is visible again.
    if (HasFlags(kFlagVisible | kFlagDirtyChildState))
    {
        for (gcUIWidgetInstance* c = m_firstChild; c;)
        {
            if (c->m_nFlags & (kFlagDirtyState | kFlagDirtyChildState))
                c->UpdateState();
            c = c->m_next != m_firstChild ? c->m_next : nullptr;
        }
        m_nFlags &= ~kFlagDirtyChildState;
    }
    m_nFlags &= ~kFlagDirtyState;
}

namespace
{
bool IsDrawn(const gcUIWidgetInstance& w)
{
    // Tests the copied flags, so a widget hidden since the last UpdateState is still drawn until
    // the next one.
    const uint32_t flags = w.GetStateFlags();
    return (flags & gcUIWidgetInstance::kFlagVisible) && !(flags & gcUIWidgetInstance::kFlagNotDrawn);
}
} // namespace

void gcUIWidgetInstance::OnRefTextures(eDrawContext& dc, bool ref) const
{
    for (gcUIWidgetInstance* c = m_drawFirstChild; c; c = c->m_drawNext)
        if (IsDrawn(*c))
            c->OnRefTextures(dc, ref);
}

void gcUIWidgetInstance::OnDraw(eDrawContext& dc, const eCamera& camera, const mOCS& world, float opacity)
{
    for (gcUIWidgetInstance* c = m_drawFirstChild; c; c = c->m_drawNext)
        c->DrawUnder(dc, camera, world, opacity);
}

void gcUIWidgetInstance::DrawUnder(eDrawContext& dc, const eCamera& camera, const mOCS& parent, float opacity)
{
    if (!IsDrawn(*this))
        return;
    // Opacity multiplies down the tree: 0.5 under 0.5 draws at 0.25. At 0 the whole subtree is
    // skipped.
    const float product = opacity * m_fStateOpacity;
    if (product == 0.0f)
        return;
    mOCS world;
    world.Xform(m_stateXform, parent);
    mBox box;
    box.Xform(m_stateBounds, world);
    // UpdateSize joined the children's boxes into the bounds, so this one test decides for the
    // widget and everything below it.
    if (camera.GetWorldFrustum().Clip(box, kClipAllPlanes) == 0)
        return;
    OnDraw(dc, camera, world, product);
}

// Base behaviour of the kinds' accessors.

cHandleT<eSprite> gcUIWidgetInstance::GetSprite() const
{
    // The base has no sprite, scroll position or size of its own: its getters give an empty handle
    // or zeros, and its setters return false because nothing changed.
    return cHandleT<eSprite>();
}

bool gcUIWidgetInstance::SetSprite(cHandleT<eSprite>)
{
    return false;
}

bool gcUIWidgetInstance::SetScrollPos(const mVec2&)
{
    return false;
}

mVec2 gcUIWidgetInstance::GetScrollPos() const
{
    return mVec2(0.0f, 0.0f);
}

mVec2 gcUIWidgetInstance::GetLocalSize() const
{
    return mVec2(0.0f, 0.0f);
}

bool gcUIWidgetInstance::SetLocalSize(const mVec2&)
{
    return false;
}

// Focus, confirm, back and the pointer walk.



bool gcUIWidgetInstance::Focus(bool focus)
{
    // Returning early when nothing changes also stops a script below from sending this widget
    // through the same change twice.
    if (((m_nFlags & kFlagFocused) != 0) == focus)
        return false;
    if (focus && !CanTakeFocus())
        return false;
    const uint32_t old = m_nFlags;
    SetWidgetFlag(kFlagFocused, focus);
    // Marked before the children and scripts run, so the new look reaches the draw state whatever
    // they do.
    SetDirtyState();
    OnFocus(focus);
    // If something below turned the focus back, the inner call has already sent its message, and
    // sending one here would report a state that no longer holds.
    if (((m_nFlags & kFlagFocused) != 0) != focus)
        return false;
    SendSystem(focus ? kMessageFocusGained : kMessageFocusLost, gcEventStackData(), true);
    if (m_instance)
        m_instance->OnWidgetChanged(this, old, m_nFlags);
    return true;
}

void gcUIWidgetInstance::OnFocus(bool focus)
{
    // Kinds that keep focus to themselves leave the children as they are; otherwise each child
    // decides through its own Focus.
    if (ShouldFocusChildren())
        ForEachChildSafely(this, [focus](gcUIWidgetInstance* c) { c->Focus(focus); });
}

void gcUIWidgetInstance::SetFocusable(bool focusable)
{
    if (((m_nFlags & kFlagFocusable) != 0) == focusable)
        return;
    const uint32_t old = m_nFlags;
    SetWidgetFlag(kFlagFocusable, focusable);
    if (m_instance)
        m_instance->OnWidgetChanged(this, old, m_nFlags);
}

gcUIWidgetInstance* gcUIWidgetInstance::GetOuterMostFocusable() const
{
    // A widget that can take focus is its own answer, even if its parents could take it too. The
    // climb below is for widgets that cannot.
    if (CanTakeFocus())
        return const_cast<gcUIWidgetInstance*>(this);
    gcUIWidgetInstance* p = GetParent();
    while (p && !p->CanTakeFocus())
        p = p->GetParent();
    // Goes on through an unbroken run of focusable parents and stops under the first that is not,
    // even if a focusable one follows higher up.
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
    // The result of the first matching handler becomes the answer: anything but 0 means that the
    // confirm was dealt with.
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
        // The state is tested before the handler at each level, so a disabled widget neither
        // answers nor passes the confirm on.
        if (!w->HasFlags(kFlagVisible | kFlagEnabled))
            return false;
        if (w->OnConfirm(stackData))
            return true;
        if (!passUp)
            return false;
        gcUIWidgetInstance* p = w->GetParent();
        // A parent joins the climb just when its node has the flag for it. With passUp false the
        // climb ends after this widget.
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
        // Backs and confirms climb under separate flags, so a panel can close on a child's back
        // and still leave confirms to the child.
        if (!p || !p->m_node || !(p->m_node->GetFlags() & gcUIWidget::kFlagTakesChildBack))
            return false;
        w = p;
    }
    return false;
}

// Pointers.

bool gcUIWidgetInstance::TakesPointer() const
{
    return m_node && (m_node->GetFlags() & gcUIWidget::kFlagPointerInput) && HasFlags(kFlagVisible | kFlagEnabled) &&
           !m_bounds.IsEmpty();
}

bool gcUIWidgetInstance::MouseIntersectsBounds(const mVec3& point, const gcViewport* viewport, const mOCS& world,
                                               mVec3* hit) const
{
    if (!viewport)
        return false;
    const gcUIDialogInstance* dialog = GetContainingDialog();
    // The eye is worked out from the viewport, and whether the dialog is a geom one affects the
    // result. Without a dialog it counts as not geom.
    const mVec3 eye = gcUIDialogInstance::GetPointerEye(point, *viewport, dialog && dialog->IsGeom());
    return RayFrame(world).Enters(eye, point, m_bounds, hit);
}

void gcUIWidgetInstance::UpdateMouse(const mOCS& parent, float opacity)
{
    if (!(m_nFlags & kFlagVisible))
        return;
    // The walk uses the live opacity, flags and transform, not the copies made for drawing. An
    // opacity product of 0 shuts the subtree off, as it does in DrawUnder.
    const float o = m_fOpacity * opacity;
    if (o == 0.0f)
        return;
    mOCS world;
    world.Xform(GetLocalToParentDraw(), parent);
    // Runs before the children, so that their hits can replace this widget's.
    UpdateMouseOver(world);
    // Saves the walk below a pure container when no pointer's ray enters it. A widget that takes
    // the pointer itself passes the walk on without this test.
    if ((m_nFlags & kFlagPointerInputBelow) && !TakesPointer() && !UpdateMouseOverCheck(world))
        return;
    OnUpdateMouse(world, o);
}

void gcUIWidgetInstance::OnUpdateMouse(const mOCS& world, float opacity)
{
    if (m_nFlags & kFlagPointerInputBelow)
        ForEachChildSafely(this, [&](gcUIWidgetInstance* c) { c->UpdateMouse(world, opacity); });
}

void gcUIWidgetInstance::UpdateMouseOver(const mOCS& world)
{
    // Without a dialog there are no pointers to test, and over stays false, which clears a flag
    // left from the last walk.
    gcUIDialogInstance* dialog = TakesPointer() ? GetContainingDialog() : nullptr;
    bool over = false;
    if (dialog)
    {
        // Built once for the pointers, since inverting the frame is the same work for each of
        // them.
        const RayFrame frame(world);
        // Pointer numbers run from -1 to kNumPointers - 2, which makes kNumPointers in all.
        for (int p = -1; p < gcUIDialogInstance::kNumPointers - 1; ++p)
        {
            const gcUIDialogInstance::gcPointerProbe& probe = dialog->GetPointerProbe(p);
            mVec3 at;
            if (probe.viewport && frame.Enters(probe.eye, probe.point, m_bounds, &at))
            {
                gcUIDialogInstance::gcPointer& record = dialog->GetPointer(p);
                // The last widget to write here wins, so children come before their parent and
                // later siblings before earlier ones. The hit point is in this widget's local
                // space.
                record.m_pNextOver = this;
                record.m_hitPoint = at;
                over = true;
            }
        }
    }
    SetWidgetFlag(kFlagPointerOver, over);
}

bool gcUIWidgetInstance::UpdateMouseOverCheck(const mOCS& world) const
{
    const gcUIDialogInstance* dialog = GetContainingDialog();
    if (!dialog)
        return false;
    const RayFrame frame(world);
    for (int p = -1; p < gcUIDialogInstance::kNumPointers - 1; ++p)
    {
        const gcUIDialogInstance::gcPointerProbe& probe = dialog->GetPointerProbe(p);
        // One hit by one pointer is enough to go on down, so neither a hit point nor a record is
        // kept.
        if (probe.viewport && frame.Enters(probe.eye, probe.point, m_bounds, nullptr))
            return true;
    }
    return false;
}

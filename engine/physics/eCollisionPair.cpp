/*
 * Decides whether two bodies, or a body and a tri-list of a static mesh, may collide, and runs
 * their narrow phase for one step. The surface and mask lookups feed CanCollide, which filters by
 * masks, soft surfaces, siblings and attachment. Collide marks the kept accumulators stale, tests
 * boxes and then shapes, and passes contacts to HandleContacts; afterwards it frees either all
 * accumulators or just those still stale. A whole-mesh pair instead searches the tri-lists of mesh
 * B and repeats the filter for each one it meets, because surfaces can differ between tri-lists.
 */
#include "engine/physics/eCollisionPair.h"

#include "core/cStack.h"
#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eMeshShape.h"
#include "engine/collision/eShape.h"
#include "engine/controller/eSimulatedController.h"
#include "engine/geom/eStaticModel.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eCollisionIterator.h"

namespace
{
using B = eRigidBodyState;

const eSurfaceProperty* Resolve(const eSurfacePropertyRef& ref)
{
    return ref.GetSubObject(0);
}

bool IsSoft(const eSurfaceProperty* property)
{
    return property && property->GetSurfaceFlag(eSurfaceProperty::kFlagSoft);
}

// The sibling bit of a state index: indices of 32 and more have none.
uint32_t SiblingBit(unsigned index)
{
    // A 32-bit shift by 32 or more is undefined, so those indices give 0. Index 31 still gives
    // 0x80000000; index 32 matches no sibling mask, and CanCollideDynamic then refuses the pair.
    return index < 32 ? (1u << index) : 0u;
}

// Whether model is found up the chain of attachment parents of child.
bool IsInParentChain(const eDynamicGeom* child, const eDynamicGeom* model)
{
    for (const eDynamicGeom* m = child->GetParent(); m; m = m->GetParent())
        if (m == model)
            return true;
    return false;
}

// The surface index of a mesh tri-list; false outside the tri-lists.
bool TriListSurface(const eShape* shape, int triList, int* surface)
{
    if (!shape || shape->GetType() != eMeshShape::Type())
        return false;
    const eMeshShape* mesh = static_cast<const eMeshShape*>(shape);
    if (triList < 0 || triList >= mesh->m_triLists.GetSize())
        return false;
    *surface = mesh->m_triLists[triList].surface;
    return true;
}

void WakeIfAsleep(eRigidBodyState* body)
{
    if (body && body->CheckFlags(B::kFlagSimulated | B::kFlagAsleep) && body->m_pController)
        body->m_pController->ForceSleepState(false, false);
}
} // namespace

eSurfacePropertyRef eCollisionPair::GetBodyASurface() const
{
    const eRigidBodyState* a = m_pBodyA;
    if (!a->m_pModel || !a->m_pShape)
        return {};
    return a->m_pModel->GetSurfaceProperty(a->m_pShape->GetSubShape(static_cast<int>(m_subShapeA))->GetSurface());
}

const eCollisionMask* eCollisionPair::GetBodyAMask() const
{
    const eRigidBodyState* a = m_pBodyA;
    if (!a->m_pModel || !a->m_pShape)
        return nullptr;
    return eCollisionMask::Resolve(
        a->m_pModel->GetCollisionMask(a->m_pShape->GetSubShape(static_cast<int>(m_subShapeA))->GetSurface()));
}

// Leaves *surface untouched on failure, so callers must test the result. For a static geom or a
// mesh body the index picks a tri-list; for other shapes triList is ignored and m_subShapeB names
// the sub-shape.
bool eCollisionPair::GetBodyBSurfaceIndex(int triList, int* surface) const
{
    const int t = triList < 0 ? static_cast<int>(m_subShapeB) : triList;
    if (!m_pBodyB)
        return m_pStaticGeom && TriListSurface(m_pStaticShape, t, surface);
    const eRigidBodyState* b = m_pBodyB;
    if (!b->m_pModel || !b->m_pShape)
        return false;
    // A whole-mesh pair has no single surface: triList -1 fails here instead of falling back to
    // m_subShapeB. CanCollideDynamic therefore settles such pairs before it asks for side B's
    // mask.
    if (m_flags & kFlagWholeMesh)
        return triList >= 0 && TriListSurface(b->m_pShape, triList, surface);
    if (b->m_flags & B::kFlagMeshShape)
        return TriListSurface(b->m_pShape, t, surface);
    *surface = b->m_pShape->GetSubShape(static_cast<int>(m_subShapeB))->GetSurface();
    return true;
}

eSurfacePropertyRef eCollisionPair::GetBodyBSurface(int triList) const
{
    int surface = 0;
    if (!GetBodyBSurfaceIndex(triList, &surface))
        return {};
    // The lookup above succeeded, so the geom chosen here is not null: it has checked the body's
    // model, or the static geom.
    const eGeom* geom = m_pBodyB ? static_cast<const eGeom*>(m_pBodyB->m_pModel) : m_pStaticGeom;
    return geom->GetSurfaceProperty(surface);
}

const eCollisionMask* eCollisionPair::GetBodyBMask(int triList) const
{
    int surface = 0;
    if (!GetBodyBSurfaceIndex(triList, &surface))
        return nullptr;
    const eGeom* geom = m_pBodyB ? static_cast<const eGeom*>(m_pBodyB->m_pModel) : m_pStaticGeom;
    return eCollisionMask::Resolve(geom->GetCollisionMask(surface));
}

bool eCollisionPair::CanCollide()
{
    return m_pBodyB ? CanCollideDynamic() : CanCollideStatic();
}

bool eCollisionPair::CanCollideStatic()
{
    const eRigidBodyState* a = m_pBodyA;
    if (!a->GetsPhysicsIntegration())
        return false;
    // Side B of a static pair is the tri-list in m_subShapeB, which -1 selects.
    const eSurfaceProperty* surfaceB = Resolve(GetBodyBSurface(-1));
    const eCollisionMask* maskB = GetBodyBMask(-1);
    if (!GetBodyAMask() || !maskB)
        return false;
    if (!(a->m_collisionMask & maskB->GetBits()))
        return false;
    if (IsSoft(surfaceB))
    {
        if (!(a->m_flags & B::kFlagSoftAware))
            return false;
        // The bit is only ever set here, not cleared. HandleContacts reads it to leave out the
        // solver rows.
        m_flags |= kFlagSoft;
    }
    return true;
}

bool eCollisionPair::CanCollideDynamic()
{
    const eRigidBodyState* a = m_pBodyA;
    const eRigidBodyState* b = m_pBodyB;
    if (!a->GetsPhysicsIntegration() && !b->GetsPhysicsIntegration())
        return false;
    if (a->CheckFlags(B::kFlagIgnoreSide) && b->CheckFlags(B::kFlagIgnoreSide))
        return false;
    // Coarse test for the mesh as a whole, using bits cached on body B. The exact masks and
    // surfaces are checked later, per tri-list, in CollideMeshTriList.
    if (m_flags & kFlagWholeMesh)
        return (a->m_collisionMask & b->m_cachedMaskBits) &&
               ((b->m_flags & B::kFlagHardSurface) || (a->m_flags & B::kFlagSoftAware));
    const eCollisionMask* maskA = GetBodyAMask();
    const eCollisionMask* maskB = GetBodyBMask(-1);
    if (!maskA || !maskB)
        return false;
    const uint32_t bitsA = maskA->GetBits();
    const uint32_t bitsB = maskB->GetBits();
    // A body with the ignore-side flag gives up the pair when its ignore mask meets the other's
    // surface and that other body is simulated. The next test is the same with the sides swapped.
    if (a->CheckFlags(B::kFlagIgnoreSide) && (a->m_ignoreMask & bitsB) && b->CheckFlags(B::kFlagSimulated))
        return false;
    if (b->CheckFlags(B::kFlagIgnoreSide) && (b->m_ignoreMask & bitsA) && a->CheckFlags(B::kFlagSimulated))
        return false;
    const bool softA = IsSoft(Resolve(GetBodyASurface()));
    const bool softB = IsSoft(Resolve(GetBodyBSurface(-1)));
    const bool awareA = a->CheckFlags(B::kFlagSoftAware);
    const bool awareB = b->CheckFlags(B::kFlagSoftAware);
    // Each simulated body must accept the other's surface by itself; a body that is not simulated
    // has no say. With A's mask 0x2 and B's bits 0x4 a simulated A refuses, but if A is not
    // simulated B's mask alone decides.
    if (a->CheckFlags(B::kFlagSimulated) && (!(a->m_collisionMask & bitsB) || (softB && !awareA)))
        return false;
    if (b->CheckFlags(B::kFlagSimulated) && (!(b->m_collisionMask & bitsA) || (softA && !awareB)))
        return false;
    if (a->m_pModel && a->m_pModel == b->m_pModel)
    {
        // Siblings need one controller and consent from both sides. For state indices 3 and 5, A's
        // mask must hold 0x20 and B's 0x08.
        if (a->m_pController != b->m_pController || !(a->m_siblingMask & SiblingBit(b->m_stateIndex)) ||
            !(b->m_siblingMask & SiblingBit(a->m_stateIndex)))
            return false;
    }
    // Attached models never collide with the models that carry them, however many links lie
    // between.
    if (a->m_pModel && b->m_pModel &&
        (IsInParentChain(a->m_pModel, b->m_pModel) || IsInParentChain(b->m_pModel, a->m_pModel)))
        return false;
    if ((softB && awareA) || (softA && awareB))
        m_flags |= kFlagSoft;
    return true;
}

bool eCollisionPair::HasMeshShape() const
{
    const eRigidBodyState* a = m_pBodyA;
    const eRigidBodyState* b = m_pBodyB;
    if (!a->CheckFlags(B::kFlagSimulated) && !(b && b->CheckFlags(B::kFlagSimulated)))
        return false;
    // Against a static geom only A's own flag counts, although the static side is a mesh too.
    return a->CheckFlags(B::kFlagMeshShape) || (b && b->CheckFlags(B::kFlagMeshShape));
}

bool eCollisionPair::IsDisjoint() const
{
    const eRigidBodyState* a = m_pBodyA;
    const eRigidBodyState* b = m_pBodyB;
    if (a->CheckFlags(B::kFlagAsleep) && (!b || b->CheckFlags(B::kFlagAsleep)))
        return true;
    // Static pairs have no axis test: awake ones always answer false.
    if (!(m_flags & kFlagAxisValid) || !b)
        return false;
    float a0, a1, b0, b1;
    a->m_pShape->GetProjectedMinMax(m_separatingAxis, a->m_frame, &a0, &a1);
    b->m_pShape->GetProjectedMinMax(m_separatingAxis, b->m_frame, &b0, &b1);
    // Strict comparison keeps touching extents together: with A over 0 to 1 and B over 1 to 2,
    // neither side holds and the pair goes on to the full test.
    return b0 > a1 || b1 < a0;
}

bool eCollisionPair::Collide(uint16_t stamp, eConstraintSolver* solver, float dt)
{
    if (m_stamp == stamp)
        return false;
    // Stamped before the exits below, so the pair is examined once per stamp even when it is
    // skipped. A false from a repeated call therefore says nothing about contact; IsTouching keeps
    // that answer.
    m_stamp = stamp;
    eRigidBodyState* a = m_pBodyA;
    eRigidBodyState* b = m_pBodyB;
    if (a->CheckFlags(B::kFlagIgnoreSide) || (b && b->CheckFlags(B::kFlagIgnoreSide)))
        return false;
    if (a->CheckFlags(B::kFlagAsleep) && (!b || b->CheckFlags(B::kFlagAsleep)))
        return false;
    // The exits above come before this reset, so a sleeping pair keeps its touching flag and its
    // accumulators.
    m_flags &= ~kFlagTouching;
    if (a->CheckFlags(B::kFlagNoCollide) || (b && b->CheckFlags(B::kFlagNoCollide)) ||
        (!a->CheckFlags(B::kFlagSimulated) && !(b && b->CheckFlags(B::kFlagSimulated))))
        return false;
    // Must precede the narrow phase: HandleContacts clears the stale mark on what it uses again,
    // and the cleanup at the end frees the rest.
    MarkContactsStale();

    const mOCS& fa = a->m_frame;
    const eShape* shapeA = a->m_pShape;
    const eShape* shapeB;
    const mOCS* fb;
    if (b)
    {
        shapeB = b->m_pShape;
        fb = &b->m_frame;
    }
    else
    {
        eStaticModel* geom = const_cast<eStaticModel*>(m_pStaticGeom);
        // The static transform is updated on demand, which is why the const is cast away. It has
        // to be current before the tests below read the frame.
        if (geom->GetGeomFlags() & eGeom::kFlagTransformDirty)
            geom->UpdateLocalToWorld();
        shapeB = m_pStaticShape;
        fb = &geom->GetUpdateLocalToWorld();
    }
    const bool meshB = !b || b->CheckFlags(B::kFlagMeshShape);
    const int subA = static_cast<int>(m_subShapeA);
    const int subB = static_cast<int>(m_subShapeB);

    bool touching = false;
    if (!(m_flags & kFlagWholeMesh))
    {
        if (shapeA->TestAABBs(shapeB, subA, subB, fa, *fb, meshB))
        {
            eCollisionContactInfo contacts;
            if (!shapeA->Collide(shapeB, subA, subB, fa, *fb, &contacts))
            {
                if (contacts.HasSeperationAxis())
                {
                    // Kept for IsDisjoint, which projects the shapes again at their present
                    // frames, so an outdated axis can only miss an early out.
                    m_separatingAxis = contacts.GetSeperationAxis();
                    m_flags |= kFlagAxisValid;
                }
            }
            else
                touching = HandleContacts(contacts, solver, dt, subB);
        }
    }
    else if (shapeA->TestAABBs(shapeB, subA, -1, fa, *fb, meshB))
        touching = CollideLargeDynamicMesh(solver, dt);

    if (!touching)
    {
        // Without contact the stored impulses are dropped, so a later touch starts from none.
        RemoveContacts();
        return false;
    }
    m_flags |= kFlagTouching;
    WakeIfAsleep(a);
    WakeIfAsleep(b);
    CleanupContactAccumulators();
    // Shapes that touch are not separated along the old axis.
    m_flags &= ~kFlagAxisValid;
    return true;
}

bool eCollisionPair::CollideMeshTriList(int triList, const mOCS& fa, const mOCS& fb, eConstraintSolver* solver,
                                        float dt)
{
    // The probe starts with no flags, so without kFlagWholeMesh CanCollide takes the exact path
    // for this tri-list. It is a temporary that joins no ring and holds no accumulators.
    eCollisionPair probe(m_pBodyA, m_pBodyB, m_subShapeA, static_cast<unsigned>(triList));
    if (!probe.CanCollide())
        return false;
    // Softness belongs to the tri-list, so the bit is replaced each time; HandleContacts would
    // otherwise treat this list like the previous one.
    m_flags = static_cast<uint16_t>((m_flags & ~kFlagSoft) | (probe.m_flags & kFlagSoft));
    eCollisionContactInfo contacts;
    if (!m_pBodyA->m_pShape->Collide(m_pBodyB->m_pShape, static_cast<int>(m_subShapeA), triList, fa, fb, &contacts))
        return false;
    return HandleContacts(contacts, solver, dt, triList);
}

bool eCollisionPair::CollideLargeDynamicMesh(eConstraintSolver* solver, float dt)
{
    const eRigidBodyState* a = m_pBodyA;
    const eRigidBodyState* b = m_pBodyB;
    if (!b || b->m_pShape->GetType() != eMeshShape::Type())
        return false;
    const eMeshShape* mesh = static_cast<const eMeshShape*>(b->m_pShape);
    const mOCS& fa = a->m_frame;
    const mOCS& fb = b->m_frame;
    mOCS relative;
    // Carries A's frame into the mesh's space, so that A's box can be tested against the stored
    // mesh boxes without transforming them.
    relative.XformInv(fa, fb);
    mBox box;
    a->m_pShape->GetAABB(&box, relative);

    bool touching = false;
    const int numTriLists = mesh->m_triLists.GetSize();
    // Nine tri-lists or fewer are scanned in order; from ten on the tree is walked.
    if (numTriLists < 10)
    {
        for (int t = 0; t < numTriLists; ++t)
        {
            const mBox* listBox = mesh->GetTriListBox(t);
            // The |= below does not short-circuit, so every list that overlaps adds its contacts
            // even after one has touched.
            if (listBox && box.Contains(*listBox) != mVolume::kOutside)
                touching |= CollideMeshTriList(t, fa, fb, solver, dt);
        }
        return touching;
    }

    struct eMeshWalkElem
    {
        int node;
        int containment;
    };
    const mBox* root = mesh->GetRootBox();
    if (!root || box.Contains(*root) == mVolume::kOutside)
        return false;
    cStack<eMeshWalkElem, eMeshShape::kWalkStack> stack;
    stack.Push({0, mVolume::kIntersecting});
    eMeshWalkElem e;
    while (stack.Pop(&e))
    {
        const eMeshShapeNode& node = mesh->m_nodes[e.node];
        int containment = e.containment;
        // A node inside the box makes its whole subtree inside, so children inherit the state and
        // skip their box tests.
        if (containment != mVolume::kInside)
        {
            const mBox* nodeBox = node.box < static_cast<uint32_t>(mesh->m_boxes.GetSize())
                                      ? &mesh->m_boxes[static_cast<int>(node.box)]
                                      : nullptr;
            // A node whose box index is out of range counts as outside and its subtree is skipped.
            containment = nodeBox ? box.Contains(*nodeBox) : mVolume::kOutside;
            if (containment == mVolume::kOutside)
                continue;
        }
        const int first = static_cast<int>(node.GetIndex());
        if (node.IsLeaf())
        {
            // A leaf's tri-lists are consecutive and end at the one marked last; the list count
            // bounds the run as well.
            for (int t = first; t < numTriLists; ++t)
            {
                const mBox* listBox = mesh->GetTriListBox(t);
                if (containment == mVolume::kInside || (listBox && box.Contains(*listBox) != mVolume::kOutside))
                    touching |= CollideMeshTriList(t, fa, fb, solver, dt);
                if (mesh->m_triLists[t].IsLastOfLeaf())
                    break;
            }
            continue;
        }
        for (int c = 0; c < node.GetChildCount(); ++c)
            stack.Push({first + c, containment});
    }
    return touching;
}

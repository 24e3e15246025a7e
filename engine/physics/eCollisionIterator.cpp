/*
 * Finds the geometry a query may touch and hands each piece on as one eCollisionInfo. Traverse
 * picks one source: stored bins, the collision pairs of a rigid body, or the broadphase trees,
 * walked down to mesh tri-lists and sub-shapes. T supplies the volume tests and the frame setter;
 * with N of 0 records go to a callback or to bins, otherwise straight to T's cast. Every route
 * calls SetLocalToWorld before ProcessCollisionInfo, which copies m_localToWorld into the record.
 * A walker that returns false has met IsLOSHit, and its callers stop as well.
 */
#include "engine/physics/eCollisionIterator.h"

#include "engine/anim/eDynamicModel.h"
#include "engine/collision/eCollisionMask.h"
#include "engine/collision/eMeshShape.h"
#include "engine/geom/eStaticModel.h"
#include "engine/physics/eBoxCullCollisionIterator.h"
#include "engine/physics/eBroadphase.h"
#include "engine/physics/eCollisionPair.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRayCollisionIterator.h"
#include "engine/physics/eRigidBodyState.h"
#include "engine/physics/eSphereCollisionIterator.h"
#include "engine/physics/eSphereCullCollisionIterator.h"
#include "engine/world/eSurfaceProperty.h"
#include "engine/world/eWorld.h"

#include <new>

namespace
{
// A surface without a property object counts as hard, so kIgnoreSoft keeps it.
bool IsSoftSurface(const eGeom* geom, int surface)
{
    const eSurfaceProperty* property = geom->GetSurfaceProperty(surface).GetSubObject(0);
    return property && property->GetSurfaceFlag(eSurfaceProperty::kFlagSoft);
}

// Recomputes a dirty transform.
void Refresh(eGeom* geom)
{
    if (geom->GetGeomFlags() & eGeom::kFlagTransformDirty)
        geom->UpdateLocalToWorld();
}

// The static model whose per-node mask words a mesh walk reads; null for
// any other geom, whose nodes all carry every bit.
const eStaticModel* MaskedModel(const eGeom* geom)
{
    return geom->IsA(eStaticModel::Type()) ? static_cast<const eStaticModel*>(geom) : nullptr;
}

uint32_t NodeMask(const eStaticModel* model, int node)
{
    return model ? model->GetMeshShapeCollisionMask(node) : 0xFFFFFFFFu;
}
} // namespace

template <class T, int N>
void eCollisionIterator<T, N>::Traverse()
{
    // The hooks of T bracket every source, and PostTraverse runs also after an early stop. With
    // both flags set the bins win over the pairs; with neither the world is walked.
    Self().PreTraverse();
    if (m_flags & kTraverseBins)
        TraverseBins();
    else if (m_flags & kTraversePairs)
        TraverseRigidBodyPairs();
    else
        TraverseWorld();
    Self().PostTraverse();
}

template <class T, int N>
bool eCollisionIterator<T, N>::PassesSoft(const eGeom* geom, int surface) const
{
    return !(m_flags & kIgnoreSoft) || !IsSoftSurface(geom, surface);
}

template <class T, int N>
bool eCollisionIterator<T, N>::PassesSurface(const eGeom* geom, int surface, bool isStatic) const
{
    const eCollisionMask* mask = eCollisionMask::Resolve(geom->GetCollisionMask(surface));
    if (!mask)
        return false;
    // One bit shared with m_collisionMask is enough to be wanted, and one shared with m_ignoreMask
    // is enough to be refused. Bits 0x6 against a collision mask of 0x2 and an ignore mask of 0x4
    // pass the first test and fail the second, unless the geometry is static and
    // kStaticIgnoresIgnoreMask is set.
    const uint32_t bits = mask->GetBits();
    if (!(bits & m_collisionMask))
        return false;
    if (!(isStatic && (m_flags & kStaticIgnoresIgnoreMask)) && (bits & m_ignoreMask))
        return false;
    return PassesSoft(geom, surface);
}

template <class T, int N>
void eCollisionIterator<T, N>::ProcessCollisionInfo(const eGeom* geom, const eShape* shape, unsigned short surface,
                                                    unsigned int subShape, unsigned short collider, bool isStatic)
{
    eCollisionInfo info;
    info.geom = geom;
    info.shape = shape;
    info.subShapeIndex = subShape;
    info.colliderIndex = collider;
    info.surfaceIndex = surface;
    info.localToWorld = m_localToWorld;
    info.checkBackfaces = (m_flags & kCheckBackfaces) != 0;
    info.countEmbedded = (m_flags & kCountEmbedded) != 0;
    if constexpr (N == 0)
    {
        // The callback takes precedence over the bins, and with neither the record goes nowhere.
        // Add's answer is not read: with 2,000 static records held, the next static one is dropped
        // while dynamic ones still find room up to 500.
        if (m_processFunction)
            m_processFunction(info, m_pProcessUser);
        else if (m_pBins)
            m_pBins->Add(info, isStatic);
    }
    else
    {
        Self().ProcessCast(info);
    }
}

template <class T, int N>
void eCollisionIterator<T, N>::TraverseWorld()
{
    const ePhysics* physics = ePhysics::Get();
    eBroadphase* broadphase = physics ? physics->GetBroadphase() : nullptr;
    if (!broadphase)
        return;
    const mVec3 reference = (m_flags & kReferencePoint) ? m_referencePoint : Self().GetQueryCentre();
    if (!(m_flags & kSkipStatic))
        WalkTree(broadphase->GetStaticCollisionGeomTree(), reference);
    // A line-of-sight hit on static geometry already answers the query, so the dynamic tree is
    // left alone.
    if (!IsLOSHit() && !(m_flags & kSkipDynamic))
        WalkTree(broadphase->GetDynamicCollisionGeomTree(), reference);
}

template <class T, int N>
void eCollisionIterator<T, N>::WalkTree(eCollisionGeomAABBTree& tree, const mVec3& reference)
{
    const auto* first = tree.GetFirstObject();
    if (!first || !tree.GetRoot())
        return;
    // Pending transforms first, so every geom is filed where it is.
    if (eWorld* world = first->GetValue().m_object.m_pGeom->GetWorld())
        world->CleanGeomNeedsUpdateList();
    // Starting as intersecting makes the walk test the root's own box; kInside here would accept
    // the whole tree untested.
    WalkTreeFrom({tree.BalancedRoot(), mVolume::kIntersecting}, reference);
}

// Walks depth first with a fixed stack and calls itself only when that stack is out of room. True
// means this subtree is finished; false means a line-of-sight hit ended the walk, and it is passed
// up through every level of recursion.
template <class T, int N>
bool eCollisionIterator<T, N>::WalkTreeFrom(const eCollisionGeomCullStackElem& start, const mVec3& reference)
{
    // Pending nodes are built in their slots: an element assembled in a
    // temporary from the child's parts and then copied in whole would be
    // read back while those parts are still being stored.
    alignas(eCollisionGeomCullStackElem) unsigned char storage[sizeof(eCollisionGeomCullStackElem) * kStackSize];
    auto* const pending = reinterpret_cast<eCollisionGeomCullStackElem*>(storage);
    int count = 0;
    new (pending + count++) eCollisionGeomCullStackElem(start);
    while (count > 0)
    {
        // Taken by value, since the children pushed below reuse this slot.
        eCollisionGeomCullStackElem e = pending[--count];
        // A node inside the query needs no test, and its children inherit that through
        // e.containment, so one full containment spares every box beneath it.
        if (e.containment != mVolume::kInside)
        {
            mBox box;
            e.iterator.GetAABB(&box);
            e.containment = Self().ContainsWorldBox(box);
            if (e.containment == mVolume::kOutside)
                continue;
        }
        for (auto o = e.iterator.FirstObject(); o; ++o)
        {
            eGeom* geom = o->m_object.m_pGeom;
            Refresh(geom);
            // Each geom starts from the node's answer and refines it with its own sphere; the copy
            // keeps that result from reaching the node's other geoms and children.
            int c = e.containment;
            if (c != mVolume::kInside)
            {
                c = Self().ContainsGeomSphere(eCollisionGeomAABBObject::GetSphere(*geom));
                if (c == mVolume::kOutside)
                    continue;
            }
            // Types are compared for equality rather than with IsA, so geoms of other classes,
            // derived ones included, are passed over.
            const cType* type = geom->GetType();
            if (type == eStaticModel::Type())
                TraverseStaticModel(geom, c);
            else if (type == eDynamicModel::Type())
                TraverseDynamicModel(geom, c);
            else
                continue;
            if (IsLOSHit())
                return false;
        }

        // Children nearer the reference point are visited first: at or above
        // the split 0, 1, 2; below it 2, 1, 0. They go straight onto the
        // stack, farthest first (a copy through a small array first would
        // be read back whole while its pieces are still being written).
        const auto* node = e.iterator.GetNode();
        const int axis = node->GetSplitAxis();
        // With axis 0, a split at 10 and a reference at 12, above is true: the loop below pushes
        // slots 2, 1, 0, and slot 0 is popped next.
        const bool above = reference[axis] >= node->GetSplitPoint()[axis];
        int n = 0;
        for (int slot = 0; slot < 3; ++slot)
            n += node->GetChild(slot) != nullptr;
        if (count + n <= kStackSize)
        {
            for (int i = 0; i < 3; ++i)
            {
                const int slot = above ? 2 - i : i;
                if (node->GetChild(slot))
                    new (pending + count++) eCollisionGeomCullStackElem{e.iterator.GetChild(slot), e.containment};
            }
        }
        else
        {
            // Out of room, so the children are walked by recursion, each call with a stack of its
            // own. The array holds them farthest first and is read backwards, which keeps the
            // order the stack would have given.
            eCollisionGeomCullStackElem children[3];
            int count = 0;
            for (int i = 0; i < 3; ++i)
                if (const auto child = e.iterator.GetChild(above ? 2 - i : i))
                    children[count++] = {child, e.containment};
            for (int i = count - 1; i >= 0; --i)
                if (!WalkTreeFrom(children[i], reference))
                    return false;
        }
    }
    return true;
}

template <class T, int N>
void eCollisionIterator<T, N>::TraverseStaticModel(eGeom* geom, int containment)
{
    if (m_flags & (kSkipStatic | kSimulatedOnly))
        return;
    const eMeshShape* mesh = static_cast<const eStaticModel*>(geom)->GetCollisionMeshShape();
    if (!mesh)
        return;
    Refresh(geom);
    TraverseMeshShape(geom, mesh, geom->GetUpdateLocalToWorld(), containment, 0, true);
}

// Serves static models and the mesh-shaped colliders of dynamic ones. A mesh that is filtered out
// gives true, so the caller goes on to its next collider.
template <class T, int N>
bool eCollisionIterator<T, N>::TraverseMeshShape(const eGeom* geom, const eMeshShape* mesh, const mOCS& frame,
                                                 int containment, unsigned short collider, bool isStatic)
{
    if (m_flags & kSimulatedOnly)
        return true;
    if (mesh->m_nodes.GetSize() == 0)
        return true;
    // Node 0 is the root, so a root mask without a wanted bit rules out the whole model before its
    // frame is set.
    if (isStatic && !(NodeMask(MaskedModel(geom), 0) & m_collisionMask))
        return true;
    Self().SetLocalToWorld(frame);
    if (containment == mVolume::kInside)
    {
        // The whole model is inside: every passing tri-list, in order.
        for (int i = 0; i < mesh->m_triLists.GetSize(); ++i)
        {
            const int surface = mesh->m_triLists[i].surface;
            if (PassesSurface(geom, surface, isStatic))
                ProcessCollisionInfo(geom, mesh, static_cast<unsigned short>(surface), static_cast<unsigned>(i),
                                     collider, isStatic);
        }
        return !IsLOSHit();
    }
    return WalkMeshFrom(geom, mesh, {0, containment}, collider, isStatic);
}

template <class T, int N>
bool eCollisionIterator<T, N>::WalkMeshFrom(const eGeom* geom, const eMeshShape* mesh,
                                            const eMeshShapeCullStackElem& start, unsigned short collider,
                                            bool isStatic)
{
    // Read once: which model's node masks apply (none unless static).
    const eStaticModel* masked = isStatic ? MaskedModel(geom) : nullptr;
    const eMeshShapeNode* nodes = mesh->m_nodes.GetData();
    const mBox* boxes = mesh->m_boxes.GetData();
    // A plain array and count: the count stays in a register, where writes
    // to a byte store would make it be read back after every push.
    eMeshShapeCullStackElem pending[kStackSize];
    int count = 0;
    pending[count++] = start;
    while (count > 0)
    {
        eMeshShapeCullStackElem e = pending[--count];
        // A node with no wanted bit takes its whole subtree with it, before any box is tested.
        if (isStatic && !(NodeMask(masked, e.node) & m_collisionMask))
            continue;
        const eMeshShapeNode& node = nodes[e.node];
        if (e.containment != mVolume::kInside)
        {
            e.containment = Self().ContainsLocalBox(boxes[node.box]);
            if (e.containment == mVolume::kOutside)
                continue;
        }
        if (!node.IsLeaf())
        {
            // Children follow one another from the first index; the last
            // pushed is visited first.
            const int first = static_cast<int>(node.GetIndex());
            const int n = node.GetChildCount();
            // Children 4, 5 and 6 are pushed in that order, so 6 is visited first; the recursive
            // branch counts down 6, 5, 4 to match.
            if (count + n <= kStackSize)
            {
                for (int i = 0; i < n; ++i)
                    pending[count++] = {first + i, e.containment};
            }
            else
            {
                for (int i = n - 1; i >= 0; --i)
                    if (!WalkMeshFrom(geom, mesh, {first + i, e.containment}, collider, isStatic))
                        return false;
            }
            continue;
        }
        // The leaf stores only the index of its first list. With index 5 and the last-of-leaf mark
        // on list 7, lists 5, 6 and 7 are visited; the size bound ends the loop if no mark is met.
        for (int i = static_cast<int>(node.GetIndex()); i < mesh->m_triLists.GetSize(); ++i)
        {
            // Both tests must pass; the box goes first as the cheaper one.
            const eMeshShapeTriList& list = mesh->m_triLists[i];
            if ((e.containment == mVolume::kInside || Self().ContainsLocalBox(boxes[list.box]) != mVolume::kOutside) &&
                PassesSurface(geom, list.surface, isStatic))
            {
                ProcessCollisionInfo(geom, mesh, list.surface, static_cast<unsigned>(i), collider, isStatic);
                if (IsLOSHit())
                    return false;
            }
            // Checked for refused lists too, as the end mark may sit on a list that failed the
            // tests.
            if (list.IsLastOfLeaf())
                break;
        }
    }
    return true;
}

template <class T, int N>
void eCollisionIterator<T, N>::TraverseDynamicModel(eGeom* geom, int containment)
{
    if (m_flags & kSkipDynamic)
        return;
    const eDynamicModel* model = static_cast<const eDynamicModel*>(geom);
    int ignoredCollider = -1;
    if (m_ignore.IsGeomIgnored(model, &ignoredCollider) || !model->HasMesh())
        return;
    const eRigidBodyState* bodies = model->GetColliderState();
    for (int i = 0; i < model->GetNumColliderStates(); ++i)
    {
        const eRigidBodyState& body = bodies[i];
        const uint32_t flags = body.GetFlags();
        const bool simulated = (flags & eRigidBodyState::kFlagSimulated) != 0;
        // These tests concern the body as a whole and come before its frame is asked for; a
        // collider that passes still has its surfaces checked one by one below. ignoredCollider is
        // -1, which no i equals, unless a single collider is ignored. m_bodyMask is held against
        // simulated bodies only.
        if (!body.m_pShape || !(m_collisionMask & body.m_cachedMaskBits) ||
            ((m_flags & kIgnoreSoft) && !body.HasCachedHardSurface()) || i == ignoredCollider ||
            ((m_flags & kSimulatedOnly) && !simulated) ||
            ((m_flags & kApplyBodyMask) && simulated && !(m_bodyMask & body.m_collisionMask)) ||
            (flags & eRigidBodyState::kFlagNoCollide))
            continue;
        const unsigned short collider = static_cast<unsigned short>(i);
        mOCS frame;
        model->GetColliderToWorld(i, &frame);
        const eShape* shape = body.m_pShape;
        if (shape->GetType() == eMeshShape::Type())
        {
            if (!TraverseMeshShape(geom, static_cast<const eMeshShape*>(shape), frame, containment, collider, false))
                return;
            continue;
        }
        // One frame serves all sub-shapes: the record names the whole shape plus the index j, and
        // a sub-shape's own offset goes into the box test alone.
        Self().SetLocalToWorld(frame);
        for (int j = 0; j < shape->GetNumSubShapes(); ++j)
        {
            const eShape* sub = shape->GetSubShape(j);
            const int surface = sub->GetSurface();
            if (!PassesSurface(geom, surface, false))
                continue;
            if (containment != mVolume::kInside)
            {
                mOCS subFrame = frame;
                if (sub->IsSubShape())
                    subFrame.Xform(sub->m_localFrame, frame);
                mBox box;
                sub->GetAABB(&box, subFrame);
                if (Self().ContainsWorldBox(box) == mVolume::kOutside)
                    continue;
            }
            ProcessCollisionInfo(geom, shape, static_cast<unsigned short>(surface), static_cast<unsigned>(j), collider,
                                 false);
            if (IsLOSHit())
                return;
        }
    }
}

template <class T, int N>
void eCollisionIterator<T, N>::TraverseBins()
{
    if (!m_pBins)
        return;
    if (!(m_flags & kSkipStatic))
    {
        for (int i = 0; i < m_pBins->GetNumStatic(); ++i)
        {
            const eCollisionInfo& e = m_pBins->GetStatic(i);
            Self().SetLocalToWorld(e.localToWorld);
            // The record is built anew, so checkBackfaces and countEmbedded come from this query's
            // flags and not from the stored ones. Only the skip flags filter here; no mask, soft
            // or ignore test is made.
            ProcessCollisionInfo(e.geom, e.shape, e.surfaceIndex, e.subShapeIndex, e.colliderIndex, true);
        }
    }
    if (!(m_flags & kSkipDynamic))
    {
        for (int i = 0; i < m_pBins->GetNumDynamic(); ++i)
        {
            const eCollisionInfo& e = m_pBins->GetDynamic(i);
            Self().SetLocalToWorld(e.localToWorld);
            ProcessCollisionInfo(e.geom, e.shape, e.surfaceIndex, e.subShapeIndex, e.colliderIndex, false);
        }
    }
}

template <class T, int N>
void eCollisionIterator<T, N>::TraverseRigidBodyPairs()
{
    eRigidBodyState* body = m_pRigidBody;
    // Without a body, pairs or a filled box there is nothing to walk. Past this point m_pRigidBody
    // is not null, which TraverseDynamicPair relies on.
    if (!body || !body->m_pPairs || body->m_box.IsEmpty())
        return;
    const eCollisionPair* first = body->m_pPairs;
    const eCollisionPair* pair = first;
    do
    {
        // The body can stand on either side of a pair. With the body as A and no B, the pair is
        // one against static geometry; otherwise the partner is the opposite side.
        const bool bodyIsA = pair->m_pBodyA == body;
        bool go = true;
        if (bodyIsA && !pair->m_pBodyB)
        {
            if (!(m_flags & kSkipStatic))
                go = TraverseStaticPair(*pair);
        }
        else
        {
            eRigidBodyState* partner = bodyIsA ? pair->m_pBodyB : pair->m_pBodyA;
            if (!(m_flags & kSkipDynamic) && partner && !(partner->GetFlags() & eRigidBodyState::kFlagIgnoreSide))
                go = TraverseDynamicPair(*pair, partner, bodyIsA);
        }
        if (!go)
            return;
        // The list may close into a ring, so the walk ends on coming back to the first pair as
        // well as on null.
        pair = body->NextPair(pair);
    } while (pair && pair != first);
}

template <class T, int N>
bool eCollisionIterator<T, N>::TraverseStaticPair(const eCollisionPair& pair)
{
    eStaticModel* geom = const_cast<eStaticModel*>(pair.m_pStaticGeom);
    const eShape* shape = pair.m_pStaticShape;
    // Static pairs are followed for mesh shapes only, with m_subShapeB as the tri-list index. An
    // index past the end skips the pair and lets the walk go on.
    if (!geom || !shape || shape->GetType() != eMeshShape::Type())
        return true;
    const eMeshShape* mesh = static_cast<const eMeshShape*>(shape);
    const int list = static_cast<int>(pair.m_subShapeB);
    if (list >= mesh->m_triLists.GetSize())
        return true;
    Refresh(geom);
    Self().SetLocalToWorld(geom->GetUpdateLocalToWorld());
    mBox box;
    // An identity frame gives the box in the shape's own space, as ContainsLocalBox needs. It
    // covers the whole mesh, not just the paired tri-list.
    shape->GetAABB(&box, mOCS::Identity());
    if (Self().ContainsLocalBox(box) == mVolume::kOutside)
        return true;
    const unsigned short surface = mesh->m_triLists[list].surface;
    // PassesSurface is not used, so m_collisionMask and m_ignoreMask have no say over static
    // pairs.
    if (!PassesSoft(geom, surface))
        return true;
    ProcessCollisionInfo(geom, mesh, surface, static_cast<unsigned>(list), 0, true);
    return !IsLOSHit();
}

template <class T, int N>
bool eCollisionIterator<T, N>::TraverseDynamicPair(const eCollisionPair& pair, eRigidBodyState* partner, bool bodyIsA)
{
    const eDynamicModel* geom = partner->m_pModel;
    const eShape* shape = partner->m_pShape;
    if (!geom || !shape)
        return true;
    // The index must come from the partner's side: m_subShapeB when the body is A, m_subShapeA
    // when it is B. The whole-mesh flag is heeded only in the first case.
    const uint32_t sub = bodyIsA ? pair.m_subShapeB : pair.m_subShapeA;
    const bool wholeMesh = bodyIsA && (pair.m_flags & eCollisionPair::kFlagWholeMesh);
    Self().SetLocalToWorld(partner->GetLocalToWorld());
    mBox box;
    shape->GetAABB(&box, mOCS::Identity());
    if (Self().ContainsLocalBox(box) == mVolume::kOutside)
        return true;
    int ignoredCollider = -1;
    if (m_ignore.IsGeomIgnored(geom, &ignoredCollider) || partner->m_colliderIndex == ignoredCollider)
        return true;
    const unsigned short collider = partner->m_colliderIndex;
    if (partner->GetFlags() & eRigidBodyState::kFlagMeshShape)
    {
        if (shape->GetType() != eMeshShape::Type())
            return true;
        const eMeshShape* mesh = static_cast<const eMeshShape*>(shape);
        // A whole-mesh pair names no single list, so each one is tested by its own box and against
        // the mask of the body, m_pRigidBody->m_collisionMask, rather than the query's
        // m_collisionMask.
        if (wholeMesh)
        {
            for (int i = 0; i < mesh->m_triLists.GetSize(); ++i)
            {
                const eMeshShapeTriList& list = mesh->m_triLists[i];
                const eCollisionMask* mask = eCollisionMask::Resolve(geom->GetCollisionMask(list.surface));
                if (!mask || !(mask->GetBits() & m_pRigidBody->m_collisionMask) || !PassesSoft(geom, list.surface) ||
                    Self().ContainsLocalBox(mesh->m_boxes[static_cast<int>(list.box)]) == mVolume::kOutside)
                    continue;
                ProcessCollisionInfo(geom, mesh, list.surface, static_cast<unsigned>(i), collider, false);
                if (IsLOSHit())
                    return false;
            }
            return true;
        }
        if (sub >= static_cast<uint32_t>(mesh->m_triLists.GetSize()))
            return true;
        const unsigned short surface = mesh->m_triLists[static_cast<int>(sub)].surface;
        if (PassesSoft(geom, surface))
            ProcessCollisionInfo(geom, mesh, surface, sub, collider, false);
        return !IsLOSHit();
    }
    if (sub >= static_cast<uint32_t>(shape->GetNumSubShapes()))
        return true;
    const int surface = shape->GetSubShape(static_cast<int>(sub))->GetSurface();
    // The body's ignore mask counts only under kPairsIgnoreMask and against simulated partners. A
    // surface whose mask does not resolve is kept here, whereas PassesSurface refuses it.
    if ((m_flags & kPairsIgnoreMask) && (partner->GetFlags() & eRigidBodyState::kFlagSimulated))
    {
        const eCollisionMask* mask = eCollisionMask::Resolve(geom->GetCollisionMask(surface));
        if (mask && (mask->GetBits() & m_pRigidBody->m_ignoreMask))
            return true;
    }
    if (PassesSoft(geom, surface))
        ProcessCollisionInfo(geom, shape, static_cast<unsigned short>(surface), sub, collider, false);
    return !IsLOSHit();
}

// The template bodies are in this source file, so each iterator type needs its line here for other
// files to link against them. The number is N: 0 for the culls that collect records, 1 for the
// casts that act on each at once.
template class eCollisionIterator<eBoxCullCollisionIterator, 0>;
template class eCollisionIterator<eRayCollisionIterator, 1>;
template class eCollisionIterator<eSphereCollisionIterator, 1>;
template class eCollisionIterator<eSphereCullCollisionIterator, 0>;

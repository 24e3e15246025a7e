#include "engine/physics/eBroadphase.h"

#include "core/cRing.h"
#include "core/cStack.h"

#include <utility>
#include "engine/collision/eShape.h"
#include "engine/geom/eStaticModel.h"
#include "engine/physics/eBoxCullCollisionIterator.h"
#include "engine/physics/eCollisionInfo.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"

namespace
{
using B = eRigidBodyState;
using PairRing = cRing<eCollisionPair, &eCollisionPair::m_pRingNext, &eCollisionPair::m_pRingPrev>;
using NodeIterator = eRigidBodyStateAABBTree::eNodeIterator;

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// The links of a pair in one body's list: its A links when the body is its
// A, else its B links.
eCollisionPair*& NextIn(eCollisionPair* pair, const eRigidBodyState* body)
{
    return pair->m_pBodyA == body ? pair->m_pNextA : pair->m_pNextB;
}
eCollisionPair*& PrevIn(eCollisionPair* pair, const eRigidBodyState* body)
{
    return pair->m_pBodyA == body ? pair->m_pPrevA : pair->m_pPrevB;
}

// Appends the pair at the tail of the body's list.
void AppendToBody(eRigidBodyState* body, eCollisionPair* pair)
{
    eCollisionPair* head = body->m_pPairs;
    if (!head)
    {
        body->m_pPairs = pair;
        NextIn(pair, body) = pair;
        PrevIn(pair, body) = pair;
        return;
    }
    eCollisionPair* tail = PrevIn(head, body);
    NextIn(pair, body) = head;
    PrevIn(pair, body) = tail;
    NextIn(tail, body) = pair;
    PrevIn(head, body) = pair;
}

void UnlinkFromBody(eRigidBodyState* body, eCollisionPair* pair)
{
    eCollisionPair*& next = NextIn(pair, body);
    eCollisionPair*& prev = PrevIn(pair, body);
    if (!next)
        return;
    if (next == pair)
        body->m_pPairs = nullptr;
    else
    {
        NextIn(prev, body) = next;
        PrevIn(next, body) = prev;
        if (body->m_pPairs == pair)
            body->m_pPairs = next;
    }
    next = nullptr;
    prev = nullptr;
}

// Boxes that touch overlap.
inline bool Overlap(const mBox& a, const mBox& b)
{
    return !(b.max.x < a.min.x || b.min.x > a.max.x || b.max.y < a.min.y || b.min.y > a.max.y ||
             b.max.z < a.min.z || b.min.z > a.max.z);
}

int NumSubShapes(const eRigidBodyState* body)
{
    return body->m_pShape ? body->m_pShape->GetNumSubShapes() : 0;
}

bool PhysicsEnabled()
{
    const ePhysics* physics = ePhysics::Get();
    return physics && physics->IsEnabled();
}

// One pending node of a walk of the body tree.
struct eBroadphaseCullStackElem
{
    NodeIterator node;
    int containment = 0;
};

struct eBroadphaseProcessData
{
    eBroadphase* broadphase;
    eRigidBodyState* body;
};
} // namespace

bool eBroadphase::ePairKey::Less(const eCollisionPair& x, const eCollisionPair& y)
{
    if (x.m_pBodyA != y.m_pBodyA)
        return Address(x.m_pBodyA) < Address(y.m_pBodyA);
    if (x.m_pBodyB != y.m_pBodyB)
        return Address(x.m_pBodyB) < Address(y.m_pBodyB);
    if (x.m_pStaticGeom != y.m_pStaticGeom)
        return Address(x.m_pStaticGeom) < Address(y.m_pStaticGeom);
    if (x.m_subShapeA != y.m_subShapeA)
        return x.m_subShapeA < y.m_subShapeA;
    return x.m_subShapeB < y.m_subShapeB;
}

eBroadphase::~eBroadphase()
{
    for (ePairSet::cEntry* e = m_pairs.GetFirst(); e; e = ePairSet::GetNext(e))
        e->GetValue().RemoveContacts();
    m_pairs.RemoveAll();
}

void eBroadphase::CheckRigidBody(eRigidBodyState* body)
{
    if (!PhysicsEnabled() || (body->m_flags & B::kFlagNoCollision))
        return;
    const bool belongs = body->m_cachedMaskBits != 0 ||
                         ((body->m_flags & B::kFlagSimulated) && body->m_collisionMask != 0);
    const bool inTree = (body->m_flags & B::kFlagInBroadphase) != 0;
    if (inTree && !belongs)
    {
        body->m_flags &= ~B::kFlagInBroadphase;
        m_aabbTree.RemoveObject(eRigidBodyStateAABBObject(body), true);
        RemovePairs(body);
        body->InvalidatePairs();
    }
    else if (!inTree && belongs)
    {
        // AddObject places a new record from the root, and re-files a body
        // the tree already holds.
        if (!m_aabbTree.AddObject(eRigidBodyStateAABBObject(body), true))
            return;
        body->m_flags |= B::kFlagInBroadphase;
        UpdatePairs(body);
    }
}

void eBroadphase::RemoveRigidBody(eRigidBodyState* body)
{
    if (!PhysicsEnabled() || (body->m_flags & B::kFlagNoCollision))
        return;
    body->m_flags &= ~B::kFlagInBroadphase;
    m_aabbTree.RemoveObject(eRigidBodyStateAABBObject(body), true);
    RemovePairs(body);
    body->InvalidatePairs();
}

void eBroadphase::UpdateRigidBody(eRigidBodyState* body)
{
    if (!(body->m_flags & B::kFlagInBroadphase))
        return;
    m_aabbTree.UpdateObject(eRigidBodyStateAABBObject(body));
    UpdatePairs(body);
}

void eBroadphase::MarkPairsUnvisited(eRigidBodyState* body)
{
    eCollisionPair* head = body->m_pPairs;
    if (!head)
        return;
    eCollisionPair* pair = head;
    do
    {
        pair->m_flags |= eCollisionPair::kFlagUnvisited;
        pair = NextIn(pair, body);
    } while (pair != head);
}

void eBroadphase::UpdatePairs(eRigidBodyState* body)
{
    mBox box;
    eRigidBodyStateAABBObject(body).GetAABB(&box);
    MarkPairsUnvisited(body);

    if (const NodeIterator root = m_aabbTree.BalancedRoot())
        WalkBodies(body, box, root, mVolume::kIntersecting);

    eBroadphaseProcessData data{this, body};
    eBoxCullCollisionIterator cull(body->GetPosition(), body->m_collisionMask, 0, 0,
                                   eBoxCullCollisionIterator::kSkipDynamic, nullptr, box);
    cull.SetProcessFunction(&eBroadphase::StaticInfoProcessFunction, &data);
    cull.Traverse();

    RemoveUnvisitedPairs(body);
}

void eBroadphase::WalkBodies(eRigidBodyState* body, const mBox& box, NodeIterator start, int containment)
{
    cStack<eBroadphaseCullStackElem, kWalkStack> stack;
    stack.Push({start, containment});
    const int subShapes = NumSubShapes(body);
    eBroadphaseCullStackElem e;
    while (stack.Pop(&e))
    {
        if (e.containment != mVolume::kInside)
        {
            mBox nodeBox;
            e.node.GetAABB(&nodeBox);
            e.containment = box.Contains(nodeBox);
            if (e.containment == mVolume::kOutside)
                continue;
        }
        for (auto it = e.node.FirstObject(); it; ++it)
        {
            eRigidBodyState* other = it->m_object.m_pBody;
            if (other == body)
                continue;
            mBox otherBox;
            it->m_object.GetAABB(&otherBox);
            if (!Overlap(box, otherBox))
                continue;
            const int otherSubShapes = NumSubShapes(other);
            for (int i = 0; i < subShapes; ++i)
                for (int j = 0; j < otherSubShapes; ++j)
                    AddDynamicPair(body, other, static_cast<unsigned>(i), static_cast<unsigned>(j));
        }
        for (int slot = 0; slot < e.node.GetNumChildren(); ++slot)
        {
            const NodeIterator child = e.node.GetChild(slot);
            // A tree deeper than the stack goes on in a walk of its own.
            if (child && !stack.Push({child, e.containment}))
                WalkBodies(body, box, child, e.containment);
        }
    }
}

void eBroadphase::StaticInfoProcessFunction(const eCollisionInfo& info, void* user)
{
    const eBroadphaseProcessData* data = static_cast<const eBroadphaseProcessData*>(user);
    // Dynamic geometry is skipped, so every piece belongs to a static model.
    const eStaticModel* geom = static_cast<const eStaticModel*>(info.geom);
    const int subShapes = NumSubShapes(data->body);
    for (int i = 0; i < subShapes; ++i)
        data->broadphase->AddStaticPair(data->body, static_cast<unsigned>(i), geom, info.shape, info.subShapeIndex);
}

void eBroadphase::AddDynamicPair(eRigidBodyState* a, eRigidBodyState* b, unsigned subA, unsigned subB)
{
    if (Address(a) > Address(b))
    {
        std::swap(a, b);
        std::swap(subA, subB);
    }
    eCollisionPair candidate(a, b, subA, subB);
    if (candidate.HasMeshShape())
    {
        AddMeshShapePairs(a, b, subA, subB);
        return;
    }
    if (candidate.CanCollide())
        KeepPair(candidate, true);
}

void eBroadphase::AddMeshShapePairs(eRigidBodyState* a, eRigidBodyState* b, unsigned subA, unsigned subB)
{
    eCollisionPair candidate;
    if (a->m_flags & B::kFlagMeshShape)
        candidate = eCollisionPair(b, a, subB, 0);
    else if (b->m_flags & B::kFlagMeshShape)
        candidate = eCollisionPair(a, b, subA, 0);
    else
        return;
    candidate.m_flags |= eCollisionPair::kFlagWholeMesh;
    if (candidate.CanCollide())
        KeepPair(candidate, false);
}

void eBroadphase::AddStaticPair(eRigidBodyState* body, unsigned subA, const eStaticModel* geom, const eShape* shape,
                                unsigned subB)
{
    eCollisionPair candidate(body, subA, geom, shape, subB);
    if (candidate.CanCollide())
        KeepPair(candidate, true);
}

void eBroadphase::KeepPair(const eCollisionPair& candidate, bool copySoft)
{
    if (ePairSet::cEntry* found = m_pairs.Find(candidate))
    {
        eCollisionPair& stored = found->GetValue();
        if (copySoft)
            stored.m_flags = static_cast<uint16_t>((stored.m_flags & ~eCollisionPair::kFlagSoft) |
                                                   (candidate.m_flags & eCollisionPair::kFlagSoft));
        stored.m_flags &= ~eCollisionPair::kFlagUnvisited;
        return;
    }
    ePairSet::cEntry* added = m_pairs.Add(candidate);
    if (!added)
        return;
    eCollisionPair* pair = &added->GetValue();
    AppendToBody(pair->m_pBodyA, pair);
    if (pair->m_pBodyB)
        AppendToBody(pair->m_pBodyB, pair);
    LinkPair(pair);
}

void eBroadphase::DeletePair(eCollisionPair* pair)
{
    UnlinkFromBody(pair->m_pBodyA, pair);
    if (pair->m_pBodyB)
        UnlinkFromBody(pair->m_pBodyB, pair);
    pair->RemoveContacts();
    UnlinkPair(pair);
    if (ePairSet::cEntry* e = m_pairs.Find(*pair))
        m_pairs.Remove(e);
}

void eBroadphase::RemoveUnvisitedPairs(eRigidBodyState* body)
{
    eCollisionPair* collected[kMaxRemovalPass];
    int count;
    do
    {
        count = 0;
        eCollisionPair* head = body->m_pPairs;
        eCollisionPair* pair = head;
        while (pair && count < kMaxRemovalPass)
        {
            if (pair->m_flags & eCollisionPair::kFlagUnvisited)
                collected[count++] = pair;
            pair = NextIn(pair, body);
            if (pair == head)
                break;
        }
        for (int i = 0; i < count; ++i)
            DeletePair(collected[i]);
    } while (count == kMaxRemovalPass);
}

void eBroadphase::RemovePairs(eRigidBodyState* body)
{
    while (eCollisionPair* pair = body->m_pPairs)
        DeletePair(pair);
}

void eBroadphase::RemoveGeomPairs(eGeom* geom)
{
    if (!geom || !geom->IsA(eStaticModel::Type()))
        return;
    eCollisionPair* collected[kMaxRemovalPass];
    int count;
    do
    {
        count = 0;
        for (eCollisionPair* head : {m_pActivePairs, m_pSleepingPairs})
        {
            eCollisionPair* pair = head;
            while (pair && count < kMaxRemovalPass)
            {
                if (pair->m_pStaticGeom == geom)
                    collected[count++] = pair;
                pair = pair->m_pRingNext;
                if (pair == head)
                    break;
            }
        }
        for (int i = 0; i < count; ++i)
            DeletePair(collected[i]);
    } while (count == kMaxRemovalPass);
}

void eBroadphase::RemoveAllPairs()
{
    // Every body of the tree, in the order of its record map.
    using Map = eRigidBodyStateAABBTree::Map;
    for (const Map::cEntry* e = m_aabbTree.GetFirstObject(); e; e = Map::GetNext(e))
    {
        eRigidBodyState* body = e->GetValue().m_object.m_pBody;
        RemovePairs(body);
        body->InvalidatePairs();
    }
}

void eBroadphase::UnlinkPair(eCollisionPair* pair)
{
    PairRing::Unlink((pair->m_flags & eCollisionPair::kFlagInSleepingRing) ? m_pSleepingPairs : m_pActivePairs, pair);
}

void eBroadphase::LinkPair(eCollisionPair* pair)
{
    const eRigidBodyState* a = pair->m_pBodyA;
    const eRigidBodyState* b = pair->m_pBodyB;
    const bool sleeping = a->CheckFlags(B::kFlagAsleep) && (!b || b->CheckFlags(B::kFlagAsleep));
    if (sleeping)
        pair->m_flags |= eCollisionPair::kFlagInSleepingRing;
    else
        pair->m_flags &= ~eCollisionPair::kFlagInSleepingRing;
    PairRing::Append(sleeping ? m_pSleepingPairs : m_pActivePairs, pair);
}

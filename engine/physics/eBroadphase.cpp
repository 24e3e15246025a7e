#include "engine/physics/eBroadphase.h"

#include "core/cRing.h"

#include <utility>
#include <xmmintrin.h>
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

// Box tests on whole 16-byte rows: lanes 0-2 hold x, y and z; the fourth
// word of a vector is no component and its lane is ignored.
struct eQueryBox
{
    explicit eQueryBox(const mBox& box) : min(_mm_load_ps(&box.min.x)), max(_mm_load_ps(&box.max.x)) {}
    __m128 min, max;
};
constexpr int kXYZ = 7;

// Boxes that touch overlap.
inline bool Overlap(const eQueryBox& q, const mBox& b)
{
    const __m128 bmin = _mm_load_ps(&b.min.x);
    const __m128 bmax = _mm_load_ps(&b.max.x);
    return (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(bmax, q.min), _mm_cmpgt_ps(bmin, q.max))) & kXYZ) == 0;
}

// The node box against the query box, as mBox::Contains answers it: outside,
// intersecting, or wholly inside the query box. No branch: the walk asks
// this of every node it reaches and the answers follow no pattern.
static_assert(mVolume::kOutside == 0 && mVolume::kInside == mVolume::kIntersecting + 1);
inline int Containment(const eQueryBox& q, const mBox& node)
{
    const __m128 nmin = _mm_load_ps(&node.min.x);
    const __m128 nmax = _mm_load_ps(&node.max.x);
    const int apart = _mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(nmax, q.min), _mm_cmpgt_ps(nmin, q.max))) & kXYZ;
    const int within = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(nmin, q.min), _mm_cmple_ps(nmax, q.max))) & kXYZ;
    return (apart == 0) * (mVolume::kIntersecting + (within == kXYZ));
}

// Asks for a node's memory ahead of the walk: the walk reaches a node's
// children one level after reaching the node, and reads every line of them.
// A null node asks for nothing that matters (a prefetch never faults); the
// addresses are formed as integers, so no null pointer is offset.
inline void Prefetch(const void* node)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(node);
    __builtin_prefetch(reinterpret_cast<const void*>(p));
    __builtin_prefetch(reinterpret_cast<const void*>(p + 64));
    __builtin_prefetch(reinterpret_cast<const void*>(p + sizeof(eRigidBodyStateAABBTree::Node) - 1));
}

// A body's box as its tree record gives it.
inline const mBox& BodyBox(eRigidBodyState* body)
{
    if (body->m_box.IsEmpty())
        body->UpdateAABB(false);
    return body->m_box;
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
    {
        Node* node = root.GetNode();
        node->Refresh();
        const int contained = Containment(eQueryBox(box), node->GetBox());
        if (contained != mVolume::kOutside)
            WalkBodies(body, box, node, contained);
    }

    eBroadphaseProcessData data{this, body};
    eBoxCullCollisionIterator cull(body->GetPosition(), body->m_collisionMask, 0, 0,
                                   eBoxCullCollisionIterator::kSkipDynamic, nullptr, box);
    cull.SetProcessFunction(&eBroadphase::StaticInfoProcessFunction, &data);
    cull.Traverse();

    RemoveUnvisitedPairs(body);
}

void eBroadphase::WalkBodies(eRigidBodyState* body, const mBox& box, Node* start, int containment)
{
    // The walk runs for every body every step, so it works on raw nodes
    // with a stack that is never cleared. A child is balanced as it is
    // reached, as a balancing walk does. Under a node the query box only
    // meets, each child is refreshed and tested as it is reached and goes
    // on the stack only when the box reaches it; under a node wholly inside
    // the box every child is taken as it is. Children go on the stack in
    // slot order, so they are visited above, below, then straddling.
    struct Pending
    {
        Node* node;
        int containment;
    };
    Pending stack[kWalkStack];
    int count = 0;
    stack[count++] = {start, containment};
    const eQueryBox query(box);
    const int subShapes = NumSubShapes(body);
    while (count > 0)
    {
        --count;
        Node* const node = stack[count].node;
        const int contained = stack[count].containment;
        if (Record* const first = node->GetFirstObject())
        {
            Record* r = first;
            do
            {
                eRigidBodyState* other = r->m_object.m_pBody;
                if (other != body && Overlap(query, BodyBox(other)))
                {
                    const int otherSubShapes = NumSubShapes(other);
                    for (int i = 0; i < subShapes; ++i)
                        for (int j = 0; j < otherSubShapes; ++j)
                            AddDynamicPair(body, other, static_cast<unsigned>(i), static_cast<unsigned>(j));
                }
                r = r->m_pNext;
            } while (r != first);
        }
        if (!node->IsSplit())
            continue;
        for (int slot = 0; slot < Node::kNumChildren; ++slot)
        {
            Node* const child = node->GetChild(slot);
            if (!child)
                continue;
            child->Balance();
            Prefetch(child->GetChild(0));
            Prefetch(child->GetChild(1));
            Prefetch(child->GetChild(2));
            int reached = mVolume::kInside;
            if (contained != mVolume::kInside)
            {
                child->Refresh();
                reached = Containment(query, child->GetBox());
            }
            if (count < kWalkStack)
            {
                // Written always, kept only when the box reaches the child.
                stack[count] = {child, reached};
                count += reached != mVolume::kOutside ? 1 : 0;
            }
            else if (reached != mVolume::kOutside) // deeper than the stack: a walk of its own
                WalkBodies(body, box, child, reached);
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

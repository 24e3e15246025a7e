#pragma once
// The engine's spatial index of objects that move, appear and disappear at
// run time: a loose ternary tree of axis-aligned boxes. A split node has a
// plane on one axis and up to three children: 0 for objects that straddle
// the plane, 1 for those wholly below it, 2 for those wholly above. An object
// whose box holds more than an eighth of a node's volume stays in that node.
//
// Adding and moving an object costs one descent through nodes that are
// already split; a node is split only later, when a balancing traversal (a
// query walking from BalancedRoot) reaches it holding more than N objects.
// Node boxes grow at once but are recomputed lazily: a node whose box may be
// too large or too small has its extents-valid flag clear and is refreshed
// the next time its box is read.
//
// A map from object to record (a red-black tree whose entries never move)
// finds an object's record in logarithmic time; the record is linked into
// the ring of the node that holds it.
//
// Parameters:
//   Object     a small value naming the indexed thing, with
//                void GetAABB(mBox*) const   its current box
//                bool operator<(const Object&) const
//   NodePolicy eDynamicAABBTreeDefaultNode<Object, N>: N is the capacity
//   Allocator  a stateless class with static Malloc(size, alignment) and
//              Free(p) (null ignored); nodes are 16-byte aligned, map
//              entries aligned for the pointers they hold
//
// The tree has no lock: a balancing traversal modifies it, so a traversal
// must never overlap another traversal or a change of the same tree.
#include "core/cRedBlackTree.h"
#include "math/mBox.h"

#include <cstdint>
#include <memory>
#include <new>

template <class Object, int Capacity>
struct eDynamicAABBTreeDefaultNode
{
    static constexpr int N = Capacity;
    // 0: a node splits once. Otherwise a split node is split anew (its whole
    // subtree gathered into it and split at the mean of all its objects)
    // when a balancing traversal reaches it holding at least this many
    // objects below it and twice as many as when it was last split: an index
    // filled a little at a time between queries then stays as shallow as one
    // split after the fill, and trees of fewer objects never change shape.
    static constexpr unsigned kResplitMin = 0;
};

template <class Object, class NodePolicy, class Allocator>
class eDynamicAABBTree;
template <class Object, class NodePolicy, class Allocator>
class eDynamicAABBTreeNode;

// One object's record: the object, the node that holds it (null while in
// none) and its links in that node's ring.
template <class Object, class Node>
struct eDynamicAABBTreeNodeObject
{
    Object m_object;
    Node* m_pNode = nullptr;
    eDynamicAABBTreeNodeObject* m_pNext = nullptr;
    eDynamicAABBTreeNodeObject* m_pPrev = nullptr;

    void GetAABB(mBox* box) const { m_object.GetAABB(box); }
};

template <class Object, class NodePolicy, class Allocator>
class alignas(16) eDynamicAABBTreeNode
{
public:
    using Node = eDynamicAABBTreeNode;
    using Record = eDynamicAABBTreeNodeObject<Object, Node>;
    static constexpr int N = NodePolicy::N;
    static constexpr int kNumChildren = 3;
    static constexpr bool kResplit = NodePolicy::kResplitMin > 0;

    explicit eDynamicAABBTreeNode(Node* parent) : m_pParent(parent)
    {
        m_box.SetEmpty();
        m_splitPoint = mVec3::Zero();
    }
    // Frees the children's subtrees (records are never freed here).
    ~eDynamicAABBTreeNode()
    {
        for (Node*& child : m_pChildren)
        {
            DeleteNode(child);
            child = nullptr;
        }
    }
    eDynamicAABBTreeNode(const eDynamicAABBTreeNode&) = delete;
    eDynamicAABBTreeNode& operator=(const eDynamicAABBTreeNode&) = delete;

    // A new empty node from the allocator; null when it has no memory.
    static Node* Allocate(Node* parent)
    {
        void* memory = Allocator::Malloc(sizeof(Node), 16);
        return memory ? new (memory) Node(parent) : nullptr;
    }
    // Frees a node and every node below it, children before their parent,
    // without recursion.
    static void DeleteNode(Node* node)
    {
        if (!node)
            return;
        Node* n = node;
        while (n)
        {
            Node* child = nullptr;
            for (Node*& c : n->m_pChildren)
            {
                if (c)
                {
                    child = c;
                    c = nullptr;
                    break;
                }
            }
            if (child)
            {
                n = child;
                continue;
            }
            Node* parent = n == node ? nullptr : n->m_pParent;
            n->~Node();
            Allocator::Free(n);
            n = parent;
        }
    }

    const mBox& GetBox() const { return m_box; }
    const mVec3& GetSplitPoint() const { return m_splitPoint; }
    int GetSplitAxis() const { return m_nSplitAxis; }
    Node* GetParent() const { return m_pParent; }
    Node* GetChild(int slot) const { return m_pChildren[slot]; }
    Record* GetFirstObject() const { return m_pObjects; }
    int GetNumObjects() const { return m_nObjects; }
    bool IsSplit() const { return m_bSplit; }
    bool AreExtentsValid() const { return m_bExtentsValid; }
    int GetNumChildren() const
    {
        return (m_pChildren[0] ? 1 : 0) + (m_pChildren[1] ? 1 : 0) + (m_pChildren[2] ? 1 : 0);
    }

    // Appends the record at the tail of the ring and makes this node its
    // owner. No box changes.
    void InsertObject(Record* r)
    {
        LinkRecord(r);
        if constexpr (kResplit)
            for (Node* n = this; n; n = n->m_pParent)
                ++n->m_nSubtree;
    }

    // Unlinks the record from the ring and clears its links and owner.
    void DeleteObject(Record* r)
    {
        UnlinkRecord(r);
        if constexpr (kResplit)
            for (Node* n = this; n; n = n->m_pParent)
                --n->m_nSubtree;
    }

    // InsertObject without the counts of the nodes above.
    void LinkRecord(Record* r)
    {
        if (!m_pObjects)
        {
            m_pObjects = r;
            r->m_pNext = r->m_pPrev = r;
        }
        else
        {
            Record* tail = m_pObjects->m_pPrev;
            r->m_pNext = m_pObjects;
            r->m_pPrev = tail;
            tail->m_pNext = r;
            m_pObjects->m_pPrev = r;
        }
        r->m_pNode = this;
        ++m_nObjects;
    }

    // DeleteObject without the counts of the nodes above.
    void UnlinkRecord(Record* r)
    {
        if (r->m_pNext == r)
        {
            m_pObjects = nullptr;
        }
        else
        {
            r->m_pPrev->m_pNext = r->m_pNext;
            r->m_pNext->m_pPrev = r->m_pPrev;
            if (m_pObjects == r)
                m_pObjects = r->m_pNext;
        }
        r->m_pNext = r->m_pPrev = nullptr;
        r->m_pNode = nullptr;
        --m_nObjects;
    }

    // The placement rule: -1 (the box stays here) for a node that is not
    // split or a box of more than an eighth of the node's volume; otherwise
    // the side of the split plane: 1 below, 2 above, 0 straddling or
    // touching it.
    int WhichChild(const mBox& box)
    {
        if (!m_bSplit)
            return -1;
        Refresh();
        const float v = (box.max.x - box.min.x) * (box.max.y - box.min.y) * (box.max.z - box.min.z);
        const float V = (m_box.max.x - m_box.min.x) * (m_box.max.y - m_box.min.y) * (m_box.max.z - m_box.min.z);
        if (v > 0.125f * V)
            return -1;
        const int a = m_nSplitAxis;
        const float c = 0.5f * (box.min[a] + box.max[a]);
        const float h = 0.5f * (box.max[a] - box.min[a]);
        const float s = m_splitPoint[a];
        if (c + h < s)
            return 1;
        if (c - h <= s)
            return 0;
        return 2;
    }

    // The child in the slot, made with this node as parent when missing;
    // null for a negative slot or when the allocator has no memory.
    Node* GetOrAllocChild(int slot)
    {
        if (slot < 0)
            return nullptr;
        if (!m_pChildren[slot])
            m_pChildren[slot] = Allocate(this);
        return m_pChildren[slot];
    }

    // The node where a box would be placed, descending from this node and
    // making missing children of split nodes; this node when an allocation
    // fails.
    Node* LocateBestNode(const mBox& box)
    {
        Node* n = this;
        for (int choice = n->WhichChild(box); choice >= 0; choice = n->WhichChild(box))
        {
            Node* child = n->GetOrAllocChild(choice);
            if (!child)
                return this;
            n = child;
        }
        return n;
    }

    // Files a record at the best node from this one and grows the valid
    // boxes up to the root.
    void AddObject(Record* r)
    {
        mBox box;
        r->GetAABB(&box);
        Node* best = LocateBestNode(box);
        best->InsertObject(r);
        best->GrowExtents(box);
    }

    // Re-files a record of this node whose box changed.
    void UpdateObject(Record* r)
    {
        mBox box;
        r->GetAABB(&box);
        UpdateObject(r, box);
    }

    // Takes the record out of this node and files it from the target; the
    // boxes of this node and its ancestors must then be recomputed.
    void MoveObject(Record* r, Node* target)
    {
        DeleteObject(r);
        target->AddObject(r);
        InvalidateUp();
    }

    // Removes this node when it holds nothing, or splices it out when it
    // has a single child.
    void CheckEmpty()
    {
        const int k = GetNumChildren();
        if (m_pObjects || k > 0)
        {
            if (k != 1 || !m_pParent)
                return;
            Node* parent = m_pParent;
            while (m_pObjects)
            {
                Record* r = m_pObjects;
                DeleteObject(r);
                parent->InsertObject(r);
            }
            parent->InvalidateUp();
            Node* only = m_pChildren[0] ? m_pChildren[0] : (m_pChildren[1] ? m_pChildren[1] : m_pChildren[2]);
            for (Node*& slot : parent->m_pChildren)
                if (slot == this)
                    slot = only;
            only->m_pParent = parent;
            m_pChildren[0] = m_pChildren[1] = m_pChildren[2] = nullptr;
            this->~Node();
            Allocator::Free(this);
            return;
        }
        if (m_pParent)
        {
            m_pParent->RemoveChild(this, true);
        }
        else if (m_bSplit)
        {
            m_pChildren[0] = m_pChildren[1] = m_pChildren[2] = nullptr;
            m_bSplit = false;
        }
    }

    // Clears the child's slot and frees its subtree; a node left with no
    // child becomes unsplit. With collapse it then checks itself.
    void RemoveChild(Node* child, bool collapse)
    {
        for (Node*& slot : m_pChildren)
            if (slot == child)
                slot = nullptr;
        DeleteNode(child);
        if (GetNumChildren() == 0)
            m_bSplit = false;
        if (collapse)
            CheckEmpty();
    }

    bool NeedsSplit()
    {
        if (m_bSplit)
            return false;
        Refresh();
        return m_nObjects > N;
    }

    // Splits at the mean of the objects' box centres on the axis of the
    // largest extent and hands the objects to the children by WhichChild.
    // Each object's box is read once (for some objects a pointer walk): the
    // children's boxes are made from the boxes read.
    void SplitNode()
    {
        mBox* const boxes = SplitBoxes(m_nObjects);
        mVec3 sum = mVec3::Zero();
        int n = 0;
        Record* r = m_pObjects;
        for (int i = 0; i < m_nObjects; ++i, r = r->m_pNext)
        {
            mBox b;
            r->GetAABB(&b);
            if (boxes)
                boxes[i] = b;
            sum.Add(b.GetCenter());
            ++n;
        }
        if (n > 0)
            sum.Scale(1.0f / static_cast<float>(n));
        m_splitPoint = sum;
        m_bSplit = true;
        Refresh();
        const float ex = m_box.max.x - m_box.min.x, ey = m_box.max.y - m_box.min.y, ez = m_box.max.z - m_box.min.z;
        m_nSplitAxis = (ex > ey && ex > ez) ? 0 : ((ey > ex && ey > ez) ? 1 : 2);

        // Sort the records into a kept list and one list per child, each
        // keeping the ring order (linked through the records' own links),
        // and the union of each list's boxes in that order.
        Record* heads[4] = {};
        Record* tails[4] = {};
        mBox unions[4];
        for (mBox& u : unions)
            u.SetEmpty();
        for (int i = 0; m_pObjects; ++i)
        {
            Record* rec = m_pObjects;
            UnlinkRecord(rec);
            mBox b;
            if (boxes)
                b = boxes[i];
            else
                rec->GetAABB(&b);
            const int list = WhichChild(b) + 1; // 0 kept, 1-3 child 0-2
            unions[list].Extend(b);
            rec->m_pNext = nullptr;
            if (tails[list])
                tails[list]->m_pNext = rec;
            else
                heads[list] = rec;
            tails[list] = rec;
        }
        // Records only move from this node to its children here: the counts
        // of this node's subtree and of the nodes above stay.
        auto pour = [](Record* head, Node* into) {
            while (head)
            {
                Record* next = head->m_pNext;
                into->LinkRecord(head);
                head = next;
            }
        };
        pour(heads[0], this);
        const int nonEmpty = (heads[1] ? 1 : 0) + (heads[2] ? 1 : 0) + (heads[3] ? 1 : 0);
        if (nonEmpty == 1)
        {
            for (int list = 1; list <= 3; ++list)
                pour(heads[list], this);
        }
        else
        {
            // The node had no children: each child made here holds exactly
            // its list, so its box is the list's union.
            for (int slot = 0; slot < kNumChildren; ++slot)
            {
                if (!heads[slot + 1])
                    continue;
                Node* child = GetOrAllocChild(slot);
                if (!child)
                {
                    pour(heads[slot + 1], this);
                    continue;
                }
                pour(heads[slot + 1], child);
                child->m_box = unions[slot + 1];
                child->m_bExtentsValid = true;
                if constexpr (kResplit)
                    child->m_nSubtree = child->m_nObjects;
            }
        }
        if constexpr (kResplit)
            m_nSplitSubtree = m_nSubtree;
    }

    // Room for the boxes of a node's records while it is split, kept by the
    // calling thread for its later splits (it grows to the largest node
    // split); null when it cannot grow, and the boxes are read twice.
    static mBox* SplitBoxes(int count)
    {
        thread_local std::unique_ptr<mBox[]> boxes;
        thread_local int capacity = 0;
        if (count > capacity)
        {
            const int want = count > 2 * capacity ? (count > 64 ? count : 64) : 2 * capacity;
            boxes.reset(new (std::nothrow) mBox[static_cast<size_t>(want)]);
            capacity = boxes ? want : 0;
        }
        return boxes.get();
    }

    // Gathers every record below this split node into its own ring (after
    // its own, node by node in depth-first order, children in slot order),
    // frees the nodes below and splits it again.
    void Resplit()
    {
        // The child in a slot after the given one (from the first for null).
        auto childAfter = [](const Node* parent, const Node* after) -> Node* {
            int slot = 0;
            if (after)
            {
                while (parent->m_pChildren[slot] != after)
                    ++slot;
                ++slot;
            }
            for (; slot < kNumChildren; ++slot)
                if (parent->m_pChildren[slot])
                    return parent->m_pChildren[slot];
            return nullptr;
        };
        for (Node* n = childAfter(this, nullptr); n;)
        {
            while (Record* r = n->m_pObjects)
            {
                n->UnlinkRecord(r);
                LinkRecord(r);
            }
            if (Node* first = childAfter(n, nullptr))
            {
                n = first;
                continue;
            }
            // Up to the nearest node with a later sibling.
            for (;;)
            {
                Node* parent = n->m_pParent;
                if (Node* next = childAfter(parent, n))
                {
                    n = next;
                    break;
                }
                if (parent == this)
                {
                    n = nullptr;
                    break;
                }
                n = parent;
            }
        }
        for (Node*& child : m_pChildren)
        {
            DeleteNode(child);
            child = nullptr;
        }
        m_bSplit = false;
        SplitNode();
    }

    // Recomputes the box from the records and the children (refreshing
    // children whose boxes are not valid first), without recursion.
    void UpdateExtents()
    {
        Node* n = this;
        for (;;)
        {
            Node* stale = nullptr;
            for (Node* c : n->m_pChildren)
            {
                if (c && !c->m_bExtentsValid)
                {
                    stale = c;
                    break;
                }
            }
            if (stale)
            {
                n = stale;
                continue;
            }
            n->ComputeOwnExtents();
            if (n == this)
                return;
            n = n->m_pParent;
        }
    }

    // Extends every valid box from this node to the root by the box.
    void GrowExtents(const mBox& box)
    {
        for (Node* n = this; n; n = n->m_pParent)
            if (n->m_bExtentsValid)
                n->m_box.Extend(box);
    }

    // Marks invalid every box from this node to the root that the box
    // reaches or passes on any face.
    void ShrinkExtents(const mBox& box)
    {
        for (Node* n = this; n; n = n->m_pParent)
        {
            const mBox& b = n->m_box;
            if (box.min.x <= b.min.x || box.min.y <= b.min.y || box.min.z <= b.min.z || box.max.x >= b.max.x ||
                box.max.y >= b.max.y || box.max.z >= b.max.z)
                n->m_bExtentsValid = false;
        }
    }

    // Splits the node when it is unsplit and holds more than N objects (and,
    // in a tree that splits anew, splits it again when its subtree has grown
    // enough since its last split).
    void Balance()
    {
        if (NeedsSplit())
            SplitNode();
        else if constexpr (kResplit)
        {
            if (m_bSplit && m_nSubtree >= NodePolicy::kResplitMin && m_nSubtree >= 2 * m_nSplitSubtree &&
                m_nSubtree <= 0xFFFFu)
                Resplit();
        }
    }

    void Refresh()
    {
        if (!m_bExtentsValid)
            UpdateExtents();
    }

private:
    template <class, class, class>
    friend class eDynamicAABBTree;

    // Steps 2-6 of an update with the record's current box.
    void UpdateObject(Record* r, const mBox& box)
    {
        Refresh();
        Node* n = this;
        while (n->m_pParent && n->m_box.Contains(box) != 2)
        {
            n = n->m_pParent;
            n->Refresh();
        }
        Node* best = n->LocateBestNode(box);
        if (best != this)
        {
            MoveObject(r, best);
            CheckEmpty();
        }
        else
        {
            GrowExtents(box);
            ShrinkExtents(box);
        }
    }

    void InvalidateUp()
    {
        for (Node* n = this; n; n = n->m_pParent)
            n->m_bExtentsValid = false;
    }

    void ComputeOwnExtents()
    {
        m_box.SetEmpty();
        Record* r = m_pObjects;
        for (int i = 0; i < m_nObjects; ++i, r = r->m_pNext)
        {
            mBox b;
            r->GetAABB(&b);
            m_box.Extend(b);
        }
        for (Node* c : m_pChildren)
            if (c)
                m_box.Extend(c->m_box);
        m_bExtentsValid = true;
    }

    mBox m_box;
    mVec3 m_splitPoint;
    int32_t m_nSplitAxis = 0;
    Node* m_pParent;
    Node* m_pChildren[kNumChildren] = {};
    Record* m_pObjects = nullptr;
    uint16_t m_nObjects = 0;
    bool m_bSplit = false;
    bool m_bExtentsValid = false;
    // Trees that split anew: the objects in this node and below it, and that
    // count when the node was last split.
    uint32_t m_nSubtree = 0;
    uint32_t m_nSplitSubtree = 0;
};

template <class Object, class NodePolicy, class Allocator>
class eDynamicAABBTree
{
public:
    using Node = eDynamicAABBTreeNode<Object, NodePolicy, Allocator>;
    using Record = eDynamicAABBTreeNodeObject<Object, Node>;
    static constexpr int N = NodePolicy::N;

    struct RecordTraits
    {
        static const Object& KeyOf(const Record& r) { return r.m_object; }
        static bool Less(const Object& a, const Object& b) { return a < b; }
    };
    using Map = cRedBlackTree<Record, Allocator, Object, RecordTraits>;
    using MapEntry = typename Map::cEntry;

    // Traversal states.
    static constexpr int32_t kNoTraversal = 0;
    static constexpr int32_t kTraversing = 1;
    static constexpr int32_t kModifiedWhileTraversing = 2;

    class eObjectIterator;

    // A node, whether walking balances it, and the tree.
    class eNodeIterator
    {
    public:
        eNodeIterator() = default;
        eNodeIterator(Node* node, bool balance, const eDynamicAABBTree* tree)
            : m_pNode(node), m_bBalance(balance), m_pTree(tree)
        {
        }
        bool IsValid() const { return m_pNode != nullptr; }
        explicit operator bool() const { return IsValid(); }
        Node* GetNode() const { return m_pNode; }
        bool IsBalancing() const { return m_bBalance; }
        int GetNumChildren() const { return Node::kNumChildren; }
        // The child in the slot (0, 1 or 2), balanced first by a balancing
        // iterator; invalid when the slot is empty.
        eNodeIterator GetChild(int slot) const
        {
            Node* child = m_pNode->GetChild(slot);
            if (child && m_bBalance)
                child->Balance();
            return eNodeIterator(child, m_bBalance, m_pTree);
        }
        // The node's box, after the balancing split of a balancing iterator
        // and a refresh.
        void GetAABB(mBox* box) const
        {
            if (m_bBalance)
                m_pNode->Balance();
            m_pNode->Refresh();
            *box = m_pNode->GetBox();
        }
        bool HasObjects() const { return m_pNode && m_pNode->GetFirstObject(); }
        eObjectIterator FirstObject() const;

    private:
        Node* m_pNode = nullptr;
        bool m_bBalance = false;
        const eDynamicAABBTree* m_pTree = nullptr;
    };

    // The records of a node's ring, from its head, once round.
    class eObjectIterator
    {
    public:
        eObjectIterator() = default;
        eObjectIterator(Record* first, const eDynamicAABBTree* tree) : m_pCurrent(first), m_pFirst(first), m_pTree(tree)
        {
        }
        bool IsValid() const { return m_pCurrent != nullptr; }
        explicit operator bool() const { return IsValid(); }
        Record* operator->() const { return m_pCurrent; }
        Record& operator*() const { return *m_pCurrent; }
        eObjectIterator& operator++()
        {
            m_pCurrent = m_pCurrent->m_pNext;
            if (m_pCurrent == m_pFirst)
                m_pCurrent = nullptr;
            return *this;
        }

    private:
        Record* m_pCurrent = nullptr;
        Record* m_pFirst = nullptr;
        const eDynamicAABBTree* m_pTree = nullptr;
    };
    using eConstObjectIterator = eObjectIterator;

    // Holds the traversal state at 1 while it lives; changes of the tree
    // meanwhile turn it to 2, so a walk learns that the tree changed under it.
    class eTraverse
    {
    public:
        explicit eTraverse(eDynamicAABBTree& tree) : m_tree(tree) { m_tree.m_nTraversal = kTraversing; }
        ~eTraverse() { m_tree.m_nTraversal = kNoTraversal; }
        eTraverse(const eTraverse&) = delete;
        eTraverse& operator=(const eTraverse&) = delete;

    private:
        eDynamicAABBTree& m_tree;
    };

    eDynamicAABBTree() = default;
    ~eDynamicAABBTree()
    {
        Node::DeleteNode(m_pRoot);
        m_pRoot = nullptr;
    }
    // A copy holds its own nodes and records: the target is emptied, then
    // every object of the source is added and placed again (a rebuild, so
    // no node or record is shared).
    eDynamicAABBTree(const eDynamicAABBTree&) = delete;
    eDynamicAABBTree& operator=(const eDynamicAABBTree& source)
    {
        if (&source == this)
            return *this;
        Node::DeleteNode(m_pRoot);
        m_pRoot = nullptr;
        m_map.RemoveAll();
        for (const MapEntry* e = source.m_map.GetFirst(); e; e = Map::GetNext(e))
            AddObject(e->GetValue().m_object, true);
        m_nTraversal = source.m_nTraversal;
        return *this;
    }

    Node* GetRoot() const { return m_pRoot; }
    const Map& GetMap() const { return m_map; }
    int32_t GetTraversalState() const { return m_nTraversal; }
    int GetCount() const { return m_map.GetCount(); }

    // A new empty node with no parent, or null when the allocator has none.
    static Node* NewNode() { return Node::Allocate(nullptr); }
    // Makes the root when there is none; false when it cannot be had.
    bool EnsureRoot()
    {
        if (!m_pRoot)
            m_pRoot = NewNode();
        return m_pRoot != nullptr;
    }

    // Adds an object (an object already in the map is updated instead and
    // the answer is true). With place the root files it at its best node,
    // without it the root keeps it. False when no root or map entry can be
    // had.
    bool AddObject(const Object& object, bool place)
    {
        if (!EnsureRoot())
            return false;
        if (MapEntry* e = m_map.Find(object))
        {
            UpdateObject(e);
            return true;
        }
        MapEntry* e = m_map.Add(Record{object});
        if (!e)
            return false;
        if (place)
            m_pRoot->AddObject(&e->GetValue());
        else
            m_pRoot->InsertObject(&e->GetValue());
        OnModified();
        return true;
    }

    // Re-files an object whose box changed; nothing for an unknown object.
    void UpdateObject(const Object& object)
    {
        if (MapEntry* e = m_map.Find(object))
            UpdateObject(e);
    }

    // Removes an object and frees its record; nothing for an unknown
    // object. With collapse, nodes left empty are freed and single-child
    // nodes spliced out.
    void RemoveObject(const Object& object, bool collapse)
    {
        MapEntry* e = m_map.Find(object);
        if (!e)
            return;
        Record* r = &e->GetValue();
        Node* owner = r->m_pNode;
        if (owner)
        {
            owner->DeleteObject(r);
            if (collapse)
            {
                owner->InvalidateUp();
                owner->CheckEmpty();
            }
        }
        m_map.Remove(e);
        OnModified();
    }

    // Frees every record and node; the objects themselves are untouched.
    void RemoveAll()
    {
        m_map.RemoveAll();
        Node::DeleteNode(m_pRoot);
        m_pRoot = nullptr;
        OnModified();
    }

    bool IsEmpty() const { return m_map.IsEmpty(); }
    bool Contains(const Object& object) const { return m_map.Find(object) != nullptr; }
    Record* FindRecord(const Object& object) const
    {
        MapEntry* e = m_map.Find(object);
        return e ? &e->GetValue() : nullptr;
    }
    // The map entry of the first object in map order; null when empty.
    MapEntry* GetFirstObject() const { return m_map.GetFirst(); }

    eNodeIterator Root() const { return eNodeIterator(m_pRoot, false, this); }
    eNodeIterator BalancedRoot() const
    {
        if (m_pRoot)
            m_pRoot->Balance();
        return eNodeIterator(m_pRoot, true, this);
    }

    void OnModified()
    {
        if (m_nTraversal == kTraversing)
            m_nTraversal = kModifiedWhileTraversing;
    }
    // Takes back the modification mark of changes that were all undone
    // again without moving a node (objects added and removed without
    // collapse): before is the state GetTraversalState gave ahead of them.
    void UndoModified(int32_t before)
    {
        if (before == kTraversing && m_nTraversal == kModifiedWhileTraversing)
            m_nTraversal = kTraversing;
    }

private:
    void UpdateObject(MapEntry* e)
    {
        Record* r = &e->GetValue();
        Node* n = r->m_pNode;
        if (n)
        {
            mBox box;
            r->GetAABB(&box);
            if (!(n->GetBox() == box))
                n->UpdateObject(r, box);
        }
        OnModified();
    }

    Node* m_pRoot = nullptr;
    Map m_map;
    int32_t m_nTraversal = kNoTraversal;
};

template <class Object, class NodePolicy, class Allocator>
typename eDynamicAABBTree<Object, NodePolicy, Allocator>::eObjectIterator
eDynamicAABBTree<Object, NodePolicy, Allocator>::eNodeIterator::FirstObject() const
{
    return eObjectIterator(m_pNode ? m_pNode->GetFirstObject() : nullptr, m_pTree);
}

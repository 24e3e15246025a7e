// Dynamic scene objects: hierarchies whose frames follow their parents'
// node frames (checked against Eigen's products), attaching and detaching,
// flags and appearance passed down, pending-update bits with the owner's
// notification, copies and the ring of IK target states.
#include "core/cName.h"
#include "engine/anim/eModelIkState.h"
#include "engine/render/eCamera.h"
#include "engine/world/eWorld.h"
#include "tests/engine/geom/SceneTestGeoms.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace eDynamicGeomTest
{
using Frame = Eigen::Matrix4d;

// A frame as a 4 x 4 matrix for row vectors: the basis rows, then the
// position; "a then b" is a * b.
Frame ToEigen(const mOCS& f)
{
    Frame m = Frame::Identity();
    const mVec3* rows[4] = {&f.basis.right, &f.basis.forward, &f.basis.up, &f.position};
    for (int r = 0; r < 4; ++r)
        m.row(r).head<3>() << rows[r]->x, rows[r]->y, rows[r]->z;
    return m;
}

void ExpectNear(const mOCS& actual, const Frame& expected, const char* what)
{
    const Frame a = ToEigen(actual);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a(r, c), expected(r, c), 1e-5) << what << " row " << r << " column " << c;
}

// Frames turned every way, positions within 3 of the origin.
struct Frames
{
    mOCS Next()
    {
        std::uniform_real_distribution<float> angle(-180.0f, 180.0f), offset(-3.0f, 3.0f);
        mOCS f;
        f.basis.SetHPR(angle(rng), angle(rng) * 0.5f, angle(rng));
        f.position.Set(offset(rng), offset(rng), offset(rng));
        return f;
    }
    std::mt19937 rng{1234};
};

// Root, child on the root's node 1, grandchild on the child's node 0; every
// geom with three scripted nodes and a frame of its own.
struct Tree
{
    explicit Tree(unsigned childFlags = 0)
    {
        for (NodeGeom* g : {&root, &child, &grandchild})
            for (int i = 0; i < 3; ++i)
                g->nodes.push_back(frames.Next());
        child.SetDynamicGeomFlagsOnOff(childFlags, 0);
        root.SetLocalToWorld(frames.Next());
        root.AddChild(&child, 1);
        child.AddChild(&grandchild, 0);
        child.SetLocalToParent(frames.Next());
        grandchild.SetLocalToParent(frames.Next());
    }
    // The world frames as Eigen composes them.
    Frame Root() const { return ToEigen(root.GetLocalToParent()); }
    Frame ChildParent(unsigned childFlags) const
    {
        Frame p = ToEigen(root.nodes[1]) * Root();
        if (childFlags & eDynamicGeom::kDynamicPositionOnly)
            p.topLeftCorner<3, 3>().setIdentity();
        return p;
    }
    Frame Child(unsigned childFlags) const { return ToEigen(child.GetLocalToParent()) * ChildParent(childFlags); }
    Frame Grandchild(unsigned childFlags) const
    {
        return ToEigen(grandchild.GetLocalToParent()) * ToEigen(child.nodes[0]) * Child(childFlags);
    }
    void Settle()
    {
        for (NodeGeom* g : {&root, &child, &grandchild})
            g->Settle();
    }

    Frames frames;
    NodeGeom root, child, grandchild;
};

TEST(DynamicGeom, AFreshGeomIsUnattachedWithAllBaseWorkPending)
{
    NodeGeom geom;
    EXPECT_EQ(geom.GetGeomFlags(), 0x20E4u) << "dynamic, transform dirty, scale on all axes";
    EXPECT_EQ(geom.GetUpdateFlags(), 0x1Fu);
    EXPECT_EQ(geom.GetDynamicGeomFlags(), 0u);
    EXPECT_EQ(geom.GetParent(), nullptr);
    EXPECT_EQ(geom.GetRoot(), &geom);
    EXPECT_EQ(geom.GetAttachedSubIndex(), -1);
    EXPECT_EQ(geom.GetLocalToParent(), mOCS::Identity());
    EXPECT_EQ(geom.GetOpacity(), 1.0f);
    EXPECT_EQ(geom.GetWorldOpacity(), 1.0f);
    EXPECT_EQ(geom.GetUpdateNeededNotification(), nullptr);
    EXPECT_EQ(geom.GetIkTargetStates(), nullptr);

    cName name;
    name.Set("node");
    EXPECT_EQ(geom.eDynamicGeom::GetSubObjectIndex(name, 0), -1);
    mOCS frame = mOCS::Identity();
    frame.position.Set(1, 2, 3);
    geom.SetLocalToWorld(frame);
    mOCS answered;
    geom.eDynamicGeom::GetSubObjectToWorld(7, &answered);
    EXPECT_EQ(answered, frame) << "any index: the geom's own frame, brought up to date";
    EXPECT_EQ(geom.GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
}

// World frames of three levels follow the node frames as Eigen composes
// them, both through the recursive update and when read one by one; with
// dynamic-geom flag 0x04 the child follows its node's position only.
TEST(DynamicGeom, HierarchyFramesComposeThroughTheNodes)
{
    for (unsigned flags : {0u, eDynamicGeom::kDynamicPositionOnly})
    {
        SCOPED_TRACE(flags);
        {
            Tree tree(flags);
            ASSERT_EQ(tree.child.GetParent(), &tree.root);
            ASSERT_EQ(tree.grandchild.GetRoot(), &tree.root);
            ASSERT_EQ(tree.child.GetAttachedSubIndex(), 1);
            tree.root.UpdateLocalToWorldRecurse();
            for (NodeGeom* g : {&tree.root, &tree.child, &tree.grandchild})
                EXPECT_EQ(g->GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
            ExpectNear(tree.root.GetUpdateLocalToWorld(), tree.Root(), "root");
            ExpectNear(tree.child.GetUpdateLocalToWorld(), tree.Child(flags), "child");
            ExpectNear(tree.grandchild.GetUpdateLocalToWorld(), tree.Grandchild(flags), "grandchild");

            // A move of the root dirties the whole tree; reading the
            // grandchild alone brings its chain up to date.
            tree.root.SetLocalToWorld(tree.frames.Next());
            EXPECT_NE(tree.grandchild.GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
            ExpectNear(tree.grandchild.GetLocalToWorld(), tree.Grandchild(flags), "grandchild read alone");
            ExpectNear(tree.child.GetLocalToWorld(), tree.Child(flags), "child read alone");
        }
    }
}

// A world frame given to an attached geom becomes its frame relative to
// the node it hangs from, so the frame comes back out unchanged, whether
// the geom follows the node whole or its position only.
TEST(DynamicGeom, AWorldFrameGivenComesBackOut)
{
    for (unsigned flags : {0u, eDynamicGeom::kDynamicPositionOnly})
    {
        SCOPED_TRACE(flags);
        Tree tree(flags);
        const mOCS wanted = tree.frames.Next();
        tree.child.SetLocalToWorld(wanted);
        ExpectNear(tree.child.GetLocalToWorld(), ToEigen(wanted), "child");
        ExpectNear(tree.child.GetLocalToParent(), ToEigen(wanted) * tree.ChildParent(flags).inverse(), "relative");
    }

    // Moved away and straight back before its frame is recomputed: the
    // stored world frame still reads as the old place, yet the geom goes
    // back there.
    NodeGeom geom;
    Frames frames;
    const mOCS home = frames.Next(), away = frames.Next();
    geom.SetLocalToWorld(home);
    geom.Settle();
    geom.SetLocalToWorld(away);
    geom.SetLocalToWorld(home);
    ExpectNear(geom.GetLocalToWorld(), ToEigen(home), "back home");
}

// Detaching, and losing the parent, leave every geom where it was in the
// world (also with a move of the parent still pending).
TEST(DynamicGeom, DetachAndParentDestructionKeepWorldFrames)
{
    Tree tree;
    const Frame child = tree.Child(0), grandchild = tree.Grandchild(0);
    tree.child.Detach();
    EXPECT_EQ(tree.child.GetParent(), nullptr);
    EXPECT_EQ(tree.child.GetAttachedSubIndex(), -1);
    EXPECT_EQ(tree.root.GetFirstChild(), nullptr);
    ExpectNear(tree.child.GetLocalToWorld(), child, "detached child");
    ExpectNear(tree.grandchild.GetLocalToWorld(), grandchild, "its child");
    tree.child.Detach(); // without a parent: nothing
    ExpectNear(tree.child.GetLocalToParent(), child, "the world frame became its own");

    auto* parent = new NodeGeom();
    parent->nodes = tree.root.nodes;
    parent->SetLocalToWorld(tree.frames.Next());
    parent->AddChild(&tree.child, 2);
    parent->SetLocalToWorld(tree.frames.Next()); // pending when the parent goes
    const Frame pending = ToEigen(tree.child.GetLocalToParent()) * ToEigen(parent->nodes[2]) *
                          ToEigen(parent->GetLocalToParent());
    const Frame pendingGrandchild =
        ToEigen(tree.grandchild.GetLocalToParent()) * ToEigen(tree.child.nodes[0]) * pending;
    delete parent;
    EXPECT_EQ(tree.child.GetParent(), nullptr);
    ExpectNear(tree.child.GetLocalToWorld(), pending, "orphaned child");
    ExpectNear(tree.grandchild.GetLocalToWorld(), pendingGrandchild, "its child");

    // A geom destroyed under its parent leaves the parent's ring.
    auto* leaf = new NodeGeom();
    tree.child.AddChild(leaf, 1);
    delete leaf;
    EXPECT_EQ(tree.child.GetFirstChild(), &tree.grandchild);
    EXPECT_EQ(tree.grandchild.GetNextSibling(), &tree.grandchild);
}

// Re-attaching to the same node marks nothing; attaching elsewhere leaves
// the old parent first; a geom never goes below itself or its descendants.
TEST(DynamicGeom, AttachingRules)
{
    Tree tree;
    tree.Settle();
    tree.child.SetUpdateNeededNotification(&NodeGeom::Count);
    const unsigned flags = tree.child.GetGeomFlags();
    tree.root.AddChild(&tree.child, 1);
    EXPECT_EQ(tree.child.GetGeomFlags(), flags);
    EXPECT_EQ(tree.child.GetUpdateFlags(), 0u);
    EXPECT_EQ(tree.child.notifications, 0);

    // Another node of the same parent is a new attachment.
    tree.root.AddChild(&tree.child, 2);
    EXPECT_EQ(tree.child.GetAttachedSubIndex(), 2);
    EXPECT_EQ(tree.child.notifications, 1);
    EXPECT_EQ(tree.root.GetFirstChild(), &tree.child);
    EXPECT_EQ(tree.child.GetNextSibling(), &tree.child);

    NodeGeom other, sibling;
    other.AddChild(&sibling, 0);
    other.AddChild(&tree.child, 0);
    EXPECT_EQ(tree.child.GetParent(), &other);
    EXPECT_EQ(tree.root.GetFirstChild(), nullptr) << "left the old parent's ring";
    EXPECT_EQ(other.GetFirstChild(), &sibling);
    EXPECT_EQ(sibling.GetNextSibling(), &tree.child);
    EXPECT_EQ(tree.child.GetNextSibling(), &sibling);
    EXPECT_EQ(tree.child.GetPrevSibling(), &sibling);

    // Cycles: below itself, below its child, below its grandchild.
    for (NodeGeom* g : {&other, &sibling, &tree.child, &tree.grandchild})
        g->Settle();
    struct Row
    {
        NodeGeom* parent;
        NodeGeom* child;
    };
    for (const Row& row : {Row{&other, &other}, Row{&tree.child, &other}, Row{&tree.grandchild, &other},
                           Row{&tree.grandchild, &tree.child}})
    {
        row.parent->AddChild(row.child, 0);
        for (NodeGeom* g : {&other, &sibling, &tree.child, &tree.grandchild})
        {
            EXPECT_EQ(g->GetUpdateFlags(), 0u);
            EXPECT_EQ(g->GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
        }
        EXPECT_EQ(other.GetParent(), nullptr);
        EXPECT_EQ(tree.child.GetParent(), &other);
        EXPECT_EQ(tree.grandchild.GetParent(), &tree.child);
        EXPECT_EQ(tree.grandchild.GetFirstChild(), nullptr);
        EXPECT_EQ(tree.child.GetFirstChild(), &tree.grandchild);
    }
    tree.child.Detach();
}

// A parent's flags pass to its children: activation except to independent
// children (dynamic-geom flag 0x08), and of the scale axes a child can only
// lose those the parent lacks.
TEST(DynamicGeom, FlagsPassDown)
{
    NodeGeom parent, child, independent, grandchild;
    independent.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynamicIndependent, 0);
    parent.AddChild(&child, -1);
    parent.AddChild(&independent, -1);
    independent.AddChild(&grandchild, -1);

    parent.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    EXPECT_TRUE(child.IsActive());
    EXPECT_FALSE(independent.IsActive());
    EXPECT_FALSE(grandchild.IsActive()) << "below an independent geom nothing came";
    independent.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    EXPECT_TRUE(grandchild.IsActive());
    parent.SetGeomFlagsOnOff(0, eGeom::kFlagActive);
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(independent.IsActive()) << "its activation stays its own";
    parent.SetGeomFlagsOnOff(0x0008, 0);
    EXPECT_NE(grandchild.GetGeomFlags() & 0x0008, 0u) << "other flags pass through it";

    struct Row
    {
        unsigned parentAxes, childAxes, expected;
    };
    for (const Row& row : {Row{0x20, 0xE0, 0x20}, Row{0x20, 0x40, 0x00}, Row{0xE0, 0x40, 0x40},
                           Row{0x00, 0xE0, 0x00}})
    {
        SCOPED_TRACE(row.parentAxes * 0x100 + row.childAxes);
        NodeGeom p, c;
        p.SetScale(1.0f, row.parentAxes);
        c.SetScale(1.0f, row.childAxes);
        p.AddChild(&c, 0);
        EXPECT_EQ(c.GetGeomFlags() & eGeom::kFlagScaleAxes, row.expected);
        EXPECT_NE(c.GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
    }
}

// The owner's notification fires once each time the update word goes from
// zero to non-zero, whatever raises it; installing one with work pending
// calls it at once.
TEST(DynamicGeom, TheNotificationFiresOncePerRaiseFromZero)
{
    struct Row
    {
        const char* name;
        void (*raise)(NodeGeom&);
        unsigned bits;
    };
    const Row rows[] = {
        {"frame to the parent",
         [](NodeGeom& g) {
             mOCS f = mOCS::Identity();
             f.position.x = 1;
             g.SetLocalToParent(f);
         },
         0x01},
        {"transform dirty", [](NodeGeom& g) { g.SetGeomFlagsOnOff(eGeom::kFlagTransformDirty, 0); }, 0x01},
        {"opacity", [](NodeGeom& g) { g.SetOpacity(0.5f); }, 0x08},
        {"material variables", [](NodeGeom& g) { g.SetMaterialVariables(mVec4(1, 2, 3, 4)); }, 0x10},
        {"reset", [](NodeGeom& g) { g.Reset(nullptr, true); }, 0x1F},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NodeGeom geom;
        geom.Settle();
        geom.SetUpdateNeededNotification(&NodeGeom::Count);
        EXPECT_EQ(geom.notifications, 0) << "nothing pending: not called";
        row.raise(geom);
        EXPECT_EQ(geom.notifications, 1);
        EXPECT_EQ(geom.GetUpdateFlags() & row.bits, row.bits);
        geom.DirtyUpdateFlag(0x02);
        row.raise(geom);
        EXPECT_EQ(geom.notifications, 1) << "work was pending";
        geom.Settle();
        geom.DirtyUpdateFlag(0x100);
        EXPECT_EQ(geom.notifications, 2);
        geom.SetUpdateNeededNotification(&NodeGeom::Count);
        EXPECT_EQ(geom.notifications, 3) << "installed with work pending";
    }

    // An equal frame to the parent marks nothing.
    NodeGeom still;
    still.Settle();
    still.SetUpdateNeededNotification(&NodeGeom::Count);
    still.SetLocalToParent(still.GetLocalToParent());
    EXPECT_EQ(still.GetUpdateFlags(), 0u);
    EXPECT_EQ(still.GetGeomFlags() & eGeom::kFlagTransformDirty, 0u);
    EXPECT_EQ(still.notifications, 0);

    // Attaching raises the child's opacity bit; a geom activated with work
    // pending gets scheduled.
    NodeGeom parent, child;
    child.Settle();
    child.SetUpdateNeededNotification(&NodeGeom::Count);
    parent.AddChild(&child, 0);
    EXPECT_EQ(child.notifications, 1);
    EXPECT_NE(child.GetUpdateFlags() & 0x08, 0u);
    child.SetGeomFlagsOnOff(eGeom::kFlagActive, 0);
    EXPECT_EQ(child.notifications, 2);
}

// Opacity: an equal value does nothing; a new one marks the geom and its
// subtree, passing over subtrees already marked. Update composes the world
// opacity and takes the parent's material variables unless independent;
// the copy hands both to drawing.
TEST(DynamicGeom, OpacityAndMaterialVariablesFollowTheParent)
{
    NodeGeom root, marked, below, other, independent;
    root.AddChild(&marked, 0);
    marked.AddChild(&below, 0);
    root.AddChild(&other, 0);
    independent.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynamicIndependent, 0);
    root.AddChild(&independent, 0);
    for (NodeGeom* g : {&root, &marked, &below, &other, &independent})
        g->Settle();

    root.SetOpacity(1.0f);
    EXPECT_EQ(root.GetUpdateFlags(), 0u) << "the same opacity does nothing";
    marked.DirtyUpdateFlag(0x08);
    root.SetOpacity(0.5f);
    EXPECT_EQ(root.GetUpdateFlags(), 0x08u);
    EXPECT_EQ(other.GetUpdateFlags(), 0x08u);
    EXPECT_EQ(independent.GetUpdateFlags(), 0x08u) << "opacity reaches independent geoms too";
    EXPECT_EQ(below.GetUpdateFlags(), 0u) << "a subtree already marked is passed over";

    marked.SetOpacity(0.5f);
    root.SetMaterialVariables(mVec4(1, 2, 3, 4));
    EXPECT_EQ(root.GetUpdateFlags(), 0x18u);
    EXPECT_EQ(other.GetUpdateFlags() & 0x10, 0u) << "material variables mark the geom alone";
    for (NodeGeom* g : {&marked, &other, &independent})
        g->DirtyUpdateFlag(0x10);
    for (NodeGeom* g : {&root, &marked, &other, &independent})
        g->Update(cTimeValue(), cTimeValue());
    EXPECT_EQ(root.GetWorldOpacity(), 0.5f);
    EXPECT_EQ(marked.GetWorldOpacity(), 0.25f);
    EXPECT_EQ(other.GetWorldOpacity(), 0.5f);
    EXPECT_EQ(other.GetMaterialVariables().z, 3.0f);
    EXPECT_EQ(independent.GetMaterialVariables().z, 0.0f) << "keeps its own";
    EXPECT_EQ(root.GetMaterialVariables().z, 3.0f);

    EXPECT_EQ(other.GetDynamicGeomDrawState().m_fOpacity, 1.0f) << "drawing sees nothing before the copy";
    other.CopyUpdateToDrawState();
    EXPECT_EQ(other.GetDrawOpacity(eCamera()), 0.5f);
    EXPECT_EQ(other.GetDynamicGeomDrawState().m_materialVariables.w, 4.0f);
}

// In a world, Update queues the geom's copy; without one it queues nothing.
TEST(DynamicGeom, UpdateQueuesTheCopyInAWorld)
{
    eWorld world;
    NodeGeom geom;
    geom.AddToWorld(&world);
    world.CleanGeomStateChangedList();
    ASSERT_FALSE(geom.IsInStateChangedList());
    geom.SetOpacity(0.25f);
    geom.Update(cTimeValue(), cTimeValue());
    EXPECT_TRUE(geom.IsInStateChangedList());
    world.CleanGeomStateChangedList();
    EXPECT_EQ(geom.GetDrawOpacity(eCamera()), 0.25f);
    geom.TakeOutOfWorld();
    world.CleanGeomStateChangedList();
}

// A copy takes placement and appearance; links, pointers and the world
// stay the target's own, so unlinking the source afterwards breaks nothing.
TEST(DynamicGeom, ACopyTakesPlacementAndAppearanceNotLinks)
{
    eWorld world;
    Tree tree;
    NodeGeom& source = tree.child;
    source.AddToWorld(&world);
    source.SetOpacity(0.5f);
    source.SetMaterialVariables(mVec4(1, 2, 3, 4));
    source.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynamicIndependent, 0);
    source.SetCullFlags(7);
    eModelIkState aiming;
    source.AddIkTargetState(&aiming);

    NodeGeom targetParent, target, targetChild;
    targetParent.AddChild(&target, 2);
    target.AddChild(&targetChild, 1);
    target.Settle();
    target.SetUpdateNeededNotification(&NodeGeom::Count);
    target.AssignCopy(&source);

    EXPECT_EQ(target.GetLocalToParent(), source.GetLocalToParent());
    EXPECT_EQ(target.GetUpdateLocalToWorld(), source.GetUpdateLocalToWorld());
    EXPECT_EQ(target.GetGeomFlags(), source.GetGeomFlags());
    EXPECT_EQ(target.GetCullFlags(), 7u);
    EXPECT_EQ(target.GetDynamicGeomFlags(), eDynamicGeom::kDynamicIndependent);
    EXPECT_EQ(target.GetOpacity(), 0.5f);
    EXPECT_EQ(target.GetMaterialVariables().y, 2.0f);
    EXPECT_EQ(target.GetUpdateFlags(), source.GetUpdateFlags());
    EXPECT_EQ(target.notifications, 1) << "its word went from zero to pending";

    EXPECT_EQ(target.GetParent(), &targetParent);
    EXPECT_EQ(target.GetAttachedSubIndex(), 2);
    EXPECT_EQ(target.GetFirstChild(), &targetChild);
    EXPECT_EQ(target.GetNextSibling(), &target);
    EXPECT_EQ(target.GetWorld(), nullptr);
    EXPECT_FALSE(target.IsInStateChangedList());
    EXPECT_FALSE(target.IsInNeedsUpdateList());
    EXPECT_EQ(target.GetIkTargetStates(), nullptr);
    EXPECT_EQ(target.GetUpdateNeededNotification(), &NodeGeom::Count);

    // The source leaves everything; both trees and the world's rings hold.
    source.RemoveIkTargetState(&aiming);
    source.Detach();
    source.TakeOutOfWorld();
    world.CleanGeomStateChangedList();
    world.CleanGeomNeedsUpdateList();
    EXPECT_EQ(world.GetStateChangedList(), nullptr);
    EXPECT_EQ(world.GetNeedsUpdateList(), nullptr);
    EXPECT_EQ(tree.root.GetFirstChild(), nullptr);
    EXPECT_EQ(targetParent.GetFirstChild(), &target);
    EXPECT_EQ(targetChild.GetParent(), &target);
}

// The ring of IK target states: inserts go after the head, the head that
// leaves hands over to its previous state, a state not in the ring is left
// alone.
TEST(DynamicGeom, TheRingOfIkTargetStates)
{
    struct Row
    {
        const char* name;
        std::vector<int> added;
        int removed;
        std::string order;
    };
    const Row rows[] = {
        {"one", {0}, -1, "a"},
        {"three", {0, 1, 2}, -1, "acb"},
        {"the head of one", {0}, 0, ""},
        {"the head of three", {0, 1, 2}, 0, "bc"},
        {"the last added", {0, 1, 2}, 2, "ab"},
        {"one not in the ring", {0, 1}, 2, "ab"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NodeGeom geom;
        eModelIkState states[3];
        for (int i : row.added)
            geom.AddIkTargetState(&states[i]);
        if (row.removed >= 0)
            geom.RemoveIkTargetState(&states[row.removed]);
        std::string order;
        eModelIkState* const head = geom.GetIkTargetStates();
        for (eModelIkState* s = head; s && order.size() <= 3;)
        {
            order += static_cast<char>('a' + (s - states));
            EXPECT_EQ(s->m_pNext->m_pPrev, s);
            s = s->m_pNext != head ? s->m_pNext : nullptr;
        }
        EXPECT_EQ(order, row.order);
        if (row.removed >= 0)
        {
            EXPECT_EQ(states[row.removed].m_pNext, nullptr);
            EXPECT_EQ(states[row.removed].m_pPrev, nullptr);
        }
    }
}
} // namespace eDynamicGeomTest

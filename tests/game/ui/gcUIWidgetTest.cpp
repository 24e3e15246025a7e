// Widget nodes: the anchoring rule, the tree and its table entries, copies
// between templates and within one, reading a node again, and which
// handlers ask for the update messages.
#include "game/script/gcFunction.h"
#include "game/script/gcStateMachine.h"
#include "tests/game/ui/UITemplateFixture.h"
#include "tests/support/TestScript.h"

#include <string>
#include <vector>

namespace gcUIWidgetTestNs
{
using UITemplateBuilder::Sub;
using UITemplateBuilder::Widget;

class UIWidgetTest : public UITemplateFixture
{
protected:
    // A template read from t.
    gcUITemplate* Read(const UIFiles::Template& t)
    {
        gcUITemplate* object = New<gcUITemplate>();
        EXPECT_TRUE(ReadTemplate(object, t));
        return object;
    }
};

// The anchoring rule, through the reset of a read template and asked
// directly.
TEST_F(UIWidgetTest, ResetClearsTheAnchorsThatBreakTheRule)
{
    // Root: A, B, C, P; P holds Q and R. Each case anchors one node.
    struct Case
    {
        const char* what;
        int node;      // index of the anchored node
        int axis;
        uint32_t to;   // what it is anchored to
        bool kept;
    };
    const Case cases[] = {
        {"itself", 0, 0, Sub(0), false},
        {"a node of another parent", 0, 0, Sub(4), false},
        {"a stale serial", 0, 0, 0x20001, false},
        {"an index past the table", 0, 1, Sub(40), false},
        {"a sibling", 0, 1, Sub(1), true},
        {"its parent", 4, 0, Sub(3), true},
        {"the root group, from a child of the root", 1, 0, gcUITemplate::kRootWidget, true},
        {"the root group, from a grandchild", 4, 1, gcUITemplate::kRootWidget, false},
        {"an uncle", 4, 1, Sub(0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UIFiles::Template t;
        t.widgetCount = 6;
        UIFiles::Node p = Widget("P", 3);
        p.children = {Widget("Q", 4), Widget("R", 5)};
        t.root.children = {Widget("A", 0), Widget("B", 1), Widget("C", 2), p};
        UIFiles::Node* nodes[] = {&t.root.children[0], &t.root.children[1], &t.root.children[2],
                                  &t.root.children[3], &t.root.children[3].children[0]};
        nodes[c.node]->anchors[c.axis] = c.to;
        gcUITemplate* object = Read(t);
        const gcUIWidget* node = object->FindWidget(Sub(c.node));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetAnchor(c.axis), c.kept ? c.to : 0u);
        delete object;
    }

    // Anchored to each other on one axis: the first in the ring gives way;
    // on the other axis the way back is free.
    UIFiles::Template t;
    t.widgetCount = 2;
    t.root.children = {Widget("A", 0), Widget("B", 1)};
    t.root.children[0].anchors[0] = Sub(1);
    t.root.children[1].anchors[0] = Sub(0);
    t.root.children[0].anchors[1] = Sub(1);
    gcUITemplate* object = Read(t);
    const gcUIWidget* a = object->FindWidget(Sub(0));
    const gcUIWidget* b = object->FindWidget(Sub(1));
    EXPECT_EQ(a->GetAnchor(0), 0u);
    EXPECT_EQ(b->GetAnchor(0), Sub(0));
    EXPECT_EQ(a->GetAnchor(1), Sub(1));
    EXPECT_FALSE(a->CanAnchorTo(b, 0)) << "B is anchored to A on axis 0";
    EXPECT_TRUE(a->CanAnchorTo(b, 1));
    EXPECT_FALSE(a->CanAnchorTo(a, 1));
    EXPECT_FALSE(a->CanAnchorTo(nullptr, 0));
    delete object;
}

// A chain of anchors that loops without passing through the asking node
// (data made under the rule holds none) ends the walk: false.
TEST_F(UIWidgetTest, AnAnchorLoopThatAvoidsTheNodeEndsTheWalk)
{
    gcUITemplate* object = Read(UITemplateBuilder::Chain(4));
    gcUIWidget* link[4];
    for (int i = 0; i < 4; ++i)
        link[i] = object->FindWidget(Sub(i));
    EXPECT_TRUE(link[3]->CanAnchorTo(link[2], 0)) << "the chain 2, 1, 0 ends";
    link[0]->SetAnchor(0, Sub(2)); // 2 -> 1 -> 0 -> 2 -> ...
    EXPECT_FALSE(link[3]->CanAnchorTo(link[2], 0));
    EXPECT_FALSE(link[3]->CanAnchorTo(link[1], 0));
    EXPECT_TRUE(link[3]->CanAnchorTo(link[2], 1)) << "the other axis has no loop";
    object->Reset(Pool(), false);
    EXPECT_EQ(link[0]->GetAnchor(0), 0u) << "the reset breaks the loop at the first node on it";
    EXPECT_EQ(link[3]->GetAnchor(0), Sub(2));
    delete object;
}

// A reset of a node: a node with children loses its origin; a leaf with an
// origin has its offset computed later; a leaf without keeps its offset.
TEST_F(UIWidgetTest, ResetPreparesOriginAndOffsetForTheLayout)
{
    UIFiles::Template t;
    t.widgetCount = 4;
    UIFiles::Node parent = Widget("Parent", 0);
    parent.origin = 7;
    parent.offset[0] = 3.0f;
    parent.children = {Widget("Child", 3)};
    UIFiles::Node centred = Widget("Centred", 1);
    centred.offset[1] = 4.0f;
    UIFiles::Node free = Widget("Free", 2);
    free.origin = 0;
    free.offset[2] = 5.0f;
    t.root.children = {parent, centred, free};
    gcUITemplate* object = Read(t);
    EXPECT_EQ(object->FindWidget(Sub(0))->GetOrigin(), 0);
    EXPECT_EQ(object->FindWidget(Sub(0))->GetOffset().x, 3.0f);
    EXPECT_EQ(object->FindWidget(Sub(1))->GetOrigin(), 5);
    EXPECT_EQ(object->FindWidget(Sub(1))->GetOffset().y, 0.0f);
    EXPECT_EQ(object->FindWidget(Sub(2))->GetOffset().z, 5.0f);
    EXPECT_EQ(object->GetRootWidget()->GetOrigin(), 0) << "the root has children";
    delete object;
}

// The fields of the node block, in order.
TEST_F(UIWidgetTest, ANodeReadsItsFieldsInOrder)
{
    UIFiles::Template t;
    t.widgetCount = 3;
    UIFiles::Node n = Widget("Button", 2);
    n.flags = 0x3D;
    n.neighbors[0] = Sub(0);
    n.neighbors[1] = Sub(1);
    n.neighbors[2] = 0x12345678;
    n.neighbors[3] = gcUITemplate::kRootWidget;
    n.anchors[1] = gcUITemplate::kRootWidget;
    n.selfAlignment[0] = 1;
    n.selfAlignment[1] = 2;
    n.targetAlignment[0] = 2;
    n.targetAlignment[1] = 0;
    n.origin = 9;
    n.position[0] = 1.5f;
    n.rotation[1] = 90.0f;
    n.scale[2] = 2.0f;
    n.offset[0] = -4.0f;
    n.opacity = 0.25f;
    n.size[0] = -1.0f;
    n.size[1] = 48.0f;
    t.root.children = {n};
    gcUITemplate* object = Read(t);
    const gcUIGroup* node = static_cast<const gcUIGroup*>(object->FindWidget(Sub(2)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "Button");
    EXPECT_EQ(node->GetFlags(), 0x3Du);
    EXPECT_EQ(node->GetNeighbor(gcUIWidget::kLeft), Sub(0));
    EXPECT_EQ(node->GetNeighbor(gcUIWidget::kRight), Sub(1));
    EXPECT_EQ(node->GetNeighbor(gcUIWidget::kUp), 0x12345678u) << "links are left as read";
    EXPECT_EQ(node->GetNeighbor(gcUIWidget::kDown), gcUITemplate::kRootWidget);
    EXPECT_EQ(node->GetAnchor(1), gcUITemplate::kRootWidget);
    EXPECT_EQ(node->GetSelfAlignment(0), 1);
    EXPECT_EQ(node->GetSelfAlignment(1), 2);
    EXPECT_EQ(node->GetTargetAlignment(0), 2);
    EXPECT_EQ(node->GetOrigin(), 9);
    EXPECT_EQ(node->GetPosition(), mVec3(1.5f, 0.0f, 0.0f));
    EXPECT_EQ(node->GetRotation(), mVec3(0.0f, 90.0f, 0.0f));
    EXPECT_EQ(node->GetScale(), mVec3(1.0f, 1.0f, 2.0f));
    EXPECT_EQ(node->GetOffset(), mVec3(0.0f, 0.0f, 0.0f)) << "a leaf with an origin";
    EXPECT_EQ(node->GetOpacity(), 0.25f);
    EXPECT_EQ(node->GetSize().x, -1.0f) << "size codes are kept";
    EXPECT_EQ(node->GetSize().y, 48.0f);
    delete object;

    // A group block of another version is passed over whole.
    for (uint32_t version : {9u, 11u})
    {
        SCOPED_TRACE(version);
        gcUITemplate* owner = New<gcUITemplate>();
        gcUIGroup* group = Node(owner, "Kept", Sub(1));
        UIFiles::Node stored = Widget("Other", 2);
        stored.kindVersion = version;
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::GroupBlock(w, stored); });
        EXPECT_FALSE(group->Read(*file, Pool()));
        EXPECT_EQ(ReadMarker(*file), kMarker);
        EXPECT_STREQ(group->GetName(), "Kept");
        EXPECT_EQ(group->GetSubHandle(), Sub(1));
        delete group;
        delete owner;
    }
}

// Reading a node again replaces its children; a child type of -1 or one
// that is no widget adds nothing; a node is added only once.
TEST_F(UIWidgetTest, ReadingANodeAgainLeavesOnlyTheSecondFilesChildren)
{
    gcUITemplate* owner = New<gcUITemplate>();
    gcUIGroup* node = Node(owner, "Node");
    owner->GetRootWidget()->AddWidget(node);
    auto read = [&](const UIFiles::Node& stored) {
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::GroupBlock(w, stored); });
        EXPECT_TRUE(node->Read(*file, Pool()));
        EXPECT_EQ(ReadMarker(*file), kMarker);
    };
    UIFiles::Node first = Widget("Node", 0);
    first.children = {Widget("A", 1), Widget("B", 2), Widget("C", 3)};
    read(first);
    ASSERT_EQ(Children(node).size(), 3u);
    EXPECT_EQ(owner->GetWidgets().GetSize(), 4);

    UIFiles::Node none = Widget("", 9);
    none.typeId = UIFiles::kNoType;
    UIFiles::Node unknown = Widget("Unknown", 8);
    unknown.typeId = 0x7E5CFFFF;
    UIFiles::Node notAWidget = Widget("Set", 7);
    notAWidget.typeId = UIFiles::kFloatSetTypeId;
    UIFiles::Node second = Widget("Node", 0);
    second.children = {none, Widget("D", 4), unknown, notAWidget};
    read(second);
    const std::vector<gcUIWidget*> kids = Children(node);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_STREQ(kids[0]->GetName(), "D");
    EXPECT_EQ(owner->FindWidget(Sub(1)), nullptr) << "the old children left the table";
    EXPECT_EQ(owner->FindWidget(Sub(4)), kids[0]);
    EXPECT_EQ(owner->FindWidget(Sub(0)), node);

    // Adding a child again keeps its place in the ring.
    gcUIGroup* e = Node(owner, "E");
    node->AddWidget(e);
    node->AddWidget(kids[0]);
    EXPECT_EQ(Children(node), (std::vector<gcUIWidget*>{kids[0], e}));
    // The root and a node without a parent are detached already.
    owner->GetRootWidget()->Detach();
    EXPECT_EQ(owner->FindWidget(gcUITemplate::kRootWidget), owner->GetRootWidget());
    e->Detach();
    EXPECT_EQ(Children(node), (std::vector<gcUIWidget*>{kids[0]}));
    EXPECT_EQ(e->GetOwner(), nullptr);
    EXPECT_NE(e->GetSubHandle(), 0u) << "a detached node keeps its sub-handle";
    EXPECT_EQ(owner->FindWidget(e->GetSubHandle()), nullptr);
    e->Detach();
    delete e;
    delete owner;
}

// A stored sub-handle takes its index from a node held there; detaching or
// deleting the displaced node leaves the newer node's entry alone.
TEST_F(UIWidgetTest, ADisplacedNodeNeverEmptiesTheEntryOfTheNodeThatTookIt)
{
    UIFiles::Template t;
    t.widgetCount = 2;
    t.root.children = {Widget("Old", 1), Widget("New", 1)};
    t.root.children[1].subHandle = 0x30001;
    gcUITemplate* object = Read(t);
    const std::vector<gcUIWidget*> kids = Children(object->GetRootWidget());
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(object->FindWidget(0x30001), kids[1]);
    EXPECT_EQ(object->FindWidget(Sub(1)), nullptr) << "replaced without notice";
    kids[0]->Detach();
    EXPECT_EQ(object->FindWidget(0x30001), kids[1]);
    delete kids[0];
    EXPECT_EQ(object->FindWidget(0x30001), kids[1]);
    delete object;
}

// Copies: between templates a node carries its sub-handle and so do its
// children; within one template the copy keeps its own and its copied
// children get new ones.
TEST_F(UIWidgetTest, CopiesCarrySubHandlesOnlyBetweenTemplates)
{
    UIFiles::Template t;
    t.widgetCount = 4;
    UIFiles::Node p = Widget("P", 0);
    p.flags = 0x17;
    p.anchors[0] = gcUITemplate::kRootWidget;
    p.neighbors[gcUIWidget::kRight] = Sub(3);
    p.children = {Widget("Q", 1), Widget("R", 2)};
    t.root.children = {p, Widget("S", 3)};
    gcUITemplate* source = Read(t);
    const gcUIWidget* original = source->FindWidget(Sub(0));

    gcUITemplate* other = New<gcUITemplate>();
    gcUIGroup* between = Node(other, "Before");
    between->AssignCopy(original);
    EXPECT_EQ(between->GetSubHandle(), Sub(0));
    EXPECT_EQ(other->FindWidget(Sub(0)), between) << "registered with its own template";
    EXPECT_STREQ(between->GetName(), "P");
    EXPECT_EQ(between->GetFlags(), 0x17u);
    EXPECT_EQ(between->GetAnchor(0), gcUITemplate::kRootWidget);
    EXPECT_EQ(between->GetNeighbor(gcUIWidget::kRight), Sub(3));
    const std::vector<gcUIWidget*> copied = Children(between);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0]->GetSubHandle(), Sub(1));
    EXPECT_EQ(copied[1]->GetSubHandle(), Sub(2));
    EXPECT_EQ(other->FindWidget(Sub(2)), copied[1]);
    EXPECT_EQ(copied[0]->GetTemplate(), other);
    other->GetRootWidget()->AddWidget(between);

    gcUIGroup* within = Node(source, "Within");
    within->AssignCopy(original);
    EXPECT_EQ(within->GetSubHandle(), 0u) << "keeps its own until it is added";
    const std::vector<gcUIWidget*> inner = Children(within);
    ASSERT_EQ(inner.size(), 2u);
    for (const gcUIWidget* c : inner)
    {
        EXPECT_NE(c->GetSubHandle(), Sub(1));
        EXPECT_NE(c->GetSubHandle(), Sub(2));
        EXPECT_EQ(source->FindWidget(c->GetSubHandle()), c);
    }
    EXPECT_EQ(source->FindWidget(Sub(1)), Children(original)[0]) << "the source keeps its entries";
    source->GetRootWidget()->AddWidget(within);
    EXPECT_NE(within->GetSubHandle(), 0u);
    EXPECT_EQ(source->FindWidget(within->GetSubHandle()), within);
    // Copying a node into a node of its subtree's kind: the copy's old
    // children go.
    within->AssignCopy(source->FindWidget(Sub(3)));
    EXPECT_EQ(within->GetFirstChild(), nullptr);
    delete other;
    delete source;
}

// Which handlers make a node or a template ask for the update messages.
TEST_F(UIWidgetTest, OnlyALiveHandlerOfTheMessageAsksForIt)
{
    gcFunction* live = Make<gcFunction>("Live");
    gcFunction* dead = Make<gcFunction>("Dead");
    const cEnumerationValue focused = gcGameGlobals::GetSystemMessage(gcStateMessages::kUpdateFocused);
    const cEnumerationValue appearance = gcGameGlobals::GetSystemMessage(gcStateMessages::kUpdateAppearance);
    ASSERT_NE(static_cast<uint32_t>(focused.GetSubHandle()), 0u);
    cEnumeration* mine = MakeEnumeration("Mine", 30);
    enum Event
    {
        kNone,
        kEmpty,
        kFull,
    };
    struct Case
    {
        const char* what;
        int kind;
        cEnumerationValue message;
        Event event;
        const gcFunction* function;
        bool focused;
        bool appearance;
    };
    const Case cases[] = {
        {"kind 0, no event", 0, focused, kNone, nullptr, false, false},
        {"kind 0, empty event", 0, focused, kEmpty, nullptr, false, false},
        {"kind 0, actions", 0, focused, kFull, nullptr, true, false},
        {"kind 1, live function", 1, appearance, kNone, live, false, true},
        {"kind 1, dead function", 1, appearance, kNone, dead, false, false},
        {"kind 2", 2, focused, kNone, nullptr, true, false},
        {"kind 3", 3, focused, kFull, live, false, false},
        {"another enumeration's entry 27", 2, mine->Get(27), kNone, nullptr, false, false},
        {"no entry", 2, cEnumerationValue(focused.Get(), 0), kNone, nullptr, false, false},
        {"an entry of no enumeration", 2, cEnumerationValue(nullptr, focused.GetSubHandle()), kNone, nullptr, false,
         false},
    };
    gcStateMachine* machine = Make<gcStateMachine>("Machine");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gcUITemplate* t = New<gcUITemplate>();
        gcUIGroup* node = Node(t, "Node");
        t->GetRootWidget()->AddWidget(node);
        for (cBaseArrayT<gcMessageHandler>* handlers : {&node->GetHandlers(), &t->GetHandlers()})
        {
            gcMessageHandler* h = New<gcMessageHandler>();
            h->SetMessage(c.message);
            h->SetKind(c.kind);
            h->SetFunction(c.function);
            if (c.event == kEmpty)
                h->SetEvent(ScriptBuild::Event(Pool(), {}));
            else if (c.event == kFull)
                h->SetEvent(ScriptBuild::Event(Pool(), {ScriptBuild::Record(Pool(), 1)}));
            handlers->SetSize(1);
            handlers->Set(0, h);
        }
        if (c.function == dead)
        {
            // The handle no longer resolves once the function is gone.
            Remove(dead);
            dead = Make<gcFunction>("Dead");
        }
        EXPECT_EQ(node->HasUpdateFocused(), c.focused);
        EXPECT_EQ(node->HasUpdateAppearance(), c.appearance);
        EXPECT_EQ(t->HasUpdateFocused(), c.focused);
        EXPECT_EQ(t->HasUpdateAppearance(), c.appearance);
        t->SetStateMachine(machine);
        EXPECT_TRUE(t->HasUpdateFocused()) << "its states may take it";
        EXPECT_TRUE(t->HasUpdateAppearance());
        EXPECT_EQ(node->HasUpdateFocused(), c.focused) << "a node has no states";
        delete t;
    }
}

// The visit reports the template, then its state machine, handlers, root
// (and tree), variable sets, sets, default objects and properties; an
// object already carrying the mark is only reported.
TEST_F(UIWidgetTest, TheVisitReachesTheWholeTemplate)
{
    cEnumeration* five = MakeEnumeration("Five", 5);
    gcStateMachine* machine = Make<gcStateMachine>("Machine");
    UIFiles::Template t = UITemplateBuilder::DeepTree(3);
    t.flags = 1;
    t.stateMachine = RefTo(machine);
    t.variableSets = {{1, 1, RefTo(five), {}, {}}};
    t.relationshipSets.refs = {RefTo(five)};
    t.defaultRelationships = {{{RefTo(machine)}, {}}};
    t.timerSets.refs = {RefTo(five)};
    gcUITemplate* object = Read(t);
    struct Edge
    {
        const cBase* from;
        const cBase* to;
    };
    std::vector<Edge> edges;
    constexpr unsigned kMark = 0x40000;
    five->AddFlags(kMark);
    object->VisitReferences(kMark, nullptr, [](cBase* from, cBase* to, void* user) {
        static_cast<std::vector<Edge>*>(user)->push_back({from, to});
    }, &edges, 0);
    auto reported = [&](const cBase* from, const cBase* to) {
        int n = 0;
        for (const Edge& e : edges)
            n += e.from == from && e.to == to;
        return n;
    };
    EXPECT_EQ(reported(nullptr, object), 1);
    EXPECT_EQ(reported(object, machine), 2) << "state machine and default object";
    EXPECT_EQ(reported(object, object->GetRootWidget()), 1);
    const gcUIWidget* level1 = object->FindWidget(Sub(0));
    const gcUIWidget* level3 = object->FindWidget(Sub(2));
    EXPECT_EQ(reported(object->GetRootWidget(), level1), 1);
    EXPECT_EQ(reported(level3->GetParent(), level3), 1);
    EXPECT_EQ(reported(object, object->GetVariableSets()[0]), 1);
    EXPECT_EQ(reported(object->GetVariableSets()[0], five), 1) << "marked: only reported";
    EXPECT_EQ(reported(object, five), 2) << "relationship and timer set";
    five->ClearFlags(kMark);
    machine->ClearFlags(kMark);
    delete object;
}

} // namespace gcUIWidgetTestNs

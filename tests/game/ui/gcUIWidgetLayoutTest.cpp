// Widget layout: the attribute setters with their exact marks, the size
// pass (origins, hidden widgets, marked subtrees only), anchors on both
// axes, the draw order and the composed transforms against Eigen.
#include "engine/world/eWorld.h"
#include "game/ui/gcUIDialogInstance.h"
#include "game/ui/gcUIGeom.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using UITemplateBuilder::Sub;
using WI = gcUIWidgetInstance;

namespace
{
constexpr uint32_t kMarks = 0x3F00; // transform .. descendant state
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs f on a thread of its own whose stack holds stackBytes.
template <class F>
void RunOnSmallStack(size_t stackBytes, F f)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    const auto body = [](void* function) -> void* {
        (*static_cast<F*>(function))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &f), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

class UIWidgetLayoutTest : public UIInstanceFixture
{
protected:
    // A test-kind node of the file with a size.
    static UIFiles::Node Node(const char* name, int i, float w, float h)
    {
        UIFiles::Node n = UITemplateBuilder::Widget(name, i);
        n.typeId = kTestUIWidgetId;
        n.kindVersion = cTestUIWidget::kVersion;
        n.size[0] = w;
        n.size[1] = h;
        return n;
    }
    // A reset instance of a template read from the file with these nodes
    // below the root; the file is also the UI template fuzz target's seed
    // of that name when one is given.
    gcUITemplateInstance* FromFile(std::vector<UIFiles::Node> children, int widgetCount = 16,
                                   const char* seed = nullptr)
    {
        UIFiles::Template file;
        file.widgetCount = widgetCount;
        file.root.children = std::move(children);
        if (seed)
            CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_ui_templates" / seed,
                             SelectorSeed(0, [&](ObjectFileWriter& w) { UIFiles::TemplateBlock(w, file); }));
        gcUITemplate* t = Make<gcUITemplate>(("Layout" + std::to_string(++m_made)).c_str());
        EXPECT_TRUE(ReadTemplate(t, file));
        return Instance(t);
    }
    // Clears every mark in the subtree of w.
    static void Clean(WI* w)
    {
        w->SetWidgetFlag(static_cast<int>(kMarks), false);
        for (WI* c : Kids(w))
            Clean(c);
    }
    // The minimum and maximum x (or z) of w's bounds in its parent's space.
    static std::pair<float, float> Extent(const WI* w, int component)
    {
        mBox box;
        box.Xform(w->GetBounds(), w->GetLocalToParent());
        return {box.min[component], box.max[component]};
    }

    int m_made = 0;
};

// Every setter on an unmarked mid-tree widget (A1 under A under the root,
// with the child G): the return, the stored value and the exact marks on
// it, its child, its parent, the root and a sibling; then the same value
// again, and a second change before the state update.
TEST_F(UIWidgetLayoutTest, SettersStoreChangedValuesAndLeaveTheirExactMarks)
{
    using Setter = bool (WI::*)(float);
    using Getter = const mVec3& (WI::*)() const;
    constexpr uint32_t kXform = 0x500 | 0x2800, kXformSize = 0x700 | 0x2800;
    struct Row
    {
        const char* name;
        Setter set;
        Getter get;
        int component;
        uint32_t onIt, onChild, onParent, onRoot;
    };
    const Row rows[] = {
        {"PositionX", &WI::SetPositionX, &WI::GetPosition, 0, kXform, 0x500, 0x2A00, 0x3A00},
        {"PositionY", &WI::SetPositionY, &WI::GetPosition, 1, kXform, 0x500, 0x2A00, 0x3A00},
        {"PositionZ", &WI::SetPositionZ, &WI::GetPosition, 2, kXform, 0x500, 0x2A00, 0x3A00},
        {"RotationH", &WI::SetRotationH, &WI::GetRotation, 0, kXformSize, 0x500, 0x3A00, 0x3A00},
        {"RotationP", &WI::SetRotationP, &WI::GetRotation, 1, kXformSize, 0x500, 0x3A00, 0x3A00},
        {"RotationR", &WI::SetRotationR, &WI::GetRotation, 2, kXformSize, 0x500, 0x3A00, 0x3A00},
        {"ScaleX", &WI::SetScaleX, &WI::GetScale, 0, kXformSize, 0x500, 0x3A00, 0x3A00},
        {"ScaleY", &WI::SetScaleY, &WI::GetScale, 1, kXformSize, 0x500, 0x3A00, 0x3A00},
        {"ScaleZ", &WI::SetScaleZ, &WI::GetScale, 2, kXformSize, 0x500, 0x3A00, 0x3A00},
        {"OffsetX", &WI::SetOffsetX, &WI::GetOffset, 0, kXformSize, 0x500, 0x3A00, 0x3A00},
        {"OffsetY", &WI::SetOffsetY, &WI::GetOffset, 1, kXformSize, 0x500, 0x3A00, 0x3A00},
        {"OffsetZ", &WI::SetOffsetZ, &WI::GetOffset, 2, kXformSize, 0x500, 0x3A00, 0x3A00},
        {"DrawOffsetX", &WI::SetDrawOffsetX, &WI::GetDrawOffset, 0, kXform, 0x500, 0x2A00, 0x3A00},
        {"DrawOffsetY", &WI::SetDrawOffsetY, &WI::GetDrawOffset, 1, kXform, 0x500, 0x2A00, 0x3A00},
        {"DrawOffsetZ", &WI::SetDrawOffsetZ, &WI::GetDrawOffset, 2, kXform, 0x500, 0x2A00, 0x3A00},
        {"DrawRotationH", &WI::SetDrawRotationH, &WI::GetDrawRotation, 0, kXform, 0x500, 0x2A00, 0x3A00},
        {"DrawRotationP", &WI::SetDrawRotationP, &WI::GetDrawRotation, 1, kXform, 0x500, 0x2A00, 0x3A00},
        {"DrawRotationR", &WI::SetDrawRotationR, &WI::GetDrawRotation, 2, kXform, 0x500, 0x2A00, 0x3A00},
        {"DrawScaleX", &WI::SetDrawScaleX, &WI::GetDrawScale, 0, kXform, 0x500, 0x2A00, 0x3A00},
        {"DrawScaleY", &WI::SetDrawScaleY, &WI::GetDrawScale, 1, kXform, 0x500, 0x2A00, 0x3A00},
        {"DrawScaleZ", &WI::SetDrawScaleZ, &WI::GetDrawScale, 2, kXform, 0x500, 0x2A00, 0x3A00},
    };
    gcUITemplateInstance* instance = Instance(ThreeLevels());
    WI* root = instance->GetRootWidget();
    WI* a = W(instance, 1);
    WI* a1 = W(instance, 3);
    WI* a2 = W(instance, 4);
    WI* g = W(instance, 5);
    auto marks = [&] {
        return std::vector<uint32_t>{a1->GetFlags() & kMarks, g->GetFlags() & kMarks, a->GetFlags() & kMarks,
                                     root->GetFlags() & kMarks, a2->GetFlags() & kMarks};
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        Clean(root);
        const float before = (a1->*r.get)()[r.component];
        const float value = before + 1.5f;
        EXPECT_TRUE((a1->*r.set)(value));
        EXPECT_EQ((a1->*r.get)()[r.component], value);
        EXPECT_EQ(marks(), (std::vector<uint32_t>{r.onIt, r.onChild, r.onParent, r.onRoot, 0u}));

        Clean(root);
        EXPECT_FALSE((a1->*r.set)(value)) << "the same value";
        EXPECT_FALSE((a1->*r.set)(kNaN)) << "not a number";
        EXPECT_EQ((a1->*r.get)()[r.component], value);
        EXPECT_EQ(marks(), (std::vector<uint32_t>(5, 0u))) << "nothing marked";

        EXPECT_TRUE((a1->*r.set)(value + 1.0f));
        const std::vector<uint32_t> first = marks();
        EXPECT_TRUE((a1->*r.set)(value + 2.0f)) << "true although marked already";
        EXPECT_EQ(marks(), first) << "a second change adds nothing";
        EXPECT_EQ((a1->*r.get)()[r.component], value + 2.0f);
    }

    // Opacity: clamped first, compared after; not a number counts as 0.
    struct OpacityRow
    {
        float value;
        bool changed;
        float stored;
    };
    const OpacityRow opacities[] = {{0.5f, true, 0.5f}, {1.5f, true, 1.0f},   {2.0f, false, 1.0f},
                                    {-0.25f, true, 0.0f}, {0.0f, false, 0.0f}, {0.25f, true, 0.25f},
                                    {kNaN, true, 0.0f},   {kNaN, false, 0.0f}};
    for (const OpacityRow& r : opacities)
    {
        SCOPED_TRACE(r.value);
        Clean(root);
        EXPECT_EQ(a1->SetOpacity(r.value), r.changed);
        EXPECT_EQ(a1->GetOpacity(), r.stored);
        const std::vector<uint32_t> expected =
            r.changed ? std::vector<uint32_t>{0x400u, 0u, 0x2000u, 0x2000u, 0u} : std::vector<uint32_t>(5, 0u);
        EXPECT_EQ(marks(), expected);
    }
    delete instance;
}

// A widget of a dialog shown in the world by a UI geom puts the geom on
// the world's state-changed list when a mark takes; a mark that finds its
// bits set, and the recursive marks, do not.
class TestUIGeom : public gcUIGeom
{
public:
    // The world's clean copies only the scene-object part: the interface's
    // hand-over would consume the marks under test.
    void CopyUpdateToDrawState() override { eDynamicGeom::CopyUpdateToDrawState(); }
    void Cull(eDrawContext&, const eCamera&, unsigned, const eViewport&, const mFrustum&, unsigned,
              unsigned) const override
    {
    }
};

TEST_F(UIWidgetLayoutTest, MarksTellTheGeomThatShowsTheDialogOnce)
{
    eWorld world;
    TestUIGeom geom;
    geom.AddToWorld(&world);
    gcUIDialogInstance* dialog = Instance<gcUIDialogInstance>(ThreeLevels());
    const gcEventParams params(dialog);
    dialog->OnOpened(&geom.GetUI(), nullptr, nullptr, params, gcEventStackData());
    dialog->UpdateSize();
    dialog->UpdateState();
    world.CleanGeomStateChangedList();
    WI* a1 = W(dialog, 3);
    ASSERT_EQ(a1->GetDialog(), dialog);

    struct Step
    {
        const char* what;
        bool (*change)(WI*);
        bool listed;
    };
    const Step steps[] = {
        {"opacity", [](WI* w) { return w->SetOpacity(0.5f); }, true},
        {"opacity again", [](WI* w) { return w->SetOpacity(0.25f); }, false},
        {"position", [](WI* w) { return w->SetPositionX(3.0f); }, true},
        {"position again", [](WI* w) { return w->SetPositionX(4.0f); }, false},
        {"scale", [](WI* w) { return w->SetScaleX(2.0f); }, true},
        {"size", [](WI* w) { return w->SetLocalWidth(2.0f); }, false},
        {"recursive", [](WI* w) { w->GetFirstChild()->SetWidgetFlag(0x500, false); w->SetDirtyXformRecurse(); return true; }, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        EXPECT_TRUE(step.change(a1));
        EXPECT_EQ(geom.IsInStateChangedList(), step.listed);
        world.CleanGeomStateChangedList();
    }
    dialog->UpdateState();
    EXPECT_TRUE(a1->SetOpacity(1.0f));
    EXPECT_TRUE(geom.IsInStateChangedList()) << "after the state update";
    world.CleanGeomStateChangedList();
    // A dialog in no layer tells no geom.
    gcUIDialogInstance* alone = Instance<gcUIDialogInstance>(ThreeLevels());
    EXPECT_TRUE(W(alone, 3)->SetOpacity(0.5f));
    EXPECT_FALSE(geom.IsInStateChangedList());
    delete alone;
    delete dialog;
    geom.TakeOutOfWorld();
    world.CleanGeomStateChangedList();
}

// Size through the kind's pair: the test kind stores it and marks its size;
// so does the root group, which pins the axis set.
TEST_F(UIWidgetLayoutTest, WidthAndHeightGoThroughTheKindsSize)
{
    gcUITemplateInstance* instance = Instance(ThreeLevels());
    WI* a1 = W(instance, 3);
    Clean(instance->GetRootWidget());
    EXPECT_TRUE(a1->SetLocalWidth(7.0f));
    EXPECT_EQ(a1->GetLocalSize(), mVec2(7.0f, 10.0f));
    EXPECT_EQ(a1->GetFlags() & kMarks, 0x600u | 0x3000u);
    EXPECT_FALSE(a1->SetLocalWidth(7.0f));
    EXPECT_TRUE(a1->SetLocalHeight(3.0f));
    EXPECT_EQ(a1->GetLocalSize(), mVec2(7.0f, 3.0f));
    EXPECT_TRUE(instance->GetRootWidget()->SetLocalWidth(7.0f));
    EXPECT_EQ(instance->GetRootWidget()->GetLocalSize(), mVec2(7.0f, 0.0f));
    EXPECT_EQ(instance->GetRootWidget()->GetFlags() & (0x20000u | 0x40000u), 0x20000u);
    EXPECT_FALSE(instance->GetRootWidget()->SetLocalWidth(7.0f));
    delete instance;
}

// The offset that the size pass derives from the origin and the bounds
// (4 wide, 2 high; empty for a widget of size 0); origin 0 keeps a set one.
TEST_F(UIWidgetLayoutTest, TheSizePassDerivesTheOffsetFromTheOrigin)
{
    struct Case
    {
        uint8_t origin;
        float w, h;
        mVec3 offset;
    };
    const Case cases[] = {
        {1, 4.0f, 2.0f, mVec3(2.0f, 0.0f, -1.0f)}, {9, 4.0f, 2.0f, mVec3(-2.0f, 0.0f, 1.0f)},
        {5, 4.0f, 2.0f, mVec3(0.0f, 0.0f, 0.0f)},  {3, 4.0f, 2.0f, mVec3(-2.0f, 0.0f, -1.0f)},
        {1, 0.0f, 0.0f, mVec3(0.0f, 0.0f, 0.0f)},  {0, 4.0f, 2.0f, mVec3(3.0f, 0.0f, 4.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "origin " << int(c.origin) << " size " << c.w);
        UIFiles::Node n = Node("A", 1, c.w, c.h);
        n.origin = c.origin;
        gcUITemplateInstance* instance = FromFile({n});
        WI* a = W(instance, 1);
        ASSERT_NE(a, nullptr);
        a->SetOffsetX(3.0f);
        a->SetOffsetZ(4.0f);
        for (int pass = 0; pass < 2; ++pass)
        {
            a->SetDirtySize();
            instance->UpdateSize();
            EXPECT_EQ(a->GetOffset(), c.offset) << "pass " << pass;
        }
        EXPECT_EQ(a->GetBounds().IsEmpty(), c.w == 0.0f);
        delete instance;
    }
}

// A hidden child adds nothing to its parent and has empty bounds itself;
// the pass rebuilds only marked subtrees and consumes the size marks.
TEST_F(UIWidgetLayoutTest, TheSizePassGathersShownChildrenWhereMarked)
{
    UIFiles::Node a = Node("A", 1, 10.0f, 10.0f);
    UIFiles::Node a1 = Node("A1", 2, 40.0f, 40.0f);
    a1.position[0] = 100.0f;
    a.children = {a1};
    UIFiles::Node b = Node("B", 3, 2.0f, 2.0f);
    gcUITemplateInstance* instance = FromFile({a, b});
    WI* root = instance->GetRootWidget();
    WI* wa = W(instance, 1);
    WI* wa1 = W(instance, 2);
    WI* wb = W(instance, 3);
    ASSERT_NE(wb, nullptr);
    instance->UpdateSize();
    EXPECT_EQ(wa->GetBounds(), mBox(mVec3(-5.0f, 0.0f, -20.0f), mVec3(120.0f, 0.0f, 20.0f)));
    EXPECT_EQ(root->GetBounds(), wa->GetBounds()) << "B's box lies inside";
    for (const WI* w : {root, wa, wa1, wb})
        EXPECT_EQ(w->GetFlags() & (0x200u | 0x800u | 0x1000u), 0u);

    wa1->Show(false, false);
    instance->UpdateSize();
    EXPECT_TRUE(wa1->GetBounds().IsEmpty());
    EXPECT_EQ(wa->GetBounds(), mBox(mVec3(-5.0f, 0.0f, -5.0f), mVec3(5.0f, 0.0f, 5.0f)));

    // Bounds set by hand on an unmarked widget survive a pass that another
    // widget's move started; a root without size marks starts no pass.
    const mBox byHand(mVec3(-1.0f, 0.0f, -1.0f), mVec3(50.0f, 0.0f, 1.0f));
    wb->SetBounds(byHand);
    Clean(root);
    instance->UpdateSize();
    EXPECT_EQ(root->GetBounds(), wa->GetBounds()) << "no pass without marks";
    wa->SetPositionZ(1.0f);
    instance->UpdateSize();
    EXPECT_EQ(wb->GetBounds(), byHand);
    EXPECT_EQ(root->GetBounds(), mBox(mVec3(-5.0f, 0.0f, -4.0f), mVec3(50.0f, 0.0f, 6.0f)));
    delete instance;
}

// Anchors on both axes: B's minimum x on A's maximum and B's top on A's
// bottom after one pass; a chain placed against anchors that come later in
// the ring; an anchor with empty bounds and no displacement gives 0.
TEST_F(UIWidgetLayoutTest, AnchoredSiblingsSitFlushAfterOnePass)
{
    // Ring order C, B, A: C is anchored to B, B to A (index 1 is A).
    UIFiles::Node na = Node("A", 1, 4.0f, 2.0f);
    na.position[0] = 10.0f;
    UIFiles::Node nb = Node("B", 2, 6.0f, 2.0f);
    nb.anchors[0] = Sub(1);
    nb.selfAlignment[0] = 0;
    nb.targetAlignment[0] = 2;
    nb.anchors[1] = Sub(1);
    nb.selfAlignment[1] = 2;
    nb.targetAlignment[1] = 0;
    nb.position[2] = -1.0f; // a gap of 1 below A
    UIFiles::Node nc = Node("C", 3, 2.0f, 2.0f);
    nc.anchors[0] = Sub(2);
    nc.selfAlignment[0] = 1;
    nc.targetAlignment[0] = 1;
    UIFiles::Node empty = Node("E", 4, 0.0f, 0.0f);
    UIFiles::Node ne = Node("F", 5, 8.0f, 8.0f);
    ne.anchors[0] = Sub(4);
    ne.selfAlignment[0] = 2;
    ne.targetAlignment[0] = 2;
    gcUITemplateInstance* instance = FromFile({nc, nb, na, empty, ne}, 16, "template_anchored");
    WI* a = W(instance, 1);
    WI* b = W(instance, 2);
    WI* c = W(instance, 3);
    WI* f = W(instance, 5);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(b->GetAnchor(0), a);
    ASSERT_EQ(b->GetAnchor(1), a);
    instance->UpdateSize();
    EXPECT_EQ(Extent(b, 0).first, Extent(a, 0).second) << "flush on X";
    EXPECT_EQ(Extent(b, 2).second, Extent(a, 2).first - 1.0f) << "below A by its position";
    EXPECT_EQ(Extent(c, 0).first + Extent(c, 0).second, Extent(b, 0).first + Extent(b, 0).second) << "centred";
    EXPECT_EQ(b->GetAnchorDisplacement(), mVec3(15.0f, 0.0f, -2.0f));
    EXPECT_EQ(f->GetAnchorDisplacement(), mVec3(0.0f, 0.0f, 0.0f)) << "anchor with empty bounds";
    EXPECT_TRUE(b->HasFlags(0x400)) << "a new displacement marks the widget";
    for (const WI* w : {static_cast<WI*>(instance->GetRootWidget()), a, b, c, f})
        EXPECT_FALSE(w->IsVisited());

    // Placing again changes nothing and marks nothing.
    instance->UpdateState();
    a->SetDirtySize();
    instance->UpdateSize();
    EXPECT_EQ(b->GetFlags() & 0x400u, 0u) << "the same place marks nothing";
    delete instance;
}

// A chain of siblings each anchored to the next, as long as the widgets the
// template holds (the reader bounds nothing else): the pass walks it without
// recursion, so it places every link on a thread whose stack is 256 KB, far
// less than one frame per link would take.
TEST_F(UIWidgetLayoutTest, ALongAnchorChainIsPlacedWithoutRecursion)
{
    constexpr int kLinks = 6000;
    std::vector<UIFiles::Node> nodes;
    for (int i = 1; i <= kLinks; ++i)
    {
        std::string name = "N";
        name += std::to_string(i);
        UIFiles::Node n = Node(name.c_str(), i, 2.0f, 1.0f);
        if (i < kLinks)
        {
            n.anchors[0] = Sub(i + 1);
            n.selfAlignment[0] = 0;
            n.targetAlignment[0] = 2;
        }
        nodes.push_back(n);
    }
    // Ring order 1, 2, ...: the first widget pulls the whole chain.
    gcUITemplateInstance* instance = FromFile(std::move(nodes), kLinks + 1);
    ASSERT_EQ(W(instance, 1)->GetAnchor(0), W(instance, 2));
    RunOnSmallStack(256 * 1024, [instance] { instance->UpdateSize(); });
    for (int i = 1; i < kLinks; i += 599)
        EXPECT_EQ(Extent(W(instance, i), 0).first, Extent(W(instance, i + 1), 0).second) << "link " << i;
    EXPECT_EQ(Extent(W(instance, 1), 0).first - Extent(W(instance, kLinks), 0).first, 2.0f * (kLinks - 1))
        << "every link placed, one width after the next";
    for (int i = 1; i <= kLinks; ++i)
        ASSERT_FALSE(W(instance, i)->IsVisited()) << i;
    delete instance;
}

// An anchor whose entry no longer carries its serial counts as none: the
// widget goes back to displacement 0 and is marked for the new place.
TEST_F(UIWidgetLayoutTest, AStaleAnchorCountsAsNone)
{
    UIFiles::Node na = Node("A", 1, 4.0f, 2.0f);
    UIFiles::Node nb = Node("B", 2, 6.0f, 2.0f);
    nb.anchors[0] = Sub(1);
    nb.targetAlignment[0] = 2;
    gcUITemplateInstance* instance = FromFile({na, nb});
    WI* a = W(instance, 1);
    WI* b = W(instance, 2);
    instance->UpdateSize();
    ASSERT_EQ(b->GetAnchorDisplacement().x, 5.0f);
    instance->UpdateState();

    a->SetSubHandle(0x20001); // another serial at index 1
    EXPECT_EQ(b->GetAnchor(0), nullptr);
    a->SetPositionZ(1.0f);
    instance->UpdateSize();
    EXPECT_EQ(b->GetAnchorDisplacement().x, 0.0f);
    EXPECT_TRUE(b->HasFlags(0x400)) << "marked for the draw copy";
    delete instance;
}

// Against the parent: its own bounds, whatever its transform; against a
// sibling: the sibling's bounds under its transform (rolled 90 degrees,
// 4 x 2 stands 2 wide).
TEST_F(UIWidgetLayoutTest, AnchorsUseTheParentsOwnBoundsAndASiblingsTransformedOnes)
{
    UIFiles::Node parent = Node("P", 1, 10.0f, 10.0f);
    parent.scale[0] = 2.0f;
    parent.rotation[0] = 30.0f;
    parent.position[0] = 7.0f;
    UIFiles::Node child = Node("C", 2, 2.0f, 2.0f);
    child.anchors[0] = Sub(1);
    child.anchors[1] = Sub(1);
    parent.children = {child};
    UIFiles::Node turned = Node("T", 3, 4.0f, 2.0f);
    turned.rotation[2] = 90.0f;
    UIFiles::Node next = Node("N", 4, 6.0f, 2.0f);
    next.anchors[0] = Sub(3);
    next.targetAlignment[0] = 2;
    gcUITemplateInstance* instance = FromFile({parent, turned, next});
    instance->UpdateSize();
    EXPECT_EQ(W(instance, 2)->GetAnchorDisplacement(), mVec3(-4.0f, 0.0f, -4.0f));
    EXPECT_NEAR(W(instance, 4)->GetAnchorDisplacement().x, 4.0f, 1e-5f);
    delete instance;
}

// Draw order: positions from the first child; n <= 0 first, n at or past
// the others' count last; an only child keeps its place; the root has none.
// Drawing follows at the next state update.
TEST_F(UIWidgetLayoutTest, DrawOrderMovesSiblingsAndDrawingFollowsAtTheStateUpdate)
{
    struct Case
    {
        int who, n;
        const char* order;
    };
    const Case cases[] = {
        {3, -5, "3 1 2 4"}, {3, 0, "3 1 2 4"}, {1, 1, "2 1 3 4"}, {1, 2, "2 3 1 4"},
        {1, 3, "2 3 4 1"},  {2, 99, "1 3 4 2"}, {4, 3, "1 2 3 4"},
    };
    auto order = [](const WI* parent, bool drawn) {
        std::string text;
        for (WI* c = drawn ? parent->GetDrawFirstChild() : parent->GetFirstChild(); c;)
        {
            if (!text.empty())
                text += ' ';
            text += std::to_string(c->GetSubHandle() & 0xFFFF);
            c = drawn ? c->GetDrawNext() : (c->GetNextSibling() != parent->GetFirstChild() ? c->GetNextSibling() : nullptr);
        }
        return text;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.who << " to " << c.n);
        UIFiles::Node only = Node("O", 5, 1.0f, 1.0f);
        UIFiles::Node n1 = Node("1", 1, 1.0f, 1.0f);
        n1.children = {only};
        gcUITemplateInstance* instance =
            FromFile({n1, Node("2", 2, 1.0f, 1.0f), Node("3", 3, 1.0f, 1.0f), Node("4", 4, 1.0f, 1.0f)});
        WI* root = instance->GetRootWidget();
        instance->UpdateState();
        Clean(root);
        WI* w = W(instance, c.who);
        EXPECT_TRUE(w->SetDrawOrder(c.n));
        EXPECT_EQ(order(root, false), c.order);
        EXPECT_EQ(w->GetDrawOrder(), static_cast<int>(std::string(c.order).find(std::to_string(c.who))) / 2);
        EXPECT_EQ(order(root, true), "1 2 3 4") << "drawing keeps the last hand-over's order";
        EXPECT_EQ((root->GetFlags() | w->GetFlags()) & kMarks, 0u) << "nothing marked";
        instance->UpdateState();
        EXPECT_EQ(order(root, true), c.order);

        WI* o = W(instance, 5);
        EXPECT_TRUE(o->SetDrawOrder(3));
        EXPECT_EQ(o->GetDrawOrder(), 0);
        EXPECT_EQ(W(instance, 1)->GetFirstChild(), o);
        EXPECT_EQ(o->GetNextSibling(), o);
        EXPECT_EQ(root->GetDrawOrder(), -1);
        EXPECT_FALSE(root->SetDrawOrder(0));
        delete instance;
    }
}

// The composed transforms of random chains (every layout and draw
// attribute) against Eigen's affine products; computing them clears the
// transform marks on the way.
TEST_F(UIWidgetLayoutTest, TransformsComposeAsEigenProducts)
{
    using Affine = Eigen::Transform<float, 3, Eigen::Affine>;
    // Heading turns about up (Z), pitch about right (X), roll about forward
    // (Y); column vectors, so the roll acts first.
    auto rotation = [](const mVec3& hpr) {
        const float k = 3.14159265358979f / 180.0f;
        return Eigen::Matrix3f(Eigen::AngleAxisf(hpr.x * k, Eigen::Vector3f::UnitZ()) *
                               Eigen::AngleAxisf(hpr.y * k, Eigen::Vector3f::UnitX()) *
                               Eigen::AngleAxisf(hpr.z * k, Eigen::Vector3f::UnitY()));
    };
    auto v = [](const mVec3& a) { return Eigen::Vector3f(a.x, a.y, a.z); };
    // Within a part in 10^4 of the largest entry of the basis or of the
    // position.
    auto expectNear = [](const mOCS& actual, const Affine& expected, const char* what) {
        const mVec3* rows[4] = {&actual.basis.right, &actual.basis.forward, &actual.basis.up, &actual.position};
        const float basisTolerance = 1e-4f * std::max(1.0f, expected.linear().cwiseAbs().maxCoeff());
        const float positionTolerance = 1e-4f * std::max(1.0f, expected.translation().cwiseAbs().maxCoeff());
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
            {
                const float e = r < 3 ? expected.linear()(c, r) : expected.translation()(c);
                EXPECT_NEAR((*rows[r])[c], e, r < 3 ? basisTolerance : positionTolerance) << what << " row " << r;
            }
    };
    std::mt19937 rng(4711);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f), scale(0.5f, 2.0f), shift(-50.0f, 50.0f);
    gcUITemplateInstance* instance = FromFile({}, 1);
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        // A chain below the root, one to five widgets deep.
        const int depth = 1 + round % 5;
        WI* chain[6] = {instance->GetRootWidget()};
        for (int i = 1; i <= depth; ++i)
        {
            chain[i] = new cTestUIWidgetInstance();
            chain[i]->SetSubHandle(0x7FFFFFFF); // no table entry
            chain[i - 1]->AddWidget(chain[i]);
        }
        Affine world = Affine::Identity();
        for (int i = 0; i <= depth; ++i)
        {
            WI* w = chain[i];
            for (int c = 0; c < 3; ++c)
            {
                const float hpr = c == 1 ? angle(rng) * 0.5f : angle(rng);
                w->SetComponent(WI::kPosition, c, shift(rng));
                w->SetComponent(WI::kRotation, c, hpr);
                w->SetComponent(WI::kScale, c, scale(rng));
                w->SetComponent(WI::kOffset, c, shift(rng));
                w->SetComponent(WI::kDrawOffset, c, shift(rng));
                w->SetComponent(WI::kDrawRotation, c, angle(rng) * 0.25f);
                w->SetComponent(WI::kDrawScale, c, 0.5f * scale(rng) + 0.5f);
            }
            mVec3 angles, scales;
            angles.Add(w->GetRotation(), w->GetDrawRotation());
            scales.CompMult(w->GetScale(), w->GetDrawScale());
            Affine layout = Affine::Identity(), draw = Affine::Identity();
            layout.translate(v(w->GetPosition()))
                .rotate(rotation(w->GetRotation()))
                .scale(v(w->GetScale()))
                .translate(v(w->GetOffset()));
            draw.translate(v(w->GetPosition()) + v(w->GetDrawOffset()))
                .rotate(rotation(angles))
                .scale(v(scales))
                .translate(v(w->GetOffset()));
            expectNear(w->GetLocalToParent(), layout, "local to parent");
            expectNear(w->GetLocalToAnchor(), layout, "local to anchor");
            expectNear(w->GetLocalToParentDraw(), draw, "draw");
            world = world * draw;
        }
        for (int i = 0; i <= depth; ++i)
            chain[i]->SetWidgetFlag(0x100, true);
        expectNear(chain[depth]->GetLocalToWorld(), world, "world");
        for (int i = 0; i <= depth; ++i)
            EXPECT_FALSE(chain[i]->HasFlags(0x100)) << "level " << i;
        delete chain[1];
    }
    delete instance;
}
} // namespace

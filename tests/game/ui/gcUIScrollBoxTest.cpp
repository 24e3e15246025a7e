// Scroll boxes: bounds that are their own rectangle whatever their
// children, children drawn moved by the draw-side scroll position inside a
// scissor of the box's rectangle, the scissor in force before restored; the
// scroll setter and reset; the stored block.
#include "game/ui/gcUIScrollBox.h"
#include "game/ui/gcUIScrollBoxInstance.h"

#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eViewport.h"
#include "tests/game/ui/UIWidgetKindsFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// A 40 x 40 widget that records the scissor in force and its frame each
// time it is drawn.
class cScissorChild : public cTestUIWidgetInstance
{
public:
    explicit cScissorChild(cBase* owner = nullptr) : cTestUIWidgetInstance(owner) {}
    // The 40 x 40 rectangle is centred on the origin, so the bounds run from -20 to 20 in x and z
    // and stay flat in y.
    void OnPreUpdateSize() override { m_bounds.Extend(CentredRect(mVec2(40.0f, 40.0f))); }
    // Both vectors grow together, so the same index in each describes the same draw. Camera and
    // opacity are ignored.
    void OnDraw(eDrawContext& dc, const eCamera&, const mOCS& world, float) override
    {
        scissors.push_back(dc.GetScissor());
        frames.push_back(world);
    }
    std::vector<eViewport> scissors;
    std::vector<mOCS> frames;
};

// The right edge is the smaller of the two far edges and the left edge the larger of the two near
// ones. The comparison is strict, so rectangles that merely share an edge do not overlap, nor does
// one of zero width or height.
bool Overlap(const eViewport& a, const eViewport& b)
{
    return std::max(a.m_x, b.m_x) < std::min(a.m_x + a.m_w, b.m_x + b.m_w) &&
           std::max(a.m_y, b.m_y) < std::min(a.m_y + a.m_h, b.m_y + b.m_h);
}

// Edges may coincide here, unlike in Overlap, so a rectangle counts as inside itself.
bool Inside(const eViewport& inner, const eViewport& outer)
{
    return inner.m_x >= outer.m_x && inner.m_y >= outer.m_y && inner.m_x + inner.m_w <= outer.m_x + outer.m_w &&
           inner.m_y + inner.m_h <= outer.m_y + outer.m_h;
}

class UIScrollBoxTest : public UIWidgetKindsFixture
{
protected:
    // A 200 x 100 scroll box at the root with a 40 x 40 child at
    // (0, 0, -150), below its window.
    gcUIScrollBoxInstance* Box(gcUITemplateInstance*& instance)
    {
        // The size goes on the template node before the instance is made from it, so the instance
        // starts out with 200 x 100.
        Add<gcUIScrollBox>(1)->SetSize(mVec2(200.0f, 100.0f));
        instance = Instance(t);
        auto* box = As<gcUIScrollBoxInstance>(W(instance, 1));
        // On this path child stays null, which is why each test asserts the returned box before it
        // touches child.
        if (!box)
            return nullptr;
        child = cPoolNew<cScissorChild>(Pool(), nullptr);
        child->SetWidgetFlag(static_cast<int>(gcUIWidgetInstance::kFlagVisible | gcUIWidgetInstance::kFlagShown),
                             true);
        box->AddWidget(child);
        child->SetPositionZ(-150.0f);
        // The position and flags were changed after the child was made, so its size is marked for
        // measuring before the pass below. Callers then get a box whose bounds are already worked
        // out.
        child->SetDirtySize();
        Pass(instance);
        return box;
    }
    // Set by Box and null until then. The tests delete only the template instance, never this
    // pointer, and do not use it after that delete.
    cScissorChild* child = nullptr;
};

TEST_F(UIScrollBoxTest, BoundsAreTheOwnRectangleWhateverTheChildren)
{
    gcUITemplateInstance* instance = nullptr;
    gcUIScrollBoxInstance* box = Box(instance);
    ASSERT_NE(box, nullptr);
    // These bounds are in the child's own space: the position of -150 in z does not show in them.
    EXPECT_EQ(child->GetBounds().max, mVec3(20.0f, 0.0f, 20.0f));
    // Half of 200 x 100 on either side of the origin. The child covers z from -170 to -130, so if
    // children counted, the minimum would be pulled down to -170 instead of staying at -50.
    EXPECT_EQ(box->GetBounds().min, mVec3(-100.0f, 0.0f, -50.0f));
    EXPECT_EQ(box->GetBounds().max, mVec3(100.0f, 0.0f, 50.0f));
    // Scrolling moves the drawing only.
    EXPECT_TRUE(box->SetScrollPos(mVec2(0.0f, 150.0f)));
    Pass(instance);
    EXPECT_EQ(box->GetBounds().max, mVec3(100.0f, 0.0f, 50.0f));
    delete instance;
}

TEST_F(UIScrollBoxTest, ChildrenAreDrawnShiftedInsideTheWindowAndTheScissorIsRestored)
{
    gcUITemplateInstance* instance = nullptr;
    gcUIScrollBoxInstance* box = Box(instance);
    ASSERT_NE(box, nullptr);
    const eViewport view(0, 0, 640, 480);
    eCamera camera;
    camera.SetFlags(eCamera::kFlagOutputPixels, 0);
    camera.SetViewport(&view, false);
    camera.MakeOrtho(nullptr);
    eDrawContext dc;
    dc.SetViewport(&view, true);
    // This rectangle differs from the full view, so putting back the view instead of the earlier
    // scissor would be noticed. It also encloses the box's window on every side, so clipping the
    // window against it changes nothing.
    const eViewport outer(10, 10, 600, 400);
    dc.SetScissor(&outer, false);
    // The box is centred in the 640 x 480 view at one pixel per unit: (640 - 200) / 2 = 220 and
    // (480 - 100) / 2 = 190.
    const eViewport window(220, 190, 200, 100);

    struct Row
    {
        const char* what;
        mVec2 scroll;
        bool shows;
    };
    // The child's centre starts 150 below the middle of the view, so its rectangle spans rows 370
    // to 410 while the window ends at 290. A scroll of 150 brings it to rows 220 to 260, inside
    // the window. A scroll of 5000 in x puts it far off to the side.
    for (const Row& r : {Row{"below the window", {0.0f, 0.0f}, false}, Row{"scrolled up to the centre", {0.0f, 150.0f}, true},
                         Row{"far outside", {5000.0f, 0.0f}, false}})
    {
        SCOPED_TRACE(r.what);
        box->SetScrollPos(r.scroll);
        Pass(instance);
        // Pass has already copied the row's scroll to the draw side. Were OnDraw to read the
        // update side instead, the first row's frame would come out at (1, 0, -149) rather than
        // (0, 0, -150).
        box->SetScrollPos(mVec2(1.0f, 1.0f)); // the update side moves on
        // The child keeps adding to its records, so they are emptied for index 0 to belong to this
        // row's draw.
        child->scissors.clear();
        child->frames.clear();
        box->OnDraw(dc, camera, mOCS::Identity(), 1.0f);
        // Checked before the branch below, so the scissor has to be restored even when the child
        // was skipped.
        EXPECT_TRUE(dc.GetScissor() == outer) << "the scissor in force before";
        // Skipping a child that is out of sight is allowed but not required. If it is drawn
        // anyway, the checks further down demand that its rectangle misses the window.
        if (child->frames.empty())
        {
            EXPECT_FALSE(r.shows) << "culled";
            continue;
        }
        ASSERT_EQ(child->scissors.size(), 1u);
        EXPECT_TRUE(child->scissors[0] == window);
        const mOCS& frame = child->frames[0];
        // The scroll's x moves the child along x and its y moves it along z, on top of the child's
        // own -150. For the middle row that gives 150 - 150 = 0.
        EXPECT_EQ(frame.position, mVec3(r.scroll.x, 0.0f, r.scroll.y - 150.0f));
        // What of the child lies inside the scissor is what shows.
        mBox drawn;
        // The bounds are moved into the frame the child was really drawn with and then turned into
        // pixels, so visibility is judged from the draw and not from the row's numbers.
        drawn.Xform(child->GetStateBounds(), frame);
        eViewport rect;
        gcUIWidgetInstance::CalcViewport(dc, camera, drawn.min, drawn.max, &rect);
        EXPECT_EQ(Overlap(rect, window), r.shows);
        if (r.shows)
        {
            EXPECT_TRUE(Inside(rect, window)) << "drawn whole";
            EXPECT_EQ(frame.position, mVec3(0.0f, 0.0f, 0.0f)) << "at the box's centre";
        }
    }
    delete instance;
}

TEST_F(UIScrollBoxTest, TheScrollPositionIsKeptAsGivenUntilReset)
{
    gcUITemplateInstance* instance = nullptr;
    gcUIScrollBoxInstance* box = Box(instance);
    ASSERT_NE(box, nullptr);
    // Setting the value already held reports no change and leaves the dirty flag clear, as the
    // pass inside Box left it.
    EXPECT_FALSE(box->SetScrollPos(mVec2(0.0f, 0.0f)));
    EXPECT_EQ(box->GetFlags() & kDirty, 0u);
    // The box has no content anywhere near this position. Getting the same numbers back shows that
    // the setter does not clamp to the children or to zero.
    EXPECT_TRUE(box->SetScrollPos(mVec2(-1.0e6f, 3.5f)));
    EXPECT_EQ(box->GetFlags() & kDirty, kDirty);
    EXPECT_EQ(box->GetScrollPos(), mVec2(-1.0e6f, 3.5f));
    Pass(instance);
    EXPECT_EQ(box->GetDrawScrollPos(), mVec2(-1.0e6f, 3.5f));
    // The scroll position is not saved: the state is the group's size.
    EXPECT_EQ(Saved(*box).size(), 8u);
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widget_state" / "scroll_box", SelectorSeed(4, Saved(*box)));
    // The position was far from zero until here, so the zero below comes from Reset itself.
    box->Reset(Pool(), false);
    EXPECT_EQ(box->GetScrollPos(), mVec2(0.0f, 0.0f));
    delete instance;
}

TEST_F(UIScrollBoxTest, OnlyVersion1BlocksAroundAVersion10GroupAreRead)
{
    UIFiles::Node n = UITemplateBuilder::Widget("S", 1);
    n.typeId = UIFiles::kScrollBoxTypeId;
    n.size[0] = 200.0f;
    n.size[1] = 100.0f;
    n.scrollBox = UIFiles::ScrollBox{};
    struct Row
    {
        uint32_t version;
        uint32_t groupVersion;
        bool ok;
    };
    // The first row is the accepted pair. Each of the others changes just one of the two versions,
    // so a refusal can be pinned to that version.
    for (const Row& r : {Row{1, 10, true}, Row{2, 10, false}, Row{1, 11, false}})
    {
        n.scrollBox->version = r.version;
        n.kindVersion = r.groupVersion;
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::ScrollBoxBlock(w, n, *n.scrollBox); });
        gcUIScrollBox* s = New<gcUIScrollBox>();
        EXPECT_EQ(s->Read(*file, Pool()), r.ok) << r.version << " " << r.groupVersion;
        // The marker behind the block must be found even after a refusal, so Read has to leave the
        // stream at the end of the block either way.
        EXPECT_EQ(ReadMarker(*file), kMarker);
        // A refused block leaves the size of a fresh node, zero by zero, and not a half-read one.
        EXPECT_EQ(s->GetSize(), r.ok ? mVec2(200.0f, 100.0f) : mVec2(0.0f, 0.0f));
        EXPECT_EQ(s->GetInstanceType(), gcUIScrollBoxInstance::Type());
        delete s;
    }
}
} // namespace

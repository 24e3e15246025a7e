// Groups: the size codes their instances resolve at each size pass, the
// axes a script pins, the rectangle they put into their bounds, the two
// kinds of reset, the saved size and the stored block.
#include "game/ui/gcUIGroup.h"
#include "game/ui/gcUIGroupInstance.h"

#include "tests/game/ui/UIWidgetKindsFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// These tests put group nodes into the template `t`, instantiate it and run `Pass`, then compare
// the size, flags and bounds the instance holds. The node keeps the raw size or code, while the
// instance holds the resolved value, so a new screen size or position shows up only after another
// pass. Nodes are set up before `Instance` is called, and each test deletes the instances it
// creates.
class UIGroupTest : public UIWidgetKindsFixture
{
};

TEST_F(UIGroupTest, SizeCodesResolveAtEachPass)
{
    // The current UI: screen 640 x 480, safe frame 576 x 432.
    struct Row
    {
        const char* what;
        mVec2 codes;
        bool withUI;
        mVec2 want;
    };
    // Each axis resolves on its own, so {-2, 100} mixes the screen width with a literal height.
    // Only the exact values -1 to -4 act as codes here; -0.5 and -5 come through unchanged.
    const Row rows[] = {
        {"parent's size", {-3.0f, -3.0f}, true, {200.0f, 100.0f}},
        {"safe frame", {-1.0f, -1.0f}, true, {576.0f, 432.0f}},
        {"safe frame without a UI", {-1.0f, -1.0f}, false, {0.0f, 0.0f}},
        {"screen width, literal height", {-2.0f, 100.0f}, true, {640.0f, 100.0f}},
        {"screen without a UI", {-2.0f, -2.0f}, false, {0.0f, 0.0f}},
        {"own size is 0 for a group", {-4.0f, -4.0f}, true, {0.0f, 0.0f}},
        {"0 and -0 are lengths", {0.0f, -0.0f}, true, {0.0f, 0.0f}},
        {"other negatives are lengths", {-0.5f, -5.0f}, true, {-0.5f, -5.0f}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        // A fresh template per row lets the handles 1 and 2 be used again.
        t = Make<gcUITemplate>(r.what);
        gcUIGroup* parent = Add<gcUIGroup>(1);
        parent->SetSize(mVec2(200.0f, 100.0f));
        Add<gcUIGroup>(2, parent)->SetSize(r.codes);
        gcUITemplateInstance* instance = Instance(t);
        auto* child = As<gcUIGroupInstance>(W(instance, 2));
        ASSERT_NE(child, nullptr);
        Pass(instance, r.withUI);
        EXPECT_EQ(child->GetSize(), r.want);
        EXPECT_EQ(child->GetDrawSize(), r.want);
        // Resolving a code must not set the pin flags, because a pinned axis stops following its
        // code at later passes.
        EXPECT_FALSE(child->GetFlags() & (gcUIWidgetInstance::kFlagWidthSet | gcUIWidgetInstance::kFlagHeightSet));
        delete instance;
    }

    // The root's owner is the template instance: -3 gives 0 there.
    t = Make<gcUITemplate>("Root");
    t->GetRootWidget()->SetSize(mVec2(-3.0f, -3.0f));
    gcUITemplateInstance* instance = Instance(t);
    Pass(instance);
    EXPECT_EQ(static_cast<gcUIGroupInstance*>(instance->GetRootWidget())->GetSize(), mVec2(0.0f, 0.0f));
    delete instance;
}

TEST_F(UIGroupTest, SetLocalSizePinsOnlyTheAxesItChanges)
{
    Add<gcUIGroup>(1)->SetSize(mVec2(-2.0f, -2.0f));
    gcUITemplateInstance* instance = Instance(t);
    auto* g = As<gcUIGroupInstance>(W(instance, 1));
    ASSERT_NE(g, nullptr);
    Pass(instance);
    ASSERT_EQ(g->GetSize(), mVec2(640.0f, 480.0f));
    // The dirty bits have to be clear here, or the checks below could not tell what `SetLocalSize`
    // itself marks.
    ASSERT_EQ(g->GetFlags() & kDirty, 0u);

    // The comparison is with the resolved 640 x 480, not with the stored codes of -2.
    EXPECT_FALSE(g->SetLocalSize(mVec2(640.0f, 480.0f)));
    EXPECT_EQ(g->GetFlags() & kDirty, 0u) << "an unchanged size marks nothing";

    // Width 640 equals the current width, so only the height, going from 480 to 20, gets its flag.
    EXPECT_TRUE(g->SetLocalSize(mVec2(640.0f, 20.0f)));
    EXPECT_EQ(g->GetFlags() & (gcUIWidgetInstance::kFlagWidthSet | gcUIWidgetInstance::kFlagHeightSet),
              gcUIWidgetInstance::kFlagHeightSet);
    EXPECT_EQ(g->GetFlags() & kDirty, kDirty);
    // The width keeps following its code; the height stays where it was set.
    ui->SetRect(eRect{0.0f, 0.0f, 800.0f, 600.0f});
    Pass(instance);
    // Without the pin the height would follow its code to 600.
    EXPECT_EQ(g->GetSize(), mVec2(800.0f, 20.0f));
    EXPECT_EQ(g->GetLocalSize(), mVec2(800.0f, 20.0f));

    // A reset with the node takes the stored size again but keeps the pin.
    g->Reset(Pool(), true);
    EXPECT_TRUE(g->GetFlags() & gcUIWidgetInstance::kFlagHeightSet);
    EXPECT_FALSE(g->GetFlags() & gcUIWidgetInstance::kFlagWidthSet);
    // Reset copies the raw codes, so both axes read -2 until a pass resolves them, even the pinned
    // height.
    EXPECT_EQ(g->GetSize(), mVec2(-2.0f, -2.0f));
    delete instance;
}

TEST_F(UIGroupTest, ResetTakesTheBasePartOnlyWhenAsked)
{
    gcUIGroup* node = Add<gcUIGroup>(1);
    node->SetSize(mVec2(30.0f, 40.0f));
    gcUITemplateInstance* instance = Instance(t);
    auto* g = As<gcUIGroupInstance>(W(instance, 1));
    ASSERT_NE(g, nullptr);
    // One field of each part is changed, the group's size and the widget's position, so the two
    // resets can be told apart.
    g->SetLocalSize(mVec2(1.0f, 2.0f));
    g->SetPositionX(9.0f);
    g->Reset(Pool(), false);
    EXPECT_EQ(g->GetSize(), mVec2(30.0f, 40.0f)) << "the kind's own fields always";
    EXPECT_EQ(g->GetPosition().x, 9.0f) << "the widget part only with resetBase";
    g->Reset(Pool(), true);
    EXPECT_EQ(g->GetPosition().x, 0.0f);
    delete instance;
}

TEST_F(UIGroupTest, BoundsAreTheOwnRectangleAndTheChildren)
{
    gcUIGroup* node = Add<gcUIGroup>(1);
    node->SetSize(mVec2(120.0f, 40.0f));
    gcUITemplateInstance* instance = Instance(t);
    gcUIWidgetInstance* g = W(instance, 1);
    Pass(instance);
    // The rectangle is centred on the widget and lies in the x/z plane: 120 x 40 gives -60 to 60
    // in x and -20 to 20 in z.
    EXPECT_EQ(g->GetBounds().min, mVec3(-60.0f, 0.0f, -20.0f));
    EXPECT_EQ(g->GetBounds().max, mVec3(60.0f, 0.0f, 20.0f));
    delete instance;

    // A child sticking out to the right and above grows them.
    gcUIGroup* child = Add<gcUIGroup>(2, node);
    child->SetSize(mVec2(20.0f, 20.0f));
    // The child was added to the node after the first instance was made, so a new instance is
    // needed to include it.
    instance = Instance(t);
    g = W(instance, 1);
    W(instance, 2)->SetPositionX(100.0f);
    W(instance, 2)->SetPositionZ(25.0f);
    Pass(instance);
    EXPECT_EQ(g->GetBounds().min, mVec3(-60.0f, 0.0f, -20.0f));
    // The child's half size is 10, so its right edge is 100 + 10 = 110 and its top 25 + 10 = 35.
    // Its other edges, 90 and 15, lie inside the parent's rectangle and leave the minimum alone.
    EXPECT_EQ(g->GetBounds().max, mVec3(110.0f, 0.0f, 35.0f));
    delete instance;
}

TEST_F(UIGroupTest, TheSavedSizeIsItsBigEndianImage)
{
    // A literal width beside a coded height lets the load below show both outcomes in one widget.
    Add<gcUIGroup>(1)->SetSize(mVec2(0.0f, -2.0f));
    gcUITemplateInstance* instance = Instance(t);
    auto* g = As<gcUIGroupInstance>(W(instance, 1));
    ASSERT_NE(g, nullptr);
    g->SetLocalSize(mVec2(1.0f, 2.0f));
    const std::vector<uint8_t> saved = Saved(*g);
    // Width comes first: 1.0f is 3F 80 00 00 and 2.0f is 40 00 00 00. The eight bytes hold no pin
    // flags.
    EXPECT_EQ(saved, (std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00}));
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widget_state" / "group", SelectorSeed(1, saved));

    // Read into another widget: the same bytes, nothing marked; a literal
    // code keeps the size read, a code replaces it at the next pass.
    gcUITemplateInstance* other = Instance(t);
    auto* h = As<gcUIGroupInstance>(W(other, 1));
    // This pass clears the dirty bits first, so the check after `Load` shows that loading sets
    // none.
    Pass(other);
    ASSERT_TRUE(Load(*h, saved));
    EXPECT_EQ(h->GetFlags() & kDirty, 0u);
    EXPECT_EQ(Saved(*h), saved);
    // Since loading marks nothing, the size must be marked by hand for the next pass to resolve
    // it.
    h->SetDirtySize();
    Pass(other);
    // The height was pinned in `g`, but the pin is not saved, so in `h` the code -2 replaces the
    // loaded 2 with 480.
    EXPECT_EQ(h->GetSize(), mVec2(1.0f, 480.0f));

    // A stream that ends early changes nothing.
    EXPECT_FALSE(Load(*h, std::vector<uint8_t>(saved.begin(), saved.begin() + 7)));
    EXPECT_EQ(h->GetSize(), mVec2(1.0f, 480.0f));
    delete other;
    delete instance;
}

TEST_F(UIGroupTest, OnlyVersion10BlocksAreRead)
{
    UIFiles::Node n = UITemplateBuilder::Widget("G", 1);
    n.size[0] = -3.0f;
    n.size[1] = 25.0f;
    // The versions on either side of 10 show that the match is exact, not a minimum or a maximum.
    for (uint32_t version : {9u, 10u, 11u})
    {
        n.kindVersion = version;
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::GroupBlock(w, n); });
        gcUIGroup* g = New<gcUIGroup>();
        // 7 x 7 differs from the block's -3 x 25, so a refused block that still wrote a size would
        // be noticed.
        g->SetSize(mVec2(7.0f, 7.0f));
        EXPECT_EQ(g->Read(*file, Pool()), version == 10) << version;
        // The marker must be readable after a refused block too, so `Read` has to leave the stream
        // at the block's end whatever it returns.
        EXPECT_EQ(ReadMarker(*file), kMarker) << version;
        EXPECT_EQ(g->GetSize(), version == 10 ? mVec2(-3.0f, 25.0f) : mVec2(7.0f, 7.0f)) << version;
        delete g;
    }
}
} // namespace

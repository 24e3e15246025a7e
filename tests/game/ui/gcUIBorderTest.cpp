// Borders: the frame their sprite gives for everything in their bounds,
// grown by the margins and never shrinking; the frame drawn over the whole
// bounds behind the children; their local size and sprite setters; their
// stored block.
#include "game/ui/gcUIBorder.h"
#include "game/ui/gcUIBorderInstance.h"

#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/sprite/eSpriteGrid.h"
#include "engine/sprite/eSpriteSimple.h"
#include "tests/game/ui/UIWidgetKindsFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Checks how border widgets size themselves, draw and load. The tests on live widgets share a
// path: Border adds a node to the fixture's template t, Instance(t) builds the widgets,
// W(instance, 1) finds the border, and Pass, or a direct OnUpdateSize, settles the bounds, which
// are then compared. Sprites are either a grid of simple sprites or a recording sprite that logs
// what it was asked and how it was drawn. The last test needs no template: it hands written blocks
// straight to Read.
class UIBorderTest : public UIWidgetKindsFixture
{
protected:
    // A 3 x 3 grid sprite whose corner and edge pieces are 16 units.
    eSpriteGrid* Grid()
    {
        eSpriteGrid* grid = Make<eSpriteGrid>("grid");
        grid->m_nRows = 3;
        grid->m_nColumns = 3;
        // The array must have its nine slots before the loop indexes it. With 16-unit cells the
        // frame adds 16 on each side, so half of the 100 x 50 content, 50 and 25, becomes 66 and
        // 41.
        grid->m_cells.SetSize(9);
        for (int i = 0; i < 9; ++i)
        {
            eSpriteSimple* cell = Make<eSpriteSimple>();
            cell->m_size = mVec2(16.0f, 16.0f);
            grid->m_cells[i] = cell;
        }
        return grid;
    }
    // A border node of minimum content 100 x 50 with the sprite and margins.
    gcUIBorder* Border(eSprite* sprite, const float (&margins)[4])
    {
        // The tests look the border up again under this number, so one template takes one border
        // from here.
        gcUIBorder* node = Add<gcUIBorder>(1);
        node->m_minContentSize = mVec2(100.0f, 50.0f);
        node->m_sprite = sprite;
        // The parameter is a reference to an array of exactly four floats, so a shorter list does
        // not compile and the copy always fills the node's margins.
        std::copy(std::begin(margins), std::end(margins), node->m_margins);
        return node;
    }
};

TEST_F(UIBorderTest, TheFrameAndTheMarginsGrowTheBoundsButNeverShrinkThem)
{
    // Margins run min x, min z, max x, max z: {1, 2, 3, 4} turns the framed box -66..66 by -41..41
    // into -67..69 by -43..45. The y extent stays 0 throughout.
    struct Row
    {
        const char* what;
        int sprite; // 0 none, 1 the grid, 2 a recording sprite, 3 one whose frame is not a number
        float margins[4];
        mVec3 min;
        mVec3 max;
    };
    // Margins of -30 would pull the framed edge from 66 in to 36, inside the content's edge at 50.
    // The expected 50 shows that the result never gets smaller than the content.
    const Row rows[] = {
        {"grid of 16-unit corners", 1, {0, 0, 0, 0}, {-66, 0, -41}, {66, 0, 41}},
        {"recording sprite, same rule", 2, {0, 0, 0, 0}, {-66, 0, -41}, {66, 0, 41}},
        {"margins", 1, {4, 2, 4, 2}, {-70, 0, -43}, {70, 0, 43}},
        {"uneven margins", 1, {1, 2, 3, 4}, {-67, 0, -43}, {69, 0, 45}},
        {"negative margins", 1, {-30, -30, -30, -30}, {-50, 0, -25}, {50, 0, 25}},
        {"no sprite: the union", 0, {0, 0, 0, 0}, {-50, 0, -25}, {50, 0, 25}},
        {"a frame that is not a number is no frame", 3, {0, 0, 0, 0}, {-50, 0, -25}, {50, 0, 25}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        // A new template for each row keeps number 1 free for the border that this row adds.
        t = Make<gcUITemplate>(r.what);
        eSprite* sprite = nullptr;
        if (r.sprite == 1)
            sprite = Grid();
        else if (r.sprite >= 2)
        {
            cRecordingSprite* recording = Sprite(8.0f, 8.0f);
            recording->notANumber = r.sprite == 3;
            sprite = recording;
        }
        Border(sprite, r.margins);
        gcUITemplateInstance* instance = Instance(t);
        gcUIWidgetInstance* b = W(instance, 1);
        ASSERT_NE(As<gcUIBorderInstance>(b), nullptr);
        Pass(instance);
        EXPECT_EQ(b->GetBounds().min, r.min);
        EXPECT_EQ(b->GetBounds().max, r.max);
        delete instance;
    }
}

TEST_F(UIBorderTest, TheSpriteIsAskedForTheContentAndDrawnOverTheWholeBounds)
{
    cRecordingSprite* sprite = Sprite(8.0f, 8.0f);
    const float none[4] = {};
    gcUIBorder* node = Border(sprite, none);
    node->m_borderFlags = gcUIBorder::kFlagTiled;
    // This size lies inside the 100 x 50 minimum content, so it has no effect on the numbers
    // below.
    node->SetSize(mVec2(20.0f, 10.0f));
    // A 10 x 10 child at x = 100 sticks out to the right.
    cTestUIWidget* child = TestNode(t, "Child", UITemplateBuilder::Sub(2));
    node->AddWidget(child);
    gcUITemplateInstance* instance = Instance(t);
    auto* b = As<gcUIBorderInstance>(W(instance, 1));
    ASSERT_NE(b, nullptr);
    W(instance, 2)->SetPositionX(100.0f);
    Pass(instance);
    ASSERT_EQ(sprite->asked.size(), 1u);
    // The child covers x 95 to 105 and the minimum content -50 to 50, so their union runs from -50
    // to 105 and is 155 wide. The sprite gets the union and the plain minimum separately.
    EXPECT_EQ(sprite->asked[0].content, mVec2(155.0f, 50.0f));
    EXPECT_EQ(sprite->asked[0].minimum, mVec2(100.0f, 50.0f));
    EXPECT_TRUE(sprite->asked[0].tiled);
    // The 16-unit frame goes around the union, not around the origin: -50 - 16 = -66 on the left,
    // 105 + 16 = 121 on the right.
    EXPECT_EQ(b->GetBounds().min, mVec3(-66.0f, 0.0f, -41.0f));
    EXPECT_EQ(b->GetBounds().max, mVec3(121.0f, 0.0f, 41.0f));

    // The update side moves on; drawing reads the draw side.
    EXPECT_TRUE(b->SetSprite(Sprite(1.0f, 1.0f)));
    eCamera camera;
    ScreenCamera(camera);
    eDrawContext dc;
    cTestUIWidgetInstance::ClearDrawLog();
    b->OnDraw(dc, camera, mOCS::Identity(), 0.25f);
    ASSERT_EQ(sprite->draws.size(), 1u);
    const cRecordingSprite::DrawCall& d = sprite->draws[0];
    // The whole bounds are drawn: 121 + 66 = 187 wide and 41 + 41 = 82 high. Their centre lies at
    // (121 - 66) / 2 = 27.5, which is the offset expected below, because the box is no longer
    // centred on the widget.
    EXPECT_EQ(d.size, mVec2(187.0f, 82.0f));
    ASSERT_TRUE(d.hasOffset);
    EXPECT_EQ(d.offset, mVec2(27.5f, 0.0f));
    EXPECT_EQ(d.opacity, 0.25f);
    EXPECT_EQ(d.flags, eSprite::kDrawBorder | eSprite::kDrawTile);
    EXPECT_EQ(cTestUIWidgetInstance::GetDrawCount(), 1) << "the child after the frame";
    b->OnRefTextures(dc, false);
    // The texture call also reaches the sprite from before SetSprite, as the drawing does.
    EXPECT_EQ(sprite->refs, std::vector<bool>{false});
    delete instance;
}

TEST_F(UIBorderTest, AnEmptyBoxTakesTheFrameAroundTheOrigin)
{
    cRecordingSprite* sprite = Sprite(8.0f, 8.0f);
    const float margins[4] = {4, 2, 4, 2};
    Border(sprite, margins);
    gcUITemplateInstance* instance = Instance(t);
    auto* b = As<gcUIBorderInstance>(W(instance, 1));
    ASSERT_NE(b, nullptr);
    mBox empty;
    empty.SetEmpty();
    b->SetBounds(empty);
    // Called directly instead of through a Pass, so that the box set by hand is still empty when
    // the border sizes itself.
    b->OnUpdateSize();
    // With no content box to join, the minimum content is laid around the origin: 50 + 16 + 4 = 70
    // and 25 + 16 + 2 = 43.
    EXPECT_EQ(b->GetBounds().min, mVec3(-70.0f, 0.0f, -43.0f));
    EXPECT_EQ(b->GetBounds().max, mVec3(70.0f, 0.0f, 43.0f));
    // Without a sprite, or with a frame that is not a number, it stays empty.
    for (bool nan : {false, true})
    {
        sprite->notANumber = nan;
        b->SetSprite(nan ? cHandleT<eSprite>(sprite) : cHandleT<eSprite>());
        b->SetBounds(empty);
        b->OnUpdateSize();
        // The margins are still 4 and 2 here, but without a usable frame they do not make a box by
        // themselves.
        EXPECT_TRUE(b->GetBounds().IsEmpty()) << nan;
    }
    delete instance;
}

TEST_F(UIBorderTest, LocalSizeAndSpriteSetters)
{
    cRecordingSprite* sprite = Sprite(8.0f, 8.0f);
    const float none[4] = {};
    gcUIBorder* node = Border(sprite, none);
    node->SetSize(mVec2(-2.0f, 10.0f));
    gcUITemplateInstance* instance = Instance(t);
    auto* b = As<gcUIBorderInstance>(W(instance, 1));
    ASSERT_NE(b, nullptr);
    Pass(instance);
    // Setting the value already held reports false and leaves the dirty bits clear; only a real
    // change asks for new bounds.
    EXPECT_FALSE(b->SetSprite(sprite));
    EXPECT_FALSE(b->SetLocalSize(mVec2(100.0f, 50.0f)));
    EXPECT_EQ(b->GetFlags() & kDirty, 0u);
    // The local size is the minimum content; the group size keeps its codes.
    EXPECT_TRUE(b->SetLocalSize(mVec2(700.0f, 60.0f)));
    EXPECT_EQ(b->GetFlags() & kDirty, kDirty);
    EXPECT_EQ(b->GetFlags() & (gcUIWidgetInstance::kFlagWidthSet | gcUIWidgetInstance::kFlagHeightSet), 0u);
    EXPECT_EQ(b->GetLocalSize(), mVec2(700.0f, 60.0f));
    Pass(instance);
    // The width code -2 resolves to 640 and the height stays 10, untouched by the local size.
    EXPECT_EQ(b->GetSize(), mVec2(640.0f, 10.0f));
    // The local size is larger than the group size in both directions, so it decides: 700 / 2 + 16
    // = 366 and 60 / 2 + 16 = 46.
    EXPECT_EQ(b->GetBounds().max, mVec3(366.0f, 0.0f, 46.0f));
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widget_state" / "border", SelectorSeed(3, Saved(*b)));
    // A reset takes the node's fields back.
    b->SetSprite(cHandleT<eSprite>());
    // The sprite was cleared and the local size is still 700 x 60, so both checks below can pass
    // only if the reset restores them.
    b->Reset(Pool(), false);
    EXPECT_EQ(b->GetLocalSize(), mVec2(100.0f, 50.0f));
    EXPECT_EQ(b->GetSprite().Get(), sprite);
    delete instance;
}

TEST_F(UIBorderTest, OnlyVersion1BlocksAroundAVersion10GroupAreRead)
{
    UIFiles::Node n = UITemplateBuilder::Widget("B", 1);
    n.typeId = UIFiles::kBorderTypeId;
    n.size[0] = 30.0f;
    n.size[1] = -1.0f;
    UIFiles::Border fields;
    fields.flags = 1;
    fields.minContentSize[0] = 100.0f;
    fields.minContentSize[1] = 50.0f;
    fields.margins[0] = 1.0f;
    fields.margins[3] = 4.0f;
    n.border = fields;
    struct Row
    {
        const char* what;
        uint32_t version;
        uint32_t groupVersion;
        bool ok;
    };
    // Each rejected row is wrong in one number only. The last has a good border version around a
    // bad group version, so the group's failure has to fail the whole read.
    for (const Row& r : {Row{"version 1", 1, 10, true}, Row{"version 2", 2, 10, false},
                         Row{"version 0", 0, 10, false}, Row{"a group block of version 9", 1, 9, false}})
    {
        n.border->version = r.version;
        n.kindVersion = r.groupVersion;
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::BorderBlock(w, n, *n.border); });
        gcUIBorder* b = New<gcUIBorder>();
        // A value the file does not hold: after a failed read it must still be 8, which shows that
        // the border's flags were not touched.
        b->m_borderFlags = 8;
        EXPECT_EQ(b->Read(*file, Pool()), r.ok) << r.what;
        // Even a rejected block must leave the file at its end, so that whatever follows can still
        // be read.
        EXPECT_EQ(ReadMarker(*file), kMarker) << r.what;
        EXPECT_EQ(b->m_borderFlags, r.ok ? 1u : 8u) << r.what;
        EXPECT_EQ(b->GetSize(), r.ok ? mVec2(30.0f, -1.0f) : mVec2(0.0f, 0.0f)) << r.what;
        EXPECT_EQ(b->m_minContentSize, r.ok ? mVec2(100.0f, 50.0f) : mVec2(0.0f, 0.0f)) << r.what;
        EXPECT_EQ(b->m_margins[3], r.ok ? 4.0f : 0.0f) << r.what;
        if (r.ok)
        {
            EXPECT_EQ(b->GetInstanceType(), gcUIBorderInstance::Type());
            gcUIBorder* copy = New<gcUIBorder>();
            copy->AssignCopy(b);
            EXPECT_EQ(copy->GetSize(), b->GetSize());
            EXPECT_EQ(copy->m_margins[0], 1.0f);
            EXPECT_TRUE(copy->IsTiled());
            delete copy;
        }
        delete b;
    }
}
} // namespace

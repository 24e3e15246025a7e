// Sprite widgets: their size codes (-4 the sprite's own size), the sprite
// they show under their children with only the tiled and border-mode bits,
// their saved sprite and size, and their stored block.
#include "game/ui/gcUISprite.h"
#include "game/ui/gcUISpriteInstance.h"

#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "tests/game/ui/UIWidgetKindsFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

namespace
{
class UISpriteTest : public UIWidgetKindsFixture
{
};

TEST_F(UISpriteTest, TheOwnSizeCodeFollowsTheSprite)
{
    gcUISprite* node = Add<gcUISprite>(1);
    // A fresh node carries the code -4 on both axes, so its instances take their size from
    // whatever sprite they show.
    EXPECT_EQ(node->m_size, mVec2(-4.0f, -4.0f));
    gcUITemplateInstance* instance = Instance(t);
    auto* s = As<gcUISpriteInstance>(W(instance, 1));
    ASSERT_NE(s, nullptr);
    Pass(instance);
    EXPECT_EQ(s->GetSize(), mVec2(0.0f, 0.0f)) << "no sprite";

    cRecordingSprite* sprite = Sprite(64.0f, 32.0f);
    EXPECT_TRUE(s->SetSprite(sprite));
    EXPECT_EQ(s->GetFlags() & kDirty, kDirty);
    // SetSprite only marks the widget dirty. The size code is resolved in the pass, so the old
    // size is still reported here.
    EXPECT_EQ(s->GetSize(), mVec2(0.0f, 0.0f)) << "until the next pass";
    Pass(instance);
    EXPECT_EQ(s->GetSize(), mVec2(64.0f, 32.0f));
    EXPECT_EQ(s->GetBounds().min, mVec3(-32.0f, 0.0f, -16.0f));
    EXPECT_EQ(s->GetBounds().max, mVec3(32.0f, 0.0f, 16.0f));
    // The sprite is the one already held, so nothing changes, and the flag stays as the last pass
    // left it.
    EXPECT_FALSE(s->SetSprite(sprite));
    EXPECT_EQ(s->GetFlags() & kDirty, 0u);

    // The other codes as a group resolves them; a pinned height stays.
    node->m_size = mVec2(-2.0f, -4.0f);
    // Reset takes the instance back to its node. That brings in the new size codes but also drops
    // the sprite set above, since the node has none, so it is set again below.
    s->Reset(Pool(), false);
    EXPECT_EQ(s->GetSprite().Get(), nullptr) << "the node's sprite again";
    s->SetSprite(sprite);
    Pass(instance);
    // The axes resolve separately: -2 gives the width of 640 and -4 takes the sprite's height of
    // 32.
    EXPECT_EQ(s->GetSize(), mVec2(640.0f, 32.0f));
    // The width passed equals the current 640, so only the height differs and only its flag is
    // set.
    EXPECT_TRUE(s->SetLocalSize(mVec2(640.0f, 5.0f)));
    EXPECT_EQ(s->GetFlags() & (gcUIWidgetInstance::kFlagWidthSet | gcUIWidgetInstance::kFlagHeightSet),
              gcUIWidgetInstance::kFlagHeightSet);
    Pass(instance, false);
    // The width still follows its code and comes out as 0 in this pass, while the pinned height
    // keeps its 5.
    EXPECT_EQ(s->GetSize(), mVec2(0.0f, 5.0f));
    delete instance;
}

TEST_F(UISpriteTest, TheSpriteIsDrawnFromTheDrawSideUnderTheChildren)
{
    gcUISprite* node = Add<gcUISprite>(1);
    // All eight low bits are set, so any bit that leaks past the mask would show in the recorded
    // flags: 0xFF must arrive as 3.
    node->m_drawFlags = 0xFF;
    node->m_size = mVec2(50.0f, 20.0f);
    cRecordingSprite* sprite = Sprite(64.0f, 32.0f);
    node->m_sprite = sprite;
    cTestUIWidget* child = TestNode(t, "Child", UITemplateBuilder::Sub(2));
    node->AddWidget(child);
    gcUITemplateInstance* instance = Instance(t);
    auto* s = As<gcUISpriteInstance>(W(instance, 1));
    ASSERT_NE(s, nullptr);
    Pass(instance);
    // The update side moves on; drawing still shows what was copied.
    s->SetLocalSize(mVec2(10.0f, 10.0f));
    s->SetSprite(Sprite(1.0f, 1.0f));

    eCamera camera;
    ScreenCamera(camera);
    eDrawContext dc;
    mOCS world = mOCS::Identity();
    world.position = mVec3(3.0f, 0.0f, 4.0f);
    // The draw log is shared by all test widgets, so it is emptied for the count of 1 below to
    // mean this draw alone.
    cTestUIWidgetInstance::ClearDrawLog();
    s->OnDraw(dc, camera, world, 0.5f);
    ASSERT_EQ(sprite->draws.size(), 1u);
    const cRecordingSprite::DrawCall& d = sprite->draws[0];
    EXPECT_EQ(d.size, mVec2(50.0f, 20.0f));
    EXPECT_FALSE(d.hasOffset);
    EXPECT_EQ(d.opacity, 0.5f);
    EXPECT_EQ(d.flags, 3u) << "only the tiled and border-mode bits";
    EXPECT_EQ(d.frame.position, world.position);
    EXPECT_EQ(cTestUIWidgetInstance::GetDrawCount(), 1) << "then the child";
    // The call must reach the first sprite, the one on the draw side, although the update side
    // already holds another. It arrives once, with the flag passed on.
    s->OnRefTextures(dc, true);
    EXPECT_EQ(sprite->refs, std::vector<bool>{true});
    delete instance;
}

TEST_F(UISpriteTest, TheSavedStateIsTheSpriteKeyAndTheSize)
{
    Add<gcUISprite>(1)->m_size = mVec2(1.0f, 2.0f);
    gcUITemplateInstance* instance = Instance(t);
    auto* s = As<gcUISpriteInstance>(W(instance, 1));
    ASSERT_NE(s, nullptr);
    Pass(instance);
    // A null sprite: key 0 (the short form), then the 8 size bytes.
    const std::vector<uint8_t> saved = Saved(*s);
    ASSERT_EQ(saved.size(), 9u);
    // The first byte, the key, is skipped. The rest are big-endian floats: 3F 80 00 00 is 1.0 and
    // 40 00 00 00 is 2.0.
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 1, saved.end()),
              (std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00}));
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widget_state" / "sprite", SelectorSeed(2, saved));

    cRecordingSprite* sprite = Sprite(8.0f, 8.0f);
    // A second instance of the same template supplies the state, so what is loaded below differs
    // from what the first one holds.
    gcUITemplateInstance* other = Instance(t);
    auto* o = As<gcUISpriteInstance>(W(other, 1));
    Pass(other);
    o->SetSprite(sprite);
    o->SetLocalSize(mVec2(3.0f, 4.0f));
    const std::vector<uint8_t> withSprite = Saved(*o);
    // The pass leaves the dirty flag clear, so the check after Load shows what reading alone does
    // to it.
    Pass(instance);
    ASSERT_TRUE(Load(*s, withSprite));
    EXPECT_EQ(s->GetFlags() & kDirty, 0u) << "reading marks nothing";
    EXPECT_EQ(s->GetSprite().Get(), sprite);
    EXPECT_EQ(s->GetSize(), mVec2(3.0f, 4.0f));
    // Writing the loaded state again must give the same bytes, so nothing is lost on the way in.
    EXPECT_EQ(Saved(*s), withSprite);
    // The null key reads back as no sprite; a short stream changes nothing.
    ASSERT_TRUE(Load(*s, saved));
    EXPECT_EQ(s->GetSprite().Get(), nullptr);
    // Dropping four bytes cuts off the second size float. The length test keeps end() - 4 within
    // the vector; a shorter state is replaced by an empty one.
    EXPECT_FALSE(Load(*s, withSprite.size() > 4 ? std::vector<uint8_t>(withSprite.begin(), withSprite.end() - 4)
                                                : std::vector<uint8_t>{}));
    // The size is still the one from the complete load before, not the 3 x 4 that begins in the
    // short stream.
    EXPECT_EQ(s->GetSize(), mVec2(1.0f, 2.0f));
    delete other;
    delete instance;
}

TEST_F(UISpriteTest, OnlyVersion8BlocksAreRead)
{
    cRecordingSprite* sprite = Sprite(8.0f, 8.0f);
    UIFiles::Node n = UITemplateBuilder::Widget("S", 1);
    n.typeId = UIFiles::kSpriteWidgetTypeId;
    UIFiles::SpriteWidget fields;
    fields.drawFlags = 2;
    // One size code and one plain length, so the check on m_size shows that both are read
    // unchanged.
    fields.size[0] = -1.0f;
    fields.size[1] = 12.0f;
    n.sprite = fields;
    // The sprite object itself is not in the file; its reference names
    // nothing here, so the block reads with a null sprite.
    for (uint32_t version : {7u, 8u, 9u})
    {
        n.sprite->version = version;
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::SpriteWidgetBlock(w, n, *n.sprite); });
        gcUISprite* s = New<gcUISprite>();
        // 99 is neither in the file nor a result the test expects from a good read, so finding it
        // afterwards proves that a refused block wrote nothing here.
        s->m_drawFlags = 99;
        EXPECT_EQ(s->Read(*file, Pool()), version == 8) << version;
        EXPECT_EQ(ReadMarker(*file), kMarker) << version;
        EXPECT_EQ(s->m_drawFlags, version == 8 ? 2u : 99u) << version;
        EXPECT_EQ(s->m_size, version == 8 ? mVec2(-1.0f, 12.0f) : mVec2(-4.0f, -4.0f)) << version;
        if (version == 8)
        {
            EXPECT_STREQ(s->GetName(), "S");
            EXPECT_EQ(s->GetInstanceType(), gcUISpriteInstance::Type());
            gcUISprite* copy = New<gcUISprite>();
            // The block gave a null sprite, so one is put in by hand to give the copy a reference
            // to carry.
            s->m_sprite = sprite;
            copy->AssignCopy(s);
            // The copy refers to the same sprite object; the sprite is not duplicated.
            EXPECT_EQ(copy->m_sprite.Get(), sprite);
            EXPECT_EQ(copy->m_size, s->m_size);
            std::vector<cBase*> visited;
            // The callback captures nothing, so the vector travels through the user pointer and is
            // cast back inside. A reference left out of the visit would be missing from the list.
            copy->VisitReferences(
                0, nullptr,
                [](cBase*, cBase* target, void* user) { static_cast<std::vector<cBase*>*>(user)->push_back(target); },
                &visited, 0);
            EXPECT_NE(std::find(visited.begin(), visited.end(), sprite), visited.end());
            delete copy;
        }
        delete s;
    }
}
} // namespace

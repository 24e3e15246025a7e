// Marquees: the stored block, the scroll sequence of a text wider than its
// window, the window as the local size and the bounds, and the clipped,
// shifted drawing.
#include "game/ui/gcUIMarquee.h"
#include "game/ui/gcUIMarqueeInstance.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "engine/font/eFont.h"
#include "engine/font/eFontStyle.h"
#include "engine/render/eCamera.h"
#include "engine/render/eDrawContext.h"
#include "engine/render/eViewport.h"
#include "game/script/gcEventStackData.h"
#include "tests/game/ui/UIInstanceFixture.h"
#include "tests/support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <vector>

namespace gcUIMarqueeTestNs
{

// A marquee whose measured width a test sets, and which takes down the
// frame of each drawing print.
class cTestMarquee : public gcUIMarqueeInstance
{
public:
    explicit cTestMarquee(cBase* owner = nullptr) : gcUIMarqueeInstance(owner) {}
    // Lets a test plant a window size or a measured width straight in the update state, without a
    // measuring pass.
    gcDrawState& Update() { return m_updateState; }
    void OnFontDrawDraw(eFontDraw* draw) const override
    {
        // The text is emptied once the frame is kept, so the caller of the hook is left with no
        // characters to print.
        frames.push_back(draw->frame);
        draw->text = u"";
    }
    mutable std::vector<mOCS> frames;
};

class MarqueeTest : public UIInstanceFixture
{
protected:
    void SetUp() override
    {
        UIInstanceFixture::SetUp();
        owner = Make<gcUITemplate>("Marquees");
    }
    void TearDown() override
    {
        for (gcUIWidgetInstance* m : marquees)
            delete m;
        UIInstanceFixture::TearDown();
    }
    // The capacity of 32 leaves room for the longest text used here, 20 letters. Pause time and
    // speed keep their defaults, 600 ticks and 32, on which the step arithmetic of the tests
    // rests.
    gcUIMarquee* MarqueeNode(uint32_t flags = 0)
    {
        gcUIMarquee* node = New<gcUIMarquee>(owner);
        node->m_textCapacity = 32;
        node->m_marqueeFlags = flags;
        owner->GetRootWidget()->AddWidget(node);
        return node;
    }
    // A marquee of a 100-wide window showing a text measured textWidth wide.
    cTestMarquee* Marquee(const gcUIMarquee* node, float textWidth)
    {
        cTestMarquee* m = cPoolNew<cTestMarquee>(Pool(), static_cast<cBase*>(nullptr));
        // Listed at once, so that TearDown deletes it even when a failed ASSERT leaves the test
        // early.
        marquees.push_back(m);
        m->SetNode(node);
        m->Reset(Pool(), true);
        // Size and width are written after SetNode and Reset, so that nothing the reset does can
        // replace them.
        m->Update().m_localSize = mVec2(100.0f, 20.0f);
        m->Update().m_textInfo.width = textWidth;
        return m;
    }
    static std::vector<uint8_t> SavedState(const gcUIMarqueeInstance& m)
    {
        std::vector<uint8_t> bytes(4096);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        m.OnWrite(out);
        EXPECT_FALSE(out.HasBufferOverflowed());
        // Cut to the bytes written, so that comparing two results with == covers length and
        // content alike.
        bytes.resize(static_cast<size_t>(out.NumBytesWritten()));
        return bytes;
    }
    static void Step(gcUIMarqueeInstance* m, int ticks) { m->OnUpdateAppearance(cTimeValue(ticks), gcEventStackData()); }

    gcUITemplate* owner = nullptr;
    std::vector<gcUIWidgetInstance*> marquees;
};

TEST_F(MarqueeTest, AWideTextPausesScrollsReentersAndPausesAgain)
{
    cTestMarquee* m = Marquee(MarqueeNode(), 200.0f);
    EXPECT_EQ(m->GetScrollOffset(), 0.0f);
    // 30 steps of 20 ticks reach the 600-tick pause without moving.
    for (int i = 0; i < 30; ++i)
        Step(m, 20);
    EXPECT_EQ(m->GetScrollOffset(), 0.0f);
    EXPECT_EQ(static_cast<int>(m->GetScrollTime()), 600);
    // The 31st moves 32 x 20 / 600 units left, and marks the state.
    m->SetWidgetFlag(gcUIWidgetInstance::kFlagDirtyState | gcUIWidgetInstance::kFlagDirtySize, false);
    Step(m, 20);
    // Takes 20 / 600 first and then multiplies by 32, since the checks compare floats exactly; the
    // result is about 1.067 units.
    const float move = 32.0f * (20.0f / 600.0f);
    EXPECT_EQ(m->GetScrollOffset(), 0.0f - move);
    EXPECT_TRUE(m->GetFlags() & gcUIWidgetInstance::kFlagDirtyState);

    // A step of 0 changes nothing, the hold time included.
    const float before = m->GetScrollOffset();
    Step(m, 0);
    EXPECT_EQ(m->GetScrollOffset(), before);
    // 620 is the pause of 600 plus the one moving step: the time goes on counting after the pause
    // ends.
    EXPECT_EQ(static_cast<int>(m->GetScrollTime()), 620);

    // Passing -200 brings the text in again at the right edge, 100.
    float last = m->GetScrollOffset();
    int guard = 0;
    // Each moving step lowers the offset, so the first rise is the jump to the right edge. The
    // guard, shared with the next loop, keeps an offset that is stuck from looping for ever.
    while (m->GetScrollOffset() <= last && guard++ < 100000)
    {
        last = m->GetScrollOffset();
        Step(m, 20);
    }
    // These two checks bracket the jump: the last offset had not yet passed -200, and one more
    // move would have. As 200 / 1.067 is 187.5, it is the 188th move that jumps.
    EXPECT_LT(last - move, -200.0f);
    EXPECT_GE(last, -200.0f);
    EXPECT_EQ(m->GetScrollOffset(), 100.0f);
    // Passing 0 from above stops there exactly and the pause starts again.
    while (m->GetScrollOffset() > 0.0f && guard++ < 100000)
        Step(m, 20);
    // From 100 the 94th move would land near -0.27, because 100 / 1.067 is 93.75; the offset is
    // set to 0 instead.
    EXPECT_EQ(m->GetScrollOffset(), 0.0f);
    EXPECT_EQ(static_cast<int>(m->GetScrollTime()), 0);
    for (int i = 0; i < 30; ++i)
        Step(m, 20);
    EXPECT_EQ(m->GetScrollOffset(), 0.0f) << "held for the pause";
    Step(m, 20);
    EXPECT_EQ(m->GetScrollOffset(), 0.0f - move);
}

TEST_F(MarqueeTest, WithoutPausesTheTextRunsThroughItsStart)
{
    cTestMarquee* m = Marquee(MarqueeNode(gcUIMarquee::kFlagNoPause), 200.0f);
    Step(m, 20);
    EXPECT_LT(m->GetScrollOffset(), 0.0f) << "no hold at the start";
    int guard = 0;
    // The offset falls until it jumps to 100, so 50 merely tells the way out from the return.
    while (m->GetScrollOffset() < 50.0f && guard++ < 100000)
        Step(m, 20);
    ASSERT_EQ(m->GetScrollOffset(), 100.0f);
    while (m->GetScrollOffset() > 0.0f && guard++ < 100000)
        Step(m, 20);
    // The overshoot of the last step is kept here, where the pausing marquee is set to 0.
    const float below = m->GetScrollOffset();
    EXPECT_LT(below, 0.0f) << "passes 0 without stopping";
    Step(m, 20);
    EXPECT_LT(m->GetScrollOffset(), below);
}

TEST_F(MarqueeTest, ATextThatFitsStaysAtItsStartAndANewTextStartsAgain)
{
    // The width equals the window, 100 in 100, and still counts as fitting. The 100 steps make
    // 2000 ticks, far beyond the pause, yet the hold time does not even begin to count.
    cTestMarquee* fits = Marquee(MarqueeNode(), 100.0f);
    for (int i = 0; i < 100; ++i)
        Step(fits, 20);
    EXPECT_EQ(fits->GetScrollOffset(), 0.0f);
    EXPECT_EQ(static_cast<int>(fits->GetScrollTime()), 0);

    cTestMarquee* m = Marquee(MarqueeNode(), 200.0f);
    // 30 of the 40 steps use up the pause and 10 move, which brings the offset to about -10.67.
    for (int i = 0; i < 40; ++i)
        Step(m, 20);
    ASSERT_LT(m->GetScrollOffset(), 0.0f);
    EXPECT_TRUE(m->SetText(u"new", -1));
    EXPECT_EQ(m->GetScrollOffset(), 0.0f);
    EXPECT_EQ(static_cast<int>(m->GetScrollTime()), 0);
    // The text shrinks to fit while away from the start: back at 0.
    for (int i = 0; i < 40; ++i)
        Step(m, 20);
    ASSERT_LT(m->GetScrollOffset(), 0.0f);
    m->Update().m_textInfo.width = 50.0f;
    Step(m, 20);
    EXPECT_EQ(m->GetScrollOffset(), 0.0f);
    // The draw side follows at the state copy.
    EXPECT_NE(m->GetDrawScrollOffset(), 1.0f);
    m->OnUpdateState();
    EXPECT_EQ(m->GetDrawScrollOffset(), 0.0f);
}

TEST_F(MarqueeTest, TheWindowIsTheMaximumSize)
{
    cTestMarquee* m = Marquee(MarqueeNode(), 0.0f);
    // Differs from the size set below, to show that SetLocalSize leaves the m_localSize field
    // alone.
    m->Update().m_localSize = mVec2(40.0f, 10.0f);
    m->SetWidgetFlag(gcUIWidgetInstance::kFlagDirtyState | gcUIWidgetInstance::kFlagDirtySize, false);
    EXPECT_TRUE(m->SetLocalSize(mVec2(150.0f, 30.0f)));
    EXPECT_TRUE(m->GetFlags() & gcUIWidgetInstance::kFlagDirtySize);
    EXPECT_EQ(m->GetUpdateState().m_maxSize, mVec2(150.0f, 30.0f));
    EXPECT_EQ(m->GetUpdateState().m_localSize, mVec2(40.0f, 10.0f));
    // GetLocalSize answers with the window kept in m_maxSize, not with m_localSize, which still
    // holds 40 x 10.
    EXPECT_EQ(m->GetLocalSize(), mVec2(150.0f, 30.0f));
    EXPECT_FALSE(m->SetLocalSize(mVec2(150.0f, 30.0f)));
    // The bounds are the window, whatever else they held.
    m->SetBounds(mBox(mVec3(-500.0f, 0.0f, -500.0f), mVec3(500.0f, 0.0f, 500.0f)));
    m->OnUpdateSize();
    // The window of 150 x 30 is centred on the origin, which gives half extents of 75 in x and 15
    // in z.
    EXPECT_EQ(m->GetBounds().min, mVec3(-75.0f, 0.0f, -15.0f));
    EXPECT_EQ(m->GetBounds().max, mVec3(75.0f, 0.0f, 15.0f));
}

TEST_F(MarqueeTest, DrawingShiftsTheTextInsideTheWindowAndRestoresTheScissor)
{
    eFont* font = Make<eFont>("font");
    font->m_pages.SetSize(1);
    font->m_glyphs.SetSize(1);
    font->m_glyphs[0].code = 'a';
    font->m_glyphs[0].advance = 10;
    font->m_fLineHeight = 16.0f;
    font->Reset(Pool(), false);
    eFontStyle* style = Make<eFontStyle>("style");
    style->m_fonts.SetSize(1);
    style->m_fonts[0] = font;
    gcUIMarquee* node = MarqueeNode();
    node->m_fontStyle = style;
    cTestMarquee* m = Marquee(node, 0.0f);
    ASSERT_TRUE(m->SetText(u"aaaaaaaaaaaaaaaaaaaa", -1));
    m->Update().m_localSize = mVec2(0.0f, 0.0f);
    m->SetLocalSize(mVec2(100.0f, 20.0f));
    m->Update().m_maxSize = mVec2(0.0f, 0.0f); // measure unlimited...
    // This pass does the real measuring and replaces the planted width of 0: 20 letters with an
    // advance of 10 make 200.
    m->OnUpdateSize();
    m->Update().m_maxSize = mVec2(100.0f, 20.0f); // ...in a 100-wide window
    ASSERT_EQ(m->GetUpdateState().m_textInfo.width, 200.0f);
    // 30 steps of pause and one move leave the offset near -1.067. OnUpdateState must then carry
    // it to the draw side before OnDraw.
    for (int i = 0; i < 31; ++i)
        Step(m, 20);
    m->OnUpdateState();
    const float offset = m->GetDrawScrollOffset();
    ASSERT_LT(offset, 0.0f);

    const eViewport view(0, 0, 640, 480);
    eCamera camera;
    camera.SetFlags(eCamera::kFlagOutputPixels, 0);
    camera.SetViewport(&view, false);
    camera.MakeOrtho(nullptr);
    eDrawContext dc;
    dc.SetViewport(&view, true);
    // Differs from the viewport, so that putting back the viewport's rectangle instead of the
    // earlier scissor would be noticed.
    const eViewport outer(10, 10, 600, 400);
    dc.SetScissor(&outer, false);
    mOCS world = mOCS::Identity();
    world.position = mVec3(5.0f, 0.0f, 0.0f);
    m->OnDraw(dc, camera, world, 1.0f);
    EXPECT_TRUE(dc.GetScissor() == outer) << "the scissor in force before";
    // The checks below index frames[0], so a missing print has to end the test here. The expected
    // x is about 5 - 1.067 + 50 = 53.93.
    ASSERT_EQ(m->frames.size(), 1u);
    // Offset 0 would put the text's left edge on the window's: (200 - 100) / 2.
    EXPECT_FLOAT_EQ(m->frames[0].position.x, 5.0f + offset + 50.0f);
    EXPECT_EQ(m->frames[0].position.z, 0.0f);
}

// A marquee saves what a text box saves: its text and record restore into
// another marquee, byte for byte.
TEST_F(MarqueeTest, TheSavedStateRestoresIntoAnotherMarquee)
{
    cTestMarquee* m = Marquee(MarqueeNode(1), 200.0f);
    ASSERT_TRUE(m->SetText(u"running text", -1));
    const std::vector<uint8_t> saved = SavedState(*m);
    CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widget_state" / "marquee", SelectorSeed(5, saved));
    // The planted widths differ, 200 and 0, and the copy has no text yet, so equal bytes
    // afterwards can't come from equal starting states.
    cTestMarquee* copy = Marquee(MarqueeNode(1), 0.0f);
    cInStream in(saved.data(), static_cast<int>(saved.size()));
    ASSERT_TRUE(copy->OnRead(in));
    EXPECT_EQ(SavedState(*copy), saved);
}

TEST_F(MarqueeTest, TheStoredBlock)
{
    UIFiles::Node n = UITemplateBuilder::Widget("Marquee", 1);
    n.typeId = UIFiles::kMarqueeTypeId;
    UIFiles::TextBox t;
    t.capacity = 12;
    // Writes one marquee block and reads it into m. The marker behind the block must be found
    // whether the read succeeds or not, which shows that exactly the whole block was consumed.
    auto read = [&](gcUIMarquee* m, const UIFiles::Marquee& stored) {
        auto file = Written([&](ObjectFileWriter& w) { UIFiles::MarqueeBlock(w, n, t, stored); });
        const bool ok = m->Read(*file, Pool());
        EXPECT_EQ(ReadMarker(*file), kMarker);
        return ok;
    };
    gcUIMarquee* fresh = New<gcUIMarquee>();
    EXPECT_EQ(fresh->m_marqueeFlags, 0u);
    EXPECT_EQ(fresh->m_pauseTime, 600);
    EXPECT_EQ(fresh->m_scrollSpeed, 32);
    EXPECT_EQ(fresh->GetInstanceType(), gcUIMarqueeInstance::Type());

    for (uint32_t version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        UIFiles::Marquee stored;
        stored.version = version;
        stored.flags = 1;
        stored.pauseTime = 120;
        stored.scrollSpeed = -7;
        // The filler is not zero, so reading it as something else would not pass for an empty
        // value.
        for (int i = 0; i < 8; ++i)
            stored.extra[i] = 0xEE;
        gcUIMarquee* m = New<gcUIMarquee>();
        ASSERT_TRUE(read(m, stored)) << "version 2 reads past its 8 bytes";
        EXPECT_STREQ(m->GetName(), "Marquee");
        EXPECT_EQ(m->m_textCapacity, 12);
        EXPECT_EQ(m->m_marqueeFlags, 1u);
        EXPECT_EQ(m->m_pauseTime, 120);
        EXPECT_EQ(m->m_scrollSpeed, -7);
        // The copy has to carry both the marquee's own fields and the text box's capacity.
        gcUIMarquee* copy = New<gcUIMarquee>();
        copy->AssignCopy(m);
        EXPECT_EQ(copy->m_scrollSpeed, -7);
        EXPECT_EQ(copy->m_textCapacity, 12);
    }
    // The widget seed: a block of version 1 holding the marquee by its type id.
    for (uint32_t version : {2u, 3u})
    {
        UIFiles::Marquee stored;
        stored.version = version;
        stored.flags = 1;
        ObjectFileWriter w;
        w.BeginBlock(1);
        w.TypeId(UIFiles::kMarqueeTypeId);
        UIFiles::MarqueeBlock(w, n, t, stored);
        w.EndBlock();
        CheckOrWriteSeed(FuzzCorpusRoot() / "fuzz_widgets" / (version == 2 ? "marquee_v2" : "marquee"), w.Finish());
    }

    // Another version is passed over whole.
    UIFiles::Marquee v4;
    v4.version = 4;
    v4.pauseTime = 1;
    gcUIMarquee* refused = New<gcUIMarquee>();
    // The refusal covers the text box part as well: the pause stays 600 instead of 1, and the
    // capacity stays 0 although the block holds 12.
    EXPECT_FALSE(read(refused, v4));
    EXPECT_EQ(refused->m_pauseTime, 600);
    EXPECT_EQ(refused->m_textCapacity, 0);
}

} // namespace gcUIMarqueeTestNs

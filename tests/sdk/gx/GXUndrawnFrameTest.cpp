// A frame whose pixels no one will look at, handed to the GP whole: what it
// leaves in the embedded frame buffer and in textures is what drawing it
// whole leaves; only rows a later clear wipes go undrawn.
#include "GXRasterFixture.h"

#include <functional>
#include <string>

namespace
{
bool NoOneLooks(void*) { return false; }
bool SomeoneLooks(void*) { return true; }

struct FrameResult
{
    std::vector<uint32_t> efb; // colour and depth of every pixel
    std::vector<uint8_t> xfb;
    std::vector<uint8_t> texture;
    uint32_t pixels = 0; // written by the frame
    uint32_t undrawn = 0;
    bool pictureDrawn = false; // as the host tells of the display buffer
};

class GXUndrawnFrameTest : public RasterFixture
{
public:
    // Records the frame into a FIFO of its own, hands it to the GP whole
    // under `filter`, and reads back everything the frame could change.
    FrameResult Run(const std::function<void(uint8_t* xfb, uint8_t* texture)>& frame, GXFrameWanted filter)
    {
        ClearEfb(0x102030FFu);
        GXSetZMode(true, GX_LEQUAL, true);
        GXHostSetFrameFilter(filter, nullptr);
        const GXHostStats before = GXHostGetStats();
        FrameResult out;
        out.xfb.assign(640 * 480 * 2, 0xAB);
        out.texture.assign(64 * 64 * 4, 0xCD);
        GXFifoObj fifo;
        std::vector<uint8_t> mem(kFifoSize + 32);
        uint8_t* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mem.data()) + 31) & ~uintptr_t(31));
        GXFifoObj* const gp = GXGetCurrentGPFifo();
        GXInitFifoBase(&fifo, base, kFifoSize);
        GXSetCPUFifo(&fifo);
        frame(out.xfb.data(), out.texture.data());
        GXSetGPFifo(&fifo); // the whole frame runs now
        GXSetCPUFifo(gp);
        GXSetGPFifo(gp);
        GXHostSetFrameFilter(nullptr, nullptr);
        out.efb.reserve(640 * 528 * 2);
        bool read = true;
        for (uint32_t y = 0; y < 528; ++y)
            for (uint32_t x = 0; x < 640; ++x)
            {
                GXColor c{};
                uint32_t z = 0;
                read = GXHostPeekEfb(x, y, &c, &z) && read;
                out.efb.push_back((uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a);
                out.efb.push_back(z);
            }
        EXPECT_TRUE(read);
        out.pixels = GXHostGetStats().pixelsWritten - before.pixelsWritten;
        out.undrawn = GXHostGetStats().rangesUndrawn - before.rangesUndrawn;
        out.pictureDrawn = GXHostPictureDrawn(out.xfb.data());
        return out;
    }

    static void ClearingCopy(uint8_t* xfb, uint16_t x, uint16_t y, uint16_t w, uint16_t h)
    {
        GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        GXSetDispCopySrc(x, y, w, h);
        GXSetDispCopyDst(640, h);
        GXCopyDisp(xfb, true);
    }
};

struct UndrawnCase
{
    std::string name;
    std::function<void(uint8_t* xfb, uint8_t* texture)> frame;
    bool someRowsLeftOut; // the frame goes undrawn in part
    bool allLeftOut;      // nothing at all is drawn
};

TEST_F(GXUndrawnFrameTest, LeavesTheFrameBufferAndTexturesAsDrawingWholeDoes)
{
    auto overlapping = [] {
        GXSetScissor(0, 0, 640, 480);
        Rect(10, 10, 300, 300, 0.5f, 0xFF0000FFu);
        Rect(100, 100, 400, 460, 0.25f, 0x00FF00FFu);
        Rect(50, 200, 600, 470, 0.75f, 0x0000FFFFu); // partly behind the second
    };
    const UndrawnCase cases[] = {
        {"a clear over every row drawn", [&](uint8_t* xfb, uint8_t*) {
             overlapping();
             ClearingCopy(xfb, 0, 0, 640, 480);
         }, true, true},
        {"a clear over the top rows only", [&](uint8_t* xfb, uint8_t*) {
             overlapping();
             ClearingCopy(xfb, 0, 0, 640, 240);
         }, true, false},
        {"two passes each cleared in part, the second shifted", [&](uint8_t* xfb, uint8_t*) {
             overlapping();
             ClearingCopy(xfb, 0, 0, 640, 240);
             GXSetScissorBoxOffset(0, 238);
             GXSetScissor(0, 238, 640, 480);
             Rect(0, 238, 640, 400, 0.5f, 0xFFFF00FFu);
             ClearingCopy(xfb, 0, 2, 640, 240);
             GXSetScissorBoxOffset(0, 0);
         }, true, false},
        {"draws after the last clear", [&](uint8_t* xfb, uint8_t*) {
             overlapping();
             ClearingCopy(xfb, 0, 0, 640, 480);
             Rect(20, 20, 200, 200, 0.1f, 0xFFFFFFFFu);
         }, true, false},
        {"a texture copy before the clear", [&](uint8_t* xfb, uint8_t* texture) {
             overlapping();
             GXSetTexCopySrc(0, 0, 64, 64);
             GXSetTexCopyDst(64, 64, GX_TF_RGBA8, false);
             GXCopyTex(texture, false);
             ClearingCopy(xfb, 0, 0, 640, 480);
         }, false, false},
        {"a clear that keeps depth", [&](uint8_t* xfb, uint8_t*) {
             overlapping();
             GXSetZMode(true, GX_LEQUAL, false);
             ClearingCopy(xfb, 0, 0, 640, 480);
         }, false, false},
        {"a clear that keeps alpha", [&](uint8_t* xfb, uint8_t*) {
             overlapping();
             GXSetAlphaUpdate(false);
             ClearingCopy(xfb, 0, 0, 640, 480);
             GXSetAlphaUpdate(true);
         }, false, false},
        {"a clear narrower than the draws' columns", [&](uint8_t* xfb, uint8_t*) {
             overlapping();
             ClearingCopy(xfb, 0, 0, 320, 480);
         }, false, false},
        {"a copy that does not clear", [&](uint8_t* xfb, uint8_t*) {
             overlapping();
             GXSetDispCopySrc(0, 0, 640, 480);
             GXSetDispCopyDst(640, 480);
             GXCopyDisp(xfb, false);
         }, false, false},
    };
    for (const UndrawnCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FrameResult whole = Run(c.frame, nullptr);
        const FrameResult looked = Run(c.frame, SomeoneLooks);
        const FrameResult unseen = Run(c.frame, NoOneLooks);
        EXPECT_GT(whole.pixels, 0u);
        EXPECT_EQ(whole.efb, unseen.efb);
        EXPECT_EQ(whole.texture, unseen.texture);
        EXPECT_EQ(whole.efb, looked.efb);
        EXPECT_EQ(whole.xfb, looked.xfb);
        EXPECT_EQ(looked.pixels, whole.pixels);
        EXPECT_EQ(looked.undrawn, 0u);
        EXPECT_EQ(unseen.undrawn, c.someRowsLeftOut ? 1u : 0u);
        // Whoever reads the display buffer can ask whether its picture was
        // drawn.
        EXPECT_TRUE(whole.pictureDrawn);
        EXPECT_TRUE(looked.pictureDrawn);
        EXPECT_EQ(unseen.pictureDrawn, !c.someRowsLeftOut);
        if (!c.someRowsLeftOut)
        {
            EXPECT_EQ(unseen.pixels, whole.pixels);
            EXPECT_EQ(unseen.xfb, whole.xfb);
            continue;
        }
        // An unseen frame writes no picture.
        EXPECT_EQ(unseen.xfb, std::vector<uint8_t>(640 * 480 * 2, 0xAB));
        if (c.allLeftOut)
            EXPECT_EQ(unseen.pixels, 0u);
        else
            EXPECT_LT(unseen.pixels, whole.pixels);
    }
}

TEST_F(GXUndrawnFrameTest, CommandsRunOneAtATimeAreDrawnWhole)
{
    // On a FIFO the GP executes after every command no draw sees the clear
    // that follows it.
    GXHostSetFrameFilter(NoOneLooks, nullptr);
    const uint32_t before = GXHostGetStats().pixelsWritten;
    GXSetZMode(true, GX_LEQUAL, true);
    Rect(0, 0, 100, 100, 0.5f, 0xFF0000FFu);
    std::vector<uint8_t> xfb(640 * 480 * 2);
    ClearingCopy(xfb.data(), 0, 0, 640, 480);
    EXPECT_EQ(GXHostGetStats().pixelsWritten - before, 100u * 100u);
    EXPECT_EQ(GXHostGetStats().rangesUndrawn, 0u);
    // GXInit keeps the filter; GXHostReset drops it.
    GXInit(m_fifo, kFifoSize);
    GXHostReset();
    GXHostSetRasterize(true);
    GXInit(m_fifo, kFifoSize);
}
} // namespace

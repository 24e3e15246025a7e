// FIFO overflow, the linked start-up FIFO, execution by the GP side with its
// copy records and tokens, and replay of a recorded range.
#include "tests/sdk/gx/GXFixture.h"
#include "sdk/gx/GXBytes.h"

#include <utility>

#include "sdk/os/OSInterrupt.h"

namespace
{
using GXFifoTest = GXFixture;

// A command is written whole or not at all, and the first refusal makes the FIFO refuse everything
// until its positions are reset, even a command that would still fit.
TEST_F(GXFifoTest, FullFifoRefusesWholeCommandsAndStaysRefusing)
{
    // A 64-byte FIFO inside a larger block whose tail must stay untouched.
    uint8_t* mem = Alloc(128);
    GXFifoObj small{};
    GXInitFifoBase(&small, mem, 64);
    // From here on the calls are recorded into the small FIFO instead of the fixture's own.
    GXSetCPUFifo(&small);

    for (int i = 0; i < 4; ++i)
        GXSetScissor(0, 0, 640, 480); // 18 bytes: three fit, the fourth does not
    // Three commands take 54 bytes and a fourth would need 72 of the 64.
    EXPECT_TRUE(GXIsFifoOverflowed(&small));
    void* r;
    void* w;
    GXGetFifoPtrs(&small, &r, &w);
    EXPECT_EQ(static_cast<uint8_t*>(w), mem + 54);
    GXSetCullMode(GX_CULL_NONE); // 3 bytes would fit, but the frame is already cut
    GXGetFifoPtrs(&small, &r, &w);
    EXPECT_EQ(static_cast<uint8_t*>(w), mem + 54);
    // Alloc's memory is expected to hold 0xCD until written. Starting at 54 catches both a partly
    // written fourth command and a write beyond the FIFO's end at 64.
    for (int i = 54; i < 128; ++i)
        ASSERT_EQ(mem[i], 0xCD) << "byte " << i << " written";
    // The scissor that did not fit and the cull mode after it both count.
    EXPECT_EQ(GXHostGetStats().refused, 2u);

    // What was recorded is a whole prefix of the frame.
    std::vector<GXCall> calls;
    // End means that the 54 bytes stop exactly on a command boundary, with no cut command behind
    // the third.
    EXPECT_EQ(GXDecodeAll(mem, 54, m_startVtx, true, &calls), GXDecodeStatus::End);
    EXPECT_EQ(calls.size(), 3u);

    // Resetting the positions (as every flip does) accepts commands again.
    GXInitFifoPtrs(&small, mem, mem);
    EXPECT_FALSE(GXIsFifoOverflowed(&small));
    GXSetCullMode(GX_CULL_NONE);
    GXGetFifoPtrs(&small, &r, &w);
    // Escape, id and a one-byte argument make 3 bytes, written from the base again.
    EXPECT_EQ(static_cast<uint8_t*>(w), mem + 3);
}

// A draw is checked against the space for its header and all its vertices together. If only the
// header were checked, the GP could meet a draw whose vertices are missing.
TEST_F(GXFifoTest, PrimitiveThatDoesNotFitIsRefusedWithItsVertices)
{
    uint8_t* mem = Alloc(96);
    GXFifoObj small{};
    GXInitFifoBase(&small, mem, 64);
    GXSetCPUFifo(&small);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0); // 7 bytes
    GXClearVtxDesc();                                               // 2 bytes
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);                             // 4 bytes
    // 3 header bytes and 5 vertices of 12 bytes each make the 63, so the end would be at 76.
    GXBegin(GX_QUADS, GX_VTXFMT2, 5);                               // 63 bytes: 13 + 63 > 64
    // These writes have to be dropped as well, since loose vertex data would be read as commands.
    for (int i = 0; i < 5; ++i)
        GXPosition3f32(1, 2, 3);
    GXEnd();
    void* r;
    void* w;
    GXGetFifoPtrs(&small, &r, &w);
    EXPECT_EQ(static_cast<uint8_t*>(w), mem + 13);
    EXPECT_TRUE(GXIsFifoOverflowed(&small));
    for (int i = 13; i < 96; ++i)
        ASSERT_EQ(mem[i], 0xCD) << "byte " << i << " written";
}

// With the CPU and GP on the same FIFO each command is consumed as it is written, so the space
// never runs out.
TEST_F(GXFifoTest, LinkedFifoExecutesAsItGoesAndNeverFills)
{
    // 100 scissors of 18 bytes are 1800 bytes, far more than the buffer holds at once.
    uint8_t* mem = Alloc(64);
    GXInit(mem, 64);
    for (int i = 0; i < 100; ++i)
        GXSetScissor(0, 0, 640, 480);
    EXPECT_FALSE(GXIsFifoOverflowed(GXGetCurrentCPUFifo()));
    EXPECT_EQ(GXHostGetStats().commands, 100u);
    EXPECT_EQ(GXHostGetStats().refused, 0u);
}

// With no FIFO attached a command has nowhere to go and must be counted as refused instead of
// written.
TEST_F(GXFifoTest, NoFifoRefusesEverything)
{
    GXHostReset();
    GXSetCullMode(GX_CULL_NONE);
    GXBegin(GX_QUADS, GX_VTXFMT0, 0);
    GXEnd();
    // Only a lower bound, so the test leaves open how an empty draw adds to the count.
    EXPECT_GE(GXHostGetStats().refused, 1u);
}

// A global because the callback receives no context pointer. Tests that use it have to clear it
// first.
int g_drawDones = 0;
// Token callbacks are interrupt-context code: they hold the interrupt lock.
void CountDrawDone()
{
    EXPECT_TRUE(OSHostInterruptsDisabled());
    ++g_drawDones;
}
// Keeps the tokens in the order in which they arrive.
std::vector<uint16_t> g_syncs;
void RecordSync(uint16_t token)
{
    EXPECT_TRUE(OSHostInterruptsDisabled());
    g_syncs.push_back(token);
}

// Follows both kinds of token through recording, execution at the flip, a repeated hand-over and
// the linked FIFO.
TEST_F(GXFifoTest, DrawDoneFiresWhenTheGpExecutesTheToken)
{
    g_drawDones = 0;
    g_syncs.clear();
    GXSetDrawDoneCallback(CountDrawDone);
    GXSetDrawSyncCallback(RecordSync);

    // Written into the recording FIFO: nothing happens yet.
    GXSetDrawSync(7);
    GXSetDrawDone();
    // Flushing does not start execution; only handing the FIFO to the GP does.
    GXFlush();
    EXPECT_EQ(g_drawDones, 0);
    EXPECT_TRUE(g_syncs.empty());

    // The flip hands the FIFO to the GP.
    Execute();
    EXPECT_EQ(g_drawDones, 1);
    EXPECT_EQ(g_syncs, std::vector<uint16_t>{7});
    // The token also stays readable after its callback has run.
    EXPECT_EQ(GXReadDrawSync(), 7);
    EXPECT_EQ(GXHostGetStats().drawDones, 1u);
    // Executed once only.
    GXSetGPFifo(&m_cpu);
    // The first run consumed everything up to the write position, so handing over the same FIFO
    // again finds no token.
    EXPECT_EQ(g_drawDones, 1);

    // On the linked start-up FIFO the blocking form completes at once.
    GXInit(m_gpMem, kFifoSize);
    // Registered again after GXInit, so the test does not depend on callbacks surviving
    // initialisation.
    GXSetDrawDoneCallback(CountDrawDone);
    GXDrawDone();
    // The count has already changed when GXDrawDone returns.
    EXPECT_EQ(g_drawDones, 2);
    // The setter returns the callback it replaces. Passing null here keeps these counters out of
    // later tests.
    EXPECT_EQ(GXSetDrawDoneCallback(nullptr), &CountDrawDone);
    GXSetDrawSyncCallback(nullptr);
}

// Each record must be a snapshot of the state at its own place in the command stream. Clamp and
// offset are therefore changed between copies, and the records are read only after everything has
// run.
TEST_F(GXFifoTest, CopiesAreRecordedWithTheStateInForce)
{
    uint8_t* xfb = Alloc(64);
    uint8_t* block = Alloc(64);
    GXSetDispCopySrc(0, 0, 640, 240);
    GXSetDispCopyDst(640, 480);
    GXSetDispCopyYScale(1.0f);
    GXSetCopyClamp(GX_CLAMP_TOP);
    GXSetCopyClear({1, 2, 3, 4}, 0xFFFFFF);
    GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
    GXCopyDisp(xfb, true);
    // Set after the first copy, so only the later records may show 238.
    GXSetScissorBoxOffset(0, 238);
    GXSetTexCopySrc(0, 2, 640, 240);
    GXSetTexCopyDst(640, 240, GX_TF_RGB565, false);
    GXSetCopyClamp(GX_CLAMP_BOTTOM);
    // A destination inside the block shows that the record keeps the exact address and not the
    // start of the block.
    GXCopyTex(block + 32, false);
    // Placed between the second and third copy: a record's drawDone is the number of tokens
    // executed before it, here 0, 0 and 1.
    GXSetDrawDone();
    GXCopyDisp(xfb + 16, false);

    size_t n = 0;
    GXHostGetCopies(&n);
    EXPECT_EQ(n, 0u) << "copies happen when the GP executes them";
    Execute();
    const GXCopyRecord* c = GXHostGetCopies(&n);
    ASSERT_EQ(n, 3u);

    EXPECT_TRUE(c[0].toDisplay);
    EXPECT_EQ(c[0].dest, xfb);
    EXPECT_EQ(c[0].srcTop, 0);
    EXPECT_EQ(c[0].srcWidth, 640);
    EXPECT_EQ(c[0].srcHeight, 240);
    EXPECT_EQ(c[0].dstWidth, 640);
    EXPECT_EQ(c[0].dstHeight, 480);
    EXPECT_EQ(c[0].offsetY, 0);
    EXPECT_EQ(c[0].clamp, GX_CLAMP_TOP);
    EXPECT_TRUE(c[0].clear);
    EXPECT_EQ(c[0].clearColor.b, 3);
    EXPECT_EQ(c[0].clearZ, 0xFFFFFFu);
    EXPECT_EQ(c[0].pixelFmt, GX_PF_RGB565_Z16);
    EXPECT_EQ(c[0].drawDone, 0u);

    EXPECT_FALSE(c[1].toDisplay);
    EXPECT_EQ(c[1].dest, block + 32);
    EXPECT_EQ(c[1].srcTop, 2);
    EXPECT_EQ(c[1].offsetY, 238);
    EXPECT_EQ(c[1].dstHeight, 240);
    EXPECT_EQ(c[1].texFormat, GX_TF_RGB565);
    EXPECT_EQ(c[1].clamp, GX_CLAMP_BOTTOM);
    EXPECT_FALSE(c[1].clear);

    EXPECT_EQ(c[2].dest, xfb + 16);
    EXPECT_EQ(c[2].drawDone, 1u) << "the third copy belongs to the next frame";

    GXHostClearCopies();
    GXHostGetCopies(&n);
    EXPECT_EQ(n, 0u);
}

// Three copies too many must leave the list at its limit and be counted as dropped. Which of the
// copies are kept is not checked.
TEST_F(GXFifoTest, CopyRecordsAreBoundedAndCountDrops)
{
    uint8_t* xfb = Alloc(32);
    for (size_t i = 0; i < kGXMaxCopyRecords + 3; ++i)
        GXCopyDisp(xfb, false);
    Execute();
    size_t n = 0;
    GXHostGetCopies(&n);
    EXPECT_EQ(n, kGXMaxCopyRecords);
    EXPECT_EQ(GXHostGetStats().copiesDropped, 3u);
}

// What the video code does for the second half of an anti-aliased frame: the
// first pass's recorded range is copied to the end of the FIFO, after space
// was reserved there with harmless matrix loads.
void AppendRange(GXFifoObj* fifo, const uint8_t* start, const uint8_t* end)
{
    void* r;
    void* w;
    GXFlush();
    GXGetFifoPtrs(fifo, &r, &w);
    // The replay starts here, so this position is taken before the loads below move the write
    // position on.
    uint8_t* w0 = static_cast<uint8_t*>(w);
    float dummy[3][4] = {};
    // The overflow test ends the loop when the FIFO is full: a refused load no longer moves w, and
    // the size condition alone would never be met.
    while (static_cast<uint8_t*>(w) - w0 < end - start && !GXIsFifoOverflowed(fifo))
    {
        dummy[0][0] += 1.0f;
        GXLoadPosMtxImm(dummy, GX_PNMTX0);
        GXFlush();
        GXGetFifoPtrs(fifo, &r, &w);
    }
    // Overwrites the loads from their first byte. The range has to begin and end on command
    // boundaries, or the GP would lose its place in the replay.
    std::memcpy(w0, start, static_cast<size_t>(end - start));
    // The loads usually take more room than the range, and what is left of them starts in the
    // middle of a command. Zeros turn that rest into filler which the GP skips.
    std::memset(w0 + (end - start), 0, static_cast<size_t>(static_cast<uint8_t*>(w) - w0 - (end - start)));
}

// Records one pass, replays it with AppendRange behind a second scissor offset, and checks bytes,
// decoded calls and executed copies.
TEST_F(GXFifoTest, ReplayedRangeRepeatsTheSameBytesAndCalls)
{
    uint8_t* xfb = Alloc(32);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetScissorBoxOffset(0, 0);

    uint8_t* start = WritePos();
    // The length of a draw depends on the vertex state, so decoding from the middle of the FIFO
    // needs the state in force there. It also fits the replay, because nothing in between changes
    // it.
    const GXVtxState atStart = GXHostGetCpuVtxState();
    GXSetCullMode(GX_CULL_BACK);
    GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
    GXPosition3f32(0, 0, 0);
    GXPosition3f32(1, 0, 0);
    GXPosition3f32(0, 1, 0);
    GXEnd();
    // The range is 42 bytes: 3 for the cull mode, 3 for the draw header and 36 for the vertices.
    // One matrix load already holds 48 bytes of floats, so a single one reserves enough.
    uint8_t* end = WritePos();
    GXCopyDisp(xfb, true);
    GXSetScissorBoxOffset(0, 238);
    uint8_t* replay = WritePos();
    AppendRange(&m_cpu, start, end);
    GXCopyDisp(xfb + 8, true);

    ASSERT_EQ(0, std::memcmp(replay, start, static_cast<size_t>(end - start)));

    std::vector<GXCall> first;
    std::vector<GXCall> second;
    ASSERT_EQ(GXDecodeAll(start, static_cast<size_t>(end - start), atStart, true, &first), GXDecodeStatus::End);
    ASSERT_EQ(GXDecodeAll(replay, static_cast<size_t>(end - start), atStart, true, &second), GXDecodeStatus::End);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i].id, second[i].id);
        EXPECT_EQ(first[i].size, second[i].size);
    }

    Execute();
    EXPECT_EQ(GXHostGetStats().draws, 2u);
    // Also shows that the zeroed rest behind the replay is accepted.
    EXPECT_EQ(GXHostGetStats().decodeErrors, 0u);
    size_t n = 0;
    const GXCopyRecord* c = GXHostGetCopies(&n);
    ASSERT_EQ(n, 2u);
    // The same draw runs under both offsets because the offset is set outside the copied range.
    EXPECT_EQ(c[0].offsetY, 0);
    EXPECT_EQ(c[1].offsetY, 238);
    EXPECT_EQ(c[1].dest, xfb + 8);
}

// Collects what the execute hook reports; depth is 0 for calls in the FIFO itself and 1 inside a
// called list.
struct HookLog
{
    std::vector<std::pair<uint8_t, uint8_t>> calls; // id, depth
};
// The context is the pointer registered with the hook, so it has to be a HookLog.
void LogCall(const GXCall& call, void* context)
{
    static_cast<HookLog*>(context)->calls.emplace_back(call.id, call.depth);
}

TEST_F(GXFifoTest, ExecuteHookSeesEveryCallInOrderWithListsExpanded)
{
    HookLog log;
    GXHostSetExecuteHook(LogCall, &log);
    uint8_t* list = Alloc(64);
    // Until GXEndDisplayList, commands go into the list and not into the FIFO, which is why the
    // cull mode is logged at depth 1 only.
    GXBeginDisplayList(list, 64);
    GXSetCullMode(GX_CULL_NONE);
    const uint32_t size = GXEndDisplayList();
    // The 3-byte command is padded to a full 32 bytes. The padding does not appear in the log.
    ASSERT_EQ(size, 32u);
    GXSetDither(false);
    GXCallDisplayList(list, size);
    GXSetDrawDone();
    Execute();
    // Removed before log goes out of scope, as the hook holds its address.
    GXHostSetExecuteHook(nullptr, nullptr);
    // The call of the list is reported before the commands inside it.
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {{kGXCallSetDither, 0},
                                                               {kGXCallCallDisplayList, 0},
                                                               {kGXCallSetCullMode, 1},
                                                               {kGXCallSetDrawDone, 0}};
    EXPECT_EQ(log.calls, expected);
}

TEST_F(GXFifoTest, GpStopsAtBadBytesAndCountsIt)
{
    GXSetCullMode(GX_CULL_NONE);
    // Bytes that are no command, written straight into the FIFO.
    uint8_t* w = WritePos();
    w[0] = 0x61;
    // Moves the write position past the stray byte, so the GP finds 4 bytes: the 3-byte cull mode
    // and 0x61.
    GXInitFifoPtrs(&m_cpu, m_cpuMem, w + 1);
    Execute();
    EXPECT_EQ(GXHostGetStats().decodeErrors, 1u);
    EXPECT_EQ(GXHostGetStats().lastError, GXDecodeStatus::Unknown);
    // The rest of the FIFO is given up, so nothing stays pending; GXDidFifoEndEarly tells this
    // from a normal end.
    EXPECT_EQ(GXGetFifoCount(&m_cpu), 0u);
    EXPECT_TRUE(GXDidFifoEndEarly(&m_cpu));
    GXInitFifoPtrs(&m_cpu, m_cpuMem, m_cpuMem);
    EXPECT_FALSE(GXDidFifoEndEarly(&m_cpu));
}

// A called list that does not decode is given up where it breaks, counted,
// and the FIFO goes on after the call: the frame's draw-done token still runs.
TEST_F(GXFifoTest, ABadCalledListIsGivenUpAndTheFifoGoesOn)
{
    // One way for a list to break. With nullList set, the call passes null and bytes is not used.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes; // after a cull-mode command
        GXDecodeStatus status;
        bool nullList;
    };
    // The first argument is the copy's destination. A list that carries such a command is refused
    // at that command.
    const uint64_t copyArgs[] = {0x1000, 1};
    std::vector<uint8_t> copy(64);
    // The encoder returns the length it wrote, and the vector is cut to it.
    copy.resize(GXEncodeCall(kGXCallCopyDisp, copyArgs, 2, copy.data(), copy.size()));
    // A draw is 0x90 combined with the format, then a 16-bit vertex count. In the third case 9
    // vertices of 12 bytes need 108 bytes, but only 58 of the list's 64 remain after the 6 bytes
    // before them.
    const std::vector<Case> cases = {
        {"a byte that is no command", {0x61}, GXDecodeStatus::Unknown, false},
        {"a draw in a format without a vertex layout", {0x90 | GX_VTXFMT3, 0, 1}, GXDecodeStatus::BadVertex, false},
        {"a draw cut by the list's end", {0x90 | GX_VTXFMT0, 0, 9}, GXDecodeStatus::Truncated, false},
        {"a command that names memory", copy, GXDecodeStatus::Refused, false},
        {"no list at all", {}, GXDecodeStatus::Refused, true},
    };
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, static_cast<GXCompType>(9), 0); // no such component type
    HookLog log;
    GXHostSetExecuteHook(LogCall, &log);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.calls.clear();
        // The statistics add up over all cases, so each case is compared with a copy taken before
        // it.
        const GXHostStats before = GXHostGetStats();
        uint8_t* list = Alloc(64);
        std::memset(list, 0, 64);
        // A good command comes first, so the list breaks in the middle and not at its start.
        const uint8_t cull[] = {0xFF, kGXCallSetCullMode, GX_CULL_ALL};
        std::memcpy(list, cull, sizeof cull);
        if (!c.bytes.empty())
            std::memcpy(list + sizeof cull, c.bytes.data(), c.bytes.size());
        GXCallDisplayList(c.nullList ? nullptr : list, 64);
        // Marks the point after the call: it must still run, at depth 0.
        GXSetDither(false);
        GXSetDrawDone();
        Execute();
        EXPECT_EQ(GXHostGetStats().listErrors, before.listErrors + 1);
        EXPECT_EQ(GXHostGetStats().lastError, c.status);
        // An error inside a list is counted as a list error only; decodeErrors is for the FIFO
        // itself.
        EXPECT_EQ(GXHostGetStats().decodeErrors, before.decodeErrors);
        EXPECT_EQ(GXHostGetStats().drawDones, before.drawDones + 1);
        EXPECT_FALSE(GXDidFifoEndEarly(&m_cpu));
        // Guards the index below, which would wrap around with fewer than two calls.
        ASSERT_GE(log.calls.size(), 2u);
        // The last call is the draw-done token, so the dither is the one before it.
        EXPECT_EQ(log.calls[log.calls.size() - 2], std::make_pair(uint8_t(kGXCallSetDither), uint8_t(0)));
        GXInitFifoPtrs(&m_cpu, m_cpuMem, m_cpuMem);
    }
    GXHostSetExecuteHook(nullptr, nullptr);
}

// The vertex state a list sets takes effect on both sides when the list is
// called, also when the list breaks after setting it; building it changes
// nothing.
TEST_F(GXFifoTest, AListsVertexStateReachesBothSidesWhenItIsCalled)
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    // A copy, because the state it is compared with goes on changing.
    const GXVtxState before = GXHostGetCpuVtxState();
    uint8_t* list = Alloc(64);
    GXBeginDisplayList(list, 64);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    const uint32_t size = GXEndDisplayList();
    // 2 + 4 + 7 bytes of commands, padded to 32.
    ASSERT_EQ(size, 32u);
    EXPECT_EQ(std::memcmp(&GXHostGetCpuVtxState(), &before, sizeof before), 0) << "built, not yet called";
    // A second copy of the list that breaks after its state commands.
    uint8_t* broken = Alloc(64);
    std::memcpy(broken, list, 32);
    std::memset(broken + 32, 0, 32);
    // Past the 32 copied bytes, so the three state commands have already run when the list breaks.
    broken[40] = 0x61;
    for (uint8_t* called : {list, broken})
    {
        // Goes back to indexed positions, so that the direct ones used by the draw can only come
        // from the list.
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
        // The broken list is called with all 64 bytes, as 32 would end before the bad byte.
        GXCallDisplayList(called, called == list ? size : 64);
        // The CPU needs the list's state to write 12-byte positions and the GP needs it to read
        // them. If one side missed it, the two would disagree on the length of the draw.
        GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
        for (int i = 0; i < 3; ++i)
            GXPosition3f32(float(i), 1.0f, 2.0f);
        GXEnd();
    }
    GXSetDrawDone();
    Execute();
    EXPECT_EQ(GXHostGetStats().draws, 2u);
    EXPECT_EQ(GXHostGetStats().vertices, 6u);
    EXPECT_EQ(GXHostGetStats().decodeErrors, 0u);
    // Only the broken list counts, although both lists set the state.
    EXPECT_EQ(GXHostGetStats().listErrors, 1u);
    EXPECT_EQ(GXHostGetStats().drawDones, 1u);
    // Both sides end with the same state, byte for byte.
    EXPECT_EQ(std::memcmp(&GXHostGetCpuVtxState(), &GXHostGetGpVtxState(), sizeof(GXVtxState)), 0);
}

TEST_F(GXFifoTest, FifoObjectsCopyAndReset)
{
    GXSetCullMode(GX_CULL_NONE);
    GXFifoObj saved{};
    GXGetCPUFifo(&saved);
    EXPECT_EQ(GXGetFifoBase(&saved), m_cpuMem);
    EXPECT_EQ(GXGetFifoSize(&saved), kFifoSize);
    EXPECT_EQ(GXGetFifoCount(&saved), 3u);
    // Taking a copy does not attach it; the CPU still records into the original object.
    EXPECT_EQ(GXGetCurrentCPUFifo(), &m_cpu);
    // Positions outside the buffer fall back to its base.
    GXInitFifoPtrs(&saved, m_gpMem, m_cpuMem + kFifoSize + 1);
    // The read position lay in another buffer and the write position beyond the end, so both must
    // come back as the base.
    void* r;
    void* w;
    GXGetFifoPtrs(&saved, &r, &w);
    EXPECT_EQ(r, m_cpuMem);
    EXPECT_EQ(w, m_cpuMem);
    const GXGPStatus st = GXGetGPStatus();
    EXPECT_TRUE(st.readIdle && st.cmdIdle);
}
} // namespace

namespace
{
int g_frameDone = 0;
void FrameDone() { ++g_frameDone; }

// Start-up and flips as the video code drives them: a linked FIFO at first,
// then two FIFO objects whose roles swap at every flip.
TEST(GXFlipTest, TwoFifosSwapAndEachFlipExecutesTheFrameJustRecorded)
{
    constexpr uint32_t kSize = 4096;
    alignas(32) static uint8_t bufA[kSize];
    alignas(32) static uint8_t bufB[kSize];
    alignas(32) static uint8_t xfb[2][64];
    alignas(32) static GXFifoObj objs[2];

    g_frameDone = 0;
    GXInit(bufA, kSize);
    GXSetCullMode(GX_CULL_NONE);
    GXDrawDone(); // linked: executed at once
    // The cull mode and the draw-done token.
    EXPECT_EQ(GXHostGetStats().commands, 2u);

    GXFifoObj* a = &objs[0];
    GXFifoObj* b = &objs[1];
    GXInitFifoBase(a, bufA, kSize);
    GXInitFifoBase(b, bufB, kSize);
    // From here a is the FIFO being recorded and b the one given to the GP. The linked phase is
    // over, so commands wait for a flip.
    GXSetCPUFifo(a);
    GXSetGPFifo(b);
    // Set after the start-up token has run, so g_frameDone counts the frames of the loop only.
    GXSetDrawDoneCallback(FrameDone);

    for (int frame = 0; frame < 4; ++frame)
    {
        GXCopyDisp(xfb[frame & 1], true);
        GXSetDrawDone();
        GXFlush();
        EXPECT_EQ(g_frameDone, frame) << "recorded, not yet executed";

        // Flip: the recorded FIFO goes to the GP, the other one is rewound for
        // the CPU.
        GXGetCPUFifo(a);
        GXGetGPFifo(b);
        // After the swap b describes the frame just recorded and a the FIFO that the GP had
        // before.
        std::swap(a, b);
        GXSetGPFifo(b);
        EXPECT_EQ(g_frameDone, frame + 1);
        // Rewound only now that its old content is no longer needed; a would otherwise go on
        // recording behind an earlier frame.
        GXInitFifoPtrs(a, GXGetFifoBase(a), GXGetFifoBase(a));
        GXSetCPUFifo(a);
        EXPECT_EQ(GXGetCurrentCPUFifo(), a);
        EXPECT_EQ(GXGetCurrentGPFifo(), b);
        // The two objects must never describe the same buffer, or recording would overwrite the
        // frame given to the GP.
        EXPECT_NE(GXGetFifoBase(a), GXGetFifoBase(b));
    }

    size_t n = 0;
    const GXCopyRecord* c = GXHostGetCopies(&n);
    ASSERT_EQ(n, 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // The frames alternate between the two display buffers, and the records keep the order in
        // which the copies ran.
        EXPECT_EQ(c[i].dest, xfb[i & 1]);
        EXPECT_EQ(c[i].drawDone, i + 1) << "after start-up's token, one per frame";
    }
    // Leaves no FIFO attached for the tests that follow.
    GXHostReset();
}
} // namespace

/*
 * Turns six captured faces into a cube map of six levels on a worker thread. Update moves the
 * command from queued to drawn to compressing and starts the thread. Run halves each captured
 * face, then for every level evens out the seams, copies the faces to the entry and halves them
 * again. The command's mutex is held only at the start and end of Run, so a release in between can
 * turn the state to discarding, and Finish then leaves the entry marked as not compressed.
 */
#include "engine/material/eEnvironmentMapCompressor.h"

#include "engine/material/eEnvironmentMapCacheEntry.h"

#include <algorithm>
#include <cstring>

namespace
{
// The four corners of a face: 0 = (0, 0), 1 = (n - 1, 0), 2 = (n - 1, n - 1),
// 3 = (0, n - 1).
eEnvironmentMapCompressor::ePoint Corner(int corner, int size)
{
    const int32_t last = size - 1;
    switch (corner)
    {
    case 1:
        return {last, 0};
    case 2:
        return {last, last};
    case 3:
        return {0, last};
    default:
        return {0, 0};
    }
}

// The twelve cube edges: walking from the start corner to the end corner on
// face A meets the same texels as doing so on face B.
struct eSeam
{
    uint8_t faceA, fromA, toA, faceB, fromB, toB;
};
// With 64 texels a side, the second entry pairs face 0 from (0, 0) to (63, 0) with face 2 from
// (63, 63) to (63, 0), so texel (1, 0) meets texel (63, 62).
constexpr eSeam kEdges[12] = {
    {0, 3, 0, 4, 2, 1}, {0, 0, 1, 2, 2, 1}, {0, 1, 2, 5, 0, 3}, {0, 2, 3, 3, 2, 1},
    {1, 1, 2, 4, 0, 3}, {1, 2, 3, 3, 0, 3}, {1, 3, 0, 5, 2, 1}, {1, 0, 1, 2, 0, 3},
    {3, 1, 0, 4, 2, 3}, {3, 3, 2, 5, 2, 3}, {2, 2, 3, 4, 1, 0}, {2, 1, 0, 5, 0, 1},
};

// The eight cube corners, each as the (face, corner) pairs that meet there.
struct eFaceCorner
{
    uint8_t face, corner;
};
constexpr eFaceCorner kCorners[8][3] = {
    {{3, 0}, {1, 2}, {4, 3}}, {{3, 1}, {4, 2}, {0, 3}}, {{3, 2}, {5, 3}, {0, 2}}, {{3, 3}, {1, 3}, {5, 2}},
    {{2, 2}, {0, 0}, {4, 1}}, {{2, 3}, {4, 0}, {1, 1}}, {{2, 0}, {5, 1}, {1, 0}}, {{2, 1}, {5, 0}, {0, 1}},
};

// Level 3 gives 48; the value would wrap to 0 at level 16, well above the levels Run makes.
uint8_t LevelAlpha(int level)
{
    return static_cast<uint8_t>((16 * level) & 0xFF);
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// Three faces meet at a cube corner, so their corner texels all get the truncated mean of the
// three; FixEdge leaves these texels alone.
void FixCorners(eColor* faces, int size, int level)
{
    for (const auto& corner : kCorners)
    {
        eColor* texels[3];
        unsigned r = 0, g = 0, b = 0;
        for (int i = 0; i < 3; ++i)
        {
            const eEnvironmentMapCompressor::ePoint p = Corner(corner[i].corner, size);
            texels[i] = faces + corner[i].face * eEnvironmentMapCompressor::kFaceTexels + p.y * size + p.x;
            r += texels[i]->R();
            g += texels[i]->G();
            b += texels[i]->B();
        }
        const eColor mean(LevelAlpha(level), static_cast<uint8_t>(r / 3), static_cast<uint8_t>(g / 3),
                          static_cast<uint8_t>(b / 3));
        for (eColor* texel : texels)
            *texel = mean;
    }
}
} // namespace

eEnvironmentMapCompressor::eEnvironmentMapCompressor() : cThread(0, kPriorityWorker, kStackSize, nullptr, 0) {}

eEnvironmentMapCompressor::~eEnvironmentMapCompressor()
{
    WaitForFinish();
}

void eEnvironmentMapCompressor::Update()
{
    eCommand& command = GetCommand();
    bool start = false;
    {
        cLockRef hold(command.m_mutex, true);
        // The else lets a command pass only one step per call: the first call after queueing marks
        // it drawn, and the next one starts the thread.
        if (command.m_nState == kQueued)
            command.m_nState = kDrawn;
        else if (command.m_nState == kDrawn)
        {
            command.m_nState = kCompressing;
            start = true;
        }
    }
    if (!start)
        return;
    // Run sets the command idle before its thread has returned, so the thread may still be winding
    // down. The wait comes after the mutex is released because Run needs that mutex to finish.
    if (IsBusy())
        WaitForFinish();
    Start();
}

// Averages each 2 by 2 block and drops the fraction: reds of 10, 20, 30 and 41 give 101 / 4 = 25.
// Alpha comes from the level, not from the source texels.
void eEnvironmentMapCompressor::GenerateMip(const eColor* source, eColor* destination, int size, int level)
{
    const int half = size / 2;
    const uint8_t alpha = LevelAlpha(level);
    for (int y = 0; y < half; ++y)
    {
        const eColor* row0 = source + 2 * y * size;
        const eColor* row1 = row0 + size;
        for (int x = 0; x < half; ++x)
        {
            const eColor s[4] = {row0[2 * x], row0[2 * x + 1], row1[2 * x], row1[2 * x + 1]};
            const unsigned r = s[0].R() + s[1].R() + s[2].R() + s[3].R();
            const unsigned g = s[0].G() + s[1].G() + s[2].G() + s[3].G();
            const unsigned b = s[0].B() + s[1].B() + s[2].B() + s[3].B();
            destination[y * half + x] =
                eColor(alpha, static_cast<uint8_t>(r / 4), static_cast<uint8_t>(g / 4), static_cast<uint8_t>(b / 4));
        }
    }
}

void eEnvironmentMapCompressor::FixEdge(eColor* faces, int faceStride, int size, int level, int faceA,
                                        const ePoint& fromA, const ePoint& toA, int faceB, const ePoint& fromB,
                                        const ePoint& toB)
{
    // Each step is -1, 0 or 1 per axis, so the same walk serves any side of a face in either
    // direction.
    const int stepAX = Sign(toA.x - fromA.x), stepAY = Sign(toA.y - fromA.y);
    const int stepBX = Sign(toB.x - fromB.x), stepBY = Sign(toB.y - fromB.y);
    int ax = fromA.x + stepAX, ay = fromA.y + stepAY;
    int bx = fromB.x + stepBX, by = fromB.y + stepBY;
    eColor* a = faces + faceA * faceStride;
    eColor* b = faces + faceB * faceStride;
    const uint8_t alpha = LevelAlpha(level);
    // Both end texels are left out, as they belong to FixCorners; at size 2 nothing is left to
    // walk.
    for (int i = 0; i < size - 2; ++i)
    {
        eColor& ta = a[ay * size + ax];
        eColor& tb = b[by * size + bx];
        const eColor mean(alpha, static_cast<uint8_t>((ta.R() + tb.R()) / 2),
                          static_cast<uint8_t>((ta.G() + tb.G()) / 2), static_cast<uint8_t>((ta.B() + tb.B()) / 2));
        ta = tb = mean;
        ax += stepAX;
        ay += stepAY;
        bx += stepBX;
        by += stepBY;
    }
}

void eEnvironmentMapCompressor::Run()
{
    eCommand& command = GetCommand();
    eEnvironmentMapCacheEntry* entry = nullptr;
    {
        cLockRef hold(command.m_mutex, true);
        // Released before the thread got here: nothing to compress, and the
        // command must not stay busy.
        if (command.m_nState == kDiscarding)
        {
            Finish(command);
            return;
        }
        if (command.m_nState != kCompressing)
            return;
        // Empty leaves the entry's platform half alone, so the levels can still be written there
        // without the mutex when a release comes in meanwhile.
        entry = command.m_pEntry;
    }

    // The working buffers live on this thread's stack (kStackSize).
    eColor bufferA[kNumFaces * kFaceTexels];
    eColor bufferB[kNumFaces * kFaceTexels];
    std::fill(std::begin(bufferA), std::end(bufferA), eColor());
    std::fill(std::begin(bufferB), std::end(bufferB), eColor());

    constexpr int kCapture = eEnvironmentMapCompressorPlatform::kCaptureSize;
    for (int face = 0; face < kNumFaces; ++face)
    {
        command.m_platform.Lock(face);
        if (const eColor* source = command.m_platform.m_pSource)
            std::memcpy(bufferA, source, sizeof(eColor) * kCapture * kCapture);
        command.m_platform.Unlock(face);
        GenerateMip(bufferA, bufferB + face * kFaceTexels, kCapture, 0);
    }

    eColor* current = bufferB;
    eColor* other = bufferA;
    // Sizes run 64, 32, 16, 8, 4, 2 for levels 0 to 5. Seams are fixed before the copy and before
    // the next halving, so each smaller level starts from matching edges.
    for (int size = 64, level = 0; size >= 2; size /= 2, ++level)
    {
        for (const eSeam& e : kEdges)
            FixEdge(current, kFaceTexels, size, level, e.faceA, Corner(e.fromA, size), Corner(e.toA, size), e.faceB,
                    Corner(e.fromB, size), Corner(e.toB, size));
        FixCorners(current, size, level);
        for (int face = 0; face < kNumFaces; ++face)
        {
            const eColor* slot = current + face * kFaceTexels;
            if (entry)
            {
                entry->m_platform.Lock(face, level);
                if (eColor* destination = entry->m_platform.m_pDest)
                    std::memcpy(destination, slot, sizeof(eColor) * size * size);
                entry->m_platform.Unlock(face, level);
            }
            GenerateMip(slot, other + face * kFaceTexels, size, level + 1);
        }
        std::swap(current, other);
    }

    cLockRef hold(command.m_mutex, true);
    Finish(command);
}

// The caller must hold the command's mutex, so that taking the entry's second keeps the lock
// order. The entry is marked before the command goes idle, because an idle command lets Cull queue
// faces again.
void eEnvironmentMapCompressor::Finish(eCommand& command)
{
    if (eEnvironmentMapCacheEntry* entry = command.m_pEntry)
    {
        cLockRef holdEntry(entry->m_mutex, true);
        entry->m_nCompressedState = command.m_nState == kDiscarding ? 0 : eEnvironmentMapCacheEntry::kCompressed;
    }
    command.m_nState = kIdle;
}
